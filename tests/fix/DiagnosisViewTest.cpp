// The "Why Is It Slow?" page and its finding cards as a user meets them: the check that runs
// on opening, the header's verdict and colours, the cards and their buttons, the explanation
// card where a model can write one, and what is dropped once the page is gone.

#include "fix/diagnosis/DiagnosisView.h"

#include "fakes/FakeModelServer.h"
#include "fix/diagnosis/DiagnosisHeader.h"
#include "fix/diagnosis/FindingCard.h"
#include "support/Render.h"
#include "tests/fix/DiagnosisRig.h"
#include "ui/kit/GradientButton.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Panel.h"
#include "ui/kit/Pill.h"

#include <QElapsedTimer>
#include <QEnterEvent>
#include <QPushButton>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

using namespace vellicor;
using namespace vellicor::test;

namespace {

// The tests show the page and its cards on a rig whose machine is either troubled or quiet, then
// click, hover, render and read back what a user would see. Showing a page starts a check that
// ends after a delay, so a test prepares the rig first and waits for the check before it looks at
// cards. Findings become cards, card buttons act on the fake signals, sidebar and links, and the
// explain button sends the findings to a model. Waits run the event loop, because results arrive
// through it.
constexpr std::uint64_t GiB = 1ull << 30;
// The space and the ampersand are deliberate test input: the id becomes part of finding ids, and
// the app's name, with the same ampersand, ends up on a button, where Qt would read a single one
// as a shortcut.
const std::string spinID = "/home/dev/bin/spin & burn";

// A machine where one app has spun two cores for two minutes and memory runs short.
void troubled(DiagnosisRig& rig) {
    // Two findings should come of this: the pressure level gives the memory one, and 199 percent
    // of CPU over the recorded two minutes gives the busy app.
    Snapshot s = quietMachine();
    s.memory.pressureLevel = 2;
    s.apps.push_back(usage(spinID, "spin & burn", 199, 40ull << 20, 2, 5000));
    const Time started = secondsAfter(rig.clock, -600);
    // The snapshot and the fake signal table get the same pids with the same start time, so both
    // agree on which processes are running.
    for (std::int32_t pid : {5000, 5001}) {
        s.processes.push_back(ProcessUsage{.pid = pid, .name = "spin", .started = started});
        rig.fixed.quitSignals->running[pid] = started;
    }
    rig.recordFor(s, 120);
    rig.pin(s);
}

void quiet(DiagnosisRig& rig) {
    rig.recordFor(quietMachine(), 120);
    rig.pin(quietMachine());
}

// A page shown the way the main window shows it; its check starts as it is shown.
struct Page {
    std::unique_ptr<DiagnosisView> view;
    QElapsedTimer shown;
    explicit Page(DiagnosisRig& rig) : view(new DiagnosisView(rig.env(), rig.services)) {
        view->resize(980, 900);
        // Started before show(), because showing starts the check; the elapsed time then covers at
        // least the whole check.
        shown.start();
        view->show();
    }
    DiagnosisView* operator->() const { return view.get(); }
    // Before the first check ends, checkedAt() is empty, which keeps a page that has not begun
    // from passing as done. On later checks it is already set, so checking() must have turned true
    // before this is called; a click on the check button does that at once.
    bool waitForCheck() const {
        return spinUntil([&] { return !view->checking() && view->checkedAt(); }, 10000);
    }
};

// Null when no card has the finding's id. The page keeps ownership, so use the pointer only while
// the page still has that card.
FindingCard* card(const DiagnosisView& page, const std::string& id) {
    for (FindingCard* c : page.cards())
        if (c->finding().id == id) return c;
    return nullptr;
}

// Pixels of `image` inside `area` within `tolerance` of `color`.
int pixelsNear(const QImage& image, const QRectF& area, const QColor& color, int tolerance = 40) {
    int count = 0;
    // The area is in logical units and the image in device pixels. At a ratio of 2, a 38 by 38
    // area at (20, 20) is scanned as 76 by 76 pixels from (40, 40).
    const double dpr = image.devicePixelRatio();
    const QRect pixels((area.topLeft() * dpr).toPoint(), (area.size() * dpr).toSize());
    // QRect's bottom() and right() name the last row and column inside the rectangle, hence <= in
    // both loops.
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            if (near(image.pixelColor(x, y), color, tolerance)) ++count;
    return count;
}

} // namespace

