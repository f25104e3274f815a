/*
 * Shows one range of per-app history as growing-memory suspects, the busiest apps at a chosen
 * minute, a ranked list and the selected app's detail. A background load delivers buckets, totals
 * and leaks together, and rebuild() then makes all the content anew. Smaller changes redo one
 * part: the sort remakes the ranked rows, the chosen moment the minute's list, the selection the
 * detail. Sort, moment and selection are kept outside the widgets and so outlive a rebuild, while
 * pointers to widgets are valid only until the next one.
 */
#include "ui/tools/history/AppHistoryView.h"

#include "model/Formatters.h"
#include "ui/kit/AppIcon.h"
#include "ui/kit/BigStat.h"
#include "ui/kit/CapsLabel.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/HoverRow.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Panel.h"
#include "ui/kit/SegmentedPicker.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/SystemColors.h"
#include "ui/kit/UsageBar.h"
#include "ui/pages/BackgroundRun.h"
#include "ui/tools/agents/EmptyState.h"
#include "ui/tools/history/ContentSwap.h"
#include "ui/tools/history/HistoryChart.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <chrono>

namespace vellicor {

namespace {

// Milliseconds, shared by the detail's fade in and its fade out.
constexpr int fadeMs = 200;
constexpr int turnMs = 300;

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

QString bytes(double value) {
    return text(formatBytes(value));
}

// The shade is chosen from the widget's palette at the time of the call, so a colour handed to a
// label does not follow a later switch between light and dark; changeEvent() rebuilds for that.
QColor orange(const QWidget* widget) {
    return systemColor(SystemColor::orange, appearanceOf(widget->palette()));
}

std::optional<QString> iconFor(const std::string& id) {
    if (auto path = appIconPath(id)) return text(*path);
    return std::nullopt;
}

// Installs the row on the holder, which then owns it. The margins are set to zero because a new
// layout otherwise starts with the style's own.
QHBoxLayout* plainRow(QWidget* holder, int spacing) {
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

// Removes and deletes everything in a layout.
void clearLayout(QLayout* layout) {
    // takeAt(0) shortens the layout each time and returns null once it is empty. deleteLater()
    // destroys a widget only when control is back in the event loop, so each one is hidden first,
    // or it could still be seen among its successors.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // For a nested layout the item is the layout itself: it is emptied here and deleted by the
        // next line. For a widget that line deletes just the layout's wrapper.
        if (QLayout* inner = item->layout()) clearLayout(inner);
        delete item;
    }
}

// The small chevron at the end of a ranked row, turned a quarter clockwise while the row's app
// is selected.
class Chevron : public QWidget {
public:
    explicit Chevron(QWidget* parent) : QWidget(parent) {
        setFixedSize(14, 14);
        turn_ = new QVariantAnimation(this);
        turn_->setDuration(turnMs);
        // This curve runs a little past the target before it settles, so angle_ can briefly exceed
        // 90 on opening and drop below 0 on closing.
        turn_->setEasingCurve(QEasingCurve::OutBack);
        connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            angle_ = v.toDouble();
            update();
        });
    }

    // Starts from the current angle, not from the other end: a row closed while its chevron is at
    // 60 degrees turns from 60 back to 0 without a jump. Without animation, or when already at the
    // target, the angle is set directly.
    void turn(bool open, bool animated) {
        const double target = open ? 90 : 0;
        turn_->stop();
        if (!animated || angle_ == target) {
            angle_ = target;
            update();
            return;
        }
        turn_->setStartValue(angle_);
        turn_->setEndValue(target);
        turn_->start();
    }
    double angle() const { return angle_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // With the origin moved to the centre, the rotation turns the symbol in place; the
        // rectangle from -7 to 7 is the 14 by 14 widget seen from there.
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(angle_);
        const double side = symbolSide(9);
        paintSymbol(p, QStringLiteral("chevron.right"), QRectF(-7, -7, 14, 14), side,
                    tertiaryColor(palette()));
    }

private:
    QVariantAnimation* turn_;
    double angle_ = 0;
};

