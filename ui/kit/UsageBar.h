#pragma once

// A horizontal bar filled to a fraction: a faint capsule track and, on it, a capsule of the
// colour's gradient from the left edge. The fill is never narrower than the bar is high (so
// a sliver still reads as a rounded end) and vanishes at 0.001 and below. A new fraction
// eases out over 0.35 s.

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace vellicor {

struct UsageBarFill {
    double width; // of the filled capsule
    bool visible; // false: the track alone
};

// The fill of a bar `barWidth` wide and `height` high at `fraction` (clamped to 0...1).
UsageBarFill usageBarFill(double fraction, double barWidth, double height);

class UsageBar : public QWidget {
    Q_OBJECT
public:
    UsageBar(double fraction, const QColor& color, double height, QWidget* parent = nullptr);

    void setFraction(double fraction);
    void setColor(const QColor& color);
    double fraction() const { return target_; }
    // The fraction drawn right now (it trails `fraction` while the change animates).
    double shownFraction() const { return shown_; }

    QSize sizeHint() const override;

    static constexpr int durationMs = 350;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double target_;
    double shown_;
    QColor color_;
    double height_;
    QVariantAnimation* animation_;
};

} // namespace vellicor
