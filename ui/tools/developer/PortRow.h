#pragma once

// One listening port on the developer page: a link to the port on this machine, the command,
// the process id, the bound address, an "idle" mark for a process that does nothing, and the
// buttons that inspect or stop the process. The row highlights under the pointer and is
// reused for the same port when the Monitor publishes the list again.

#include "model/SharedSnapshot.h"
#include "ui/kit/HoverRow.h"

#include <QUrl>

class QPushButton;

namespace vellicor {

class KitLabel;
class Pill;
class TextButton;

// The address the link opens: plain HTTP to the port on the loopback host, no path.
QUrl portURL(std::int64_t port);

class PortRow : public HoverRow {
    Q_OBJECT
public:
    explicit PortRow(QWidget* parent = nullptr);

    void setPort(const ListeningPort& port);
    const ListeningPort& port() const { return port_; }

    TextButton* link() const { return link_; }
    KitLabel* command() const { return command_; }
    KitLabel* process() const { return process_; }
    KitLabel* address() const { return address_; }
    Pill* idleMark() const { return idle_; }
    QPushButton* inspectButton() const { return inspect_; }
    QPushButton* stopButton() const { return stop_; }

    static constexpr int spacing = 10;
    static constexpr int linkWidth = 64, commandWidth = 150;

protected:
    void changeEvent(QEvent* event) override;

private:
    ListeningPort port_;
    TextButton* link_;
    KitLabel* command_;
    KitLabel* process_;
    KitLabel* address_;
    Pill* idle_;
    QPushButton* inspect_;
    QPushButton* stop_;
};

} // namespace vellicor
