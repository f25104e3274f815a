#pragma once

// The look a widget's whole surface takes on as it floats or is pressed: a soft shadow that
// may reach outside the widget, a lift (drawn higher by some points) and a scale about its
// centre. Qt lets a widget paint only inside itself, so these are drawn by a graphics effect,
// which paints the widget (children included) and its shadow into the parent.

#include <QColor>
#include <QGraphicsEffect>
#include <QImage>
#include <QPointF>

namespace vellicor {

class SurfaceEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit SurfaceEffect(QObject* parent = nullptr);

    // The effect of `widget`, made and installed when it has none yet.
    static SurfaceEffect* of(QWidget* widget);

    // The shadow: `color` (its opacity included) blurred with `radius`, moved by `offset`.
    // A clear colour or a radius of 0 with no offset draws none.
    void setShadow(const QColor& color, double radius, QPointF offset);
    void setLift(double points);
    void setScale(double factor);

    QColor shadowColor() const { return shadowColor_; }
    double shadowRadius() const { return shadowRadius_; }
    QPointF shadowOffset() const { return shadowOffset_; }
    double lift() const { return lift_; }
    double scale() const { return scale_; }

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    QImage shadowFor(const QPixmap& source, double dpr, double margin);

    QColor shadowColor_ = Qt::transparent;
    double shadowRadius_ = 0;
    QPointF shadowOffset_;
    double lift_ = 0;
    double scale_ = 1;
    // The last shadow made, kept while the surface's outline and the shadow stay the same
    // (a spinner or a new figure inside a button changes neither).
    QImage cachedShadow_;
    quint64 cachedKey_ = 0;
};

} // namespace vellicor
