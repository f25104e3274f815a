#include "ui/kit/BrandMark.h"

#include "ui/kit/Blur.h"
#include "ui/kit/GaugeMark.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/SurfaceEffect.h"
#include "ui/kit/SystemColors.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <map>

namespace vellicor {

BrandMarkGeometry brandMarkGeometry(double s) {
    BrandMarkGeometry g;
    g.cornerRadius = 0.2375 * s;
    g.dialLineWidth = std::max(0.11 * s, 1.6);
    g.dialPadding = 0.17 * s;
    g.dialOffset = 0.03 * s;
    g.dial = QRectF(g.dialPadding, g.dialPadding + g.dialOffset, s - 2 * g.dialPadding,
                    s - 2 * g.dialPadding);
    return g;
}

void paintBrandMark(QPainter& painter, QPointF origin, double size) {
    const BrandMarkGeometry g = brandMarkGeometry(size);
    const QRectF tile(origin, QSizeF(size, size));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(tile, g.cornerRadius),
                     Palette::brandGradient().in(tile));
    paintGauge(painter, g.dial.translated(origin), g.dialLineWidth, brandDialValue);
    painter.restore();
}

QImage brandIconImage(int pixels) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The tile keeps the glow's reach around it: radius 4 and 2 down at the rail's 26 points,
    // scaled with the tile.
    const double tile = pixels * 0.8;
    const double unit = tile / 26;
    const QPointF origin((pixels - tile) / 2, (pixels - tile) / 2 - unit);
    QPainterPath shape = continuousRoundedRect(QRectF(origin, QSizeF(tile, tile)),
                                               brandMarkGeometry(tile).cornerRadius);
    paintShadow(painter, shape, withOpacity(Palette::mint(), 0.35), 4 * unit, QPointF(0, 2 * unit));
    paintBrandMark(painter, origin, tile);
    return image;
}

namespace {

// The application icon, drawn at a size only when that size is first asked for. The window
// system asks once a window is on screen; drawing every size up front, the largest with a glow
// hundreds of pixels wide, cost a tray-only or headless app about 25 MB at its start for
// pictures nobody looked at.
class BrandIconEngine final : public QIconEngine {
public:
    static inline const QList<QSize> sizes = {{16, 16}, {24, 24},   {32, 32},   {48, 48},
                                              {64, 64}, {128, 128}, {256, 256}, {512, 512}};

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int pixels = std::max(1, std::min(size.width(), size.height()));
        auto [it, added] = drawn_.try_emplace(pixels);
        if (added) it->second = QPixmap::fromImage(brandIconImage(pixels));
        return it->second;
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int pixels = std::min(size.width(), size.height());
        return {pixels, pixels};
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return sizes; }
    QString key() const override { return QStringLiteral("vellicor.brand"); }
    QIconEngine* clone() const override { return new BrandIconEngine(*this); }

private:
    std::map<int, QPixmap> drawn_;
};

} // namespace

QIcon brandIcon() {
    return QIcon(new BrandIconEngine);
}

BrandMark::BrandMark(double size, QWidget* parent) : QWidget(parent), size_(size) {
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    // The glow is drawn outside the mark and takes no room from its neighbours.
    SurfaceEffect::of(this)->setShadow(withOpacity(Palette::mint(), 0.35), 4, QPointF(0, 2));
}

QSize BrandMark::sizeHint() const {
    const int side = int(std::ceil(size_));
    return {side, side};
}

void BrandMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintBrandMark(painter, QPointF((width() - size_) / 2, (height() - size_) / 2), size_);
}

} // namespace vellicor
