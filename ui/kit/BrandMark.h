#pragma once

// The app's logo: a rounded square of the brand gradient carrying a white gauge dial fixed
// at 0.68, with a soft mint glow under it. Every measure is a fraction of the side, so the
// mark scales as a whole; it is also the application's icon.

#include <QIcon>
#include <QImage>
#include <QRectF>
#include <QWidget>

namespace vellicor {

struct BrandMarkGeometry {
    double cornerRadius;  // 0.2375 of the side
    double dialLineWidth; // 0.11 of the side, at least 1.6
    double dialPadding;   // 0.17 of the side on every edge
    double dialOffset;    // the dial sits 0.03 of the side lower
    QRectF dial;          // the square the dial is drawn in, relative to the tile
};

BrandMarkGeometry brandMarkGeometry(double size);

constexpr double brandDialValue = 0.68;

// Paints the tile and its dial (no shadow) with its top-left corner at `origin`.
void paintBrandMark(QPainter& painter, QPointF origin, double size);

// The mark as an application icon of `pixels` square: the tile with its glow, inset so the
// glow stays inside the image.
QImage brandIconImage(int pixels);
QIcon brandIcon();

class BrandMark : public QWidget {
    Q_OBJECT
public:
    explicit BrandMark(double size, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double size_;
};

} // namespace vellicor
