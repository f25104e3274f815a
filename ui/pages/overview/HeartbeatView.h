#pragma once

// The glowing line of the hero card: the processor's load over the last minutes as straight
// segments, a soft mint glow under a mint-to-azure line, and an azure dot at its right end.
// A new list of values moves the line there with a 0.4 s ease-out, also from a list of
// another length; while the values stand still nothing is drawn again.
//
// The line and its glow are drawn once per list of values, into a picture at the screen's
// pixel ratio: a frame of the ease only fades the picture on screen into the new one and
// places the dot, so no frame strokes a path or blurs anything.
//
// The glow and the dot's shadow reach a little beyond the line's own frame, so the widget is
// larger than the frame by `bleed` on every side and draws the line inside that margin.
//
// A frame of the ease repaints only the band the old and the new line (with their glow and
// dot) lie in, not the whole view. On a backdrop of its own (the hero's picture under it), the
// view draws that backdrop into its pictures and paints every pixel itself, so a frame draws
// nothing of the card or the page behind it.

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QWidget>
#include <functional>
#include <vector>

class QPainter;

namespace vellicor {

class FrameAnimation;

// The points of the line in a frame of `size`: two or more values as they are, one value v as
// [v, v], none as [0, 0]; spread evenly from x = 0 to x = width, each at
// height × (1 − 0.9 × c) − 2 for c the value clamped to 0...1 (not a number counts as 0).
std::vector<QPointF> heartbeatPoints(const std::vector<double>& values, QSizeF size);

// The line `t` of the way (0...1) from the line of `from` to that of `to` in a frame of
// `size`. Both are read as functions of x over the frame's width and blended at every x where
// either has a point, so a list of another length morphs as smoothly as one of the same.
std::vector<QPointF> heartbeatBlend(const std::vector<double>& from, const std::vector<double>& to,
                                    double t, QSizeF size);

class HeartbeatView : public QWidget {
    Q_OBJECT
public:
    // A line as a function of x: (x from 0 to 1 of the width, value clamped to 0...1) pairs,
    // x rising.
    using Shape = std::vector<QPointF>;

    explicit HeartbeatView(QWidget* parent = nullptr);

    // What lies under the view: at a pixel ratio, an opaque picture of the view's size. Set
    // again whenever that picture changes (the card under it was resized).
    using Backdrop = std::function<QImage(double dpr)>;
    void setBackdrop(Backdrop backdrop);

    // Starts the move to the new values; nothing when they are the ones shown.
    void setValues(std::vector<double> values);
    const std::vector<double>& values() const { return values_; }
    // The line the ease passes through right now, in the frame's coordinates; the end dot
    // is drawn at its last point.
    std::vector<QPointF> drawnPoints() const;
    // The frame the line fills: the widget less the bleed.
    QRectF frame() const;
    bool animating() const;
    // What a frame of the move under way repaints: where the old and the new line, their glow
    // and their dot are drawn.
    QRect moveArea() const;

    static constexpr double bleed = 18;
    static constexpr int easeMs = 400;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The line of `shape` with its glow, the dot left out, over the whole widget at `dpr`.
    QImage pictureOf(const Shape& shape, double dpr) const;
    // Whether `picture` was drawn for the widget as it is now.
    bool fits(const QImage& picture, double dpr) const;
    void drawDot(QPainter& painter, double dpr);
    // Where the picture of `shape` and its dot are not clear.
    QRect areaOf(const Shape& shape) const;

    Shape from_;
    Shape to_;
    std::vector<double> values_;
    double progress_ = 1;
    FrameAnimation* animation_;
    QImage fromPicture_; // what was on screen when the move began
    QImage toPicture_;   // the line of the new values
    QImage dot_;         // the end dot with its shadow
    QRect fromArea_;     // where `fromPicture_` is drawn on
    QRect toArea_;       // where `toPicture_` is
    Backdrop backdrop_;
};

} // namespace vellicor
