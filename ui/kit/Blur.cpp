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

// One box blur of radius r along a line of `length` pixels, `stride` floats apart (four
// channels each), with everything outside the line counting as clear.
void boxLine(const float* in, float* out, int length, int stride, int r) {
    const float scale = 1.0f / float(2 * r + 1);
    float sum[4] = {0, 0, 0, 0};
    for (int i = 0; i <= std::min(r, length - 1); ++i)
        for (int c = 0; c < 4; ++c)
            sum[c] += in[i * stride + c];
    for (int i = 0; i < length; ++i) {
        for (int c = 0; c < 4; ++c)
            out[i * stride + c] = sum[c] * scale;
        const int enter = i + r + 1, leave = i - r;
        for (int c = 0; c < 4; ++c) {
            if (enter < length) sum[c] += in[enter * stride + c];
            if (leave >= 0) sum[c] -= in[leave * stride + c];
        }
    }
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
    std::vector<float> b(a.size());
    for (int width : boxWidths(sigma)) {
        const int r = (width - 1) / 2;
        if (r <= 0) continue;
        for (int y = 0; y < h; ++y)
            boxLine(a.data() + std::size_t(y) * w * 4, b.data() + std::size_t(y) * w * 4, w, 4, r);
        for (int x = 0; x < w; ++x)
            boxLine(b.data() + std::size_t(x) * 4, a.data() + std::size_t(x) * 4, h, w * 4, r);
    }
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
    // Back to 8 bits with a small ordered dither, which hides the steps of a slow fade.
    static const float bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(result.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float dither = (bayer[y & 3][x & 3] + 0.5f) / 16.0f;
            const float* px = &a[(std::size_t(y) * w + x) * 4];
            const int alpha = std::clamp(int(px[3] + dither), 0, 255);
            std::uint32_t value = std::uint32_t(alpha) << 24;
            for (int c = 0; c < 3; ++c)
                value |= std::uint32_t(std::clamp(int(px[c] + dither), 0, alpha)) << (8 * c);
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
