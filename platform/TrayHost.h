#pragma once

// Where the tray items live: the panel's notification area. Panels that speak the
// StatusNotifierItem protocol (a StatusNotifierWatcher on the session bus) get items of the
// app's own over D-Bus, which may carry a text label beside the icon; the others get Qt's
// system tray icons (XEmbed). The tray items are made through this small interface so that
// their logic runs against a fake in tests, where there is no panel.

#include <QIcon>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace vellicor {

// The square sizes, in pixels, a tray item's picture is handed over at: what panels ask for
// from 16-pixel panels to sharp screens.
inline constexpr int trayIconSizes[] = {16, 22, 24, 32, 48};

// What a new item is and what it does when used.
struct TrayItemSpec {
    QString id;    // stable and unique among the app's items, e.g. "vellicor-cpu"
    QString title; // what the item is, for the panel's lists, e.g. "CPU"
    int order = 0; // the item's place among the app's items, left to right
    // The primary click; the point on the screen where the panel reports it, none where the
    // panel does not say (the item's geometry then tells where it is).
    std::function<void(std::optional<QPoint>)> activated;
    // The panel asks for the item's menu at a point on the screen (StatusNotifierItem hosts
    // on a secondary click); none where the host never asks.
    std::function<void(QPoint)> contextMenu;
};

// One icon in the panel.
class TrayItem {
public:
    virtual ~TrayItem() = default;

    // The picture, as pixmaps of the sizes a panel may ask for (square).
    virtual void setIcon(const QIcon& icon) = 0;
    virtual void setToolTip(const QString& text) = 0;
    // The text shown beside the icon where the host shows labels, and the widest text it may
    // take (so the panel keeps the room steady); an empty label shows none.
    virtual void setLabel(const QString& label, const QString& guide) = 0;
    // Where the icon stands on the screen, in logical pixels; empty when the host does not
    // say (StatusNotifierItem hosts never do).
    virtual QRect geometry() const = 0;
};

class TrayHost {
public:
    virtual ~TrayHost() = default;

    // False where no icon can ever be shown (no display at all): the tray then keeps track
    // of its items without drawing them.
    virtual bool canShowIcons() const = 0;

    // Whether the host may show an item's label beside its icon.
    virtual bool showsLabels() const = 0;

    // A new item, shown at once (or as soon as a panel appears). XEmbed panels put each new
    // icon in front of (left of) those already there; hosts that can order their items show
    // them by `TrayItemSpec::order`.
    virtual std::unique_ptr<TrayItem> makeItem(const TrayItemSpec& spec) = 0;
};

} // namespace vellicor
