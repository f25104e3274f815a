#pragma once

// The app's live state and the driver of sampling: one per app, made with its services, main
// thread only.
//
// It owns the sampler engine and runs two timers on the main thread: the sample timer (every
// max(interval, 0.5) seconds) and the five-second step. A sample runs on the engine's queue
// and comes back to the main thread as a value, where `apply` publishes it; a busy flag keeps
// at most one sample in flight, and a request that comes meanwhile is dropped, so a slow
// sample never builds a backlog. The five-second step copies the latest snapshot here and
// does its work on a serial worker of its own, which skips a firing while a step still runs:
// two steps never overlap, so the later step's results are always the ones that stay.
//
// Observed properties (snapshot, points, ports, agents, started) each have one change signal:
// `snapshotChanged` on every assignment (a snapshot has no equality), `pointsChanged`,
// `portsChanged` and `agentsChanged` when a new list differs element by element (the append
// in `apply` always counts), `startedChanged` when the flag changes.

#include "model/MetricPoint.h"
#include "model/SharedSnapshot.h"
#include "model/Snapshot.h"
#include "sampling/probes/ProbeContext.h"
#include "sampling/settings/MenuMetric.h"

#include <QObject>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTimer;

namespace vellicor {

class AlertEngine;
class AppHistoryStore;
class HistoryStore;
class ListeningSockets;
class NetTop;
class Prefs;
class ProcessSignals;
class SamplerEngine;
class SerialQueue;

class Monitor : public QObject {
    Q_OBJECT
public:
    // What a Monitor works with. The app's own are this machine's engine, per-app network
    // sampler and listening sockets (one socket table for both), Linux signals, the app's
    // settings, histories and alert engine, and the probes' view of this machine; tests hand in
    // fakes, and leave out the histories and alerts they do not look at.
    struct Parts {
        std::unique_ptr<SamplerEngine> engine;
        std::unique_ptr<NetTop> netTop;                     // used by the five-second step alone
        std::shared_ptr<ListeningSockets> listeningSockets; // the same
        std::unique_ptr<ProcessSignals> processSignals;
        Prefs* prefs = nullptr; // the settings read for the interval and the five-second step
        ProbeContext probes;    // where the ports and agents probes look
        HistoryStore* history = nullptr;       // the minute history; none: not kept
        AppHistoryStore* appHistory = nullptr; // the per-app history; none: not kept
        AlertEngine* alerts = nullptr;         // none: no alerts
    };

    // Length limit of `points`: 15 minutes at the default interval of 2 seconds.
    static constexpr std::size_t maxPoints = 450;
    // The most processes the snapshot file lists.
    static constexpr std::size_t maxSharedProcesses = 300;

    explicit Monitor(Parts parts);
    // Lets the work in flight finish; results that arrive afterwards are dropped.
    ~Monitor() override;

    // ---- observed state ----
    const Snapshot& snapshot() const { return snapshot_; }
    const std::vector<MetricPoint>& points() const { return points_; }
    const std::vector<ListeningPort>& ports() const { return ports_; }
    const std::vector<AgentSession>& agents() const { return agents_; }
    // Whether sampling has started; sampling starts once and never stops.
    bool started() const { return started_; }

    // The publishing steps' setters, with the notification rules above.
    void setSnapshot(Snapshot snapshot);
    void setPoints(std::vector<MetricPoint> points);
    void setPorts(std::vector<ListeningPort> ports);
    void setAgents(std::vector<AgentSession> agents);

    // ---- operations ----

    // Prunes the histories to the retention setting, takes the first sample, starts both
    // timers and runs the five-second step at once, so the snapshot file exists right after
    // launch (holding the empty snapshot, since the first sample is still in flight).
    // Effective once.
    void start();

    // (Re)creates the sample timer from the interval setting. Does nothing before sampling
    // has started, so setting the interval early only takes effect at the start.
    void scheduleTimer();

    // Asks for one sample now; dropped while a sample is in flight.
    void tick();

    // Publishes a new sample: the snapshot and its point, then the minute history, the
    // per-app history and the alert rules, in this order, and last `published` (the app
    // redraws its tray items on it).
    void apply(Snapshot snapshot);

