#include "ui/pages/overview/HeartbeatView.h"

#include "ui/kit/BigStat.h"
#include "ui/kit/Blur.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/SystemColors.h"

#include <QPainter>
#include <QTimeLine>
#include <algorithm>
#include <cmath>

namespace vellicor {

namespace {

double clamped(double v) {
    if (!(v > 0)) return 0; // below 0 and not a number alike
    return std::min(v, 1.0);
}

using Shape = HeartbeatView::Shape;

// The values as a line: never fewer than two points, each clamped.
Shape shapeOf(const std::vector<double>& values) {
    if (values.empty()) return {{0, 0}, {1, 0}};
    if (values.size() == 1) return {{0, clamped(values[0])}, {1, clamped(values[0])}};
    Shape shape;
    shape.reserve(values.size());
    const double last = double(values.size() - 1);
    for (std::size_t i = 0; i < values.size(); ++i)
        shape.emplace_back(double(i) / last, clamped(values[i]));
    return shape;
}

// The value of the line at `x`, between the points around it.
double valueAt(const Shape& shape, double x) {
    const auto after = std::lower_bound(shape.begin(), shape.end(), x,
                                        [](const QPointF& p, double v) { return p.x() < v; });
    if (after == shape.begin()) return shape.front().y();
    if (after == shape.end()) return shape.back().y();
    const QPointF& b = *after;
    const QPointF& a = *(after - 1);
    const double span = b.x() - a.x();
    const double f = span > 0 ? (x - a.x()) / span : 1;
    return a.y() + (b.y() - a.y()) * f;
}

// `t` of the way from `a` to `b`, at every x where either has a point.
Shape blend(const Shape& a, const Shape& b, double t) {
    if (t >= 1) return b;
    if (t <= 0) return a;
    std::vector<double> xs;
    xs.reserve(a.size() + b.size());
    for (const QPointF& p : a)
        xs.push_back(p.x());
    for (const QPointF& p : b)
        xs.push_back(p.x());
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end(),
                         [](double l, double r) { return std::abs(l - r) < 1e-9; }),
             xs.end());
    Shape out;
    out.reserve(xs.size());
    for (double x : xs)
        out.emplace_back(x, valueAt(a, x) * (1 - t) + valueAt(b, x) * t);
    return out;
}

std::vector<QPointF> placed(const Shape& shape, QSizeF size) {
    std::vector<QPointF> points;
    points.reserve(shape.size());
    for (const QPointF& p : shape)
        points.emplace_back(p.x() * size.width(), size.height() * (1 - 0.9 * p.y()) - 2);
    return points;
}

} // namespace

std::vector<QPointF> heartbeatPoints(const std::vector<double>& values, QSizeF size) {
    return placed(shapeOf(values), size);
}

std::vector<QPointF> heartbeatBlend(const std::vector<double>& from, const std::vector<double>& to,
                                    double t, QSizeF size) {
    return placed(blend(shapeOf(from), shapeOf(to), t), size);
}

