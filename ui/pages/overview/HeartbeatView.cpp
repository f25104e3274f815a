#include "ui/pages/overview/HeartbeatView.h"

#include "ui/kit/BigStat.h"
#include "ui/kit/Blur.h"
#include "ui/kit/FrameClock.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/SystemColors.h"

#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace vellicor {

namespace {

double clamped(double v) {
    if (!(v > 0)) return 0; // below 0 and not a number alike
    return std::min(v, 1.0);
}

using Shape = HeartbeatView::Shape;

// The glow: a wide mint stroke, blurred. A blur this soft loses nothing when it is made at half
// a pixel per point and scaled up to the screen's pixels.
constexpr double glowScale = 0.5, glowBlur = 6, glowWidth = 8;
// How far the glow reaches from the line.
constexpr double glowReach = 3 * glowBlur + glowWidth;
// The end dot and its shadow, in a square of 2 × `dotHalf`.
constexpr double dotRadius = 4, shadowBlur = 6;
constexpr double dotHalf = dotRadius + 3 * shadowBlur + 2;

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
    : QWidget(parent), animation_(new FrameAnimation(easeMs, this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The line eases after every sample; about 30 frames a second keeps it smooth without
    // repainting at the display's full rate. Its frames come with those of the figures that
    // roll after the same sample, on the same clock, so the window draws them together.
    from_ = to_ = shapeOf({});
    connect(animation_, &FrameAnimation::finished, this, [this] {
        progress_ = 1;
        update(moveArea());
    });
    connect(animation_, &FrameAnimation::valueChanged, this, [this](qreal value) {
        progress_ = value;
        update(moveArea());
    });
}

void HeartbeatView::setBackdrop(Backdrop backdrop) {
    backdrop_ = std::move(backdrop);
    // Every pixel comes from the pictures, which hold the backdrop: Qt need not draw the card
    // and the page behind first.
    setAttribute(Qt::WA_OpaquePaintEvent, bool(backdrop_));
    // Pictures made on the old backdrop are made again; one in the middle of a move starts
    // from its line.
    fromPicture_ = QImage();
    toPicture_ = QImage();
    fromArea_ = areaOf(from_);
    update();
}

void HeartbeatView::resizeEvent(QResizeEvent* event) {
    // The pictures are made again at the new size, the one on screen from its line.
    fromArea_ = areaOf(from_);
    toArea_ = areaOf(to_);
    QWidget::resizeEvent(event);
}

QRect HeartbeatView::moveArea() const {
    return fromArea_.united(toArea_);
}

QRect HeartbeatView::areaOf(const Shape& shape) const {
    const QRectF box = frame();
    if (box.width() <= 0 || box.height() <= 0) return {};
    const std::vector<QPointF> points = placed(shape, box.size());
    double top = points.front().y(), bottom = top;
    for (const QPointF& p : points) {
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    // The glow's picture is rounded up to whole pixels at half scale: a point more.
    const double reach = glowReach + 1 / glowScale;
    QRectF area(box.left() - reach, box.top() + top - reach, box.width() + 2 * reach,
                bottom - top + 2 * reach);
    const double dotY = box.top() + points.back().y();
    area |= QRectF(box.right() - dotHalf, dotY - dotHalf, 2 * dotHalf, 2 * dotHalf);
    return area.toAlignedRect().adjusted(-1, -1, 1, 1) & rect();
}

void HeartbeatView::setValues(std::vector<double> values) {
    if (values == values_) return;
    // A move under way hands over what is on screen now, so the next one starts there.
    if (progress_ >= 1) {
        from_ = to_;
        fromPicture_ = std::move(toPicture_);
        fromArea_ = toArea_;
    } else {
        fromArea_ |= toArea_;
        if (!fromPicture_.isNull() && !toPicture_.isNull() &&
            fromPicture_.size() == toPicture_.size()) {
            QImage now(toPicture_.size(), toPicture_.format());
            now.setDevicePixelRatio(toPicture_.devicePixelRatio());
            now.fill(Qt::transparent);
            QPainter p(&now);
            // On a backdrop the pictures are opaque, and the newer one covers the older.
            p.setOpacity(backdrop_ ? 1 : 1 - progress_);
            p.drawImage(QPointF(0, 0), fromPicture_);
            p.setOpacity(progress_);
            p.drawImage(QPointF(0, 0), toPicture_);
            p.end();
            fromPicture_ = std::move(now);
        } else {
            fromPicture_ = QImage();
        }
        from_ = blend(from_, to_, progress_);
    }
    to_ = shapeOf(values);
    toArea_ = areaOf(to_);
    toPicture_ = QImage();
    values_ = std::move(values);
    animation_->stop();
    if (!showsOnScreen(this)) {
        progress_ = 1;
        update();
        return;
    }
    progress_ = 0;
    // A line that moves a few pixels fades into its new place in fewer frames: one a frame
    // of a few points' move or a fifth of the fade at least.
    double move = 0;
    for (const QPointF& p : blend(from_, to_, 0.5))
        move = std::max(move, std::abs(valueAt(from_, p.x()) - valueAt(to_, p.x())));
    move *= 0.9 * frame().height();
    animation_->setLeastStep(move > 0 ? std::min(0.2, FrameAnimation::leastMove / move) : 0.2);
    animation_->start();
}

bool HeartbeatView::animating() const {
    return animation_->running();
}

QRectF HeartbeatView::frame() const {
    return QRectF(rect()).adjusted(bleed, bleed, -bleed, -bleed);
}

std::vector<QPointF> HeartbeatView::drawnPoints() const {
    return placed(blend(from_, to_, progress_), frame().size());
}

QImage HeartbeatView::pictureOf(const Shape& shape, double dpr) const {
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    QImage picture;
    if (backdrop_) {
        picture = backdrop_(dpr).convertToFormat(QImage::Format_RGB32);
        if (picture.size() != pixels) picture = picture.scaled(pixels);
    } else {
        picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
    }
    picture.setDevicePixelRatio(dpr);
    const QRectF box = frame();
    const std::vector<QPointF> points = placed(shape, box.size());
    QPainterPath line(points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        line.lineTo(points[i]);

    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.topLeft());

    // The glow.
    const double reach = glowReach;
    const QRectF area = line.boundingRect().adjusted(-reach, -reach, reach, reach);
    // The stroke's coverage alone, blurred and then coloured: one channel to blur, not four.
    QImage image((area.size() * glowScale).toSize() + QSize(1, 1), QImage::Format_Alpha8);
    image.fill(0);
    {
        QPainter g(&image);
        g.setRenderHint(QPainter::Antialiasing);
        g.scale(glowScale, glowScale);
        g.translate(-area.topLeft());
        g.strokePath(line, QPen(Qt::black, glowWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    const QRectF placedArea(area.topLeft(), QSizeF(image.size()) / glowScale);
    QImage glow =
        gaussianBlurCoverage(image, glowBlur * glowScale, withOpacity(Palette::mint(), 0.35))
            .scaled((placedArea.size() * dpr).toSize(), Qt::IgnoreAspectRatio,
                    Qt::SmoothTransformation);
    glow.setDevicePixelRatio(dpr);
    p.drawImage(placedArea.topLeft(), glow);

    // The line: mint at the leading edge to azure at the trailing one.
    QLinearGradient gradient(QPointF(0, 0), QPointF(box.width(), 0));
    gradient.setColorAt(0, Palette::mint());
    gradient.setColorAt(1, Palette::azure());
    p.strokePath(line, QPen(QBrush(gradient), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    return picture;
}

bool HeartbeatView::fits(const QImage& picture, double dpr) const {
    return !picture.isNull() && picture.devicePixelRatio() == dpr &&
           picture.size() == (QSizeF(size()) * dpr).toSize();
}

void HeartbeatView::drawDot(QPainter& p, double dpr) {
    // The dot at the right edge, at the height of the line's last point, with its shadow: the
    // same picture every frame, made once.
    constexpr double half = dotHalf;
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
    const QRectF box = frame();
    const double last = blend(from_, to_, progress_).back().y();
    const double y = box.height() * (1 - 0.9 * last) - 2;
    p.drawImage(box.topLeft() + QPointF(box.width() - half, y - half), dot_);
}

void HeartbeatView::paintEvent(QPaintEvent*) {
    const QRectF box = frame();
    if (box.width() <= 0 || box.height() <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double dpr = pixelScale(painter);
    if (!fits(toPicture_, dpr)) toPicture_ = pictureOf(to_, dpr);
    if (progress_ < 1) {
        // The picture on screen fades into the new line's; a blur this soft makes that look
        // like the line moving. On a backdrop both are opaque: the new one fades in over the
        // old one.
        if (!fits(fromPicture_, dpr)) fromPicture_ = pictureOf(from_, dpr);
        painter.setOpacity(backdrop_ ? 1 : 1 - progress_);
        painter.drawImage(QPointF(0, 0), fromPicture_);
        painter.setOpacity(progress_);
    }
    painter.drawImage(QPointF(0, 0), toPicture_);
    painter.setOpacity(1);
    drawDot(painter, dpr);
}

} // namespace vellicor