TEST(DiagnosisView, OpeningRunsOneCheckThatEndsAfterTheDelay) {
    DiagnosisRig rig;
    troubled(rig);
    int samples = 0;
    // Counts the samples the monitor publishes, across both pages of this test, so the expected
    // totals run 1, 2 and 3.
    QObject::connect(&rig.monitor(), &Monitor::published, [&] { ++samples; });
    {
        Page page(rig);
        EXPECT_TRUE(page->checking());
        EXPECT_EQ(page->header()->title(), "Checking…");
        EXPECT_EQ(page->header()->subtitle(), "Looking at memory, CPU, heat, disk and every app.");
        EXPECT_FALSE(page->header()->checkedView()->isVisible());
        EXPECT_EQ(page->header()->symbol(), "stethoscope");
        EXPECT_EQ(page->header()->symbolColor(), Palette::mint()) << "an empty list is good";
        EXPECT_TRUE(page->header()->checkButton()->busy());
        EXPECT_TRUE(page->cards().empty());
        EXPECT_FALSE(page->infoLine()->isVisible());
        EXPECT_FALSE(page->header()->explainButton()->isVisible());

        ASSERT_TRUE(page.waitForCheck());
        EXPECT_GE(page.shown.elapsed(), DiagnosisView::finishDelayMs) << "not before 0.9 s";
        EXPECT_EQ(samples, 1) << "one fresh sample per check";
        EXPECT_EQ(page->header()->title(), "2 things are slowing your computer");
        // The subtitle is made of the findings' titles, joined by a middle dot.
        EXPECT_EQ(page->header()->subtitle(),
                  "spin & burn keeps the CPU busy \u00b7 Memory is running short");
        EXPECT_TRUE(page->header()->checkedView()->isVisible());
        EXPECT_TRUE(page->header()->checkedView()->text().startsWith("Checked "));
        EXPECT_EQ(page->cards().size(), 2u);
        EXPECT_TRUE(page->infoLine()->isVisible());
        // Mapped to the page's widget so that the position is comparable whatever the line's
        // direct parent is. The text sits 4 units further in than the cards.
        EXPECT_EQ(page->infoLine()->mapTo(page->widget(), QPoint()).x(), DiagnosisView::margin + 4);
        EXPECT_EQ(page->cards()[0]->x(), DiagnosisView::margin);
        EXPECT_FALSE(page->header()->checkButton()->busy());

        page->header()->checkButton()->click();
        EXPECT_TRUE(page->checking());
        EXPECT_TRUE(page->header()->checkButton()->busy());
        // If this click were taken, it could start another check; the sample count of 2 below
        // shows that one check came of both clicks.
        page->header()->checkButton()->click(); // busy: takes no click
        EXPECT_EQ(page->cards().size(), 2u) << "the earlier cards stay while checking";
        EXPECT_EQ(page->header()->symbol(), "stethoscope");
        EXPECT_EQ(page->header()->symbolColor(),
                  systemColor(SystemColor::orange, appearanceOf(page->palette())))
            << "in the colour of the earlier result";
        ASSERT_TRUE(page.waitForCheck());
        EXPECT_EQ(samples, 2);
    }
    // A page opened again runs a check of its own.
    Page again(rig);
    ASSERT_TRUE(again.waitForCheck());
    EXPECT_EQ(samples, 3);
}

