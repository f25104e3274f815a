#pragma once

// A panel for the tray items' tests: it keeps every item it made, in the order made, with
// what was handed to it, and lets a test click an item and place it on the screen.

#include "platform/TrayHost.h"

#include <QImage>
#include <vector>

namespace vellicor::test {

class FakeTrayItem : public TrayItem {
public:
    FakeTrayItem(TrayItemSpec made, std::vector<FakeTrayItem*>& live)
        : spec(std::move(made)), name(spec.id), live_(live) {
        live_.push_back(this);
    }
    ~FakeTrayItem() override { std::erase(live_, this); }

    void setIcon(const QIcon& icon) override {
        ++iconsSet;
        image = icon.pixmap(QSize(22, 22), 1.0).toImage();
        sizes = icon.availableSizes();
    }
    void setToolTip(const QString& text) override {
        ++toolTipsSet;
        toolTip = text;
    }
    void setLabel(const QString& text, const QString& widest) override {
        ++labelsSet;
        label = text;
        guide = widest;
    }
    QRect geometry() const override { return place; }

    // A click, where the panel says where (StatusNotifierItem) or not (XEmbed).
    void click(std::optional<QPoint> at = {}) { spec.activated(at); }

    TrayItemSpec spec;
    QString name; // the item's id
    int iconsSet = 0;
    int toolTipsSet = 0;
    int labelsSet = 0;
    QImage image; // the last icon's 22-pixel picture
    QList<QSize> sizes;
    QString toolTip;
    QString label;
    QString guide;
    QRect place;

private:
    std::vector<FakeTrayItem*>& live_;
};

class FakeTrayHost : public TrayHost {
public:
    bool canShowIcons() const override { return showsIcons; }
    bool showsLabels() const override { return labels; }
    std::unique_ptr<TrayItem> makeItem(const TrayItemSpec& spec) override {
        made.push_back(spec.id);
        return std::make_unique<FakeTrayItem>(spec, live);
    }

    FakeTrayItem* find(const QString& name) const {
        for (FakeTrayItem* item : live)
            if (item->name == name) return item;
        return nullptr;
    }

    bool showsIcons = true;
    bool labels = false;             // an XEmbed panel unless a test says otherwise
    std::vector<QString> made;       // ids of every item made, in order
    std::vector<FakeTrayItem*> live; // the items not yet removed
};

} // namespace vellicor::test
