#pragma once

// One project's ports on the developer page: a header with the project's name and the folder
// its first port's process runs in, then a row per port in the order of the Monitor's list.

#include "model/SharedSnapshot.h"
#include "ui/tools/KeyedRows.h"

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace vellicor {

class KitLabel;
class MiddleElidedLabel;
class PortRow;

class PortGroup : public QWidget {
    Q_OBJECT
public:
    // `wire` is called once for each new row, to connect its buttons.
    PortGroup(std::function<void(PortRow*)> wire, QWidget* parent = nullptr);

    // The group's key and ports; `home` is written as "~" at the start of the folder.
    void setGroup(const std::string& key, const std::vector<ListeningPort>& ports,
                  const std::string& home);

    KitLabel* title() const { return title_; }
    // Hidden when the group's first port has no folder.
    MiddleElidedLabel* folder() const { return folder_; }
    const std::vector<PortRow*>& rows() const { return rows_.rows(); }

    static constexpr int headerSpacing = 6, headerTop = 4;

private:
    std::function<void(PortRow*)> wire_;
    KitLabel* title_;
    MiddleElidedLabel* folder_;
    QVBoxLayout* column_;
    KeyedRows<std::string, PortRow> rows_;
};

} // namespace vellicor
