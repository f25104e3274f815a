#pragma once

// The kit's pill as a picture, for rows that are painted rather than made of widgets (the apps
// table, the cells of the process table): the kit's own Pill draws it once per text, colour
// and pixel ratio, and the picture is kept for the life of the program. Main thread only.

#include <QColor>
#include <QPixmap>
#include <QString>

namespace vellicor {

QPixmap pillImage(const QString& text, const QColor& color, double pixelRatio);

} // namespace vellicor
