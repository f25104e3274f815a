#pragma once

// Puts new content in place of old in one step, laid out before it is first drawn. New
// widgets added to a shown layout are drawn once at whatever size they had before their
// layout ran (the rows squashed together) and the old ones vanish a moment before the new
// appear; a page that changes what it shows after a click makes the new content at the
// holder's width off screen first, and only then swaps it in.

class QVBoxLayout;
class QWidget;

namespace vellicor {

// Lays `next` out at the width of `holder`'s widget, removes `current` (if any) from `holder`
// and deletes it later, adds `next` in its place and shows it, and runs the layouts this
// changed before returning. `next` must be hidden and a child of `holder`'s widget.
void swapContent(QVBoxLayout* holder, QWidget* current, QWidget* next);

} // namespace vellicor
