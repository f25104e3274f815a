#pragma once

// The scroller a page stands in: up and down only, no frame, and see-through, so that the
// themed background of the pane behind it shows through the whole page.

class QScrollArea;
class QVBoxLayout;

namespace vellicor {

// Makes `area` such a scroller, for content it is given later.
void makePageScroller(QScrollArea& area);

// Makes `page` such a scroller over a column of its own, `margin` in from every side with
// `spacing` between its items, and returns the column for the page to fill.
QVBoxLayout* makeScrollingPage(QScrollArea& page, int margin, int spacing);

} // namespace vellicor
