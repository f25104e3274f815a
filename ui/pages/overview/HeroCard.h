#pragma once

// The dark card at the top of the overview: the date, the greeting, one sentence on how the
// machine is doing and a row of figures on the left, the heartbeat line on the right, over
// the hero backdrop with its mint glow, in a card with rounded corners. Each setter changes
// only what differs.

#include "ui/pages/overview/OverviewFigures.h"

#include <QImage>
#include <QWidget>
#include <vector>

namespace vellicor {

class HeartbeatView;
class KitLabel;
class RollingFigure;

class HeroCard : public QWidget {
    Q_OBJECT
public:
    explicit HeroCard(QWidget* parent = nullptr);

    void setDate(const QString& date);
    void setGreeting(const QString& greeting);
    void setSummary(const QString& summary);
    void setStats(const std::vector<HeroStat>& stats);

    KitLabel* dateView() const { return date_; }
    KitLabel* greetingView() const { return greeting_; }
    KitLabel* summaryView() const { return summary_; }
    HeartbeatView* heartbeat() const { return heartbeat_; }
    QWidget* textColumn() const { return column_; }
    // The figures on show: label (upper-cased) and value.
    std::vector<std::pair<QString, QString>> shownStats() const;

    static constexpr int cardHeight = 168;
    static constexpr double radius = 20;
    static constexpr int padX = 26, padY = 22, spacing = 24;
    static constexpr double maxLineWidth = 360, maxLineHeight = 92;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    // The card's picture at `dpr`, made again only for a new size.
    const QImage& backdrop(double dpr);

    QWidget* column_;
    KitLabel* date_;
    KitLabel* greeting_;
    KitLabel* summary_;
    QWidget* statsRow_;
    std::vector<HeroStat> stats_;
    std::vector<std::pair<KitLabel*, RollingFigure*>> statViews_;
    HeartbeatView* heartbeat_;
    QImage backdrop_;
};

} // namespace vellicor