TEST(DiagnosisView, TheHeaderShowsTheVerdictInItsColours) {
    struct Case {
        const char* name;
        // A plain function pointer takes both the named helpers and the lambda below, which works
        // only as long as that lambda captures nothing.
        void (*set)(DiagnosisRig&);
        const char* symbol;
        bool red;
    };
    const Case cases[] = {
        {"slowing", troubled, "exclamationmark.triangle.fill", true},
        {"all good", quiet, "checkmark.seal.fill", false},
        {"only worth knowing",
         [](DiagnosisRig& rig) {
             quiet(rig);
             // Low power alone yields a finding, but one that is merely good to know, so the
             // header keeps the seal and the mint colour of a machine without trouble.
             rig.power.reading.platformProfile = "low-power";
         },
         "checkmark.seal.fill", false},
    };
    // Two entries per case, light before dark: 0 and 1 belong to the slowing case, 2 and 3 to the
    // quiet one, 4 and 5 to the low-power one. Reordering the cases would break the indexes used
    // after the loop.
    std::vector<int> glowLean; // red minus green at the glow, per case and appearance
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiagnosisRig rig;
        c.set(rig);
        Page page(rig);
        ASSERT_TRUE(page.waitForCheck());
        DiagnosisHeader* header = page->header();
        EXPECT_EQ(header->symbol(), c.symbol);
        EXPECT_EQ(header->height(), DiagnosisHeader::cardHeight);
        for (Appearance a : {Appearance::light, Appearance::dark}) {
            const QImage image = render(*header, header->size(), 1, a);
            const QColor symbolColour =
                c.red ? systemColor(SystemColor::orange, a) : Palette::mint();
            const QColor other = c.red ? Palette::mint() : systemColor(SystemColor::orange, a);
            // The symbol is antialiased, so the test asks for enough pixels near the colour and
            // not for an exact count. The other verdict's colour must not appear at all.
            EXPECT_GT(pixelsNear(image, header->statusRect(), symbolColour), 150);
            EXPECT_EQ(pixelsNear(image, header->statusRect(), other), 0);
            // The backdrop's largest glow, right of centre, leans to red or to mint.
            const QColor glow =
                pixel(image, QPointF(header->width() / 2.0 + 380, header->height() / 2.0 + 50));
            // The difference of the channels shows the tint regardless of how bright the glow is:
            // red raises it, mint lowers it.
            glowLean.push_back(glow.red() - glow.green());
            // Rounded corners: the very corner shows what lies behind the card.
            EXPECT_TRUE(
                near(pixel(image, {0.5, 0.5}), appearancePalette(a).color(QPalette::Window)));
        }
    }
    ASSERT_EQ(glowLean.size(), 6u);
    // A margin of 25 keeps small rendering differences from deciding the comparison.
    for (std::size_t mint : {2, 3, 4, 5})
        EXPECT_GT(glowLean[0], glowLean[mint] + 25) << "red behind a slowing verdict";
    EXPECT_EQ(glowLean[0], glowLean[1]) << "the backdrop is the same in light and dark";
}

TEST(DiagnosisView, ALeftPageDropsItsCheck) {
    DiagnosisRig rig;
    quiet(rig);
    int reads = 0;
    // Replaced before the page is built. Reading the inputs needs the time, so a count of zero
    // shows that no reading took place.
    rig.services.clock = [&] {
        ++reads;
        return rig.clock;
    };
    {
        Page page(rig);
        EXPECT_TRUE(page->checking());
    }
    // Waits past the moment at which the check would have finished; looking earlier would prove
    // nothing.
    QTest::qWait(DiagnosisView::finishDelayMs + 300);
    EXPECT_EQ(reads, 0) << "the rules never ran for the page that is gone";
}

TEST(FindingCard, ButtonsActInTheOrderOfTheActions) {
    DiagnosisRig rig;
    troubled(rig);
    // Starts on another item, so that the first click has to change the sidebar for the test to
    // pass.
    rig.app.setSidebar(SidebarItem::diagnose);
    // The title holds markup and an ampersand to show that it is treated as plain text. The four
    // actions mix sidebar items with one settings link and one web link.
    Finding f{.id = "test",
              .severity = Finding::Severity::warning,
              .symbol = "flame.fill",
              .title = "A <b>title</b> & more",
              .detail = "Detail.",
              .actions = {Finding::Open{SidebarItem::sensors}, Finding::Open{SidebarItem::cleanup},
                          Finding::Link{"Storage Settings", "x-vellicor-settings:storage"},
                          Finding::Link{"Help & Tips", "https://example.com/tips"}}};
    FindingCard c(f, rig.monitor(), rig.app, rig.links);
    ASSERT_EQ(c.buttons().size(), 4u);
    EXPECT_EQ(c.titleView()->text(), "A <b>title</b> & more") << "shown as it is";
    EXPECT_EQ(c.buttons()[0]->text(), "Open Temperatures");
    EXPECT_EQ(c.buttons()[1]->text(), "Open Dev Cleanup");
    EXPECT_EQ(c.buttons()[2]->text(), "Storage Settings");
    // Qt draws "&&" on a button as one ampersand, so the label has to double it.
    EXPECT_EQ(c.buttons()[3]->text(), "Help && Tips") << "an ampersand, not a shortcut";

    c.buttons()[0]->click();
    EXPECT_EQ(rig.app.sidebar(), SidebarItem::sensors);
    c.buttons()[1]->click();
    EXPECT_EQ(rig.app.sidebar(), SidebarItem::cleanup);
    c.buttons()[2]->click();
    EXPECT_EQ(rig.tools.opened, std::vector<SettingsPane>{SettingsPane::storage});
    c.buttons()[3]->click();
    // One entry after both link clicks: the settings link went to the desktop's tools and was not
    // passed on as a web address.
    ASSERT_EQ(rig.opened.size(), 1u);
    EXPECT_EQ(rig.opened[0].toString(), "https://example.com/tips");
}

