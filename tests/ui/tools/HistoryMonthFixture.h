#pragma once

// A stretch of history as the app leaves it on disk, written by the app's own stores: the whole
// machine's minutes ("History") and the busiest apps of each minute ("AppHistory") recorded
// sample by sample from made-up but lifelike readings, then the per-app days three or more
// days old compacted to hours as maintenance does. A dozen apps: a browser and an editor busy
// in working hours, build bursts, a nightly job, a database writing steadily, and a node
// server whose memory climbs through the last twenty hours (a leak the page should flag).
//
// To keep the writing quick, the whole machine is sampled every minute for the last six hours,
// every five minutes for the last three days and every ten before; the apps every minute for
// the last three days (their busy-minute chart needs minutes) and every ten before (those days
// become hours anyway). The folder is removed at the end.

#include "model/Snapshot.h"
#include "sampling/SerialQueue.h"
#include "sampling/history/AppHistoryStore.h"
#include "sampling/history/HistoryStore.h"
#include "sampling/history/LocalCalendar.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace vellicor::test {

class HistoryMonth {
public:
    // `days` of history ending at `end`.
    explicit HistoryMonth(int days, Time end = now())
        : end_(LocalCalendar::startOfMinute(end)), root_(makeRoot()),
          minutes_([this] { return folder("History"); }, [this] { return clock_; }, writer_),
          apps_([this] { return folder("AppHistory"); }, [this] { return clock_; },
                [] { return 2.0; }, writer_) {
        record(days);
    }
    ~HistoryMonth() {
        writer_.sync([] {});
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    HistoryMonth(const HistoryMonth&) = delete;
    HistoryMonth& operator=(const HistoryMonth&) = delete;

    const HistoryStore& minutes() const { return minutes_; }
    const AppHistoryStore& apps() const { return apps_; }
    Time end() const { return end_; }
    std::filesystem::path root() const { return root_; }

    static constexpr const char* leakyApp = "/usr/bin/node";

private:
    static std::filesystem::path makeRoot() {
        std::string p = (std::filesystem::temp_directory_path() / "vellicor-month-XXXXXX").string();
        if (!::mkdtemp(p.data())) return {};
        return p;
    }
    std::filesystem::path folder(const char* name) const {
        std::filesystem::create_directories(root_ / name);
        return root_ / name;
    }

    struct Kind {
        const char* id;
        const char* name;
    };

    // The apps running at `t`, `ageHours` before the end.
    std::vector<AppUsage> appsAt(Time t, double ageHours) {
        const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
        std::tm local{};
        ::localtime_r(&seconds, &local);
        const double hour = local.tm_hour + local.tm_min / 60.0;
        const bool weekend = local.tm_wday == 0 || local.tm_wday == 6;
        const bool working = !weekend && hour >= 8.5 && hour < 18.5;
        std::uniform_real_distribution<double> unit(0, 1);
        auto jitter = [&](double v, double spread) {
            return v * (1 + spread * (unit(rng_) - 0.5));
        };
        std::vector<AppUsage> list;
        auto add = [&](const char* id, const char* name, double cpu, double memoryMB,
                       double write = 0, double read = 0, double net = 0) {
            AppUsage a;
            a.id = id;
            a.name = name;
            a.cpu = std::max(0.0, jitter(cpu, 0.6));
            a.memory = static_cast<std::uint64_t>(jitter(memoryMB, 0.04) * 1048576);
            a.diskWrite = jitter(write, 0.8);
            a.diskRead = jitter(read, 0.8);
            a.netIn = jitter(net, 0.9);
            a.netOut = jitter(net / 6, 0.9);
            list.push_back(std::move(a));
        };
        const double day = std::sin((hour - 8) / 10.5 * M_PI);
        add("/usr/share/applications/firefox-esr.desktop", "Firefox ESR",
            working ? 14 + 12 * day : 1.2, working ? 2100 : 1650, 30e3, 0, working ? 240e3 : 4e3);
        add("/usr/share/applications/code.desktop", "Visual Studio Code",
            working ? 9 + 6 * day : 0.8, 1150, 12e3);
        add("/usr/share/applications/org.gnome.Terminal.desktop", "Terminal", working ? 2.1 : 0.3,
            96);
        add("/usr/share/applications/slack.desktop", "Slack", 2.4, 720, 4e3, 0, 18e3);
        add("unit:postgresql@15-main.service", "postgres", working ? 3.5 : 0.6, 260, 1.9e6, 0.4e6);
        add("/usr/bin/dockerd", "dockerd", 0.9, 180, 60e3);
        add("/usr/share/applications/thunderbird.desktop", "Thunderbird", 0.7, 540, 2e3, 0, 6e3);
        add("/usr/lib/systemd/systemd", "systemd", 0.2, 14);
        if (working && local.tm_min % 47 < 9) // a build every three quarters of an hour
            add("/usr/bin/cargo", "cargo", 520, 2400, 38e6, 12e6);
        if (local.tm_hour == 2 && local.tm_min < 25) // the nightly backup job
            add("/usr/bin/python3", "python3", 96, 310, 0, 84e6);
        // The leak: a dev server restarted twenty hours before the end, growing ever since.
        const double grown = ageHours < 20 ? (20 - ageHours) / 20 : 0;
        add(leakyApp, "node", 4.2, 310 + 1900 * grown, 8e3, 0, 30e3);
        return list;
    }

    void record(int days) {
        const Time start = LocalCalendar::startOfMinute(end_ - std::chrono::hours(24 * days));
        const double totalMB = 16384;
        for (Time t = start; t < end_; t += std::chrono::minutes(1)) {
            const double ageHours = std::chrono::duration<double>(end_ - t).count() / 3600;
            const long minuteIndex =
                std::chrono::duration_cast<std::chrono::minutes>(t - start).count();
            const int machinePace = ageHours < 6 ? 1 : ageHours < 72 ? 5 : 10;
            const int appPace = ageHours < 72 ? 1 : 10;
            const bool machine = minuteIndex % machinePace == 0;
            const bool apps = minuteIndex % appPace == 0;
            if (!machine && !apps) continue;
            Snapshot s = Snapshot::empty();
            s.date = t;
            s.apps = appsAt(t, ageHours);
            clock_ = t;
            if (apps) {
                apps_.record(s);
                Snapshot later = s;
                later.date = t + std::chrono::seconds(30);
                apps_.record(later);
            }
            if (machine) {
                MetricPoint p;
                p.date = t;
                double cpu = 0, used = 2400, in = 0, out = 0, read = 0, write = 0;
                for (const AppUsage& a : s.apps) {
                    cpu += a.cpu;
                    used += double(a.memory) / 1048576;
                    in += a.netIn;
                    out += a.netOut;
                    read += a.diskRead;
                    write += a.diskWrite;
                }
                p.cpu = std::min(1.0, cpu / 800 + 0.02);
                p.memory = std::min(1.0, used / totalMB);
                p.memoryUsed = static_cast<std::uint64_t>(used * 1048576);
                p.netIn = in;
                p.netOut = out;
                p.diskRead = read;
                p.diskWrite = write;
                p.cpuTemp = 41 + 52 * p.cpu;
                minutes_.record(p);
            }
        }
        clock_ = end_;
        writer_.sync([] {});
        // Maintenance: the days three or more days old become hours.
        AppHistoryStore::compact(days + 1, root_ / "AppHistory", end_);
    }

    Time end_;
    Time clock_{};
    std::filesystem::path root_;
    std::mt19937_64 rng_{7};
    SerialQueue writer_{"test-history"};
    HistoryStore minutes_;
    AppHistoryStore apps_;
};

} // namespace vellicor::test
