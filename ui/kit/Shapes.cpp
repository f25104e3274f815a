#include "ui/kit/Shapes.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vellicor {

namespace {

// How far a continuous corner reaches along each edge, in radii.
constexpr double continuousReach = 1.528;
// The inner control distance of one corner's cubic (in radii) for a continuous corner and for
// a quarter circle; both put the middle of the corner where a circle of the radius has it.
constexpr double continuousControl = 0.2717;
constexpr double circleControl = 0.4477;

} // namespace

QPainterPath continuousRoundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    if (rect.isEmpty()) return path;
    const double half = std::min(rect.width(), rect.height()) / 2;
    const double r = std::clamp(radius, 0.0, half);
    if (r <= 0) {
        path.addRect(rect);
        return path;
    }
    // The reach shrinks towards a plain circle when the sides leave no room for it.
    const double reach = std::min(continuousReach * r, half);
    const double q = reach / r; // 1 (circle) ... continuousReach
    const double control =
        r * (circleControl + (continuousControl - circleControl) * (q - 1) / (continuousReach - 1));

    const double l = rect.left(), t = rect.top(), rr = rect.right(), b = rect.bottom();
    path.moveTo(l + reach, t);
    path.lineTo(rr - reach, t);
    path.cubicTo(rr - control, t, rr, t + control, rr, t + reach);
    path.lineTo(rr, b - reach);
    path.cubicTo(rr, b - control, rr - control, b, rr - reach, b);
    path.lineTo(l + reach, b);
    path.cubicTo(l + control, b, l, b - control, l, b - reach);
    path.lineTo(l, t + reach);
    path.cubicTo(l, t + control, l + control, t, l + reach, t);
    path.closeSubpath();
    return path;
}

QPainterPath capsule(const QRectF& rect) {
    QPainterPath path;
    const double r = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, r, r);
    return path;
}

QLinearGradient standardGradient(const QColor& color, const QRectF& rect) {
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    const double lift = 0.18;
    QColor top =
        QColor::fromRgbF(float(color.redF() + (1 - color.redF()) * lift),
                         float(color.greenF() + (1 - color.greenF()) * lift),
                         float(color.blueF() + (1 - color.blueF()) * lift), color.alphaF());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, color);
    return gradient;
}

double pixelScale(const QPainter& painter) {
    return std::sqrt(std::abs(painter.deviceTransform().determinant()));
}

QEasingCurve easeOut() {
    // The standard ease-out cubic: control points (0, 0) and (0.58, 1).
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace vellicor
