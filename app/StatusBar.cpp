#include "app/StatusBar.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/ColorSchemeFollower.h"
#include "app/MenuCommands.h"
#include "app/tray/MenuBarDisplay.h"
#include "app/tray/MetricPopover.h"
#include "app/tray/PopoverWindow.h"
#include "app/tray/StatusImage.h"
#include "app/tray/SystemTrayHost.h"
#include "sampling/Monitor.h"
#include "sampling/settings/Prefs.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/SystemColors.h"
#include "ui/kit/ThemeSource.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QTimer>
#include <algorithm>

namespace vellicor {

namespace {

constexpr const char* gaugeSymbol = "gauge.with.dots.needle.67percent";

QString metricTitle(MenuMetric metric) {
    return popoverTitle(metric);
}

QString joined(const std::vector<std::string>& lines) {
    QString text;
    for (const std::string& line : lines) {
        if (!text.isEmpty()) text += QLatin1Char(' ');
        text += QString::fromStdString(line);
    }
    return text;
}

// The pixel ratio the panel shows icons at: the sharpest screen's. The pictures are drawn at
// that ratio alone; a second, sharper copy would cost four times the pixels for nothing.
double panelPixelRatio() {
    return std::max(1.0, qGuiApp->devicePixelRatio());
}

} // namespace

StatusBar& StatusBar::shared() {
    // Never destroyed, like the services it shows.
    static SystemTrayHost* host = new SystemTrayHost;
    static StatusBar* bar = [] {
        MenuCommands& commands = AppServices::commands();
        // The desktop's scheme is asked of the session bus only where icons are drawn.
        return new StatusBar(
            {.monitor = Monitor::shared(),
             .prefs = Prefs::shared(),
             .app = AppState::shared(),
             .theme = AppServices::theme(),
             .host = *host,
             .scheme = host->canShowIcons() ? &AppServices::colorScheme() : nullptr,
             .settings = commands.settingsAction(),
             .checkForUpdates = commands.checkForUpdatesAction()});
    }();
    return *bar;
}

StatusBar::StatusBar(Environment env, QObject* parent) : QObject(parent), env_(env) {
    // A change of the desktop's scheme recolours the pictures drawn in the panel's colour.
    if (env_.scheme)
        connect(env_.scheme, &ColorSchemeFollower::changed, this, [this] {
            refresh();
            drawFallback();
        });
}

StatusBar::~StatusBar() {
    if (popover_) delete popover_.data();
}

bool StatusBar::drawing() const {
    return env_.host.canShowIcons();
}

void StatusBar::rebuild() {
    const std::vector<MenuMetric>& metrics = env_.prefs.menuMetrics();

    for (auto it = items_.begin(); it != items_.end();) {
        if (std::find(metrics.begin(), metrics.end(), it->first) == metrics.end())
            it = items_.erase(it);
        else
            ++it;
    }
    order_.clear();
    for (MenuMetric metric : metrics)
        if (std::find(order_.begin(), order_.end(), metric) == order_.end())
            order_.push_back(metric);

    if (!order_.empty()) {
        // Panels put a new icon in front of (left of) the ones already there, so the items are
        // made from the last metric to the first and then stand in the list's order.
        for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
            const MenuMetric metric = *it;
            if (items_.contains(metric)) continue;
            Item& item = items_[metric];
            if (drawing()) {
                const std::string id(rawValue(metric));
                item.tray =
                    env_.host.makeItem(QStringLiteral("tavry.") + QString::fromStdString(id),
                                       [this, id] { clicked(id); });
            }
        }
        fallback_.reset();
    } else if (!fallback_ && drawing()) {
        fallback_ = env_.host.makeItem(QString(), [this] { clicked(rawValue(MenuMetric::cpu)); });
        fallback_->setToolTip(QStringLiteral("Vellicor"));
        drawFallback();
    }
    refresh();
}

void StatusBar::refresh() {
    if (!drawing() || items_.empty()) return;
    const Snapshot& snapshot = env_.monitor.snapshot();
    const std::vector<MetricPoint>& points = env_.monitor.points();
    const MenuStyle style = env_.prefs.menuStyle();
    const bool icons = env_.prefs.menuShowIcons();

    const Appearance panel =
        env_.scheme ? env_.scheme->desktopAppearance() : appearanceOf(QApplication::palette());
    const double dpr = panelPixelRatio();
    const StatusImageColors colors{.foreground = panel == Appearance::dark ? QColor(Qt::white)
                                                                           : QColor(Qt::black),
                                   .red = systemColor(SystemColor::red, panel)};

    for (auto& [metric, item] : items_) {
        if (!item.tray) continue;
        const MenuBarReadout readout = menuBarDisplay(metric, snapshot, points);
        QImage image = statusImage(readout, metric, style, icons, colors, dpr);
        // Pixels, not inputs, decide: a figure that moves within its rounding, or a bar that
        // moves by less than a pixel, hands nothing over.
        if (image != item.shown) {
            item.tray->setIcon(QIcon(QPixmap::fromImage(image)));
            item.shown = std::move(image);
        }
        const QString tip = metricTitle(metric) + QStringLiteral(": ") + joined(readout.lines);
        if (tip != item.toolTip) {
            item.tray->setToolTip(tip);
            item.toolTip = tip;
        }
    }
}

