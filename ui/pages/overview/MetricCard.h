#pragma once

// One card of the overview's grid: a metric's badge and title (with a "high" pill while the
// reading is worrying), its figure, a line of detail and a small chart of the last minutes.
// The whole card is a button: it lights up under the pointer (a chevron appears at the right
// end), presses down to 0.98 and, clicked, emits `clicked`.
//
// A new sample updates the card in place: only the parts whose text or values changed are
// drawn again.

#include "sampling/settings/MenuMetric.h"
#include "ui/pages/overview/OverviewFigures.h"

#include <QAbstractButton>

class QVariantAnimation;

namespace vellicor {

class KitLabel;
class Pill;
class RollingFigure;
class Sparkline;

class MetricCard : public QAbstractButton {
    Q_OBJECT
public:
    explicit MetricCard(const MetricCardData& data, QWidget* parent = nullptr);

    // Takes the new figures; the metric stays the card's own.
    void setData(const MetricCardData& data);
    const MetricCardData& data() const { return data_; }

    bool hovering() const { return hovering_; }
    double hoverProgress() const { return progress_; }
    KitLabel* titleView() const { return title_; }
    RollingFigure* valueView() const { return value_; }
    KitLabel* detailView() const { return detail_; }
    Pill* warnPill() const { return pill_; }
    Sparkline* chart() const { return chart_; }

    static constexpr double radius = 14;
    static constexpr int padding = 12;
    static constexpr int spacing = 6;
    static constexpr double badgeSide = 16;
    static constexpr int chartHeight = 30;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setHovering(bool hovering);
    void applyHover();
    void updateAccessibleTexts();
    QRectF chevronRect() const;

    MetricCardData data_;
    KitLabel* title_;
    Pill* pill_;
    RollingFigure* value_;
    KitLabel* detail_;
    Sparkline* chart_;
    QWidget* header_;
    bool hovering_ = false;
    double progress_ = 0;
    QVariantAnimation* animation_;
};

} // namespace vellicor
