#pragma once

// What makes the painted kit usable from the keyboard and readable by a screen reader, set up
// once for the application (setUpKit does it):
// - a focus ring in the kit's accent around the widget that has the focus, while the keyboard
//   is in use (a mouse press hides it until the next key);
// - Return and Enter press the focused button, as Space does;
// - painted widgets that are not Qt's own controls take the role given them here, so the
//   accessibility tree shows them as what they are (a figure as text, a rail row as a page
//   tab) with the name and description the widget keeps current.

#include <QAccessible>
#include <QString>

class QWidget;

namespace vellicor {

void setUpKeyboardAccess();

// The role `widget` has in the accessibility tree.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

// Marks `widget` as one of a set of which one is selected (page tabs): it reads as selectable,
// and as selected while `selected`.
void setAccessibleSelected(QWidget* widget, bool selected);

// The accessible name and description, set only when they change (each change is an event
// sent to a listening screen reader).
void setAccessibleTexts(QWidget* widget, const QString& name, const QString& description = {});

// Names a control by the label beside it. Qt names a combo box by its current text and reads
// its label from a QLabel that has it as buddy (the relation a screen reader follows on
// Linux), so a painted label gets such a QLabel, hidden, beside it.
void setAccessibleLabel(QWidget* control, const QString& label);

// The corner radius of the focus ring around `widget` (the widget's own corner radius).
void setFocusRingRadius(QWidget* widget, double radius);

} // namespace vellicor
