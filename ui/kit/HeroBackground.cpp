/*
 * Renders the card's backdrop to an image once and repaints from that image. heroGlows places the
 * discs around the middle; heroBackgroundImage blurs each on its own small canvas, lays them over
 * a diagonal gradient pixel by pixel, and strokes the hairline last. The widget's paintEvent
 * renders anew when the pixel size, device pixel ratio or tint no longer matches the cached image,
 * so setTint just stores the colour and asks for a repaint.
 */
#include "ui/kit/HeroBackground.h"

#include "ui/kit/Blur.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/SystemColors.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vellicor {

std::vector<HeroGlow> heroGlows(QSizeF size, const QColor& tint) {
    const QPointF mid(size.width() / 2, size.height() / 2);
    // Offsets count from the middle in points, and the height caps each diameter. At 600 by 168
    // all three discs are 168 wide, and the first is centred at x = 680, past the right edge, so
    // only its blurred side shows.
    auto glow = [&](QColor color, double width, QPointF offset) {
        return HeroGlow{color, mid + offset, std::min(width, size.height()), 90};
    };
    return {
        glow(withOpacity(tint, 0.5), 340, {380, 50}),
        glow(withOpacity(Palette::azure(), 0.42), 300, {140, -90}),
        glow(QColor::fromRgbF(0.45f, 0.30f, 0.95f, 0.28f), 280, {-380, 70}),
    };
}

QImage heroBackgroundImage(QSizeF size, double dpr, const QColor& tint) {
    const QSize pixels = (size * dpr).toSize();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // Nothing to draw on, and the gradient below would divide by a zero diagonal.
    if (pixels.isEmpty()) return image;
    const QRectF box(QPointF(0, 0), size);

    // The glows, each blurred on a coarse canvas of its own: a blur this wide is smooth, so a
    // quarter of a pixel per point loses nothing and keeps the work small.
    constexpr double glowScale = 0.25;
    struct Layer {
        FloatImage blurred;
        QPointF origin; // of the canvas, in points
    };
    std::vector<Layer> layers;
    for (const HeroGlow& g : heroGlows(size, tint)) {
        // Room for the disc plus three blur lengths, so the canvas edge does not cut the fade. A
        // diameter of 168 with blur 90 reaches 354 points, which makes a canvas of 178 pixels a
        // side.
        const double reach = g.diameter / 2 + 3 * g.blur;
        const QRectF area(g.centre.x() - reach, g.centre.y() - reach, 2 * reach, 2 * reach);
        if (!area.intersects(box) || g.diameter <= 0) continue;
        const int side = int(std::ceil(2 * reach * glowScale)) + 1;
        QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        {
            QPainter p(&canvas);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(glowScale, glowScale);
            p.setPen(Qt::NoPen);
            p.setBrush(g.color);
            p.drawEllipse(QPointF(reach, reach), g.diameter / 2, g.diameter / 2);
        }
        layers.push_back({gaussianBlurFloat(canvas, g.blur * glowScale), area.topLeft()});
    }

    // Composed in floating point and brought to 8 bits once, with a small ordered dither: the
    // gradient's two dark ends and the faint glows would otherwise show their 8-bit steps as
    // stripes across a wide card. Whatever falls outside the rectangle is cut off.
    static const float bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const double from[3] = {0.05, 0.08, 0.11}, to[3] = {0.07, 0.12, 0.18}; // r, g, b
    const double w = pixels.width(), h = pixels.height();
    const double length2 = w * w + h * h;
    for (int y = 0; y < pixels.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            // The pixel centre projected on the diagonal: near 0 at the top left, 0.5 in the
            // middle, near 1 at the bottom right.
            const double t = std::clamp(((x + 0.5) * w + (y + 0.5) * h) / length2, 0.0, 1.0);
            double rgb[3];
            for (int i = 0; i < 3; ++i)
                rgb[i] = (from[i] + (to[i] - from[i]) * t) * 255;
            const double px = (x + 0.5) / dpr, py = (y + 0.5) / dpr;
            for (const Layer& layer : layers) {
                const auto c = layer.blurred.sample((px - layer.origin.x()) * glowScale,
                                                    (py - layer.origin.y()) * glowScale);
                // The blurred colours are premultiplied, so they are added as they are and only
                // what lies beneath is scaled: an alpha of 51 keeps 0.8 of it. Index 0 is blue and
                // 2 is red.
                const double keep = 1 - c[3] / 255.0;
                rgb[0] = c[2] + rgb[0] * keep;
                rgb[1] = c[1] + rgb[1] * keep;
                rgb[2] = c[0] + rgb[2] * keep;
            }
            // Runs from 1/32 to 31/32, so the truncation below rounds up in proportion to the
            // fraction: 20.25 becomes 21 in 4 of every 16 pixels.
            const double dither = (bayer[y & 3][x & 3] + 0.5) / 16.0;
            line[x] = qRgb(std::clamp(int(rgb[0] + dither), 0, 255),
                           std::clamp(int(rgb[1] + dither), 0, 255),
                           std::clamp(int(rgb[2] + dither), 0, 255));
        }
    }

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(continuousRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 19.5),
                       QPen(QColor::fromRgbF(1, 1, 1, 0.08f), 1));
    return image;
}

HeroBackground::HeroBackground(const QColor& tint, QWidget* parent) : QWidget(parent), tint_(tint) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(0, 0);
}

void HeroBackground::setTint(const QColor& tint) {
    tint_ = tint;
    update();
}

void HeroBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double dpr = pixelScale(painter);
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    // The cache's size is in device pixels, so `pixels` must be rounded just as
    // heroBackgroundImage rounds it, or every repaint would render again.
    if (cache_.size() != pixels || cache_.devicePixelRatio() != dpr || cachedTint_ != tint_) {
        cache_ = heroBackgroundImage(size(), dpr, tint_);
        cachedTint_ = tint_;
    }
    painter.drawImage(QPointF(0, 0), cache_);
}

} // namespace vellicor
