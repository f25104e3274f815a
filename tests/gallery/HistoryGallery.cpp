// The History page as a user sees it, from a month of history written by the app's own stores
// (tests/ui/tools/HistoryMonthFixture.h): the Apps mode over 24 hours and 30 days, with an app's
// detail and a minute chosen on the chart, while loading, and with no history; the Whole Mac
// mode over 24 hours and 30 days, and with no history. Light and dark.

#include "gallery/Gallery.h"
#include "sampling/WorkPool.h"
#include "support/PageRig.h"
#include "ui/tools/HistoryMonthFixture.h"
#include "ui/tools/history/HistoryChart.h"
#include "ui/tools/history/HistoryView.h"

#include <chrono>
#include <cstdio>
#include <future>

using namespace vellicor;
using namespace vellicor::test;

namespace {

using Mode = HistoryView::Mode;

// Draws the page once its per-app history has loaded and `after` has set it up.
void shootPage(gallery::Gallery& gallery, const std::string& name, QSize size,
               const std::function<HistoryView*()>& make,
               const std::function<void(HistoryView&)>& after = {}, bool waitForLoad = true) {
    for (Appearance a : {Appearance::light, Appearance::dark}) {
        std::unique_ptr<HistoryView> view(make());
        // This first render gives the page its size and yields an image of the right dimensions;
        // the picture that is saved is painted over it below.
        QImage image = render(*view, size, 1, a);
        // A page without a per-app history has nothing to wait for. A load that takes more than 60
        // s is reported, and the picture is still drawn.
        if (waitForLoad && view->appHistory() &&
            !spinUntil([&] { return !view->appHistory()->loading(); }, 60000))
            std::fprintf(stderr, "gallery: %s did not load in time\n", name.c_str());
        // Runs after the wait, so that an app or a minute is chosen on a page that already has its
        // data.
        if (after) after(*view);
        // Handling one event can queue another, such as a layout request followed by a repaint, so
        // several passes are made before drawing.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        // DrawChildren alone leaves out the window background, so the first render has to be
        // covered or it would show through.
        image.fill(appearancePalette(a).color(QPalette::Window));
        view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        gallery.save(image, name + "-" + appearanceName(a));
    }
}

} // namespace

GALLERY_SECTION(history) {
    const auto started = std::chrono::steady_clock::now();
    HistoryMonth month(30);
    std::fprintf(stderr, "gallery: a month of history written in %.1f s\n",
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    HistoryMonth none(0);
    WorkPool pool{2};
    PageRig rig;
    // Returns a maker for shootPage, which calls it once per appearance. The history is captured
    // by reference and must outlive the pictures. The clock stands at the history's end, so a
    // range counts back from the last recorded time and not from today.
    auto page = [&](const HistoryMonth& history, Mode mode, HistoryRange range) {
        return [&history, &pool, &rig, mode, range] {
            return new HistoryView(rig.env(),
                                   HistorySources{.minutes = history.minutes(),
                                                  .apps = history.apps(),
                                                  .pool = &pool,
                                                  .clock = [&history] { return history.end(); }},
                                   mode, range);
        };
    };

    shootPage(gallery, "history-apps-day", {1000, 1500},
              page(month, Mode::apps, HistoryRange::day));
    shootPage(gallery, "history-apps-detail", {1000, 2350},
              page(month, Mode::apps, HistoryRange::day), [&](HistoryView& view) {
                  AppHistoryView* apps = view.appHistory();
                  apps->setSelectedApp(std::string(HistoryMonth::leakyApp));
                  // 193 minutes is 3 h 13 min before the end, well inside the 24 hours shown.
                  apps->setAt(month.end() - std::chrono::minutes(193));
              });
    shootPage(gallery, "history-apps-month", {1000, 1500},
              page(month, Mode::apps, HistoryRange::month), [&](HistoryView& view) {
                  view.appHistory()->setSort(AppHistorySort::disk);
                  // 24 * 9 + 5 is 221 hours, or 9 days and 5 hours before the end, inside the 30
                  // days shown.
                  view.appHistory()->setAt(month.end() - std::chrono::hours(24 * 9 + 5));
              });
    shootPage(gallery, "history-apps-empty", {1000, 700},
              page(none, Mode::apps, HistoryRange::day));

    // Loading: a load held back until the pictures are taken.
    std::promise<void> go;
    // The light and the dark page each start a load that waits on this gate, so the future is
    // shared; a plain one could not be copied into the loader.
    std::shared_future<void> gate = go.get_future().share();
    // The last argument turns off the wait for loading, which could not end while the gate is shut
    // and would run to its 60 s limit for each picture.
    shootPage(
        gallery, "history-apps-loading", {1000, 500},
        [&] {
            return new HistoryView(rig.env(),
                                   HistorySources{.minutes = month.minutes(),
                                                  .apps = month.apps(),
                                                  .pool = &pool,
                                                  .clock = [&] { return month.end(); },
                                                  .loadApps =
                                                      [gate](Time) {
                                                          gate.wait();
                                                          return AppHistoryData{};
                                                      }},
                                   Mode::apps, HistoryRange::month);
        },
        {}, false);
    // Must come before the next pages and before pool.wait(), since a load still held at the gate
    // would keep its place in the pool and not finish.
    go.set_value();

    shootPage(gallery, "history-mac-day", {1000, 1250}, page(month, Mode::mac, HistoryRange::day));
    shootPage(gallery, "history-mac-month", {1000, 1250},
              page(month, Mode::mac, HistoryRange::month));
    shootPage(gallery, "history-mac-empty", {1000, 600}, page(none, Mode::mac, HistoryRange::day));
    // Lets remaining jobs end while the histories they may read still exist.
    pool.wait();
}
