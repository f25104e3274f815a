/*
 * Shows the network part of the Monitor's snapshot as rates, a two-line chart and one row of text
 * columns per interface. refresh() formats each interface with interfaceTexts() and hands the
 * result to the InterfaceRow kept under that interface's name. The order of the six columns is
 * fixed in three places that are matched by index: the looks and widths used to build a row, and
 * the values written by InterfaceRow::set(). Apart from the samples, showPerApp() follows the
 * preference for per-app network and swaps the list of apps for a note.
 */
#include "ui/pages/resources/NetworkView.h"

#include "model/Formatters.h"
#include "sampling/Monitor.h"
#include "sampling/settings/Prefs.h"
#include "ui/kit/BigStat.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/LiveChart.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Panel.h"
#include "ui/pages/resources/ResourceStyle.h"
#include "ui/pages/resources/TopAppsPanel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vellicor {

// Both totals become doubles before they are added, so the sum cannot wrap as an integer sum
// could: 1,000,000 bytes in and 400,000 out are formatted as 1,400,000. A missing address becomes
// an empty column, which keeps its width in the row.
InterfaceTexts interfaceTexts(const InterfaceStats& interface) {
    return {.name = interface.name,
            .kind = interface.kind,
            .address = interface.address.value_or(""),
            .in = "\u2193 " + formatRate(interface.inRate),
            .out = "\u2191 " + formatRate(interface.outRate),
            .total =
                formatBytes(double(interface.totalIn) + double(interface.totalOut)) + " total"};
}

// ---- InterfaceRow ----

InterfaceRow::InterfaceRow(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const QFont font = kitFont(12);
    // One entry per column in the order of InterfaceTexts; a column added here also needs a width
    // in widths and a value in set(), since both are read with the same index.
    const struct {
        QFont font;
        LabelStyle style;
        bool trailing;
    } looks[] = {{kitFont(12.5, QFont::Medium), LabelStyle::primary, false},
                 {font, LabelStyle::secondary, false},
                 {font, LabelStyle::secondary, false},
                 {font, LabelStyle::primary, true},
                 {font, LabelStyle::primary, true},
                 {font, LabelStyle::secondary, true}};
    for (std::size_t i = 0; i < std::size(looks); ++i) {
        auto* label = new KitLabel(QString(), looks[i].font, looks[i].style, this);
        // Every row has a layout of its own, so equal fixed widths are what lines the columns up
        // from row to row. They add up to 660 before the gaps and the stretch.
        label->setFixedWidth(widths[i]);
        // Figures are set flush right so that their ends line up down the list.
        if (looks[i].trailing) label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The gap that pushes the figures to the right edge comes after the address.
        if (i == 3) row->addStretch(1);
        row->addWidget(label, 0, Qt::AlignVCenter);
        columns_.push_back(label);
    }
}

// Pointers avoid copying the six strings. Their order must be that of the labels in columns_,
// which the constructor filled from left to right.
void InterfaceRow::set(const InterfaceTexts& texts) {
    const std::string* values[] = {&texts.name, &texts.kind, &texts.address,
                                   &texts.in,   &texts.out,  &texts.total};
    for (std::size_t i = 0; i < columns_.size(); ++i)
        columns_[i]->setText(qtext(*values[i]));
}

// ---- NetworkView ----

NetworkView::NetworkView(const PageEnvironment& env, QWidget* parent)
    : ResourcePage(env, parent), list_(new QWidget), interfaces_(new QVBoxLayout(list_)) {
    setObjectName(QStringLiteral("network"));

    auto* traffic = new vellicor::Panel;
    auto* stats = new QHBoxLayout;
    stats->setSpacing(statSpacing);
    download_ = new BigStat(env.theme, QStringLiteral("Download"), QString(), std::nullopt,
                            Palette::teal());
    upload_ =
        new BigStat(env.theme, QStringLiteral("Upload"), QString(), std::nullopt, Palette::pink());
    address_ =
        new BigStat(env.theme, QStringLiteral("Local address"), QString(), std::nullopt, QColor());
    for (BigStat* stat : {download_, upload_, address_})
        stats->addWidget(stat, 1, Qt::AlignTop);
    traffic->contentLayout()->addLayout(stats);
    chart_ = new LiveChart({},
                           {ChartSeries{QStringLiteral("Download"), Palette::teal(),
                                        [](const MetricPoint& p) { return p.netIn; }},
                            ChartSeries{QStringLiteral("Upload"), Palette::pink(),
                                        [](const MetricPoint& p) { return p.netOut; }}},
                           std::nullopt, 150, true,
                           [](double v) { return qtext(formatBytesCompact(v)); });
    traffic->addContent(chart_);
    column()->addWidget(traffic);

    auto* interfacesPanel = new vellicor::Panel(
        QStringLiteral("Interfaces"), QStringLiteral("point.3.connected.trianglepath.dotted"),
        Palette::teal());
    // The layout is the one made in the initializer list and given to interfaces_, so the cast to
    // QVBoxLayout holds. That initializer uses list_, which is why list_ has to stay declared
    // before interfaces_: members are initialized in the order of their declaration.
    auto* listLayout = static_cast<QVBoxLayout*>(list_->layout());
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(8);
    interfacesPanel->addContent(list_);
    column()->addWidget(interfacesPanel);

    topApps_ =
        new TopAppsPanel(env.monitor, env.app, MenuMetric::network, QStringLiteral("Top apps"), 8);
    column()->addWidget(topApps_);
    offNote_ = new KitLabel(QStringLiteral("Per-app network is off (Settings \u203a General)."),
                            captionFont(), LabelStyle::secondary);
    column()->addWidget(offNote_);
    // Called once by hand because the signal tells of later changes only; without it the list and
    // the note would both start out shown. Both widgets must exist by now.
    showPerApp();
    connect(&env.prefs, &Prefs::perAppNetworkChanged, this, &NetworkView::showPerApp);

    start();
}

// The two conditions are opposites, so exactly one of the list and the note is shown. showIf does
// nothing for a widget already in the right state, so repeated calls are harmless.
void NetworkView::showPerApp() {
    const bool on = env_.prefs.perAppNetwork();
    showIf(topApps_, on);
    showIf(offNote_, !on);
}

void NetworkView::refresh() {
    const NetworkStats& net = env_.monitor.snapshot().network;
    download_->setValue(qtext(formatRate(net.inRate)));
    upload_->setValue(qtext(formatRate(net.outRate)));
    // A dash stands in when the machine has no local address.
    address_->setValue(net.localAddress ? qtext(*net.localAddress) : QStringLiteral("\u2014"));
    // The figure was built with an invalid colour and takes the palette's primary one here; as a
    // palette change also leads to refresh(), it follows light and dark.
    recolor(address_, primaryColor(palette()));
    // Rows are asked for by interface name, with a lambda that can make a new one, and finish()
    // comes after the whole pass, once every present name has been taken.
    for (const InterfaceStats& interface : net.interfaces) {
        InterfaceRow* row =
            interfaces_.take(interface.name, [this] { return new InterfaceRow(list_); });
        row->set(interfaceTexts(interface));
    }
    interfaces_.finish();
    // With no interfaces the empty list is hidden, while its panel and heading stay.
    showIf(list_, !net.interfaces.empty());
}

void NetworkView::refreshPoints() {
    chart_->setPoints(env_.monitor.points());
}

} // namespace vellicor