// Fades a widget in from nothing.
void fadeIn(QWidget* widget) {
    // The opacity is zero before the animation starts, so the widget does not flash at full
    // strength first. The widget owns the effect and is the animation's parent, so both go with it
    // if it is deleted in the middle of a fade.
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", widget);
    fade->setDuration(fadeMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // At rest the widget draws directly again.
    QObject::connect(fade, &QPropertyAnimation::finished, widget,
                     [widget] { widget->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

// One app of the ranked list: its icon, name, a bar of its share of the top figure, the
// figure, and a chevron; tinted while its detail is open.
class AppHistoryView::RankedRow : public HoverRow {
public:
    // The share is the bar's filled part, 1 for the top app when its figure sets the scale. Figure
    // and share are fixed for the row's life; another sort or load makes new rows.
    RankedRow(const AppTotals& app, double share, const QString& shown, bool selected,
              std::function<void()> action, QWidget* parent)
        : HoverRow(std::move(action), parent), id(app.id), fraction(share), value(shown),
          selected_(selected) {
        QHBoxLayout* row = contentLayout();
        row->setSpacing(10);
        row->addWidget(new AppIconView(iconFor(app.id), 20, this));
        auto* name =
            new KitLabel(text(app.name), kitFont(12.5, QFont::Medium), LabelStyle::primary, this);
        name->setFixedWidth(180);
        row->addWidget(name);
        row->addWidget(new UsageBar(fraction, Palette::emerald(), 6, this), 1);
        auto* figure = new KitLabel(value, kitFont(12.5, QFont::Normal, FontDesign::rounded),
                                    LabelStyle::primary, this);
        figure->setFixedWidth(110);
        figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(figure);
        chevron_ = new Chevron(this);
        // A new row takes its state at once: a rebuild of the list must not replay the turn for an
        // app that was selected before.
        chevron_->turn(selected, false);
        row->addWidget(chevron_);
    }

    void setSelected(bool on) {
        if (on == selected_) return;
        selected_ = on;
        // The turn is animated only where it can be seen; a hidden row jumps to its end state.
        chevron_->turn(on, isVisible());
        update();
    }
    bool selected() const { return selected_; }

    // A copy, so the row can still be matched with the selection after the totals it was made from
    // are replaced.
    const std::string id;
    const double fraction;
    const QString value;

protected:
    void paintEvent(QPaintEvent* event) override {
        // The tint goes down before the base class paints, so the highlight under the pointer lies
        // over it. The painter lives only inside this block, because a widget can have just one
        // active painter and the base class may open its own.
        if (selected_) {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(continuousRoundedRect(QRectF(rect()), 8),
                       withOpacity(Palette::emerald(), 0.10));
        }
        HoverRow::paintEvent(event);
    }

private:
    Chevron* chevron_;
    bool selected_;
};

AppHistoryView::AppHistoryView(ThemeSource& theme, HistoryRange range,
                               std::vector<MetricPoint> macPoints, Loader loader, WorkPool& pool,
                               Clock clock, QWidget* parent)
    : QWidget(parent), theme_(theme), range_(range), macPoints_(std::move(macPoints)),
      loader_(std::move(loader)), pool_(pool), clock_(std::move(clock)) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(14);
    // Puts up the first content from the current state; reading the history waits for the first
    // show or a change of range.
    rebuild();
}

// Loads even while the view is hidden. The load sets started_, so a first show after it does not
// load a second time.
void AppHistoryView::setRange(HistoryRange range) {
    if (range == range_) return;
    range_ = range;
    loadAppHistory();
}

// Updates the existing chart in place, without a load or a rebuild. While no chart exists the
// points are just kept, and buildContent() hands them to the next one.
void AppHistoryView::setMacPoints(std::vector<MetricPoint> points) {
    macPoints_ = std::move(points);
    if (!busyChart_) return;
    std::vector<HistoryChartPoint> cpu;
    cpu.reserve(macPoints_.size());
    for (const MetricPoint& p : macPoints_)
        cpu.push_back({p.date, p.cpu});
    busyChart_->setPoints(std::move(cpu));
    // Without points no minute can be chosen.
    if (macPoints_.empty()) setAt(std::nullopt);
}

// Starts a load for the current range, ending at the present moment, and returns at once. Several
// loads can be under way after quick changes of range; the number taken here decides whose result
// is used.
void AppHistoryView::loadAppHistory() {
    started_ = true;
    // If load 1 ends after load 2 was started, its captured 1 no longer equals generation_ and its
    // lists are dropped, whichever of the two finishes first.
    const unsigned generation = ++generation_;
    loading_ = true;
    // What the last range showed stays until the new range's lists are ready and laid out:
    // the page never collapses to a line of "Loading history…" in between.
    const Time since = clock_() - std::chrono::duration_cast<Time::duration>(
                                      std::chrono::duration<double>(historyRangeSeconds(range_)));
    // The job gets its own copies of the loader and the start time, so the work on the pool does
    // not read the view's members.
    runInBackground(
        pool_, this, [loader = loader_, since] { return loader(since); },
        [this, generation](AppHistoryData loaded) {
            // A load for a range that is no longer chosen: its lists are not this range's.
            if (generation != generation_) return;
            buckets_ = std::move(loaded.buckets);
            totals_ = std::move(loaded.totals);
            leaks_ = std::move(loaded.leaks);
            // Has to be cleared before rebuild(), which would otherwise put up the loading panel
            // in place of the new lists.
            loading_ = false;
            rebuild();
        });
}

// The first show starts the load; later shows keep the lists already there.
void AppHistoryView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!started_) loadAppHistory();
}

// Skipped during a load: rebuild() would replace the lists still on screen with the loading panel,
// and the rebuild at the end of the load picks up the new colours anyway.
void AppHistoryView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The system orange of the leak texts differs between light and dark.
    if (event->type() == QEvent::PaletteChange && !loading_ && column_) rebuild();
}

