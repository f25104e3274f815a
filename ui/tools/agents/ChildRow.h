#pragma once

// One process an agent session started: its shortened command line, its processor and memory
// use, and a button that opens the inspector for it.

#include "model/SharedSnapshot.h"

#include <QWidget>

namespace vellicor {

class KitLabel;
class SymbolButton;

class ChildRow : public QWidget {
    Q_OBJECT
public:
    explicit ChildRow(QWidget* parent = nullptr);

    void setChild(const AgentChild& child);
    const AgentChild& child() const { return child_; }

    KitLabel* command() const { return command_; }
    KitLabel* cpu() const { return cpu_; }
    KitLabel* memory() const { return memory_; }
    SymbolButton* inspectButton() const { return inspect_; }

    static constexpr int cpuWidth = 60, memoryWidth = 80;

private:
    AgentChild child_;
    KitLabel* command_;
    KitLabel* cpu_;
    KitLabel* memory_;
    SymbolButton* inspect_;
};

} // namespace vellicor