    // The five-second step: copies the latest snapshot and hands it to the step's worker,
    // unless the previous step is still running there.
    void slowTick();

    // At most `limit` apps of the latest snapshot, ranked by the metric's key (largest first;
    // apps with equal keys keep their order). A limit below 0 gives none.
    std::vector<AppUsage> topApps(MenuMetric metric, std::int64_t limit) const;

    // Quits an app: Linux keeps no registry of running applications to ask, so SIGTERM goes to
    // its responsible processes, those of its processes whose parent is not in the app (the
    // first process of its app unit or service, or the top of its process tree); every process
    // of the app gets it only when none of them can be signalled. Forced, every process gets
    // SIGKILL. Only processes that are still the ones of the latest snapshot are signalled,
    // never this app itself. A sample follows 0.8 seconds later, so the lists soon show what
    // is still running.
    void quit(const AppUsage& app, bool force);

    // Sends `signal` to one process seen in a sample, by the same rules as `quit`: never to an
    // id of 0 or less or to this app, and only while the process under the id still has the
    // start time `started` that the sample recorded (none sends nothing). Nothing follows the
    // signal. True when it was delivered.
    bool sendSignal(std::int32_t pid, const std::optional<Time>& started, int signal);

    // Thread counts are read from the next sample on, only while on.
    void setWantThreads(bool on);

    // The app of the latest snapshot with this id, if any.
    std::optional<AppUsage> app(const std::string& id) const;

    // ---- the snapshot file ----

    // What "snapshot.json" holds for a snapshot: every field as it is, except that the process
    // list keeps only processes with CPU or memory, busiest CPU first (equal CPU keeps the
    // snapshot's order), at most 300 of them.
    static SharedSnapshot sharedSnapshot(Snapshot snapshot, std::vector<ListeningPort> ports,
                                         std::vector<AgentSession> agents);

    // Replaces "snapshot.json" in the shared folder (or `file`) with the compact JSON of
    // `sharedSnapshot`, atomically and readable by the user alone. Nothing is written when
    // the record cannot be encoded; a failed write leaves the previous file. Never fails
    // outward.
    static void writeShared(Snapshot snapshot, std::vector<ListeningPort> ports,
                            std::vector<AgentSession> agents);
    static void writeShared(Snapshot snapshot, std::vector<ListeningPort> ports,
                            std::vector<AgentSession> agents, const std::filesystem::path& file);

    // ---- for the app's own checks ----
    bool busy() const { return busy_; }
    SamplerEngine& engine() { return *engine_; }
    const QTimer* sampleTimer() const { return timer_; }
    const QTimer* slowTimer() const { return slowTimer_; }
    // True while a five-second step is queued or running on its worker.
    bool slowStepRunning() const;

signals:
    void snapshotChanged();
    void pointsChanged();
    void portsChanged();
    void agentsChanged();
    void startedChanged();
    // The last step of every `apply`, after the histories and the alerts.
    void published();

private:
    // The five-second step's work, on its worker: per-app network rates (handed to the
    // process collector through the sampling queue), listening ports, agent sessions, the
    // file, then ports and agents published on the main thread.
    void refreshShared(bool perAppNetwork, Snapshot snapshot);

    Snapshot snapshot_;
    std::vector<MetricPoint> points_;
    std::vector<ListeningPort> ports_;
    std::vector<AgentSession> agents_;
    bool started_ = false;

    std::unique_ptr<SamplerEngine> engine_;
    std::unique_ptr<NetTop> netTop_;
    std::shared_ptr<ListeningSockets> listeningSockets_;
    std::unique_ptr<ProcessSignals> signals_;
    Prefs& prefs_;
    ProbeContext probes_;
    HistoryStore* history_;
    AppHistoryStore* appHistory_;
    AlertEngine* alerts_;
    // Declared after what its steps use: it is stopped first.
    std::unique_ptr<SerialQueue> slowQueue_;
    QTimer* timer_ = nullptr;
    QTimer* slowTimer_ = nullptr;
    bool busy_ = false;
};

} // namespace vellicor