void StatusBar::drawFallback() {
    if (!fallback_) return;
    const Appearance panel =
        env_.scheme ? env_.scheme->desktopAppearance() : appearanceOf(QApplication::palette());
    const QColor color = panel == Appearance::dark ? QColor(Qt::white) : QColor(Qt::black);
    QIcon icon;
    for (double dpr : {1.0, 2.0}) {
        QImage image(QSize(22, 22) * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSymbol(painter, QString::fromLatin1(gaugeSymbol), QRectF(0, 0, 22, 22), symbolSide(13),
                    color);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    fallback_->setIcon(icon);
}

void StatusBar::clicked(std::string_view identifier) {
    const std::optional<MenuMetric> metric = menuMetricFromRaw(identifier);
    if (!metric) return;
    if (handledPress_ == metric && handledPressAt_.isValid() &&
        handledPressAt_.elapsed() < sameClickMs) {
        handledPress_.reset();
        return;
    }
    handledPress_.reset();

    if (popover_ && popover_->isVisible()) {
        const std::optional<MenuMetric> shown = popoverMetric_;
        popover_->close();
        if (shown == metric) return; // a second click on the same item only closes
    }
    open(*metric);
}

void StatusBar::open(MenuMetric metric) {
    auto* content = new MetricPopover(metric, {.monitor = env_.monitor,
                                               .app = env_.app,
                                               .prefs = env_.prefs,
                                               .theme = env_.theme,
                                               .closePopover = [this] { closePopover(); },
                                               .settings = env_.settings,
                                               .checkForUpdates = env_.checkForUpdates});
    auto* window = new PopoverWindow(content, env_.scheme);
    connect(window, &PopoverWindow::closed, this, &StatusBar::popoverDidClose);
    connect(window, &PopoverWindow::closedByOutsidePress, this, &StatusBar::pressedOutside);
    popover_ = window;
    popoverMetric_ = metric;

    QRect anchor;
    if (auto it = items_.find(metric); it != items_.end() && it->second.tray)
        anchor = it->second.tray->geometry();
    else if (fallback_)
        anchor = fallback_->geometry();
    window->showAt(anchor);
}

void StatusBar::pressedOutside(PopoverWindow* window, QPoint globalPos) {
    if (window != popover_) return;
    // The item under the press, where the panel tells where its items are.
    std::optional<MenuMetric> target;
    for (const auto& [metric, item] : items_)
        if (item.tray && item.tray->geometry().contains(globalPos)) target = metric;
    if (fallback_ && fallback_->geometry().contains(globalPos)) target = MenuMetric::cpu;

    handledPressAt_.start();
    if (!target) {
        // Somewhere else, or a panel that keeps its items' places to itself: should the panel
        // report a click on this popover's item now, it is this press.
        handledPress_ = popoverMetric_;
        return;
    }
    handledPress_ = target;
    if (target != popoverMetric_) {
        // Another item: its popover opens once this one has closed.
        QTimer::singleShot(0, this, [this, metric = *target] {
            if (!popover_) open(metric);
        });
    }
}

void StatusBar::closePopover() {
    if (popover_) popover_->close();
}

void StatusBar::popoverDidClose(PopoverWindow* window) {
    // Only the popover on show is forgotten: a late notice from one replaced meanwhile must
    // not lose track of its successor.
    if (window != popover_) return;
    popover_ = nullptr;
    popoverMetric_.reset();
}

std::vector<MenuMetric> StatusBar::itemMetrics() const {
    return order_.empty() ? std::vector<MenuMetric>{} : order_;
}

TrayItem* StatusBar::item(MenuMetric metric) const {
    auto it = items_.find(metric);
    return it == items_.end() ? nullptr : it->second.tray.get();
}

QImage StatusBar::shownImage(MenuMetric metric) const {
    auto it = items_.find(metric);
    return it == items_.end() ? QImage() : it->second.shown;
}

QString StatusBar::shownToolTip(MenuMetric metric) const {
    auto it = items_.find(metric);
    return it == items_.end() ? QString() : it->second.toolTip;
}

} // namespace vellicor
