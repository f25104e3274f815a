#pragma once

// A panel for the tray items' tests: it keeps every item it made, in the order made, with
// what was handed to it, and lets a test click an item and place it on the screen.

#include "app/tray/TrayHost.h"

#include <QImage>
#include <vector>

namespace vellicor::test {

class FakeTrayItem : public TrayItem {
public:
    FakeTrayItem(QString title, std::function<void()> activated, std::vector<FakeTrayItem*>& live)
        : name(std::move(title)), activated_(std::move(activated)), live_(live) {
        live_.push_back(this);
    }
    ~FakeTrayItem() override { std::erase(live_, this); }

    void setIcon(const QIcon& icon) override {
        ++iconsSet;
        image = icon.pixmap(QSize(1000, 22), 1.0).toImage();
    }
    void setToolTip(const QString& text) override {
        ++toolTipsSet;
        toolTip = text;
    }
    QRect geometry() const override { return place; }

    void click() { activated_(); }

    QString name;
    int iconsSet = 0;
    int toolTipsSet = 0;
    QImage image; // the last icon, at a pixel ratio of 1
    QString toolTip;
    QRect place;

private:
    std::function<void()> activated_;
    std::vector<FakeTrayItem*>& live_;
};

class FakeTrayHost : public TrayHost {
public:
    bool canShowIcons() const override { return showsIcons; }
    std::unique_ptr<TrayItem> makeItem(const QString& name,
                                       std::function<void()> activated) override {
        made.push_back(name);
        return std::make_unique<FakeTrayItem>(name, std::move(activated), live);
    }

    FakeTrayItem* find(const QString& name) const {
        for (FakeTrayItem* item : live)
            if (item->name == name) return item;
        return nullptr;
    }

    bool showsIcons = true;
    std::vector<QString> made;       // names of every item made, in order
    std::vector<FakeTrayItem*> live; // the items not yet removed
};

} // namespace vellicor::test
