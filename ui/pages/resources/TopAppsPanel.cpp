/*
 * Ranks and draws the apps that lead in one metric, with topAppMetricValue as the one measure
 * behind both the bar lengths and their scale. TopAppsPanel::refresh runs once during construction
 * and again on each snapshotChanged: it fetches the ranked apps, finds the largest figure, hands
 * each app to its TopAppRow with that figure as the scale, and closes with rows_.finish(). The
 * list and the empty text take turns in the same card.
 */
#include "ui/pages/resources/TopAppsPanel.h"

#include "app/AppState.h"
#include "app/MenuMetricTint.h"
#include "model/Formatters.h"
#include "sampling/Monitor.h"
#include "ui/kit/AppIcon.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/UsageBar.h"
#include "ui/pages/resources/ResourceStyle.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace vellicor {

double topAppMetricValue(const AppUsage& app, MenuMetric metric) {
    switch (metric) {
    case MenuMetric::memory:
        return double(app.memory);
    case MenuMetric::network:
        return app.netIn + app.netOut;
    case MenuMetric::disk:
        return app.diskRead + app.diskWrite;
    case MenuMetric::battery:
        return app.energy;
    case MenuMetric::cpu:
    case MenuMetric::gpu:
    case MenuMetric::temperature:
    case MenuMetric::fans:
        break;
    }
    return app.cpu;
}

std::string topAppValueText(const AppUsage& app, MenuMetric metric) {
    switch (metric) {
    case MenuMetric::memory:
        return formatBytes(double(app.memory));
    case MenuMetric::network:
    case MenuMetric::disk:
        return formatRate(topAppMetricValue(app, metric));
    case MenuMetric::battery:
        return formatFixed(app.energy, 1) + " W";
    case MenuMetric::cpu:
    case MenuMetric::gpu:
    case MenuMetric::temperature:
    case MenuMetric::fans:
        break;
    }
    return formatPercent(app.cpu);
}

namespace {

QFont rowFont() {
    return kitFont(12.5);
}

} // namespace

TopAppRow::TopAppRow(const QColor& tint, QWidget* parent) : HoverRow({}, parent) {
    QHBoxLayout* row = contentLayout();
    row->setSpacing(8);
    icon_ = new AppIconView(std::nullopt, 16, this);
    name_ = new KitLabel(QString(), rowFont(), LabelStyle::primary, this);
    name_->setFixedWidth(nameWidth);
    bar_ = new UsageBar(0, tint, 5, this);
    value_ = new KitLabel(QString(), rowFont(), LabelStyle::primary, this);
    value_->setFixedWidth(valueWidth);
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    row->addWidget(name_, 0, Qt::AlignVCenter);
    // The only item with a stretch: with the name and the value at fixed widths, the bars start
    // and end at the same place in every row, so their lengths compare directly.
    row->addWidget(bar_, 1, Qt::AlignVCenter);
    row->addWidget(value_, 0, Qt::AlignVCenter);
    setCursor(Qt::PointingHandCursor);
}

void TopAppRow::set(const AppUsage& app, MenuMetric metric, double scale) {
    // iconPath_ starts empty, just as the icon was built, so an app without a bundle path needs no
    // call on a new row.
    if (app.bundlePath != iconPath_) {
        iconPath_ = app.bundlePath;
        icon_->setPath(iconPath_ ? std::optional(qtext(*iconPath_)) : std::nullopt);
    }
    name_->setText(qtext(app.name));
    // The scale must be above zero, which refresh sees to. Figures of 40 and 10 with a scale of 40
    // fill the bars to 1 and 0.25.
    bar_->setFraction(topAppMetricValue(app, metric) / scale);
    value_->setText(qtext(topAppValueText(app, metric)));
}

TopAppsPanel::TopAppsPanel(Monitor& monitor, AppState& state, MenuMetric metric,
                           const QString& title, int limit, QWidget* parent)
    : Panel(title, QStringLiteral("list.number"), tint(metric), std::nullopt, parent),
      monitor_(monitor), state_(state), metric_(metric), limit_(limit), list_(new QWidget(this)),
      listLayout_(new QVBoxLayout(list_)),
      empty_(new KitLabel(QStringLiteral("Nothing yet."), bodyFont(), LabelStyle::secondary, this)),
      rows_(listLayout_) {
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(0);
    addContent(list_);
    addContent(empty_);
    // Fills the card at once instead of waiting for the next signal; the layout and the empty text
    // must already exist.
    refresh();
    connect(&monitor_, &Monitor::snapshotChanged, this, &TopAppsPanel::refresh);
}

void TopAppsPanel::refresh() {
    const std::vector<AppUsage> apps = monitor_.topApps(metric_, limit_);
    double scale = 0;
    for (const AppUsage& app : apps)
        scale = std::max(scale, topAppMetricValue(app, metric_));
    // Never zero: when every app is idle every bar is simply empty.
    scale = std::max(scale, 0.0001);
    for (const AppUsage& app : apps) {
        TopAppRow* row = rows_.take(app.id, [this] { return new TopAppRow(tint(metric_), list_); });
        row->set(app, metric_, scale);
        // The id is copied into the action because apps is a local that ends with this call, while
        // the action runs at a later click.
        row->setAction([&state = state_, id = app.id] { state.show(SidebarItem::apps, id); });
    }
    rows_.finish();
    showIf(list_, !apps.empty());
    showIf(empty_, apps.empty());
}

} // namespace vellicor
