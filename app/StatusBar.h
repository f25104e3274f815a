#pragma once

// The app's presence in the panel's notification area: one tray icon per metric chosen in the
// "menuMetrics" setting, in the setting's order, each showing a small live square picture of
// its metric (and, where the panel shows labels, its readout as text beside it) and opening
// that metric's popover when clicked; while no metric is chosen, a single gauge icon keeps
// the app reachable (it opens the CPU popover).
//
// The icons are redrawn by explicit calls, never by observation: the Monitor's publish step
// calls `refresh` after every sample, the style and icon settings call `refresh`, and the
// list of metrics calls `rebuild`. A picture is handed to the panel only when its pixels
// differ from the one shown: drawing is cheap, the hand-over to the panel is not. Without a
// display the items are only kept track of, never drawn. Main thread only.

#include "app/tray/MenuBarDisplay.h"
#include "app/tray/PopoverWindow.h"
#include "app/tray/StatusImage.h"
#include "platform/TrayHost.h"
#include "sampling/settings/MenuMetric.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QAction;

namespace vellicor {

class AppState;
class ColorSchemeFollower;
class Monitor;
class Prefs;
class ThemeSource;

class StatusBar : public QObject {
    Q_OBJECT
public:
    struct Environment {
        Monitor& monitor;
        Prefs& prefs;
        AppState& app;
        ThemeSource& theme;
        TrayHost& host;
        // The desktop's light or dark scheme (the panel's foreground follows it) and the
        // popover's colours; none: the application palette's lightness, and popovers in the
        // application's palette.
        ColorSchemeFollower* scheme = nullptr;
        QAction* settings = nullptr;        // the popover's "Settings…"
        QAction* checkForUpdates = nullptr; // the popover's "Check for Updates…"
    };

    explicit StatusBar(Environment env, QObject* parent = nullptr);
    ~StatusBar() override;

    // Makes the items match the "menuMetrics" setting: removes the items of metrics no longer
    // listed, adds the missing ones (the others stay as they are), keeps the gauge item exactly
    // while the list is empty, then refreshes.
    void rebuild();

    // Makes every item anew: the host now shows them elsewhere (a panel of another kind).
    void remake();

    // Redraws every metric's item from the latest sample and the style settings.
    void refresh();

    // A click on the item whose identifier is `identifier` (a metric's raw value; the gauge
    // item's is "cpu"), at `at` on the screen where the panel says. Closes the open popover; a
    // click on the item whose popover that was stops there, any other opens the clicked
    // metric's popover, next to `at` or else under the item. Other identifiers are ignored.
    void clicked(std::string_view identifier, std::optional<QPoint> at = {});

    // The panel asks for the item's menu at `at`: the metric's popover opens there (unless it
    // is open) with its "…" menu at that point.
    void contextMenu(MenuMetric metric, QPoint at);

    // Closes the open popover, if any.
    void closePopover();

    PopoverWindow* popover() const { return popover_; }
    std::optional<MenuMetric> popoverMetric() const { return popoverMetric_; }

    // ---- for the app's own checks ----
    // The metrics that have an item, in the setting's order.
    std::vector<MenuMetric> itemMetrics() const;
    bool hasFallback() const { return fallback_ != nullptr; }
    TrayItem* item(MenuMetric metric) const;
    TrayItem* fallbackItem() const { return fallback_.get(); }
    // The picture last handed to an item (its 22-pixel size), its tooltip and its label.
    QImage shownImage(MenuMetric metric) const;
    QString shownToolTip(MenuMetric metric) const;
    QString shownLabel(MenuMetric metric) const;

    // A press outside an open popover reaches the popover first (it holds the pointer) and
    // closes it; the panel may hear of the same press afterwards, or never. So the press is
    // handled where it lands: on the popover's own item it only closes, on another item it
    // opens that one's popover. A click the panel reports for that item within this time
    // is the same press and is dropped.
    static constexpr int sameClickMs = 400;

private:
    struct Item {
        std::unique_ptr<TrayItem> tray;
        QImage shown;
        // What `shown` was drawn from: the same inputs draw the same pixels, so a sample that
        // changes none of them draws nothing.
        std::optional<MenuBarReadout> drawnReadout;
        StatusPicture drawnPicture = StatusPicture::value;
        QRgb drawnForeground = 0;
        QRgb drawnRed = 0;
        QString toolTip;
        QString label;
    };

    TrayItemSpec spec(MenuMetric metric, QString id, QString title, int order);
    void open(MenuMetric metric, std::optional<QPoint> at);
    void popoverDidClose(PopoverWindow* window);
    void pressedOutside(PopoverWindow* window, QPoint globalPos);
    void drawFallback();
    bool drawing() const;

    Environment env_;
    std::map<MenuMetric, Item> items_;
    std::vector<MenuMetric> order_;
    std::unique_ptr<TrayItem> fallback_;
    QPointer<PopoverWindow> popover_;
    std::optional<MenuMetric> popoverMetric_;
    // The item of the last press handled by a popover, and when.
    std::optional<MenuMetric> handledPress_;
    QElapsedTimer handledPressAt_;
};

} // namespace vellicor
