#pragma once

// One running Docker container on the developer page: its name, processor, memory and network
// use exactly as Docker printed them, and a button that stops it.

#include "sampling/probes/ToolProbes.h"
#include "ui/kit/HoverRow.h"

class QPushButton;

namespace vellicor {

class KitLabel;

class ContainerRow : public HoverRow {
    Q_OBJECT
public:
    explicit ContainerRow(QWidget* parent = nullptr);

    void setContainer(const DockerContainer& container);
    const DockerContainer& container() const { return container_; }

    KitLabel* name() const { return name_; }
    KitLabel* cpu() const { return cpu_; }
    KitLabel* memory() const { return memory_; }
    KitLabel* net() const { return net_; }
    // Disabled for a container Docker listed without an id: there is nothing to name to stop.
    QPushButton* stopButton() const { return stop_; }

    static constexpr int nameWidth = 180, cpuWidth = 90, memoryWidth = 170;

private:
    DockerContainer container_;
    KitLabel* name_;
    KitLabel* cpu_;
    KitLabel* memory_;
    KitLabel* net_;
    QPushButton* stop_;
};

} // namespace vellicor
