#pragma once

// The dial of the app's mark: a speedometer with a 270° track open at the bottom, a filled
// arc up to the value, a needle and a hub, all in white for a coloured surface. It fills the
// space it is given, sized by the shorter side and centred. The value is drawn as given
// (callers pass 0...1).

#include <QPointF>
#include <QRectF>
#include <QWidget>

namespace vellicor {

// Angles in degrees in the view's own coordinates (y down): 0° points right and angles grow
// clockwise on screen. The track runs from 135° (lower left) through the top to 405°.
struct GaugeGeometry {
    QPointF centre;
    double radius;
    double trackStart;  // 135
    double trackEnd;    // 405
    double valueAngle;  // 135 + 270 * value
    QPointF needleTip;  // 0.7 of the radius out along the value angle
    double needleWidth; // 0.8 of the line width
    double hubDiameter; // 1.6 of the line width
};

GaugeGeometry gaugeGeometry(QSizeF size, double lineWidth, double value);

// Paints the gauge into `frame`.
void paintGauge(QPainter& painter, const QRectF& frame, double lineWidth, double value);

class GaugeMark : public QWidget {
    Q_OBJECT
public:
    GaugeMark(double lineWidth, double value, QWidget* parent = nullptr);

    void setValue(double value);
    QSize sizeHint() const override { return {64, 64}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double lineWidth_;
    double value_;
};

} // namespace vellicor
