/*
 * Builds a card's widgets once, in the constructor, and refills them through present() whenever
 * another finding is set. Each refill rebuilds the buttons in step with the actions, so
 * buttons_[i] belongs to finding_.actions[i]; the quit and palette code rely on that shared index.
 * quit_ only ever goes from false to true, which is how rebuilt quit buttons come up disabled. The
 * disc and its symbol are not widgets: paintEvent() draws them from finding_ at each repaint.
 */
#include "fix/diagnosis/FindingCard.h"

#include "app/AppState.h"
#include "fix/diagnosis/LinkOpener.h"
#include "sampling/Monitor.h"
#include "ui/kit/Blur.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/KeyboardAccess.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Pill.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/SystemColors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace vellicor {

namespace {

constexpr int titleSpacing = 8;
constexpr int columnSpacing = 6;
constexpr int buttonSpacing = 8;
constexpr int buttonGap = 2; // between the detail and the buttons, beyond the column's spacing

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// The symbol of a quit button, drawn in the button's text colour.
QIcon quitIcon(const QPalette& palette) {
    // At a ratio of 2 the pixmap holds 28 by 28 pixels but is drawn on as 14 by 14, so the symbol
    // stays sharp on dense screens. The ratio has to be set before the painter is opened for these
    // coordinates to hold.
    const double dpr = 2;
    QPixmap pixmap(QSize(14, 14) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    // A new pixmap's content is undefined, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSymbol(painter, QStringLiteral("xmark.circle"), QRectF(0, 0, 14, 14), 13,
                palette.color(QPalette::ButtonText));
    return QIcon(pixmap);
}

} // namespace

// Each "&" is doubled because Qt takes a single one as a shortcut mark: "R&D" becomes "R&&D" and
// is drawn as "R&D".
QString buttonText(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
    return escaped;
}

// Critical leaves the switch and shares the last return, so a value outside the four severities
// comes out red as well. The palette matters for orange and red only.
QColor FindingCard::tint(Finding::Severity severity, const QPalette& palette) {
    switch (severity) {
    case Finding::Severity::good:
        return Palette::mint();
    case Finding::Severity::info:
        return Palette::blue();
    case Finding::Severity::warning:
        return systemColor(SystemColor::orange, appearanceOf(palette));
    case Finding::Severity::critical:
        break;
    }
    return systemColor(SystemColor::red, appearanceOf(palette));
}

// Falls through like tint(), so the text and the colour agree for an unexpected value too.
QString FindingCard::badge(Finding::Severity severity) {
    switch (severity) {
    case Finding::Severity::good:
        return QStringLiteral("All good");
    case Finding::Severity::info:
        return QStringLiteral("Good to know");
    case Finding::Severity::warning:
        return QStringLiteral("Slowing you down");
    case Finding::Severity::critical:
        break;
    }
    return QStringLiteral("Fix this");
}