// Remakes the content for one of three states: loading, no totals, or the full lists. The pointers
// are cleared first because they lead into the content about to be replaced, and the rebuild
// functions for the parts take null as "this part does not exist". Sort, selection and chosen
// moment are not touched, so the new content opens as the old one stood.
void AppHistoryView::rebuild() {
    loadingPanel_ = emptyPanel_ = nullptr;
    leakPanel_ = busiestPanel_ = rankedPanel_ = nullptr;
    busyChart_ = nullptr;
    minuteArea_ = nullptr;
    minuteShown_.reset();
    sortPicker_ = nullptr;
    rankedRowsHolder_ = nullptr;
    rankedRows_.clear();
    leakRows_.clear();
    detailHolder_ = detail_ = nullptr;

    // The new lists are made off screen and take the old ones' place once laid out.
    auto* next = new QWidget(this);
    next->hide();
    auto* column = new QVBoxLayout(next);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    if (loading_) {
        auto* panel = new Panel(next);
        auto* holder = new QWidget;
        QHBoxLayout* row = plainRow(holder, 8);
        row->addWidget(new Spinner(14, holder));
        row->addWidget(new KitLabel(QStringLiteral("Loading history…"), kitFont(12.5),
                                    LabelStyle::secondary, holder),
                       1);
        panel->addContent(holder);
        loadingPanel_ = panel;
        column->addWidget(panel);
    } else if (totals_.empty()) {
        auto* panel = new Panel(next);
        panel->addContent(
            new EmptyState(QStringLiteral("No app history yet"), QStringLiteral("clock"),
                           QStringLiteral("Vellicor records what each app uses every minute "
                                          "while it runs. Check back in a little while.")));
        emptyPanel_ = panel;
        column->addWidget(panel);
    } else {
        buildContent(column);
    }
    // Needs the old content_, so the member is changed only after the swap.
    swapContent(column_, content_, next);
    content_ = next;
}