HeartbeatView::HeartbeatView(QWidget* parent)
    : QWidget(parent), animation_(new QTimeLine(easeMs, this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The line eases after every sample; about 30 frames a second keeps it smooth without
    // repainting at the display's full rate. Its frames come with those of the figures that
    // roll after the same sample, so the window draws them together.
    animation_->setUpdateInterval(RollingFigure::frameMs);
    animation_->setEasingCurve(easeOut());
    from_ = to_ = shapeOf({});
    connect(animation_, &QTimeLine::finished, this, [this] {
        progress_ = 1;
        update();
    });
    connect(animation_, &QTimeLine::valueChanged, this, [this](qreal value) {
        progress_ = value;
        update();
    });
}

void HeartbeatView::setValues(std::vector<double> values) {
    if (values == values_) return;
    // A move under way hands over where the line is now, so the next one starts there.
    if (progress_ >= 1) {
        from_ = to_;
        glowFrom_ = std::move(glowTo_);
    } else {
        from_ = blend(from_, to_, progress_);
        glowFrom_ = {};
    }
    to_ = shapeOf(values);
    glowTo_ = {};
    values_ = std::move(values);
    still_ = QImage();
    animation_->stop();
    if (!isVisible()) {
        progress_ = 1;
        update();
        return;
    }
    progress_ = 0;
    animation_->start();
}

bool HeartbeatView::animating() const {
    return animation_->state() == QTimeLine::Running;
}

QRectF HeartbeatView::frame() const {
    return QRectF(rect()).adjusted(bleed, bleed, -bleed, -bleed);
}

std::vector<QPointF> HeartbeatView::drawnPoints() const {
    return placed(blend(from_, to_, progress_), frame().size());
}

HeartbeatView::Glow HeartbeatView::glowOf(const Shape& shape, QSizeF size, double dpr) {
    // A wide mint stroke, blurred. A blur this soft loses nothing when it is made at half a
    // pixel per point; it is scaled up to the screen's pixels once, so each frame that draws
    // it only blends it.
    constexpr double glowScale = 0.5, glowBlur = 6, glowWidth = 8;
    const std::vector<QPointF> points = placed(shape, size);
    QPainterPath line(points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        line.lineTo(points[i]);
    const double reach = 3 * glowBlur + glowWidth;
    const QRectF area = line.boundingRect().adjusted(-reach, -reach, reach, reach);
    QImage image((area.size() * glowScale).toSize() + QSize(1, 1),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter g(&image);
        g.setRenderHint(QPainter::Antialiasing);
        g.scale(glowScale, glowScale);
        g.translate(-area.topLeft());
        g.strokePath(line, QPen(withOpacity(Palette::mint(), 0.35), glowWidth, Qt::SolidLine,
                                Qt::RoundCap, Qt::RoundJoin));
    }
    const QRectF placedArea(area.topLeft(), QSizeF(image.size()) / glowScale);
    QImage glow = gaussianBlur(image, glowBlur * glowScale)
                      .scaled((placedArea.size() * dpr).toSize(), Qt::IgnoreAspectRatio,
                              Qt::SmoothTransformation);
    glow.setDevicePixelRatio(dpr);
    return {std::move(glow), placedArea, size};
}

void HeartbeatView::drawLine(QPainter& p, QSizeF size, double dpr) {
    p.setRenderHint(QPainter::Antialiasing);
    const std::vector<QPointF> points = placed(blend(from_, to_, progress_), size);

    // The glow. Blurring the moving line anew for every frame of the ease would cost more
    // than everything else the page draws: the glows of the two lines, each made once, fade
    // into each other instead, which a blur this soft makes look the same.
    auto stale = [&](const Glow& g) { return g.size != size || g.image.devicePixelRatio() != dpr; };
    if (stale(glowTo_)) glowTo_ = glowOf(to_, size, dpr);
    if (progress_ < 1 && stale(glowFrom_)) glowFrom_ = glowOf(from_, size, dpr);
    p.save();
    if (progress_ < 1) {
        p.setOpacity(1 - progress_);
        p.drawImage(glowFrom_.area.topLeft(), glowFrom_.image);
    }
    p.setOpacity(progress_ >= 1 ? 1 : progress_);
    p.drawImage(glowTo_.area.topLeft(), glowTo_.image);
    p.restore();

    // The line: mint at the leading edge to azure at the trailing one.
    QPainterPath line(points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        line.lineTo(points[i]);
    QLinearGradient gradient(QPointF(0, 0), QPointF(size.width(), 0));
    gradient.setColorAt(0, Palette::mint());
    gradient.setColorAt(1, Palette::azure());
    p.strokePath(line, QPen(QBrush(gradient), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    // The dot at the right edge, at the height of the last point, with its shadow: the same
    // picture every frame, made once.
    constexpr double dotRadius = 4, shadowBlur = 6;
    constexpr double half = dotRadius + 3 * shadowBlur + 2;
    if (dot_.isNull() || dot_.devicePixelRatio() != dpr) {
        dot_ = QImage((QSizeF(2 * half, 2 * half) * dpr).toSize(),
                      QImage::Format_ARGB32_Premultiplied);
        dot_.setDevicePixelRatio(dpr);
        dot_.fill(Qt::transparent);
        QPainter d(&dot_);
        d.setRenderHint(QPainter::Antialiasing);
        QPainterPath circle;
        circle.addEllipse(QPointF(half, half), dotRadius, dotRadius);
        paintShadow(d, circle, Palette::azure(), shadowBlur, {});
        d.fillPath(circle, Palette::azure());
    }
    p.drawImage(QPointF(size.width() - half, points.back().y() - half), dot_);
}

void HeartbeatView::paintEvent(QPaintEvent*) {
    const QRectF box = frame();
    if (box.width() <= 0 || box.height() <= 0) return;
    QPainter painter(this);
    const double dpr = pixelScale(painter);
    if (progress_ < 1) {
        painter.translate(box.topLeft());
        drawLine(painter, box.size(), dpr);
        return;
    }
    // At rest the picture is kept, so a repaint of what lies around (a figure of the hero
    // changing) costs one copy.
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (still_.size() != pixels || still_.devicePixelRatio() != dpr) {
        still_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        still_.setDevicePixelRatio(dpr);
        still_.fill(Qt::transparent);
        QPainter p(&still_);
        p.translate(box.topLeft());
        drawLine(p, box.size(), dpr);
    }
    painter.drawImage(QPointF(0, 0), still_);
}

} // namespace vellicor
