#pragma once

// The card at the foot of the sidebar rail: the machine's state in one line (a status dot and
// text), the processor's recent load as a sparkline, and the figures CPU, MEM and, where the
// processor reports one, TEMP. A click opens the "Why Is It Slow?" page.
//
// The card repaints when its status or figures change, and its sparkline when a point is
// added; nothing moves in between.

#include "model/Snapshot.h"
#include "ui/kit/SystemColors.h"

#include <QAbstractButton>
#include <QString>
#include <vector>

namespace vellicor {

class AppState;
class Monitor;
class Sparkline;

// The processor's busy share: user + system, at most 1.
double busyShare(const CPUStats& cpu);
// The memory in use (app + wired + compressed) over the total; 0 when the total is 0.
double memoryShare(const MemoryStats& memory);
// "%.0f%%" of a share times 100, and "%.0f°" of degrees Celsius.
QString percentText(double share);
QString degreesText(double celsius);

struct VitalsStatus {
    QString text;
    SystemColor color;
    friend bool operator==(const VitalsStatus&, const VitalsStatus&) = default;
};

// First match wins: critical memory pressure (above 3) or a "Critical" thermal state: "Under
// heavy strain" in red; memory pressure above 1, a busy share above 0.85 or a "Serious"
// thermal state: "Working hard" in orange; else "Running smoothly" in green.
VitalsStatus vitalsStatus(const Snapshot& snapshot);

struct VitalsReadout {
    QString label;
    QString value;
    friend bool operator==(const VitalsReadout&, const VitalsReadout&) = default;
};

// "CPU" and "MEM", and "TEMP" when the processor temperature is known.
std::vector<VitalsReadout> vitalsReadouts(const Snapshot& snapshot);

class VitalsCard : public QAbstractButton {
    Q_OBJECT
public:
    VitalsCard(Monitor& monitor, AppState& app, QWidget* parent = nullptr);

    const VitalsStatus& status() const { return status_; }
    const std::vector<VitalsReadout>& readouts() const { return readouts_; }
    Sparkline* sparkline() const { return sparkline_; }
    // Where the status dot is drawn, in the card's coordinates.
    QRectF statusDotRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int padding = 12;
    static constexpr double radius = 14;
    static constexpr int sparklinePoints = 40;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void takeSnapshot();
    void takePoints();
    QRect sparklineRect() const;

    Monitor& monitor_;
    VitalsStatus status_;
    std::vector<VitalsReadout> readouts_;
    Sparkline* sparkline_;
};

} // namespace vellicor
