#pragma once

// The system's small push button (Eject, Quit, Stop, Empty Trash…): a standard button set in
// the small control font, as wide as its title.

class QPushButton;
class QString;
class QWidget;

namespace vellicor {

QPushButton* smallButton(const QString& title, QWidget* parent = nullptr);

} // namespace vellicor