TEST(FindingCard, BadgesAndACardWithoutActions) {
    DiagnosisRig rig;
    const std::pair<Finding::Severity, const char*> badges[] = {
        {Finding::Severity::good, "All good"},
        {Finding::Severity::info, "Good to know"},
        {Finding::Severity::warning, "Slowing you down"},
        {Finding::Severity::critical, "Fix this"}};
    for (const auto& [severity, text] : badges) {
        FindingCard c(Finding{.id = "x", .severity = severity, .title = "T", .detail = "D"},
                      rig.monitor(), rig.app, rig.links);
        // Compares the badge's size with that of a pill made from the expected text. The red is
        // arbitrary, as only the size is compared.
        EXPECT_EQ(c.badgeView()->sizeHint(), Pill(text, Qt::red).sizeHint());
        EXPECT_EQ(FindingCard::badge(severity), text);
    }
    EXPECT_EQ(FindingCard::tint(Finding::Severity::info, appearancePalette(Appearance::light)),
              Palette::blue());

    // Without actions there is no button row, and no room left for one.
    Finding bare{.id = "uptime",
                 .severity = Finding::Severity::info,
                 .symbol = "arrow.clockwise",
                 .title = "Your computer hasn't restarted in 21 days",
                 .detail = "A restart clears swap."};
    FindingCard c(bare, rig.monitor(), rig.app, rig.links);
    // The card gets exactly the height it asks for at this width, so space reserved for an absent
    // button row would show up below the detail text.
    c.resize(700, c.heightForWidth(700));
    c.show();
    // Lets the pending layout work run before positions are read.
    QApplication::processEvents();
    EXPECT_TRUE(c.buttons().empty());
    // bottom() is the last row inside the label, one less than its lower edge, so 1 is added
    // before the padding.
    EXPECT_EQ(c.detailView()->geometry().bottom() + 1 + FindingCard::padding, c.height());
    EXPECT_EQ(c.symbolRect(), QRectF(FindingCard::padding, FindingCard::padding, 38, 38));
}

TEST(FindingCard, OnlyACriticalCardTakesARedWashUnderThePointer) {
    DiagnosisRig rig;
    for (auto severity : {Finding::Severity::critical, Finding::Severity::warning}) {
        SCOPED_TRACE(FindingCard::badge(severity).toStdString());
        // Held in a parent, as on the page: the card floats under the pointer through an
        // effect that draws it into its parent.
        QWidget holder;
        auto* c =
            new FindingCard(Finding{.id = "x", .severity = severity, .title = "T", .detail = "D"},
                            rig.monitor(), rig.app, rig.links, &holder);
        c->setGeometry(10, 10, 700, 90);
        // In the holder's coordinates; with the card at (10, 10) this is the point (600, 20) on
        // the card itself.
        const QPointF inside(610, 30);
        const QImage resting = render(holder, {720, 110}, 1, Appearance::light);
        // Red minus green is close to zero for a grey or white fill and grows with a red wash, so
        // it measures the tint and ignores the brightness.
        EXPECT_LT(pixel(resting, inside).red() - pixel(resting, inside).green(), 5)
            << "no wash at rest";
        // The event is sent directly, so the test does not depend on where the real pointer is.
        QEnterEvent enter(QPointF(50, 20), QPointF(50, 20), QPointF(50, 20));
        QApplication::sendEvent(c, &enter);
        EXPECT_TRUE(c->hovering());
        // The hover effect fades in, so the picture is taken only after its duration has passed,
        // with 100 ms to spare.
        QTest::qWait(HoverCardModifier::durationMs + 100);
        const QImage hovering = render(holder, {720, 110}, 1, Appearance::light);
        const QColor fill = pixel(hovering, inside);
        if (severity == Finding::Severity::critical)
            EXPECT_GT(fill.red() - fill.green(), 10) << "red wash";
        else
            EXPECT_LT(fill.red() - fill.green(), 5) << "the neutral hover fill";
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(c, &leave);
        EXPECT_FALSE(c->hovering());
    }
}

