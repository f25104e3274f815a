#include "ui/pages/ContentView.h"

#include "app/AppState.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/ThemeSource.h"
#include "ui/kit/ThemedBackground.h"
#include "ui/pages/SidebarRail.h"

#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace vellicor {

namespace {

// One rounded corner of the pane: paints the colour behind pages where the pane's rounded
// outline leaves the square corner, over whatever the page draws there. Two of these keep the
// pane's corners round without clipping the page, so the page paints straight to the window.
class CornerCap : public QWidget {
public:
    static constexpr int side = 28; // a continuous corner of 18 reaches 27.5 points along its edges

    CornerCap(ThemeSource& theme, bool bottom, QWidget* parent)
        : QWidget(parent), theme_(theme), bottom_(bottom) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double big = side * 4;
        const QRectF outline(0, bottom_ ? side - big : 0, big, big);
        QPainterPath outside;
        outside.addRect(rect());
        outside = outside.subtracted(continuousRoundedRect(outline, ContentView::paneRadius));
        painter.fillPath(outside, themedUnderPageColor(theme_.theme(), palette()));
    }

private:
    ThemeSource& theme_;
    bool bottom_;
};

} // namespace

// The detail pane: the theme's background, the page on it, and the change of page.
class DetailPane : public ThemedBackground {
public:
    explicit DetailPane(ThemeSource& theme, QWidget* parent)
        : ThemedBackground(theme, parent), top_(new CornerCap(theme, false, this)),
          bottom_(new CornerCap(theme, true, this)), animation_(new QVariantAnimation(this)) {
        animation_->setDuration(ContentView::transitionMs);
        animation_->setEasingCurve(easeOut());
        animation_->setStartValue(0.0);
        animation_->setEndValue(1.0);
        connect(animation_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) { step(v.toDouble()); });
        connect(animation_, &QVariantAnimation::finished, this, [this] { settle(); });
    }

    QWidget* page() const { return page_; }
    bool running() const { return animation_->state() == QAbstractAnimation::Running; }

    void setPage(QWidget* page, bool animated) {
        if (running()) {
            animation_->stop();
            settle();
        }
        animated = animated && page_ && isVisible();
        if (page_) {
            if (animated) leaving_ = page_->grab();
            // Later: the change may come from a click inside the old page.
            page_->hide();
            page_->deleteLater();
        }
        page_ = page;
        page_->setParent(this);
        page_->setGeometry(rect());
        if (animated) {
            auto* fade = new QGraphicsOpacityEffect(page_);
            fade->setOpacity(0);
            page_->setGraphicsEffect(fade);
            step(0);
        }
        page_->show();
        top_->raise();
        bottom_->raise();
        if (animated) animation_->start();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        if (page_) page_->setGeometry(0, page_->y(), width(), height());
        top_->move(0, 0);
        bottom_->move(0, height() - CornerCap::side);
        ThemedBackground::resizeEvent(event);
    }

    void paintEvent(QPaintEvent* event) override {
        ThemedBackground::paintEvent(event);
        if (leaving_.isNull()) return;
        QPainter painter(this);
        painter.setOpacity(1 - progress_);
        painter.drawPixmap(QPointF(0, ContentView::slide * progress_), leaving_);
    }

private:
    void step(double t) {
        progress_ = t;
        page_->move(0, qRound(ContentView::slide * (1 - t)));
        if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(page_->graphicsEffect()))
            fade->setOpacity(t);
        update();
    }

    // The end of a change: the new page in place, drawn directly again, the old one gone.
    void settle() {
        progress_ = 1;
        leaving_ = QPixmap();
        if (page_) {
            page_->setGraphicsEffect(nullptr);
            page_->move(0, 0);
        }
        update();
    }

    QWidget* page_ = nullptr;
    CornerCap* top_;
    CornerCap* bottom_;
    QVariantAnimation* animation_;
    QPixmap leaving_;
    double progress_ = 1;
};

ContentView::ContentView(const PageEnvironment& env, PageMakers makers, QAction* settings,
                         QWidget* parent)
    : QWidget(parent), env_(env), makers_(std::move(makers)) {
    // It fills all of itself (see paintEvent): Qt need not draw the window behind it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    rail_ = new SidebarRail(env_.monitor, env_.app, settings, this);
    row->addWidget(rail_);
    pane_ = new DetailPane(env_.theme, this);
    pane_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    row->addWidget(pane_, 1);

    pane_->setPage(makers_.page(env_.app.sidebar(), env_), false);
    // Repaints the pane's corners too: they lie within this.
    connect(&env_.theme, &ThemeSource::themeChanged, this, qOverload<>(&QWidget::update));
    connect(&env_.app, &AppState::sidebarChanged, this, [this] {
        showPage();
        emit titleChanged(title());
    });
    connect(&env_.app, &AppState::inspectingChanged, this, &ContentView::syncInspector);
    connect(&env_.app, &AppState::showOnboardingChanged, this, &ContentView::syncOnboarding);
}

QWidget* ContentView::detailPane() const {
    return pane_;
}

QWidget* ContentView::page() const {
    return pane_->page();
}

QString ContentView::title() const {
    return vellicor::title(env_.app.sidebar());
}

bool ContentView::transitionRunning() const {
    return pane_->running();
}

void ContentView::showPage() {
    pane_->setPage(makers_.page(env_.app.sidebar(), env_), true);
}

void ContentView::paintEvent(QPaintEvent*) {
    // The rail has no background of its own: it shows this, as does the pane's outline. A
    // theme with a colour of its own tints it too: a grey rail beside a navy page would look
    // like a part of another window.
    QPainter painter(this);
    painter.fillRect(rect(), themedUnderPageColor(env_.theme.theme(), palette()));
}

void ContentView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_) return;
    // Sheets attach to the window, which exists from the first showing on; one due at launch
    // (the first-run sheet) opens over the first page.
    shown_ = true;
    syncInspector();
    syncOnboarding();
}

QDialog* ContentView::openSheet(QWidget* content) {
    auto* sheet = new QDialog(window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return sheet;
}

void ContentView::syncInspector() {
    if (!shown_) return;
    const std::optional<std::int32_t> pid = env_.app.inspecting();
    if (!pid || !makers_.inspector) {
        inspectorPid_.reset();
        if (inspector_) inspector_->close();
        return;
    }
    if (inspector_ && inspectorPid_ == pid) return;
    QWidget* content = makers_.inspector(*pid, env_);
    inspectorPid_ = pid;
    if (inspector_) {
        // Another process while the sheet is open: the sheet shows the new one at once.
        auto* layout = inspector_->layout();
        while (QLayoutItem* item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        layout->addWidget(content);
        return;
    }
    inspector_ = openSheet(content);
    // A closed sheet is deleted later; it is done with at once, so that the next process
    // gets a sheet of its own.
    connect(inspector_, &QDialog::finished, this, [this] {
        inspector_ = nullptr;
        inspectorPid_.reset();
        env_.app.setInspecting(std::nullopt);
    });
    inspector_->open();
}

void ContentView::syncOnboarding() {
    if (!shown_) return;
    if (!env_.app.showOnboarding() || !makers_.onboarding) {
        if (onboarding_) onboarding_->close();
        return;
    }
    if (onboarding_) return;
    onboarding_ = openSheet(makers_.onboarding(env_));
    connect(onboarding_, &QDialog::finished, this, [this] {
        onboarding_ = nullptr;
        env_.app.setShowOnboarding(false);
    });
    onboarding_->open();
}

} // namespace vellicor
