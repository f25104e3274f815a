// The process inspector sheet as a user sees it: while its facts load, loaded (a busy server
// with a long command line and many open files, the list expanded), and for a process that has
// ended; light and dark.

#include "app/AppState.h"
#include "fakes/FakeProcessSignals.h"
#include "gallery/Gallery.h"
#include "sampling/WorkPool.h"
#include "support/PageRig.h"
#include "ui/tools/agents/DisclosureButton.h"
#include "ui/tools/inspector/InspectorView.h"

#include <QScrollArea>
#include <QScrollBar>
#include <future>

using namespace vellicor;
using namespace vellicor::test;

namespace {

// Builds the same facts at each call, so the sheet's starting details and the answer of its read
// agree.
ProcessDetails busyServer() {
    ProcessDetails d;
    d.pid = 48213;
    d.name = "node";
    d.path = "/usr/lib/node_modules/npm/bin/node";
    d.ppid = 48190;
    d.parentName = "npm run dev";
    d.user = "ada";
    d.arguments = {"node", "/home/ada/Work/shop & cart/node_modules/.bin/next",
                   "dev",  "--port",
                   "3000", "--hostname=\"0.0.0.0\""};
    d.directory = "/home/ada/Work/shop & cart";
    d.started = timeFromSecondsSince1970(1740821400);
    d.cpuTime = 1843.27;
    d.memory = 612ull << 20;
    d.peakMemory = 980ull << 20;
    d.threads = 23;
    d.ports = {"*:3000", "127.0.0.1:9229"};
    // 340 long paths make the expanded list much taller than the sheet, so there is something to
    // scroll through.
    for (int i = 0; i < 340; ++i)
        d.openFiles.push_back("/home/ada/Work/shop & cart/.next/cache/webpack/client-development/" +
                              std::to_string(i) + ".pack.gz");
    return d;
}

} // namespace

GALLERY_SECTION(inspector) {
    WorkPool pool{2};
    FakeProcessSignals signaller;
    AppState app;
    const QSize size(InspectorView::sheetWidth, InspectorView::sheetHeight);

    // Loading: a read that is let go only once the pictures are taken.
    std::promise<void> go;
    // Shared because shoot builds a new view for each picture, and each view's read may wait on
    // the same gate.
    std::shared_future<void> gate = go.get_future().share();
    gallery.shoot("inspector-loading", size, [&] {
        return new InspectorView(48213, app,
                                 {.read =
                                      [gate](std::int32_t) {
                                          gate.wait();
                                          return std::optional<ProcessDetails>();
                                      },
                                  .processSignals = &signaller,
                                  .pool = &pool});
    });
    // The gate opens before the wait; the other way round, the pool would wait for reads that wait
    // for the gate.
    go.set_value();
    pool.wait();

    gallery.shoot("inspector-loaded", size, [&] {
        // The details are passed in as well as returned by read, because shoot has no step that
        // waits for a read to finish.
        auto* view =
            new InspectorView(48213, app,
                              {.read = [](std::int32_t) { return std::optional(busyServer()); },
                               .processSignals = &signaller,
                               .pool = &pool},
                              busyServer());
        return view;
    });
    // The open files expanded, scrolled down to them and to the buttons at the end.
    for (Appearance a : {Appearance::light, Appearance::dark}) {
        // Drawn by hand and not with shoot, since the view has to be scrolled and painted again
        // after its first render.
        InspectorView view(48213, app,
                           {.read = [](std::int32_t) { return std::optional(busyServer()); },
                            .processSignals = &signaller,
                            .pool = &pool},
                           busyServer());
        view.setShowFiles(true);
        QImage image = render(view, size, 1, a);
        spinUntil([&] { return view.loaded(); });
        // Lets pending layout work run first, because the positions below are taken from the laid
        // out body and the bar's range.
        QApplication::processEvents();
        QScrollBar* bar = view.scrollArea()->verticalScrollBar();
        // The first position puts the files toggle 260 below the top of the visible part: a toggle
        // at 900 in the body gives a scroll value of 640. The second is the far end of the range.
        // Both are worked out before the first scroll.
        for (const auto& [name, at] :
             {std::pair{"inspector-files-",
                        view.filesToggle()->mapTo(view.body(), QPoint()).y() - 260},
              std::pair{"inspector-buttons-", bar->maximum()}}) {
            bar->setValue(at);
            QApplication::processEvents();
            // The image is used for both positions, so the earlier picture is covered before the
            // children are drawn.
            image.fill(appearancePalette(a).color(QPalette::Window));
            view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            gallery.save(image, name + std::string(appearanceName(a)));
        }
    }
    pool.wait();

    gallery.shoot("inspector-ended", size, [&] {
        auto* view =
            new InspectorView(61234, app,
                              {.read = [](std::int32_t) { return std::optional<ProcessDetails>(); },
                               .processSignals = &signaller,
                               .pool = &pool});
        // The order matters: start the read, wait for the pool to finish it, then run the event
        // loop so the view can take up the empty answer before shoot draws it.
        view->loadDetails();
        pool.wait();
        QApplication::processEvents();
        return view;
    });
    pool.wait();
}
