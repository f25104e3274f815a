#pragma once

// The glowing line of the hero card: the processor's load over the last minutes as straight
// segments, a soft mint glow under a mint-to-azure line, and an azure dot at its right end.
// A new list of values moves the line there with a 0.4 s ease-out, also from a list of
// another length; while the values stand still nothing is drawn again.
//
// The glow and the dot's shadow reach a little beyond the line's own frame, so the widget is
// larger than the frame by `bleed` on every side and draws the line inside that margin.

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QWidget>
#include <vector>

class QPainter;
class QTimeLine;

namespace vellicor {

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

    // Starts the move to the new values; nothing when they are the ones shown.
    void setValues(std::vector<double> values);
    const std::vector<double>& values() const { return values_; }
    // The line as drawn right now, in the frame's coordinates.
    std::vector<QPointF> drawnPoints() const;
    // The frame the line fills: the widget less the bleed.
    QRectF frame() const;
    bool animating() const;

    static constexpr double bleed = 18;
    static constexpr int easeMs = 400;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The blurred glow of a line, and where it lies in a frame of `size`.
    struct Glow {
        QImage image;
        QRectF area;
        QSizeF size;
    };
    static Glow glowOf(const Shape& shape, QSizeF size, double dpr);
    // The line as it is now, in a frame of `size` at the painter's origin.
    void drawLine(QPainter& painter, QSizeF size, double dpr);

    Shape from_;
    Shape to_;
    std::vector<double> values_;
    double progress_ = 1;
    QTimeLine* animation_;
    Glow glowFrom_;
    Glow glowTo_;
    QImage dot_; // the end dot with its shadow
    // The last still picture, redrawn only when the size or the values change.
    QImage still_;
};

} // namespace vellicor