TEST(FindingCard, QuitSendsSIGTERMOnceAndStaysQuittingAcrossChecks) {
    DiagnosisRig rig;
    troubled(rig);
    Page page(rig);
    ASSERT_TRUE(page.waitForCheck());
    // The finding's id is "cpu-" followed by the app's id.
    FindingCard* busy = card(*page.view, "cpu-" + spinID);
    ASSERT_NE(busy, nullptr);
    ASSERT_EQ(busy->buttons().size(), 2u);
    QPushButton* quit = busy->buttons()[0];
    EXPECT_EQ(quit->text(), "Quit spin && burn");
    EXPECT_FALSE(quit->icon().isNull());

    quit->click();
    // Each of the app's two processes gets one SIGTERM, in pid order.
    EXPECT_EQ(rig.fixed.quitSignals->sent,
              (std::vector<std::pair<std::int32_t, int>>{{5000, SIGTERM}, {5001, SIGTERM}}));
    EXPECT_EQ(quit->text(), "Quitting…");
    EXPECT_FALSE(quit->isEnabled());
    // Qt ignores click() on a disabled button, so the list of signals must stay at two.
    quit->click();
    EXPECT_EQ(rig.fixed.quitSignals->sent.size(), 2u) << "a second click cannot happen";
    EXPECT_TRUE(busy->buttons()[1]->isEnabled()) << "the other buttons stay usable";

    // The app is still there at the next check: the same card, still quitting.
    page->runCheck();
    ASSERT_TRUE(page.waitForCheck());
    // The same pointer, not just an equal card: the page keeps a card whose finding id returns,
    // and the quitting state lives on with it.
    EXPECT_EQ(card(*page.view, "cpu-" + spinID), busy);
    EXPECT_EQ(busy->buttons()[0]->text(), "Quitting…");
    EXPECT_FALSE(busy->buttons()[0]->isEnabled());
    // The memory card's quit was never clicked.
    FindingCard* memory = card(*page.view, "memory");
    ASSERT_NE(memory, nullptr);
    // Quitting is tracked per card, so this button still shows its normal label.
    EXPECT_EQ(memory->buttons()[0]->text(), "Quit Firefox ESR");

    // Once the finding is gone its card goes; were it to come back, it would start afresh.
    rig.recordFor(quietMachine(), 180);
    // The fresh sample of the next check now lacks the busy app and the memory pressure. The calm
    // recorded above runs for three minutes, longer than the two minutes that are averaged.
    rig.pin(quietMachine());
    page->runCheck();
    ASSERT_TRUE(page.waitForCheck());
    EXPECT_EQ(card(*page.view, "cpu-" + spinID), nullptr);
    ASSERT_EQ(page->cards().size(), 1u);
    // With nothing to report the page is not left empty: a single "good" card takes the place of
    // the others.
    EXPECT_EQ(page->cards()[0]->finding().id, "good");
}

TEST(DiagnosisView, TheExplanationWhereAModelCanWriteOne) {
    DiagnosisRig rig;
    troubled(rig);
    {
        // On Linux there is no model: no button, ever.
        Page page(rig);
        ASSERT_TRUE(page.waitForCheck());
        EXPECT_FALSE(page->header()->explainButton()->isVisible());
    }
    // Set before the new page is built, so the model is available from the start and only the
    // missing findings hide the button.
    rig.model.state = LanguageModel::Availability::available;
    rig.model.answer = "Quit spin & burn first.";
    Page page(rig);
    EXPECT_FALSE(page->header()->explainButton()->isVisible()) << "no findings yet";
    ASSERT_TRUE(page.waitForCheck());
    QAbstractButton* explain = page->header()->explainButton();
    ASSERT_TRUE(explain->isVisible());
    EXPECT_EQ(explain->text(), "Explain in plain words");

    explain->click();
    // The state changes within the click itself, before an answer can arrive, and the disabled
    // button prevents a second request meanwhile.
    EXPECT_TRUE(page->explaining());
    EXPECT_EQ(explain->text(), "Writing…");
    EXPECT_FALSE(explain->isEnabled());
    ASSERT_TRUE(spinUntil([&] { return !page->explaining(); }, 10000));
    EXPECT_EQ(page->explanation(), "Quit spin & burn first.");
    EXPECT_TRUE(page->explanationCard()->isVisible());
    EXPECT_EQ(page->explanationText()->text(), "Quit spin & burn first.");
    EXPECT_TRUE(explain->isEnabled());
    // bottom() + 1 is the header's lower edge, and the card begins 12 units below it.
    EXPECT_EQ(page->explanationCard()->y(), page->header()->geometry().bottom() + 1 + 12)
        << "between the header and the cards";

    // A new check takes the explanation away at once.
    page->header()->checkButton()->click();
    EXPECT_FALSE(page->explanationCard()->isVisible());
    // The stored text is cleared along with the card, since it described the findings of the
    // earlier check.
    EXPECT_FALSE(page->explanation());
    ASSERT_TRUE(page.waitForCheck());

    // A model that fails: the card says so in the page's own words.
    rig.model.fails = true;
    // The model's own error text does not reach the card; the page gets no text and shows its
    // fixed sentence.
    explain->click();
    ASSERT_TRUE(spinUntil([&] { return !page->explaining(); }, 10000));
    EXPECT_EQ(page->explanationText()->text(),
              "The local language model couldn't write an explanation right now.");
}

