/*
 * Draws a widget with a shadow, raised and scaled, without touching its layout. The setters store
 * the look and ask for a repaint; draw then takes the widget as a pixmap, lays the blurred shadow
 * under it and paints both through one transform. With no shadow, lift or scaling it draws the
 * source directly. The blurred shadow is kept between paints, as blurring is the costly step.
 */
#include "ui/kit/SurfaceEffect.h"

#include "ui/kit/Blur.h"

#include <QPainter>
#include <QWidget>
#include <cmath>

namespace vellicor {

SurfaceEffect::SurfaceEffect(QObject* parent) : QGraphicsEffect(parent) {}

// The widget owns the effect. Setting one replaces and deletes an effect of another type that was
// there.
SurfaceEffect* SurfaceEffect::of(QWidget* widget) {
    if (auto* effect = qobject_cast<SurfaceEffect*>(widget->graphicsEffect())) return effect;
    auto* effect = new SurfaceEffect(widget);
    widget->setGraphicsEffect(effect);
    return effect;
}

void SurfaceEffect::setShadow(const QColor& color, double radius, QPointF offset) {
    if (color == shadowColor_ && radius == shadowRadius_ && offset == shadowOffset_) return;
    shadowColor_ = color;
    shadowRadius_ = radius;
    shadowOffset_ = offset;
    // The bounds depend on the shadow, so Qt must ask boundingRectFor again or the new shadow
    // could be cut off.
    updateBoundingRect();
    update();
}

void SurfaceEffect::setLift(double points) {
    if (points == lift_) return;
    lift_ = points;
    updateBoundingRect();
    update();
}

void SurfaceEffect::setScale(double factor) {
    if (factor == scale_) return;
    scale_ = factor;
    update();
}

QRectF SurfaceEffect::boundingRectFor(const QRectF& rect) const {
    QRectF area = rect.united(rect.translated(0, -lift_));
    if (shadowColor_.alpha() > 0) {
        // With radius 10, offset (0, 4) and lift 2, the shadow's rectangle sits 2 lower than the
        // widget and reaches 31 out on each side.
        const double reach = 3 * shadowRadius_ + 1;
        area = area.united(rect.translated(shadowOffset_.x(), shadowOffset_.y() - lift_)
                               .adjusted(-reach, -reach, reach, reach));
    }
    return area;
}

void SurfaceEffect::draw(QPainter* painter) {
    const bool plain = shadowColor_.alpha() == 0 && lift_ == 0 && scale_ == 1;
    if (plain) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, NoPad);
    if (source.isNull()) return;
    const double dpr = source.devicePixelRatio();
    const QRectF rect(QPointF(offset), QSizeF(source.size()) / dpr);

    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre = sourceBoundingRect(Qt::LogicalCoordinates).center();
    painter->translate(centre);
    painter->scale(scale_, scale_);
    // The transform written last applies first: the surface is raised, then scaled about the
    // unraised centre, so the lift is scaled too.
    painter->translate(-centre + QPointF(0, -lift_));

    if (shadowColor_.alpha() > 0) {
        // In device pixels: radius 10 at ratio 2 gives 62, which is the 31 points boundingRectFor
        // allows.
        const double margin = std::ceil(3 * shadowRadius_ * dpr + 2);
        const QImage shadow = shadowFor(source, dpr, margin);
        painter->drawImage(rect.topLeft() - QPointF(margin, margin) / dpr + shadowOffset_, shadow);
    }
    painter->drawPixmap(rect.topLeft(), source);
    painter->restore();
}

QImage SurfaceEffect::shadowFor(const QPixmap& source, double dpr, double margin) {
    // The shadow takes the shape of the surface: its opaque parts, coloured and blurred. It is
    // made again only when that shape, the shadow or the pixel ratio changes.
    QImage surface = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // At ratio 1 the surface is copied into the mask pixel for pixel.
    surface.setDevicePixelRatio(1);
    quint64 key = 1469598103934665603ull;
    auto mixIn = [&key](quint64 value) { key = (key ^ value) * 1099511628211ull; };
    mixIn(quint64(surface.width()) << 32 | quint64(surface.height()));
    mixIn(shadowColor_.rgba64());
    mixIn(quint64(shadowRadius_ * 1000));
    mixIn(quint64(dpr * 1000));
    for (int y = 0; y < surface.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(surface.constScanLine(y));
        // Only alpha enters the key, so a change of the widget's colours alone reuses the shadow.
        // Offset, lift and scale stay out because draw applies them afterwards.
        for (int x = 0; x < surface.width(); ++x)
            mixIn(qAlpha(line[x]));
    }
    if (key == cachedKey_ && !cachedShadow_.isNull()) return cachedShadow_;

    QImage mask(surface.size() + QSize(int(2 * margin), int(2 * margin)),
                QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.drawImage(QPointF(margin, margin), surface);
        // SourceIn keeps the surface's alpha and replaces its colour: a half-opaque pixel takes
        // the shadow colour at half its strength.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(mask.rect(), shadowColor_);
    }
    cachedShadow_ = gaussianBlur(mask, shadowRadius_ * dpr);
    cachedShadow_.setDevicePixelRatio(dpr);
    cachedKey_ = key;
    return cachedShadow_;
}

} // namespace vellicor
