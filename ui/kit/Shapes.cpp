#include "ui/kit/Shapes.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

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

namespace {

// A straight-sided rectangle of solid colour, in bands of at most 64 device rows: one span a
// row, kept below the engine's threshold.
void fillRectInBands(QPainter& painter, const QRect& rect, const QColor& color, double dpr) {
    const int band = std::max(1, int(64 / dpr));
    for (int y = rect.top(); y <= rect.bottom(); y += band)
        painter.fillRect(QRect(rect.left(), y, rect.width(), std::min(band, rect.bottom() + 1 - y)),
                         color);
}

// A continuous rounded square of `side` points filled with `color` at `dpr`, whose four
// corners are those of any larger rectangle of the same radius: its rows of many soft pixels
// are blended once, and each paint copies them. Kept per look; a few looks are in use.
const QImage& cornerPicture(double side, double radius, const QColor& color, double dpr) {
    struct Key {
        double side, radius, dpr;
        QRgba64 color;
        bool operator==(const Key&) const = default;
    };
    static std::vector<std::pair<Key, QImage>> pictures;
    const Key key{side, radius, dpr, color.rgba64()};
    for (const auto& [k, image] : pictures)
        if (k == key) return image;
    if (pictures.size() >= 32) pictures.clear();
    QImage image((QSizeF(side, side) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRoundedRect(QRectF(0, 0, side, side), radius), color);
    p.end();
    pictures.emplace_back(key, std::move(image));
    return pictures.back().second;
}

} // namespace

void fillRoundedRect(QPainter& painter, const QRectF& rect, double radius, const QColor& color,
                     const QRegion& region) {
    const double dpr = pixelScale(painter);
    const double r = std::max(radius, 0.0);
    const double half = std::min(rect.width(), rect.height()) / 2;
    const int reach = int(std::ceil(continuousReach * r));
    const QRect outer = rect.toAlignedRect();
    // Corners that a smaller square shares: a rectangle on whole points, roomy enough for the
    // full continuous corner. Anything else is filled as a path.
    if (rect != QRectF(outer) || r <= 0 || continuousReach * r > half ||
        reach * 2 >= outer.width() || reach * 2 >= outer.height()) {
        painter.save();
        painter.setClipRegion(region);
        painter.fillPath(continuousRoundedRect(rect, radius), color);
        painter.restore();
        return;
    }
    const double side = 2 * reach + 2;
    const QImage& corners = cornerPicture(side, r, color, dpr);
    const int l = outer.left(), t = outer.top(), w = outer.width(), h = outer.height();
    struct Corner {
        QRect target;
        QPointF source; // in the square's points
    };
    const Corner four[] = {
        {QRect(l, t, reach, reach), QPointF(0, 0)},
        {QRect(l + w - reach, t, reach, reach), QPointF(side - reach, 0)},
        {QRect(l, t + h - reach, reach, reach), QPointF(0, side - reach)},
        {QRect(l + w - reach, t + h - reach, reach, reach), QPointF(side - reach, side - reach)},
    };
    const QRect straight[] = {
        QRect(l + reach, t, w - 2 * reach, reach),
        QRect(l, t + reach, w, h - 2 * reach),
        QRect(l + reach, t + h - reach, w - 2 * reach, reach),
    };
    painter.save();
    for (const QRect& dirty : region) {
        painter.setClipRect(dirty);
        for (const Corner& c : four) {
            if (!c.target.intersects(dirty)) continue;
            painter.drawImage(QRectF(c.target), corners,
                              QRectF(c.source * dpr, QSizeF(c.target.size()) * dpr));
        }
        for (const QRect& part : straight) {
            const QRect shown = part & dirty;
            if (!shown.isEmpty()) fillRectInBands(painter, shown, color, dpr);
        }
    }
    painter.restore();
}

void drawImageInRegion(QPainter& painter, const QImage& image, const QRegion& region) {
    const double dpr = image.devicePixelRatio();
    painter.save();
    for (const QRect& rect : region) {
        painter.setClipRect(rect);
        painter.drawImage(QRectF(rect), image,
                          QRectF(QPointF(rect.topLeft()) * dpr, QSizeF(rect.size()) * dpr));
    }
    painter.restore();
}

bool showsOnScreen(const QWidget* widget) {
    return widget->isVisible() && !widget->window()->isMinimized();
}

} // namespace vellicor
