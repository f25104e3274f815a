/*
 * Builds the first-run sheet as one column of widgets and ties it to the preferences. A click on a
 * metric box writes the preference at once. The change signal then leads to showMetrics, which
 * sets the boxes from what is stored, so a change made elsewhere shows here too. The login choice
 * takes the other path: its toggle just holds the answer until finish reads it. The button and the
 * two key shortcuts all end in finish, which does its work once.
 */
#include "app/onboarding/OnboardingView.h"

#include "app/AppState.h"
#include "app/LaunchAtLogin.h"
#include "app/settings/MenuBarSettings.h"
#include "app/settings/SettingsForm.h"
#include "platform/LoginItem.h"
#include "sampling/settings/Prefs.h"
#include "ui/kit/BrandMark.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/SystemColors.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QPainter>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace vellicor {

namespace {

// The application's icon, stretched to its square.
class IconView : public QWidget {
public:
    IconView(double side, QWidget* parent) : QWidget(parent) { setFixedSize(int(side), int(side)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        brandIcon().paint(&painter, rect());
    }
};

// The box of metric choices on a faint rounded fill.
class MetricBox : public QWidget {
public:
    explicit MetricBox(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is taken from the palette at each paint, so the fill follows a change of
        // scheme with nothing stored.
        painter.fillPath(continuousRoundedRect(rect(), 12),
                         withOpacity(primaryColor(palette()), 0.04));
    }
};

} // namespace

ProminentButton::ProminentButton(const QString& title, QWidget* parent)
    : QPushButton(title, parent) {
    setFont(kitFont(13, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
}

// The width is the title's advance plus 28, which leaves 14 on either side of the centred text,
// rounded up so that a fraction doesn't clip it: an advance of 150.3 gives 179. The height is
// fixed at 30.
QSize ProminentButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    return {int(std::ceil(metrics.horizontalAdvance(text()) + 28)), 30};
}

// Draws the whole button itself and asks the style for nothing, so each state has to be shown
// here. Pressing darkens the fill, being disabled fades it, and the focus ring is made from the
// resulting colour.
void ProminentButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::Highlight);
    if (isDown()) fill = fill.darker(115);
    if (!isEnabled()) fill = withOpacity(fill, 0.4);
    painter.fillPath(continuousRoundedRect(QRectF(rect()), 7), fill);
    if (hasFocus()) {
        painter.setPen(QPen(withOpacity(fill, 0.5), 2));
        // The pen is 2 wide and centred on its path. Moving the path in by 1 keeps the whole ring
        // inside the button, and the radius drops from 7 to 6 so that the corners stay parallel to
        // the fill's.
        painter.drawPath(continuousRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6));
    }
    painter.setPen(palette().color(QPalette::HighlightedText));
    painter.setFont(font());
    // With this flag an ampersand in the title underlines the next letter and isn't drawn itself.
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

