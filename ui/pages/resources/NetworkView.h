#pragma once

// The network page: download and upload rates with their recent history and the local
// address, every interface that has carried traffic with its rates and total, and the apps
// that use the network most, or a note where per-app network sampling is switched on when it
// is off.

#include "model/Snapshot.h"
#include "ui/pages/resources/KeyedRows.h"
#include "ui/pages/resources/ResourcePage.h"

class QVBoxLayout;

namespace vellicor {

class BigStat;
class KitLabel;
class LiveChart;
class TopAppsPanel;

// The columns of one interface row, left to right.
struct InterfaceTexts {
    std::string name;
    std::string kind;
    std::string address; // empty when it has none
    std::string in;      // "↓ 1.0 KB/s"
    std::string out;     // "↑ 0 KB/s"
    std::string total;   // "1.4 MB total"
};
InterfaceTexts interfaceTexts(const InterfaceStats& interface);

class InterfaceRow : public QWidget {
    Q_OBJECT
public:
    explicit InterfaceRow(QWidget* parent = nullptr);
    void set(const InterfaceTexts& texts);

    // The columns, left to right: name, kind, address, in, out, total.
    std::vector<KitLabel*> columns() const { return columns_; }

    static constexpr int widths[] = {70, 160, 120, 100, 100, 110};

private:
    std::vector<KitLabel*> columns_;
};

class NetworkView : public ResourcePage {
    Q_OBJECT
public:
    explicit NetworkView(const PageEnvironment& env, QWidget* parent = nullptr);

    BigStat* downloadStat() const { return download_; }
    BigStat* uploadStat() const { return upload_; }
    BigStat* addressStat() const { return address_; }
    LiveChart* chart() const { return chart_; }
    const std::vector<InterfaceRow*>& interfaces() const { return interfaces_.rows(); }
    TopAppsPanel* topApps() const { return topApps_; }
    KitLabel* offNote() const { return offNote_; }

protected:
    void refresh() override;
    void refreshPoints() override;

private:
    void showPerApp();

    BigStat* download_;
    BigStat* upload_;
    BigStat* address_;
    LiveChart* chart_;
    QWidget* list_;
    KeyedRows<InterfaceRow, QVBoxLayout> interfaces_;
    TopAppsPanel* topApps_;
    KitLabel* offNote_;
};

} // namespace vellicor