FindingCard::FindingCard(Finding finding, Monitor& monitor, AppState& app, LinkOpener& links,
                         QWidget* parent)
    : HoverCardModifier(radius, std::nullopt, parent), monitor_(monitor), app_(app), links_(links) {
    setObjectName(QStringLiteral("finding"));
    setAccessibleRole(this, QAccessible::Grouping);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(spacing);

    // The round symbol is painted by the card itself, so that its shadow may spill past it.
    symbolFrame_ = new QWidget(this);
    // An empty placeholder that makes the layout keep room for the disc; symbolRect() reads its
    // position back for painting.
    symbolFrame_->setFixedSize(int(symbolSide), int(symbolSide));
    symbolFrame_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Aligned to the top, so the symbol stays beside the title when a long detail makes the card
    // tall.
    row->addWidget(symbolFrame_, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(columnSpacing);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(titleSpacing);
    title_ = new KitLabel(QString(), kitFont(14.5, QFont::DemiBold, FontDesign::rounded),
                          LabelStyle::primary, this);
    // The title may not grow past its text, which keeps the badge right behind it; the stretch at
    // the row's end takes the spare width.
    title_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    badge_ = new Pill(QString(), QColor(), this);
    titleRow->addWidget(title_, 0, Qt::AlignVCenter);
    titleRow->addWidget(badge_, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    column->addLayout(titleRow);

    detail_ = new KitLabel(QString(), kitFont(12.5), LabelStyle::secondary, this);
    detail_->setMaximumLines(1000); // never cut: the detail is the finding's substance
    column->addWidget(detail_);

    buttonRow_ = new QWidget(this);
    auto* buttons = new QHBoxLayout(buttonRow_);
    buttons->setContentsMargins(0, buttonGap, 0, 0);
    buttons->setSpacing(buttonSpacing);
    // This stretch stays last and holds the buttons to the left; rebuildButtons() inserts in front
    // of it.
    buttons->addStretch(1);
    column->addWidget(buttonRow_);

    row->addLayout(column, 1);

    // Done last, since present() writes to widgets created above.
    finding_ = std::move(finding);
    present(finding_);
}

void FindingCard::setFinding(Finding finding) {
    finding_ = std::move(finding);
    present(finding_);
}

// `f` has to be finding_ itself: the texts come from the argument, but rebuildButtons() and
// hoverChanged() read the member. That is why callers store the finding first.
void FindingCard::present(const Finding& f) {
    title_->setText(qs(f.title));
    badge_->setText(badge(f.severity));
    badge_->setColor(tint(f.severity, palette()));
    detail_->setText(qs(f.detail));
    // To a screen reader the card is a group named by its title, its badge and detail said
    // after it.
    setAccessibleTexts(this, title_->text(),
                       badge_->text() + QStringLiteral(". ") + detail_->text());
    rebuildButtons();
    // The severity may have changed while the pointer rests on the card, so the wash is decided
    // again without waiting for an enter or leave event.
    hoverChanged(hovering());
    update();
}

void FindingCard::rebuildButtons() {
    // Deleting a widget also removes it from its layout, so only the stretch is left and insert
    // positions start at 0 again.
    for (QPushButton* b : buttons_)
        delete b;
    buttons_.clear();
    auto* layout = static_cast<QHBoxLayout*>(buttonRow_->layout());
    // Buttons are keyed by their place: two actions of one kind each get their own.
    for (const auto& action : finding_.actions) {
        auto* button = new QPushButton(buttonRow_);
        button->setFont(kitFont(11));
        // Reached with the Tab key, while a click leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::TabFocus);
        if (const auto* quit = std::get_if<Finding::Quit>(&action)) {
            button->setIcon(quitIcon(palette()));
            button->setText(quit_ ? QStringLiteral("Quitting…")
                                  : buttonText(QStringLiteral("Quit ") + qs(quit->app.name)));
            button->setEnabled(!quit_);
            // The handler holds its own copy, because `quit` points into finding_.actions, which
            // the next setFinding() replaces.
            const AppUsage app = quit->app;
            connect(button, &QPushButton::clicked, this, [this, app] { quitApp(app); });
        } else if (const auto* open = std::get_if<Finding::Open>(&action)) {
            button->setText(buttonText(QStringLiteral("Open ") + shortTitle(open->page)));
            const SidebarItem page = open->page;
            connect(button, &QPushButton::clicked, this, [this, page] { openPage(page); });
        } else if (const auto* link = std::get_if<Finding::Link>(&action)) {
            button->setText(buttonText(qs(link->label)));
            const std::string address = link->address;
            connect(button, &QPushButton::clicked, this, [this, address] { openURL(address); });
        }
        // The number of buttons made so far is the place just before the stretch: the third button
        // goes in at 2.
        layout->insertWidget(int(buttons_.size()), button);
        buttons_.push_back(button);
    }
    // No row, and no space for one, without actions.
    buttonRow_->setVisible(!buttons_.empty());
}

// One click disables every quit button of the card, not just the one pressed, and the guard lets
// only the first request through. The buttons are changed in place; rebuildButtons() would delete
// the one whose click is still being handled.
void FindingCard::quitApp(const AppUsage& app) {
    if (quit_) return;
    monitor_.quit(app, false);
    quit_ = true;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (!std::holds_alternative<Finding::Quit>(finding_.actions[i])) continue;
        buttons_[i]->setText(QStringLiteral("Quitting…"));
        buttons_[i]->setEnabled(false);
    }
}

void FindingCard::openPage(SidebarItem page) {
    app_.setSidebar(page);
}

void FindingCard::openURL(const std::string& address) {
    links_.open(address);
}

// The frame is a direct child, so its geometry is already in the card's coordinates. It is right
// only once the layout has placed the frame.
QRectF FindingCard::symbolRect() const {
    return QRectF(symbolFrame_->geometry());
}

// Runs on pointer changes, new findings and palette changes alike, so it works the tint out afresh
// instead of assuming what was set before.
void FindingCard::hoverChanged(bool hovering) {
    // Only a critical card takes on a red wash, and only under the pointer.
    const bool wash = hovering && finding_.severity == Finding::Severity::critical;
    setTint(wash ? std::optional<QColor>(systemColor(SystemColor::red, appearanceOf(palette())))
                 : std::nullopt);
}

void FindingCard::enterEvent(QEnterEvent* event) {
    HoverCardModifier::enterEvent(event);
    setHovering(true);
    hoverChanged(true);
}

void FindingCard::leaveEvent(QEvent* event) {
    HoverCardModifier::leaveEvent(event);
    setHovering(false);
    hoverChanged(false);
}

void FindingCard::changeEvent(QEvent* event) {
    HoverCardModifier::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // Colours that depend on a light or dark window.
        badge_->setColor(tint(finding_.severity, palette()));
        hoverChanged(hovering());
        // The icon is a pixmap with the old text colour drawn into it, so it does not follow the
        // palette by itself. The other kinds of button have no icon.
        for (std::size_t i = 0; i < buttons_.size(); ++i)
            if (std::holds_alternative<Finding::Quit>(finding_.actions[i]))
                buttons_[i]->setIcon(quitIcon(palette()));
    }
}

void FindingCard::paintEvent(QPaintEvent* event) {
    HoverCardModifier::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = symbolRect();
    const QColor color = tint(finding_.severity, palette());
    QPainterPath disc;
    disc.addEllipse(circle);
    // The shadow goes first, so that the disc covers its middle and only the edge shows.
    paintShadow(painter, disc, withOpacity(color, 0.35), 5, QPointF(0, 2));
    painter.fillPath(disc, standardGradient(color, circle));
    // The namespace is spelled out because the class constant symbolSide would otherwise hide the
    // function of that name.
    paintSymbol(painter, qs(finding_.symbol), circle, vellicor::symbolSide(16), Qt::white);
}

} // namespace vellicor
