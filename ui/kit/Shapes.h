#pragma once

// Shapes, gradients and timing curves shared by the kit's components.

#include <QColor>
#include <QEasingCurve>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRectF>

class QImage;
class QPainter;
class QRegion;
class QWidget;

namespace vellicor {

// A rounded rectangle with continuous corners: each corner eases out of the straight edge
// (no jump in curvature) instead of joining it with a quarter circle. A radius of half the
// shorter side or more gives a capsule. The path stays inside `rect`.
QPainterPath continuousRoundedRect(const QRectF& rect, double radius);

// A rectangle whose two short ends are half circles.
QPainterPath capsule(const QRectF& rect);

// The soft top-to-bottom gradient a coloured surface is filled with: a lighter tint of
// `color` at the top to `color` itself at the bottom.
QLinearGradient standardGradient(const QColor& color, const QRectF& rect);

// Device pixels per logical point where `painter` draws now (the screen's or image's
// pixel ratio and any scaling of the painter).
double pixelScale(const QPainter& painter);

// The ease-out timing of hover and press changes: fast at first, settling at the end.
QEasingCurve easeOut();

// Fills and copies that stay on the calling thread. Qt's raster engine hands a blend of 96
// spans or more to its thread pool, in pieces of 64 spans, waking and parking up to eight
// threads: for the small repaints of a live page that costs more than the blend. A span is a
// run of pixels of one coverage on one row, so a soft edge makes one per pixel and a solid
// rectangle one per row; an untransformed image copied through a clip of one rectangle is no
// spans at all.
//
// Fills continuousRoundedRect(rect, radius) with `color` where `region` (the repaint's, in
// the painter's coordinates) asks: its four soft corners copied from a small picture made once
// per look, its straight parts as rectangles in bands of a few rows. A rectangle off whole
// points, or too small for its full corners, is filled as a path.
void fillRoundedRect(QPainter& painter, const QRectF& rect, double radius, const QColor& color,
                     const QRegion& region);
// Copies `image`, placed at the painter's origin, where `region` asks, one rectangle of it at a
// time. The image is at the painter's pixel ratio.
void drawImageInRegion(QPainter& painter, const QImage& image, const QRegion& region);

// Whether a change of `widget` would be seen now: it is shown and its window is not
// minimised. An animation starts only then; otherwise the widget just takes its end state.
bool showsOnScreen(const QWidget* widget);

} // namespace vellicor