// Fills the column from top to bottom. Each holder is created before the function that fills it is
// called, as those functions return at once without one. Panels that start as children of the view
// are moved by addWidget() to the column's own widget, and so are replaced together with it.
void AppHistoryView::buildContent(QVBoxLayout* column) {
    // Memory that keeps growing
    if (!leaks_.empty()) {
        const QColor tint = orange(this);
        leakPanel_ = new Panel(QStringLiteral("Memory that keeps growing"),
                               QStringLiteral("drop.triangle.fill"), tint,
                               QStringLiteral("Apps whose memory climbed steadily over this "
                                              "period, a common sign of a leak"),
                               this);
        auto* rows = new QWidget;
        auto* stack = new QVBoxLayout(rows);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        // The suspects come with the largest growth first, so the limit cuts off the smallest.
        for (std::size_t i = 0; i < leaks_.size() && i < std::size_t(leakLimit); ++i) {
            const LeakSuspect& leak = leaks_[i];
            // A click here selects and does not toggle, unlike one on a ranked row: a second click
            // leaves the detail open. The id is copied into the action because leaks_ is replaced
            // by the next load.
            auto* row = new HoverRow([this, id = leak.id] { setSelectedApp(id); }, rows);
            QHBoxLayout* line = row->contentLayout();
            line->setSpacing(10);
            line->addWidget(new AppIconView(iconFor(leak.id), 20, row));
            line->addWidget(new KitLabel(text(leak.name), kitFont(12.5, QFont::Medium),
                                         LabelStyle::primary, row),
                            1);
            auto* growth = new KitLabel(text(leakText(leak)),
                                        kitFont(12.5, QFont::Normal, FontDesign::rounded),
                                        LabelStyle::primary, row);
            growth->setColor(tint);
            line->addWidget(growth);
            stack->addWidget(row);
            leakRows_.push_back(row);
        }
        leakPanel_->addContent(rows);
        column->addWidget(leakPanel_);
    }

    // What was busy at…
    busiestPanel_ = new Panel(
        QStringLiteral("What was busy at…"), QStringLiteral("scope"), Palette::blue(),
        QStringLiteral("Point at the chart to see the busiest apps at that minute"), this);
    std::vector<HistoryChartPoint> cpu;
    cpu.reserve(macPoints_.size());
    for (const MetricPoint& p : macPoints_)
        cpu.push_back({p.date, p.cpu});
    // The values are fractions of 1, so the marks 0, 0.5 and 1 read "0%", "50%" and "100%".
    busyChart_ = new HistoryChart(
        std::move(cpu), {.color = Palette::blue(),
                         .smooth = true,
                         .height = 110,
                         .format = [](double v) { return QString::asprintf("%.0f%%", v * 100); },
                         .marks = {0, 0.5, 1},
                         .selectable = true});
    // A moment chosen before the rebuild is marked again, but not on a chart without points.
    busyChart_->setSelection(macPoints_.empty() ? std::nullopt : at_);
    // setAt() sets the chart's selection in turn; its check for an unchanged date ends the
    // exchange should the chart report that back.
    busyChart_->onSelection = [this](std::optional<Time> date) { setAt(date); };
    busiestPanel_->addContent(busyChart_);
    minuteArea_ = new QWidget;
    new QVBoxLayout(minuteArea_);
    minuteArea_->layout()->setContentsMargins(0, 0, 0, 0);
    minuteArea_->layout()->setSpacing(4);
    busiestPanel_->addContent(minuteArea_);
    rebuildMinute();
    column->addWidget(busiestPanel_);

    // Apps over …
    rankedPanel_ =
        new Panel(QStringLiteral("Apps over ") + text(std::string(label(range_))),
                  QStringLiteral("chart.bar.fill"), Palette::emerald(), std::nullopt, this);
    QStringList sorts;
    for (Sort s : allAppHistorySorts)
        sorts << text(std::string(rawValue(s)));
    sortPicker_ = new SegmentedPicker(sorts);
    // The segments follow allAppHistorySorts, which lists the sorts in the order of the enum. That
    // lets the enum's number serve as the segment's index here and the index pick the sort below;
    // a sort added to one has to take the same place in the other.
    sortPicker_->setCurrent(int(sort_));
    connect(sortPicker_, &SegmentedPicker::activated, this,
            [this](int index) { setSort(allAppHistorySorts[std::size_t(index)]); });
    rankedPanel_->addContent(sortPicker_);
    rankedRowsHolder_ = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rankedRowsHolder_);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    rankedPanel_->addContent(rankedRowsHolder_);
    rebuildRanked();
    column->addWidget(rankedPanel_);

    // The selected app's detail
    detailHolder_ = new QWidget(this);
    auto* holderLayout = new QVBoxLayout(detailHolder_);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(detailHolder_);
    rebuildDetail();
}

