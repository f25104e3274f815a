#include "ui/kit/Blur.h"

#include "ui/kit/Shapes.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vellicor {

namespace {

// Widths of three boxes whose repeated blur approximates a Gaussian of `sigma`.
std::array<int, 3> boxWidths(double sigma) {
    const int n = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const double m =
        (12 * sigma * sigma - n * lower * lower - 4 * n * lower - 3 * n) / (-4.0 * lower - 4);
    const int count = int(std::lround(m));
    std::array<int, 3> widths{};
    for (int i = 0; i < n; ++i)
        widths[i] = i < count ? lower : upper;
    return widths;
}

// One box blur of radius r along a line of `length` pixels, `stride` floats apart (`C`
// channels each), with everything outside the line counting as clear.
template <int C> void boxLine(const float* in, float* out, int length, int stride, int r) {
    const float scale = 1.0f / float(2 * r + 1);
    float sum[C] = {};
    for (int i = 0; i <= std::min(r, length - 1); ++i)
        for (int c = 0; c < C; ++c)
            sum[c] += in[i * stride + c];
    for (int i = 0; i < length; ++i) {
        for (int c = 0; c < C; ++c)
            out[i * stride + c] = sum[c] * scale;
        const int enter = i + r + 1, leave = i - r;
        for (int c = 0; c < C; ++c) {
            if (enter < length) sum[c] += in[enter * stride + c];
            if (leave >= 0) sum[c] -= in[leave * stride + c];
        }
    }
}

// The three box blurs of `sigma` over a `w` × `h` picture of `C` channels a pixel, in place.
template <int C> void blurChannels(std::vector<float>& a, int w, int h, double sigma) {
    std::vector<float> b(a.size());
    for (int width : boxWidths(sigma)) {
        const int r = (width - 1) / 2;
        if (r <= 0) continue;
        for (int y = 0; y < h; ++y)
            boxLine<C>(a.data() + std::size_t(y) * w * C, b.data() + std::size_t(y) * w * C, w, C,
                       r);
        for (int x = 0; x < w; ++x)
            boxLine<C>(b.data() + std::size_t(x) * C, a.data() + std::size_t(x) * C, h, w * C, r);
    }
}

// A small ordered dither for the way back to 8 bits, which hides the steps of a slow fade.
float dither(int x, int y) {
    static const float bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (bayer[y & 3][x & 3] + 0.5f) / 16.0f;
}

} // namespace

FloatImage gaussianBlurFloat(const QImage& image, double sigma) {
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    FloatImage out;
    const int w = out.width = source.width(), h = out.height = source.height();
    std::vector<float>& a = out.channels;
    a.resize(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(source.constScanLine(y));
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                a[(std::size_t(y) * w + x) * 4 + c] = float((line[x] >> (8 * c)) & 0xff);
    }
    if (sigma < 0.3) return out;
    blurChannels<4>(a, w, h, sigma);
    return out;
}

std::array<float, 4> FloatImage::sample(double x, double y) const {
    std::array<float, 4> result{0, 0, 0, 0};
    const double fx = x - 0.5, fy = y - 0.5;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const float tx = float(fx - x0), ty = float(fy - y0);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            const int px = x0 + i, py = y0 + j;
            if (px < 0 || py < 0 || px >= width || py >= height) continue;
            const float weight = (i ? tx : 1 - tx) * (j ? ty : 1 - ty);
            const float* p = &channels[(std::size_t(py) * width + px) * 4];
            for (int c = 0; c < 4; ++c)
                result[c] += weight * p[c];
        }
    return result;
}

QImage gaussianBlur(const QImage& image, double sigma) {
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (sigma < 0.3 || result.isNull()) return result;
    const int w = result.width(), h = result.height();
    // The blur runs on floating-point channels: faint glows spread over hundreds of pixels
    // would band if every pass rounded to 8 bits.
    const std::vector<float> a = gaussianBlurFloat(result, sigma).channels;
    // Back to 8 bits with a small ordered dither.
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(result.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float d = dither(x, y);
            const float* px = &a[(std::size_t(y) * w + x) * 4];
            const int alpha = std::clamp(int(px[3] + d), 0, 255);
            std::uint32_t value = std::uint32_t(alpha) << 24;
            for (int c = 0; c < 3; ++c)
                value |= std::uint32_t(std::clamp(int(px[c] + d), 0, alpha)) << (8 * c);
            line[x] = value;
        }
    }
    return result;
}

QImage gaussianBlurCoverage(const QImage& coverage, double sigma, const QColor& color) {
    const QImage source = coverage.convertToFormat(QImage::Format_Alpha8);
    const int w = source.width(), h = source.height();
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull()) return result;
    // One channel instead of four: the colour is the same everywhere, so blurring its
    // coverage and colouring that after is the blur of the coloured picture, at a quarter of
    // the work.
    std::vector<float> a(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const uchar* line = source.constScanLine(y);
        for (int x = 0; x < w; ++x)
            a[std::size_t(y) * w + x] = float(line[x]);
    }
    if (sigma >= 0.3) blurChannels<1>(a, w, h, sigma);
    const float opacity = float(color.alphaF());
    const float tint[3] = {float(color.blueF()), float(color.greenF()), float(color.redF())};
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(result.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float d = dither(x, y);
            const float covered = a[std::size_t(y) * w + x] * opacity;
            const int alpha = std::clamp(int(covered + d), 0, 255);
            std::uint32_t value = std::uint32_t(alpha) << 24;
            for (int c = 0; c < 3; ++c)
                value |= std::uint32_t(std::clamp(int(covered * tint[c] + d), 0, alpha)) << (8 * c);
            line[x] = value;
        }
    }
    return result;
}

Shadow shadowOf(const QPainterPath& shape, const QColor& color, double radius, double scale) {
    const double margin = 3 * radius + 2;
    const QRectF area = shape.boundingRect().adjusted(-margin, -margin, margin, margin);
    const QSize pixels((area.size() * scale).toSize() + QSize(1, 1));
    QImage mask(pixels, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.translate(-area.topLeft());
        p.fillPath(shape, color);
    }
    QImage blurred = gaussianBlur(mask, radius * scale);
    blurred.setDevicePixelRatio(scale);
    return {std::move(blurred), area.topLeft()};
}

void paintShadow(QPainter& painter, const QPainterPath& shape, const QColor& color, double radius,
                 QPointF offset) {
    if (color.alpha() == 0 || shape.isEmpty()) return;
    const Shadow shadow = shadowOf(shape, color, radius, pixelScale(painter));
    painter.drawImage(shadow.origin + offset, shadow.image);
}

} // namespace vellicor
