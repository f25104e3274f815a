#include "ui/kit/SurfaceEffect.h"

#include "ui/kit/Blur.h"

#include <QPainter>
#include <QWidget>
#include <cmath>

namespace vellicor {

SurfaceEffect::SurfaceEffect(QObject* parent) : QGraphicsEffect(parent) {}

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
    painter->translate(-centre + QPointF(0, -lift_));

    if (shadowColor_.alpha() > 0) {
        // The shadow takes the shape of the surface: its opaque parts, coloured and blurred.
        const double margin = std::ceil(3 * shadowRadius_ * dpr + 2);
        QImage mask(source.size() + QSize(int(2 * margin), int(2 * margin)),
                    QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        {
            QPainter p(&mask);
            QImage surface = source.toImage();
            surface.setDevicePixelRatio(1);
            p.drawImage(QPointF(margin, margin), surface);
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(mask.rect(), shadowColor_);
        }
        QImage shadow = gaussianBlur(mask, shadowRadius_ * dpr);
        shadow.setDevicePixelRatio(dpr);
        painter->drawImage(rect.topLeft() - QPointF(margin, margin) / dpr + shadowOffset_, shadow);
    }
    painter->drawPixmap(rect.topLeft(), source);
    painter->restore();
}

} // namespace vellicor