// Remakes the rows for the current sort and leaves the rest of the page alone, including an open
// detail.
void AppHistoryView::rebuildRanked() {
    if (!rankedRowsHolder_) return;
    clearLayout(rankedRowsHolder_->layout());
    rankedRows_.clear();
    const std::vector<AppTotals> ranked = rankedTotals(totals_, sort_);
    // Taken from the whole ranking, whose first entry is also the first row: with CPU times of 120
    // and 30 seconds the bars fill 1 and 0.25.
    const double scale = barScale(ranked, sort_);
    for (std::size_t i = 0; i < ranked.size() && i < std::size_t(rankedLimit); ++i) {
        const AppTotals& app = ranked[i];
        // Comparing the optional selection with an id is false when nothing is selected, so no row
        // starts out tinted then.
        auto* row = new RankedRow(
            app, rankingKey(app, sort_) / scale, text(valueText(app, sort_)),
            selectedApp_ == app.id, [this, id = app.id] { toggleSelection(id); },
            rankedRowsHolder_);
        rankedRowsHolder_->layout()->addWidget(row);
        rankedRows_.push_back(row);
    }
}

// The rows are listed as they stand now; the widget pointers in the result hold only until the
// next sort or rebuild.
std::vector<AppHistoryView::ShownRow> AppHistoryView::rankedRows() const {
    std::vector<ShownRow> rows;
    for (RankedRow* r : rankedRows_)
        rows.push_back({r->id, r, r->fraction, r->value, r->selected()});
    return rows;
}

void AppHistoryView::setSort(Sort sort) {
    // Done before the check below, so the picker also shows the right segment when the sort itself
    // is unchanged.
    if (sortPicker_) sortPicker_->setCurrent(int(sort));
    if (sort == sort_) return;
    sort_ = sort;
    rebuildRanked();
}

// The id need not belong to a ranked row: an app below the list's limit can be selected from the
// leak panel. No row is tinted then, but the detail still opens, as it is looked up in all the
// totals.
void AppHistoryView::setSelectedApp(std::optional<std::string> id) {
    if (id == selectedApp_) return;
    selectedApp_ = std::move(id);
    // Existing rows are switched in place, which lets their chevrons turn; new rows would start in
    // the end state.
    for (RankedRow* row : rankedRows_)
        row->setSelected(selectedApp_ == row->id);
    rebuildDetail();
}

void AppHistoryView::toggleSelection(const std::string& id) {
    setSelectedApp(selectedApp_ == id ? std::nullopt : std::optional(id));
}

// The single way to change the chosen moment, for the pointer on the chart as for losing the
// points. None brings back the hint under the chart.
void AppHistoryView::setAt(std::optional<Time> date) {
    if (date == at_) return;
    at_ = date;
    if (busyChart_) busyChart_->setSelection(date);
    rebuildMinute();
}

