#pragma once

// Shapes, gradients and timing curves shared by the kit's components.

#include <QColor>
#include <QEasingCurve>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRectF>

class QPainter;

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

} // namespace vellicor
