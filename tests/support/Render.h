#pragma once

// Renders widgets the way a window shows them, into images at a given pixel ratio, and reads
// their pixels back.

#include "ui/kit/SystemColors.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

namespace vellicor::test {

inline const char* appearanceName(Appearance a) {
    return a == Appearance::dark ? "dark" : "light";
}

// Lays `widget` out at `size` in a window of the appearance's palette and draws it (with its
// children) on that window's background colour.
inline QImage render(QWidget& widget, QSize size, double dpr, Appearance appearance) {
    const QPalette palette = appearancePalette(appearance);
    widget.setPalette(palette);
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.resize(size);
    widget.show();
    QApplication::processEvents();
    QImage image((QSizeF(size) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(palette.color(QPalette::Window));
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The colour at a logical point of an image.
inline QColor pixel(const QImage& image, QPointF logical) {
    const double dpr = image.devicePixelRatio();
    return image.pixelColor(int(logical.x() * dpr), int(logical.y() * dpr));
}

inline bool near(const QColor& a, const QColor& b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace vellicor::test