// Shows the bucket nearest to the chosen moment, or a hint when no moment is chosen or there are
// no buckets.
void AppHistoryView::rebuildMinute() {
    if (!minuteArea_) return;
    const std::optional<std::size_t> index = at_ ? nearestBucket(buckets_, *at_) : std::nullopt;
    // The pointer moves over many moments of one bucket: the list changes only with the bucket.
    if (index == minuteShown_ && minuteArea_->layout()->count() > 0) return;
    minuteShown_ = index;
    QLayout* stack = minuteArea_->layout();
    clearLayout(stack);
    if (!index) {
        stack->addWidget(
            new KitLabel(QStringLiteral("Busiest over the whole range is in the list below."),
                         kitFont(10), LabelStyle::tertiary, minuteArea_));
        return;
    }
    const AppBucket& bucket = buckets_[*index];
    stack->addWidget(new KitLabel(text(minuteHeading(bucket.t, range_)),
                                  kitFont(12.5, QFont::DemiBold), LabelStyle::secondary,
                                  minuteArea_));
    for (const AppSample& sample : busiestSamples(bucket)) {
        auto* row = new QWidget(minuteArea_);
        QHBoxLayout* line = plainRow(row, 8);
        line->addWidget(new AppIconView(iconFor(sample.id), 16, row));
        line->addWidget(new KitLabel(text(sample.name), kitFont(12.5), LabelStyle::primary, row),
                        1);
        line->addWidget(new KitLabel(text(formatPercent(sample.cpu) + " CPU"), kitFont(12),
                                     LabelStyle::secondary, row));
        auto* memory =
            new KitLabel(bytes(double(sample.memory)), kitFont(12), LabelStyle::secondary, row);
        // A fixed width with right alignment lines the memory figures up from row to row.
        memory->setFixedWidth(80);
        memory->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(memory);
        stack->addWidget(row);
    }
}

