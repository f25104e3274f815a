/*
 * Builds a standard push button in the kit's size 11 font, held to its size hint in both
 * directions.
 */
#include "ui/kit/SmallButton.h"

#include "ui/kit/Fonts.h"

#include <QPushButton>

namespace vellicor {

QPushButton* smallButton(const QString& title, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setFont(kitFont(11));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace vellicor
