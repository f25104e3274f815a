#pragma once

// What the apps page's tests share: a sample of three apps and their processes, with start
// times the fake signaller knows, so quits and signals go through; a file revealer that notes
// what it was asked to show; and events sent straight to a widget.

#include "platform/FileRevealer.h"
#include "support/PageRig.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QStringList>
#include <chrono>
#include <gtest/gtest.h>
#include <vector>

namespace vellicor::test {

class NotedRevealer final : public FileRevealer {
public:
    std::vector<std::filesystem::path> shown;
    void reveal(const std::filesystem::path& path) override { shown.push_back(path); }
};

inline Time startedAt(std::int32_t pid) {
    return Time(std::chrono::seconds(1'700'000'000 + pid));
}

inline ProcessUsage processRecord(std::int32_t pid, std::string name,
                                  std::optional<std::string> group, double cpu,
                                  std::uint64_t memory = 0, std::uint32_t uid = 501) {
    ProcessUsage p;
    p.pid = pid;
    p.ppid = 1;
    p.name = std::move(name);
    p.uid = uid;
    p.groupID = std::move(group);
    p.cpu = cpu;
    p.memory = memory;
    p.started = startedAt(pid);
    return p;
}

struct AppsRig : PageRig {
    NotedRevealer revealer;

    // Editor: a busy app bundle with three processes, just past every colour threshold.
    // cupsd: a service just at them. Idle: an app with no processes and no bundle.
    static std::vector<AppUsage> sampleApps() {
        AppUsage editor;
        editor.id = "app:editor";
        editor.name = "Editor";
        editor.bundlePath = "/usr/share/applications/editor.desktop";
        editor.pids = {100, 101, 102};
        editor.cpu = 80.5;
        editor.memory = 4'294'967'297;
        editor.energy = 0.05;
        editor.diskRead = 1000, editor.diskWrite = 24;
        editor.netIn = 1023;
        AppUsage cups;
        cups.id = "pid:200";
        cups.name = "cupsd";
        cups.pids = {200};
        cups.cpu = 80;
        cups.memory = 4'294'967'296;
        cups.energy = 0.049;
        cups.diskRead = 1023;
        cups.netOut = 1024;
        AppUsage idle;
        idle.id = "app:idle";
        idle.name = "Idle";
        return {editor, cups, idle};
    }

    static std::vector<ProcessUsage> sampleProcesses() {
        return {processRecord(100, "editor", "app:editor", 1, 200 << 20),
                processRecord(101, "editor-gpu-process", "app:editor", 30, 900 << 20),
                processRecord(102, "editor-helper", "app:editor", 1, 50 << 20),
                processRecord(200, "cupsd", "pid:200", 80, 4'294'967'296, 0),
                processRecord(300, "loner", std::nullopt, 2)};
    }

    AppsRig() {
        Snapshot s = figures(0.2, 0.1);
        s.apps = sampleApps();
        s.processes = sampleProcesses();
        s.systemCPU = 3.26;
        monitor().setSnapshot(s);
        for (const ProcessUsage& p : s.processes)
            fixed.quitSignals->running[p.pid] = startedAt(p.pid);
    }

    // The signals that got through, as (pid, signal).
    const std::vector<std::pair<std::int32_t, int>>& sent() const {
        return fixed.quitSignals->sent;
    }
};

// The texts of a menu's items in order, "" for a divider.
inline QStringList itemTexts(const QMenu& menu) {
    QStringList texts;
    for (QAction* action : menu.actions())
        texts << (action->isSeparator() ? QString() : action->text());
    return texts;
}

inline void trigger(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text) return action->trigger();
    ADD_FAILURE() << "no item " << text.toStdString();
}

inline void sendMouse(QWidget* widget, QEvent::Type type, QPointF at,
                      Qt::MouseButton button = Qt::LeftButton) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                      ? Qt::NoButton
                                      : Qt::MouseButtons(button);
    QMouseEvent event(type, at, widget->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void click(QWidget* widget, QPointF at) {
    sendMouse(widget, QEvent::MouseButtonPress, at);
    sendMouse(widget, QEvent::MouseButtonRelease, at);
}

} // namespace vellicor::test