// Closes, replaces or opens the detail to match the selection. A selected app that has no totals
// in this range shows no detail, but the selection stays, so the detail returns with a range that
// includes the app.
void AppHistoryView::rebuildDetail() {
    if (!detailHolder_) return;
    const AppTotals* app = nullptr;
    if (selectedApp_)
        for (const AppTotals& t : totals_)
            if (t.id == *selectedApp_) {
                app = &t;
                break;
            }
    // detail_ is cleared first, so from here on it does not point to a panel that is deleted or
    // fading out.
    QWidget* old = detail_;
    detail_ = nullptr;
    if (old) {
        detailHolder_->layout()->removeWidget(old);
        // When another app follows, the old panel goes at once and its successor fades in, so the
        // two do not stand in the column together.
        if (app) {
            delete old;
        } else {
            // The detail fades out where it stood, then goes.
            old->setParent(this);
            // Outside the layout nothing places the panel any more, so it gets the holder's
            // position and width by hand and keeps its own height.
            old->setGeometry(detailHolder_->geometry().topLeft().x(),
                             detailHolder_->geometry().topLeft().y(), detailHolder_->width(),
                             old->height());
            // setParent() hides a widget, so without this the fade would not be seen.
            old->show();
            auto* effect = new QGraphicsOpacityEffect(old);
            old->setGraphicsEffect(effect);
            auto* fade = new QPropertyAnimation(effect, "opacity", old);
            fade->setDuration(fadeMs);
            fade->setStartValue(1.0);
            fade->setEndValue(0.0);
            // The panel deletes itself after the fade and takes its effect with it; no member
            // refers to it by then.
            connect(fade, &QPropertyAnimation::finished, old, &QObject::deleteLater);
            fade->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
    if (!app) return;
    detail_ = makeDetail(*app);
    detailHolder_->layout()->addWidget(detail_);
    // A detail built while the view is hidden is simply there when the view appears.
    if (isVisible()) fadeIn(detail_);
}

// Builds the panel from the app's totals, its series in the loaded buckets and its leak entry, if
// it has one. The panel is a picture of that load: nothing updates it afterwards, and a new load
// makes another.
QWidget* AppHistoryView::makeDetail(const AppTotals& app) {
    auto* panel = new Panel(detailHolder_);

    auto* header = new QWidget;
    QHBoxLayout* headerRow = plainRow(header, 10);
    headerRow->addWidget(new AppIconView(iconFor(app.id), 30, header));
    auto* titles = new QWidget(header);
    auto* stack = new QVBoxLayout(titles);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(1);
    stack->addWidget(new KitLabel(text(app.name), kitFont(14, QFont::DemiBold, FontDesign::rounded),
                                  LabelStyle::primary, titles));
    // durationText() takes seconds, hence the factor: 90 minutes become 5400 and read "1h 30m".
    stack->addWidget(new KitLabel(text("Seen for " + durationText(app.minutesSeen * 60) +
                                       " in the last " + std::string(label(range_))),
                                  kitFont(10), LabelStyle::secondary, titles));
    headerRow->addWidget(titles, 1);
    panel->addContent(header);

    auto* stats = new QWidget;
    QHBoxLayout* statsRow = plainRow(stats, 12);
    const QColor primary = primaryColor(palette());
    // Adds one figure to the row. The equal stretch shares the width evenly, and the alignment to
    // the top keeps the captions level although only the memory figure has a second line.
    auto stat = [&](const char* caption, const std::string& value,
                    std::optional<QString> detail = std::nullopt) {
        statsRow->addWidget(new BigStat(theme_, QString::fromUtf8(caption), text(value),
                                        std::move(detail), primary, stats),
                            1, Qt::AlignTop);
    };
    stat("CPU time", durationText(app.cpuSeconds));
    stat("Energy", energyDetailText(app.energyWh));
    stat("Avg memory", formatBytes(double(app.avgMemory)),
         text("peak " + formatBytes(double(app.peakMemory))));
    stat("Disk written", formatBytes(app.written));
    stat("Network", formatBytes(app.network));
    panel->addContent(stats);

    const std::vector<AppPoint> series = AppHistoryStore::series(buckets_, app.id);
    // A line needs two points, so an app seen in a single bucket gets its figures without charts.
    if (series.size() >= 2) {
        std::vector<HistoryChartPoint> cpu, memory;
        for (const AppPoint& p : series) {
            // Both charts are filled from the same points, so they cover the same moments.
            cpu.push_back({p.date, p.cpu});
            memory.push_back({p.date, double(p.memory)});
        }
        panel->addContent(new CapsLabel(QStringLiteral("CPU")));
        panel->addContent(new HistoryChart(
            std::move(cpu), {.color = Palette::blue(), .height = 100, .format = [](double v) {
                                 return QString::fromStdString(formatPercent(v));
                             }}));
        panel->addContent(new CapsLabel(QStringLiteral("Memory")));
        panel->addContent(new HistoryChart(
            std::move(memory), {.color = Palette::purple(), .height = 100, .format = [](double v) {
                                    return bytes(v);
                                }}));
    }

    // Searches all suspects, not just those within the leak panel's limit, so the detail can warn
    // of an app that panel leaves out. The first match ends the search, which keeps it to one
    // banner.
    for (const LeakSuspect& leak : leaks_) {
        if (leak.id != app.id) continue;
        const QColor tint = orange(this);
        auto* banner = new QWidget;
        QHBoxLayout* line = plainRow(banner, 6);
        line->addWidget(new SymbolIcon(QStringLiteral("drop.triangle.fill"), 12, tint, banner), 0,
                        Qt::AlignTop);
        auto* words = new KitLabel(
            text("Memory climbed steadily from " + formatBytes(double(leak.from)) + " to " +
                 formatBytes(double(leak.to)) + ": likely a leak. Restarting the app frees it."),
            kitFont(12.5), LabelStyle::primary, banner);
        words->setColor(tint);
        words->setMaximumLines(3);
        line->addWidget(words, 1);
        panel->addContent(banner);
        break;
    }
    return panel;
}

} // namespace vellicor