// The environment is copied, but the login item and the log are kept as references, so both must
// outlive the view.
OnboardingView::OnboardingView(const PageEnvironment& env, LoginItem& loginItem, SystemLog& log,
                               QWidget* parent)
    : QWidget(parent), env_(env), loginItem_(loginItem), log_(log) {
    setFixedWidth(sheetWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);

    column->addWidget(new IconView(84, this), 0, Qt::AlignHCenter);
    auto* title = new KitLabel(QStringLiteral("Welcome to Vellicor"), kitFont(26, QFont::Bold),
                               LabelStyle::primary, this);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* intro = new KitLabel(
        QStringLiteral(
            "Vellicor watches your computer and groups every helper process under the app "
            "that started it, so you can see what's really using your CPU, memory, "
            "disk, network and battery."),
        kitFont(13), LabelStyle::secondary, this);
    intro->setMaximumLines(6);
    intro->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The column is 540 - 2 * 32 = 476 wide inside its margins, so the introduction wraps a little
    // short of the full width.
    intro->setMaximumWidth(420);
    column->addWidget(intro, 0, Qt::AlignHCenter);

    auto* box = new MetricBox(this);
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(16, 16, 16, 16);
    boxColumn->setSpacing(10);
    boxColumn->addWidget(new KitLabel(QStringLiteral("Pick what to show in the panel"),
                                      kitFont(13, QFont::DemiBold), LabelStyle::primary, box));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    // Two boxes to a row, filled left to right: index 5 lands in row 2, column 1. The toggle at an
    // index stands for the metric at the same index, which showMetrics relies on, and metrics_ has
    // room for eight.
    for (std::size_t i = 0; i < allMenuMetrics.size(); ++i) {
        const MenuMetric metric = allMenuMetrics[i];
        const MetricToggleLabel label = metricToggleLabel(metric);
        metrics_[i] = new FormToggle(label.title, label.symbol, box);
        grid->addWidget(metrics_[i], int(i / 2), int(i % 2));
        // The clicked signal comes from the user and not from setChecked, so showMetrics can
        // update the boxes without writing the preferences again. The metric is captured by value
        // because it ends with this pass of the loop.
        connect(metrics_[i], &QCheckBox::clicked, this,
                [this, metric](bool on) { env_.prefs.setMenuMetric(metric, on); });
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    boxColumn->addLayout(grid);
    column->addWidget(box);

    openAtLogin_ =
        new FormToggle(QStringLiteral("Open Vellicor when I log in"), std::nullopt, this);
    // Ticked whatever the login item's state is now. Nothing is registered until finish compares
    // the two.
    openAtLogin_->setChecked(true);
    column->addWidget(openAtLogin_, 0, Qt::AlignHCenter);
    auto* note = new KitLabel(
        QStringLiteral("No account, no analytics. Vellicor only goes online to look for updates."),
        kitFont(11), LabelStyle::secondary, this);
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note);
    start_ = new ProminentButton(QStringLiteral("Start Using Vellicor"), this);
    start_->setDefault(true);
    column->addWidget(start_, 0, Qt::AlignHCenter);
    connect(start_, &QPushButton::clicked, this, &OnboardingView::finish);
    // Return finishes the sheet wherever the focus is in it.
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Qt tells the main Return key from the keypad's Enter, so each needs a shortcut of its
        // own.
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &OnboardingView::finish);
    }

    // The signal connected next reports later changes, so the first state has to be read here.
    // Every toggle must exist by now.
    showMetrics();
    connect(&env_.prefs, &Prefs::menuMetricsChanged, this, &OnboardingView::showMetrics);
}

void OnboardingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QWidget* sheet = window();
    // Skipped when the view is itself the window or its window has no parent to take colours from.
    // The attribute also serves as the mark that this was done, so showing the sheet again doesn't
    // repeat it.
    if (sheet != this && sheet->parentWidget() && !sheet->testAttribute(Qt::WA_WindowPropagation)) {
        // A sheet is a window of its own, and a window takes no colours from the one it belongs
        // to unless asked: this one follows its main window's scheme and tint, now and after
        // every change.
        sheet->setAttribute(Qt::WA_WindowPropagation);
        // A default palette sets no colour of its own, which leaves every role to be taken from
        // the parent window.
        sheet->setPalette(QPalette());
    }
    // The sheet opens while its main window is being shown, and the window is raised after
    // that: without a window manager that keeps a sheet above its window, the sheet would end
    // up behind it. Once the window is up, the sheet comes to the front.
    QTimer::singleShot(0, this, [this] {
        // Runs on the next turn of the event loop. The timer has this view as its context, so the
        // call is dropped if the view is deleted first.
        window()->raise();
        window()->activateWindow();
    });
}

void OnboardingView::showMetrics() {
    for (std::size_t i = 0; i < allMenuMetrics.size(); ++i)
        metrics_[i]->setChecked(env_.prefs.hasMenuMetric(allMenuMetrics[i]));
}

// A click and a key shortcut can both ask for this, so the flag is set before any other work and a
// second call does nothing. It is never cleared: one view finishes once.
void OnboardingView::finish() {
    if (finished_) return;
    finished_ = true;
    env_.prefs.setOnboarded(true);
    const bool wanted = openAtLogin_->isChecked();
    // Ticked and already registered, or unticked and not registered, leaves the login item alone.
    // Ticked but not registered passes true, and unticked but registered passes false.
    if (wanted != loginItem_.isRegistered()) setLaunchAtLogin(wanted, loginItem_, log_);
    // This comes last because it lets the sheet close, and the steps above still need the view's
    // members.
    env_.app.setShowOnboarding(false);
}

} // namespace vellicor
