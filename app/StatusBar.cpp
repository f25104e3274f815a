#include "app/StatusBar.h"

#include "app/AppState.h"
#include "app/ColorSchemeFollower.h"
#include "app/tray/MenuBarDisplay.h"
#include "app/tray/MetricPopover.h"
#include "app/tray/PopoverWindow.h"
#include "app/tray/StatusImage.h"
#include "sampling/Monitor.h"
#include "sampling/settings/Prefs.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/SystemColors.h"
#include "ui/kit/ThemeSource.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace vellicor {

namespace {

constexpr const char* gaugeSymbol = "gauge.with.dots.needle.67percent";

QString metricTitle(MenuMetric metric) {
    return popoverTitle(metric);
}

} // namespace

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
                const int order =
                    int(std::find(order_.begin(), order_.end(), metric) - order_.begin());
                item.tray = env_.host.makeItem(spec(
                    metric, QStringLiteral("vellicor-") + QString::fromLatin1(rawValue(metric)),
                    metricTitle(metric), order));
            }
        }
        fallback_.reset();
    } else if (!fallback_ && drawing()) {
        fallback_ = env_.host.makeItem(
            spec(MenuMetric::cpu, QStringLiteral("vellicor"), QStringLiteral("Vellicor"), 0));
        fallback_->setToolTip(QStringLiteral("Vellicor"));
        drawFallback();
    }
    refresh();
}

void StatusBar::remake() {
    closePopover();
    items_.clear();
    fallback_.reset();
    rebuild();
}

TrayItemSpec StatusBar::spec(MenuMetric metric, QString id, QString title, int order) {
    const std::string raw(rawValue(metric));
    return {.id = std::move(id),
            .title = std::move(title),
            .order = order,
            .activated = [this, raw](std::optional<QPoint> at) { clicked(raw, at); },
            .contextMenu = [this, metric](QPoint at) { contextMenu(metric, at); }};
}

void StatusBar::refresh() {
    if (!drawing() || items_.empty()) return;
    const Snapshot& snapshot = env_.monitor.snapshot();
    const std::vector<MetricPoint>& points = env_.monitor.points();
    const MenuStyle style = env_.prefs.menuStyle();
    const bool labels = env_.host.showsLabels();

    const Appearance panel =
        env_.scheme ? env_.scheme->desktopAppearance() : appearanceOf(QApplication::palette());
    const StatusImageColors colors{.foreground = panel == Appearance::dark ? QColor(Qt::white)
                                                                           : QColor(Qt::black),
                                   .red = systemColor(SystemColor::red, panel)};

    for (auto& [metric, item] : items_) {
        if (!item.tray) continue;
        const MenuBarReadout readout = menuBarDisplay(metric, snapshot, points);
        const StatusPicture picture = statusPicture(readout, style, labels);
        // A figure drawn alone does not show the bars' heights, which move every sample.
        MenuBarReadout drawn = readout;
        if (picture == StatusPicture::value) {
            drawn.series.clear();
            drawn.secondSeries.reset();
        }
        const bool sameInputs = item.drawnReadout == drawn && item.drawnPicture == picture &&
                                item.drawnForeground == colors.foreground.rgba() &&
                                item.drawnRed == colors.red.rgba();
        if (!sameInputs) {
            item.drawnReadout = std::move(drawn);
            item.drawnPicture = picture;
            item.drawnForeground = colors.foreground.rgba();
            item.drawnRed = colors.red.rgba();
            // Pixels, not inputs, decide: a figure that moves within its rounding, or a bar
            // that moves by less than a pixel, hands nothing over. The panel's usual size
            // decides; the other sizes are drawn only when it changed.
            QImage image = statusImage(readout, metric, picture, colors, statusImageSide);
            if (image != item.shown) {
                QIcon icon;
                for (int side : trayIconSizes)
                    icon.addPixmap(QPixmap::fromImage(
                        side == statusImageSide
                            ? image
                            : statusImage(readout, metric, picture, colors, side)));
                item.tray->setIcon(icon);
                item.shown = std::move(image);
            }
        }
        const QString text = QString::fromStdString(menuBarLabel(readout));
        const QString tip = metricTitle(metric) + QStringLiteral(": ") + text;
        if (tip != item.toolTip) {
            item.tray->setToolTip(tip);
            item.toolTip = tip;
        }
        // The text beside the icon, where the panel shows one: the readout, unless the
        // picture alone was asked for.
        const QString label = labels && style != MenuStyle::graph ? text : QString();
        if (label != item.label) {
            item.tray->setLabel(label, label.isEmpty()
                                           ? QString()
                                           : QString::fromStdString(menuBarLabelGuide(metric)));
            item.label = label;
        }
    }
}

void StatusBar::drawFallback() {
    if (!fallback_) return;
    const Appearance panel =
        env_.scheme ? env_.scheme->desktopAppearance() : appearanceOf(QApplication::palette());
    const QColor color = panel == Appearance::dark ? QColor(Qt::white) : QColor(Qt::black);
    QIcon icon;
    for (int side : trayIconSizes) {
        QImage image(QSize(side, side), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSymbol(painter, QString::fromLatin1(gaugeSymbol), QRectF(0, 0, side, side),
                    symbolSide(13) * side / 22.0, color);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    fallback_->setIcon(icon);
}

void StatusBar::clicked(std::string_view identifier, std::optional<QPoint> at) {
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
    open(*metric, at);
}

void StatusBar::contextMenu(MenuMetric metric, QPoint at) {
    if (!popover_ || !popover_->isVisible() || popoverMetric_ != metric) {
        closePopover();
        open(metric, at);
    }
    if (!popover_) return;
    if (QToolButton* more = popover_->content()->moreButton(); more && more->menu())
        more->menu()->popup(at);
}

void StatusBar::open(MenuMetric metric, std::optional<QPoint> at) {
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

    // Next to the point the panel was clicked at, where it says; under the item otherwise.
    QRect anchor;
    if (at)
        anchor = QRect(*at, QSize(1, 1));
    else if (auto it = items_.find(metric); it != items_.end() && it->second.tray)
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
            if (!popover_) open(metric, {});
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

QString StatusBar::shownLabel(MenuMetric metric) const {
    auto it = items_.find(metric);
    return it == items_.end() ? QString() : it->second.label;
}

} // namespace vellicor
