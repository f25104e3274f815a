/*
 * Drives the sampling engine over fakes whose counters the tests move by hand, so that rates come
 * out as exact figures. Calling sample() from the test thread still does the work on the engine's
 * queue, and the first sample also makes the sensor collector there. CPU figures need two samples,
 * as they come from the difference between counters. The last test covers shutdown, when work
 * still queued has to run before the engine is gone.
 */
#include "sampling/SamplerEngine.h"

#include "fakes/FakeBlockStorage.h"
#include "fakes/FakeGraphicsAccelerators.h"
#include "fakes/FakeInstalledApps.h"
#include "fakes/FakeMemoryCounters.h"
#include "fakes/FakeNetworkInterfaces.h"
#include "fakes/FakePowerSources.h"
#include "fakes/FakeProcessSource.h"
#include "fakes/FakeProcessorCounters.h"
#include "fakes/FakeSensorSource.h"
#include "fakes/FakeThermalState.h"
#include "support/IdleCollectors.h"

#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

using namespace vellicor;

namespace {

// An engine over fakes: two cores, one process, one temperature sensor, no GPU, no battery.
struct Rig {
    // The engine's collectors work on these two fakes, so they are declared before it: members are
    // destroyed in reverse order, and the engine may still take a queued sample while it goes.
    FakeProcessSource source;
    FakeInstalledApps apps;
    // The engine's collectors own the objects behind this pointer and the next; neither may be
    // used after the engine is reset. The sensors pointer stays null until the first sample.
    FakeProcessorCounters* cpu = nullptr;
    FakeSensorSource* sensors = nullptr;
    int sensorsMade = 0;
    bool madeOnQueue = false;
    std::unique_ptr<SamplerEngine> engine;

