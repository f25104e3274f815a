#pragma once

// A Gaussian blur for shadows and glows, which Qt's painter does not offer.

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <array>
#include <vector>

class QPainter;

namespace vellicor {

// `image` blurred with the standard deviation `sigma` (in the image's own pixels); the result
// has the same size, format ARGB32_Premultiplied, and everything outside counts as clear.
// Three box blurs in a row, which come within a few per cent of a true Gaussian.
QImage gaussianBlur(const QImage& image, double sigma);

// The coverage of `coverage` (its alpha: how much of each pixel a shape covers) blurred with
// `sigma` and painted in `color`: the same as `gaussianBlur` of the shape filled with `color`,
// at a quarter of the work.
QImage gaussianBlurCoverage(const QImage& coverage, double sigma, const QColor& color);

// Premultiplied RGBA channels (0...255) as floating-point numbers, row by row.
struct FloatImage {
    int width = 0;
    int height = 0;
    std::vector<float> channels; // b, g, r, a for each pixel

    // The pixel at (x, y) between pixel centres, interpolated; clear outside.
    std::array<float, 4> sample(double x, double y) const;
};

// The blur of `image` with `sigma` kept in floating point, for compositing without banding.
FloatImage gaussianBlurFloat(const QImage& image, double sigma);

// The soft shadow of `shape` (in logical points): `color` blurred with `radius` (the standard
// deviation, in logical points), made for a device of `scale` pixels per point, and where its
// top left corner lies before any offset. A widget that draws the same shadow again and again
// keeps it.
struct Shadow {
    QImage image;
    QPointF origin;
};
Shadow shadowOf(const QPainterPath& shape, const QColor& color, double radius, double scale);

// Paints the soft shadow of `shape` (in the painter's logical coordinates): `color` blurred
// with `radius` (the standard deviation, in logical points) and moved by `offset`.
void paintShadow(QPainter& painter, const QPainterPath& shape, const QColor& color, double radius,
                 QPointF offset);

} // namespace vellicor