TEST(DiagnosisView, ExplainsWithTheModelOfALocalModelServer) {
    DiagnosisRig rig;
    troubled(rig);
    FakeModelServer server;
    LocalModelServer::Limits limits;
    limits.remember = std::chrono::minutes(10);
    // Takes everything from the rig except the AI, so that a real LocalModelServer can replace the
    // fake model. The clock refers to the rig, which therefore has to outlive the services.
    auto servicesWith = [&](OnDeviceAI& ai) {
        return DiagnosisServices{.history = rig.history,
                                 .powerProfile = rig.power,
                                 .bootTime = rig.boot,
                                 .ai = ai,
                                 .links = rig.links,
                                 .clock = [&] { return rig.clock; }};
    };
    auto pageWith = [&](DiagnosisServices& services) {
        auto view = std::make_unique<DiagnosisView>(rig.env(), services);
        view->resize(980, 900);
        view->show();
        return view;
    };
    {
        // No model server: the button never shows.
        LocalModelServer none(server.address(), limits);
        none.refreshAvailability(); // answered 404: not a model server
        OnDeviceAI ai(none, rig.work);
        DiagnosisServices services = servicesWith(ai);
        auto page = pageWith(services);
        ASSERT_TRUE(spinUntil([&] { return !page->checking() && page->checkedAt(); }, 10000));
        // Lets requests that are still running finish, and the next line delivers their results.
        // Without both steps the button might be hidden only because the answer had not come yet.
        ai.requests().wait();
        QCoreApplication::processEvents();
        EXPECT_FALSE(page->header()->explainButton()->isVisible());
    }
    // Set only after the first block, which relies on the server having no answers. The tags reply
    // lists the installed model whose name later appears in the card's subtitle.
    server.answer("/api/tags", {.body = R"({"models": [{"name": "llama3.2:1b",
        "modified_at": "2026-12-01T08:00:00Z"}]})"});
    // The content has a line break before it and spaces after it, so the text expected below also
    // shows that the answer is trimmed on this route.
    server.answer("/api/chat", {.body = R"({"message": {"role": "assistant",
        "content": "\nSpin is using the processor.  "}, "done": true})"});
    // A new object, so the 404 seen by the earlier one has no part in this. The locals are
    // destroyed in reverse order: the page goes first, then the services, the AI and the model
    // server it uses.
    LocalModelServer local(server.address(), limits);
    OnDeviceAI ai(local, rig.work);
    DiagnosisServices services = servicesWith(ai);
    auto page = pageWith(services);
    QAbstractButton* explain = page->header()->explainButton();
    // The test does not call refreshAvailability() here, so the button can appear only if the
    // page's own work leads to the server being asked.
    ASSERT_TRUE(spinUntil([&] { return explain->isVisible(); }, 10000))
        << "shown once the server has been asked and the check is done";
    explain->click();
    EXPECT_EQ(explain->text(), "Writing…");
    ASSERT_TRUE(spinUntil([&] { return !page->explaining(); }, 10000));
    EXPECT_EQ(page->explanationText()->text(), "Spin is using the processor.");
    EXPECT_EQ(page->explanationCard()->subtitle(), "Written on this computer by llama3.2:1b");
    const auto asked = server.requests();
    ASSERT_FALSE(asked.empty());
    // The chat request has to be the last one, since its body is examined next for the name of the
    // busy app.
    EXPECT_EQ(asked.back().path, "/api/chat");
    EXPECT_NE(asked.back().body.find("spin"), std::string::npos) << "the findings are the prompt";
}
