#include "sampling/Monitor.h"

#include "model/JsonCodec.h"
#include "model/SharedFolder.h"
#include "platform/BundleIdentity.h"
#include "platform/FileSystem.h"
#include "platform/ProcessSignals.h"
#include "sampling/ListSorts.h"
#include "sampling/SamplerEngine.h"
#include "sampling/SerialQueue.h"
#include "sampling/alerts/AlertEngine.h"
#include "sampling/history/AppHistoryStore.h"
#include "sampling/history/HistoryStore.h"
#include "sampling/probes/AgentSessions.h"
#include "sampling/probes/ListeningPorts.h"
#include "sampling/probes/NetTop.h"
#include "sampling/settings/Prefs.h"

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>

namespace vellicor {

namespace {

using namespace std::chrono_literals;

constexpr auto slowInterval = 5s;
constexpr auto quitFollowUp = 800ms;

// The sample timer's period: the interval setting, never below half a second (a value that is
// not a number counts as below), and never beyond the longest the settings offer: a value
// edited into the file (1e8 seconds) would otherwise stop sampling for good.
std::chrono::milliseconds samplePeriod(double seconds) {
    if (!(seconds > 0.5)) seconds = 0.5;
    seconds = std::min(seconds, Prefs::longestInterval);
    return std::chrono::milliseconds(std::llround(seconds * 1000.0));
}

// How far the sample timer may move a firing. Qt's coarse timer lets the system move it by up
// to 5 % of the period, so that its wake-ups can be shared with other timers' (0.1 s at the
// default 2 s); from a 4 s period on that would be more than allowed, and the timer is made
// precise. Either way it wakes once per period.
constexpr auto maxSampleSlack = 200ms;

Qt::TimerType sampleTimerType(std::chrono::milliseconds period) {
    return period / 20 <= maxSampleSlack ? Qt::CoarseTimer : Qt::PreciseTimer;
}

// Stores the list; true when it differs from the one held.
template <class T> bool assignList(std::vector<T>& field, std::vector<T> value) {
    if (field == value) return false;
    field = std::move(value);
    return true;
}

} // namespace

Monitor::Monitor(Parts parts)
    : snapshot_(Snapshot::empty()), engine_(std::move(parts.engine)),
      netTop_(std::move(parts.netTop)), listeningSockets_(std::move(parts.listeningSockets)),
      signals_(std::move(parts.processSignals)), prefs_(*parts.prefs), probes_(parts.probes),
      history_(parts.history), appHistory_(parts.appHistory), alerts_(parts.alerts),
      slowQueue_(std::make_unique<SerialQueue>(std::string(bundleIdentifierPrefix) + ".slow")) {}

Monitor::~Monitor() {
    // Both workers finish what they hold before the object goes; what they post back to the
    // main thread then is dropped with the object.
    slowQueue_.reset();
    engine_.reset();
}

void Monitor::setSnapshot(Snapshot snapshot) {
    snapshot_ = std::move(snapshot);
    emit snapshotChanged();
}

void Monitor::setPoints(std::vector<MetricPoint> points) {
    if (assignList(points_, std::move(points))) emit pointsChanged();
}

void Monitor::setPorts(std::vector<ListeningPort> ports) {
    if (assignList(ports_, std::move(ports))) emit portsChanged();
}

void Monitor::setAgents(std::vector<AgentSession> agents) {
    if (assignList(agents_, std::move(agents))) emit agentsChanged();
}

void Monitor::start() {
    if (started_) return;
    started_ = true;
    emit startedChanged();

    const std::int64_t days = prefs_.historyDays();
    if (history_) history_->prune(days);
    if (appHistory_) appHistory_->maintain(days); // on the history writer
    tick();
    scheduleTimer();

    slowTimer_ = new QTimer(this);
    slowTimer_->setTimerType(Qt::CoarseTimer);
    slowTimer_->setInterval(slowInterval);
    connect(slowTimer_, &QTimer::timeout, this, &Monitor::slowTick);
    slowTimer_->start();

    // The first sample is still in flight: this step writes the empty snapshot.
    slowTick();
}

void Monitor::scheduleTimer() {
    if (!started_) return;
    if (!timer_) {
        timer_ = new QTimer(this);
        connect(timer_, &QTimer::timeout, this, &Monitor::tick);
    }
    const auto period = samplePeriod(prefs_.interval());
    timer_->setTimerType(sampleTimerType(period));
    // Starting again replaces the running schedule, so a new interval counts from now.
    timer_->start(period);
}

void Monitor::tick() {
    if (busy_) return;
    busy_ = true;
    SamplerEngine& engine = *engine_;
    engine.queue().async([this, &engine] {
        std::optional<Snapshot> result;
        try {
            result = engine.sample();
        } catch (...) {
            // A sample that failed publishes nothing, but must not leave the flag set: that
            // would drop every later request and stop sampling for good.
        }
        QMetaObject::invokeMethod(
            this,
            [this, result = std::move(result)]() mutable {
                if (result)
                    apply(std::move(*result));
                else
                    busy_ = false;
            },
            Qt::QueuedConnection);
    });
}

void Monitor::apply(Snapshot snapshot) {
    busy_ = false;
    setSnapshot(std::move(snapshot));

    points_.push_back(MetricPoint::from(snapshot_));
    if (points_.size() > maxPoints)
        points_.erase(points_.begin(), points_.end() - static_cast<std::ptrdiff_t>(maxPoints));
    emit pointsChanged();

    if (history_) history_->record(points_.back());
    if (appHistory_) appHistory_->record(snapshot_);
    if (alerts_) alerts_->evaluate(snapshot_);
    // Last: whatever draws from the published sample (the tray items) redraws now.
    emit published();
}

void Monitor::slowTick() {
    // One step at a time: a step still busy with slow tools makes this firing a no-op, so two
    // steps never work at once and an older step never publishes over a newer one.
    if (slowStepRunning()) return;
    Snapshot copy = snapshot_;
    const bool perAppNetwork = prefs_.perAppNetwork();
    slowQueue_->async([this, perAppNetwork, copy = std::move(copy)]() mutable {
        refreshShared(perAppNetwork, std::move(copy));
    });
}

bool Monitor::slowStepRunning() const {
    return slowQueue_->busy();
}

void Monitor::refreshShared(bool perAppNetwork, Snapshot snapshot) {
    if (perAppNetwork) {
        // Handed over whole, also when empty (the counters could not be read): the collector
        // then shows no traffic until a later step succeeds. Set between two samples.
        SamplerEngine& engine = *engine_;
        engine.queue().async([&engine, rates = netTop_->sample()]() mutable {
            engine.processes().networkRates = std::move(rates);
        });
    }
    auto ports = listeningPorts(cpuByProcess(snapshot.processes), *listeningSockets_, probes_);
    auto agents = agentSessions(snapshot.processes, probes_);
    writeShared(std::move(snapshot), ports, agents);
    // The file first, then the Monitor's own lists.
    QMetaObject::invokeMethod(
        this,
        [this, ports = std::move(ports), agents = std::move(agents)]() mutable {
            setPorts(std::move(ports));
            setAgents(std::move(agents));
        },
        Qt::QueuedConnection);
}

std::vector<AppUsage> Monitor::topApps(MenuMetric metric, std::int64_t limit) const {
    if (limit <= 0) return {};
    std::vector<AppUsage> apps = snapshot_.apps;
    switch (metric) {
    case MenuMetric::cpu:
    case MenuMetric::gpu:
    case MenuMetric::temperature:
    case MenuMetric::fans:
        sortAppsByCPU(apps);
        break;
    case MenuMetric::memory:
        sortAppsByMemory(apps);
        break;
    case MenuMetric::network:
        sortAppsByKey(apps, AppSortKey::network);
        break;
    case MenuMetric::disk:
        sortAppsByKey(apps, AppSortKey::disk);
        break;
    case MenuMetric::battery:
        sortAppsByEnergy(apps);
        break;
    }
    if (apps.size() > static_cast<std::uint64_t>(limit))
        apps.resize(static_cast<std::size_t>(limit));
    return apps;
}

void Monitor::quit(const AppUsage& app, bool force) {
    const int signal = force ? SIGKILL : SIGTERM;
    // The app that holds the monitor's own process is the monitor: its other processes are its
    // tools, or a second copy of it under the same path, which is not this quit's to end.
    const bool monitorItself =
        std::find(app.pids.begin(), app.pids.end(), signals_->ownPID()) != app.pids.end();
    if (!monitorItself) {
        // The start time each pid had in the latest sample; a pid the sample does not list
        // has none, and is left alone.
        auto listed = [this](std::int32_t pid) -> const ProcessUsage* {
            auto it = std::find_if(snapshot_.processes.begin(), snapshot_.processes.end(),
                                   [pid](const ProcessUsage& p) { return p.pid == pid; });
            return it == snapshot_.processes.end() ? nullptr : &*it;
        };
        auto send = [&](std::int32_t pid) {
            const ProcessUsage* p = listed(pid);
            return signals_->send(pid, p ? p->started : std::nullopt, signal);
        };
        // A quit asks the app's responsible processes, the tops of its process trees, to
        // quit, as a user closing the app would: they end their helpers and children in their
        // own way, and processes merely counted under the app (the shells of a terminal) are
        // not theirs to end. Only when none of them can be asked, or when forced, does every
        // process of the app get the signal.
        bool asked = false;
        if (!force)
            for (std::int32_t pid : app.pids) {
                const ProcessUsage* p = listed(pid);
                const bool top =
                    p && std::find(app.pids.begin(), app.pids.end(), p->ppid) == app.pids.end();
                if (top && send(pid)) asked = true;
            }
        if (!asked)
            for (std::int32_t pid : app.pids)
                send(pid);
    }
    QTimer::singleShot(quitFollowUp, this, &Monitor::tick);
}

bool Monitor::sendSignal(std::int32_t pid, const std::optional<Time>& started, int signal) {
    return signals_ && signals_->send(pid, started, signal);
}

void Monitor::setWantThreads(bool on) {
    SamplerEngine& engine = *engine_;
    engine.queue().async([&engine, on] { engine.processes().wantThreads = on; });
}

std::optional<AppUsage> Monitor::app(const std::string& id) const {
    for (const auto& a : snapshot_.apps)
        if (a.id == id) return a;
    return std::nullopt;
}

SharedSnapshot Monitor::sharedSnapshot(Snapshot snapshot, std::vector<ListeningPort> ports,
                                       std::vector<AgentSession> agents) {
    auto& processes = snapshot.processes;
    std::erase_if(processes, [](const ProcessUsage& p) { return !(p.cpu > 0 || p.memory != 0); });
    sortProcessesByCPU(processes);
    if (processes.size() > maxSharedProcesses) processes.resize(maxSharedProcesses);
    return SharedSnapshot{std::move(snapshot), std::move(ports), std::move(agents)};
}

void Monitor::writeShared(Snapshot snapshot, std::vector<ListeningPort> ports,
                          std::vector<AgentSession> agents) {
    writeShared(std::move(snapshot), std::move(ports), std::move(agents),
                sharedFolderURL() / "snapshot.json");
}

void Monitor::writeShared(Snapshot snapshot, std::vector<ListeningPort> ports,
                          std::vector<AgentSession> agents, const std::filesystem::path& file) {
    const auto text =
        encodeJson(sharedSnapshot(std::move(snapshot), std::move(ports), std::move(agents)));
    if (!text) return; // a figure that is not a number: the previous file stays
    writeFileAtomically(file, *text, 0600);
}

} // namespace vellicor
