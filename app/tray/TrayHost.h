#pragma once

// Where the tray items live: the panel's notification area, reached through Qt's system tray
// icons (StatusNotifierItem over D-Bus where the desktop hosts them, XEmbed otherwise). The
// tray items are made through this small interface so that their logic runs against a fake
// in tests, where there is no panel.

#include <QIcon>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

namespace vellicor {

// One icon in the panel.
class TrayItem {
public:
    virtual ~TrayItem() = default;

    virtual void setIcon(const QIcon& icon) = 0;
    virtual void setToolTip(const QString& text) = 0;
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

    // A new icon, shown at once (or as soon as a panel appears); panels put each new icon in
    // front of (left of) those already there. `activated` runs on the main thread when the
    // user clicks it with the primary button.
    virtual std::unique_ptr<TrayItem> makeItem(const QString& name,
                                               std::function<void()> activated) = 0;
};

} // namespace vellicor