    Rig() {
        FakeProcess p;
        p.basics = ProcessBasics{1, 501, "tool", Time{} + std::chrono::seconds(1'700'000'000)};
        p.path = "/usr/bin/tool";
        source.add(10, p);

        SamplerEngine::Collectors c = test::idleCollectors(source, apps);
        auto counters = std::make_unique<FakeProcessorCounters>();
        cpu = counters.get();
        c.cpu = std::make_unique<CPUCollector>(std::move(counters));
        // The maker captures this and reads the engine member, so the rig must stay where it was
        // built and the engine must be assigned before the maker runs. Making the sensors inside
        // the constructor below would find a null pointer.
        c.makeSensors = [this] {
            ++sensorsMade;
            madeOnQueue = engine->queue().isCurrent();
            auto readings = std::make_unique<FakeSensorSource>();
            readings->readings.temperatures = {
                {"hwmon0/temp2", TemperatureGroup::cpuCore, "Core 0", 0, 50}};
            sensors = readings.get();
            return std::make_unique<SensorCollector>(nullptr, std::move(readings),
                                                     std::make_unique<FakeThermalState>());
        };
        engine = std::make_unique<SamplerEngine>(std::move(c));
    }
};

} // namespace

TEST(SamplerEngine, OneSampleOfEveryCollectorWithSensorsEveryOtherTime) {
    Rig rig;
    EXPECT_EQ(rig.sensorsMade, 0); // not at creation: during the first sample
    // (user, nice, system, idle)
    rig.cpu->times = {std::vector<CoreTimes>{{0, 0, 0, 0}, {0, 0, 0, 0}},
                      std::vector<CoreTimes>{{25, 0, 5, 70}, {25, 0, 5, 70}},
                      std::vector<CoreTimes>{{50, 0, 10, 140}, {50, 0, 10, 140}}};
    // Only a starting point: the first sample has nothing to compare it with, so one full second
    // of CPU time must not show as load.
    rig.source.processes[10].counters->cpuNanos = 1e9;

    Snapshot first = rig.engine->sample();
    EXPECT_EQ(rig.sensorsMade, 1);
    EXPECT_TRUE(rig.madeOnQueue);
    ASSERT_EQ(first.sensors.readings.size(), 1u);
    EXPECT_EQ(first.sensors.cpuTemperature, 50);
    EXPECT_EQ(first.systemCPU, 0); // no cores and no app time on the first sample
    EXPECT_FALSE(first.gpu);
    EXPECT_FALSE(first.battery);
    EXPECT_EQ(first.memory.total, 1000u);
    ASSERT_EQ(first.processes.size(), 1u);
    EXPECT_EQ(first.processes[0].pid, 10);

    // One second later the process used half a core; the machine was 30 % busy on 2 cores.
    rig.sensors->readings.temperatures[0].celsius = 60;
    rig.source.clock += 1'000'000'000;
    rig.source.processes[10].counters->cpuNanos = 1.5e9;
    // The sensor already says 60 by now, so a reading taken too early would show up twice: in this
    // count and in the comparison with the first sample.
    const int reads = rig.sensors->reads;
    Snapshot second = rig.engine->sample();
    EXPECT_EQ(rig.sensors->reads, reads); // no sensor reading in between
    EXPECT_EQ(second.sensors, first.sensors);
    ASSERT_EQ(second.apps.size(), 1u);
    // CPU time grew by 0.5e9 ns while the clock moved 1e9 ns, which is 50 % of one core.
    EXPECT_DOUBLE_EQ(second.apps[0].cpu, 50);
    // Each core gained 25 user and 5 system out of 100 ticks, a busy share of 0.30. Two cores make
    // that 60 % of one core, and the process accounts for 50, which leaves 10.
    EXPECT_NEAR(second.systemCPU, 2 * 0.30 * 100 - 50, 1e-9);
    EXPECT_GE(second.date, first.date);

    Snapshot third = rig.engine->sample();
    // The third sample reads the sensors again and picks up the 60 set before the second.
    EXPECT_EQ(third.sensors.cpuTemperature, 60);
    EXPECT_EQ(rig.sensorsMade, 1);
}

TEST(SamplerEngine, SystemCPUIsTheBusyTimeNoAppAccountsFor) {
    auto cpu = [](double user, double system, size_t cores) {
        CPUStats s;
        s.user = user;
        s.system = system;
        // The cores' own values stay zero, since the calculation is tested for how many there are.
        s.cores.assign(cores, 0);
        return s;
    };
    auto apps = [](std::vector<double> cpus) {
        std::vector<AppUsage> list;
        for (double c : cpus)
            list.push_back(AppUsage{.cpu = c});
        return list;
    };
    struct Case {
        const char* what;
        CPUStats cpu;
        std::vector<AppUsage> apps;
        double expected;
    };
    // Expected is min(user + system, 1) * max(cores, 1) * 100 minus the apps' sum, and not below
    // 0. First case: 0.30 * 8 * 100 = 240, less 150, is 90. Third case: 1.2 is capped to 1, so 200
    // less 50 is 150.
    const Case cases[] = {
        {"8 cores, 30 % busy, apps 150", cpu(0.25, 0.05, 8), apps({100, 50}), 90},
        {"apps above the busy time", cpu(0.25, 0.05, 8), apps({300}), 0},
        {"busy share capped at 1", cpu(0.9, 0.3, 2), apps({50}), 150},
        {"no cores counts as one", cpu(0.5, 0, 0), apps({}), 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(SamplerEngine::systemCPU(c.cpu, c.apps), c.expected, 1e-9);
    }
}

TEST(SamplerEngine, OthersReachTheProcessCollectorThroughTheQueue) {
    Rig rig;
    EXPECT_EQ(rig.engine->queue().label(), "dev.vellicor.sampler");
    // The setting is changed on the queue because samples use the process collector there; this
    // way the two cannot overlap.
    rig.engine->queue().sync([&] { rig.engine->processes().wantThreads = true; });
    rig.source.processes[10].counters->threads = 7;
    // sample() is called from the queue itself here and has to run in place, as waiting for its
    // own thread would never end.
    Snapshot s = rig.engine->queue().sync([&] { return rig.engine->sample(); });
    ASSERT_EQ(s.processes.size(), 1u);
    EXPECT_EQ(s.processes[0].threads, 7);
}

TEST(SamplerEngine, ASampleStillQueuedWhenTheEngineGoesIsTakenFirst) {
    Rig rig;
    rig.engine->sample(); // the sensors are made (the rig's maker looks at the engine)
    // A plain pointer is kept because unique_ptr::reset clears rig.engine before it deletes the
    // object, so the queued work could not reach the engine through the rig.
    SamplerEngine* engine = rig.engine.get();
    std::promise<void> release;
    std::shared_future<void> held = release.get_future().share();
    std::optional<Snapshot> taken;
    // Blocks the queue's thread, so the sample behind it is still waiting when the engine starts
    // to go.
    engine->queue().async([held] { held.wait(); });
    engine->queue().async([engine, &taken] { taken = engine->sample(); }); // as the Monitor does
    // The release comes from another thread because this one is stuck inside reset() until the
    // queue has run dry.
    std::thread releaser([&release] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the engine is going
        release.set_value();
    });
    rig.engine.reset();
    releaser.join();
    EXPECT_TRUE(taken);
}
