/*
 * Paints the card and turns one DiagnosisHeaderState into what it shows. setState copies the
 * state, pushes texts, visibility and enabled flags into the child widgets, and starts or stops
 * the pulse; the symbol and colours are worked out from state_ when paintEvent asks for them.
 * Backdrop, disc and symbol are painted by the header itself, behind its children, while the
 * layout only reserves the symbol's place with an empty widget. The pulse animation writes pulse_
 * and repaints that place. Button clicks leave as signals, and nothing here changes the state in
 * answer to them.
 */
#include "fix/diagnosis/DiagnosisHeader.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/GradientButton.h"
#include "ui/kit/HeroBackground.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/SystemColors.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace vellicor {

namespace {

constexpr int padX = 26;
constexpr int padY = 22;
constexpr int rowSpacing = 20;
constexpr int textSpacing = 5;
constexpr int buttonSpacing = 8;
constexpr int fadeMs = 200;
constexpr int pulseMs = 1200; // one breath of the status symbol
constexpr double pulseLow = 0.35;

// Info does not count as slowing, so a check whose worst finding is info still shows the check
// mark on mint.
bool slowing(Finding::Severity s) {
    return s == Finding::Severity::warning || s == Finding::Severity::critical;
}

QColor white(double opacity) {
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

// The verdict line: a change of text cross-fades from the old to the new.
class FadingTitle : public QWidget {
public:
    explicit FadingTitle(QWidget* parent) : QWidget(parent), fade_(new QVariantAnimation(this)) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        fade_->setDuration(fadeMs);
        fade_->setStartValue(0.0);
        fade_->setEndValue(1.0);
        QObject::connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            progress_ = v.toDouble();
            update();
        });
    }

    QString text() const { return text_; }
    void setText(const QString& text) {
        // Every refresh of the header sends the text again; without this return an unchanged
        // verdict would fade from itself to itself.
        if (text == text_) return;
        // A change during a running fade starts over from the text that was fading in; the one
        // before it is dropped.
        old_ = text_;
        text_ = text;
        fade_->stop();
        // The first text, or a change while hidden, gets no fade: progress_ 1 shows it in full at
        // once.
        if (isVisible() && !old_.isEmpty()) {
            progress_ = 0;
            fade_->start();
        } else {
            progress_ = 1;
        }
        updateGeometry();
        update();
    }

    static QFont font() { return kitFont(26, QFont::Bold, FontDesign::rounded); }
    QSize sizeHint() const override {
        return {int(std::ceil(textWidth(font(), text_))), int(std::ceil(lineHeight(font())))};
    }
    // A minimum width of 0 lets the layout squeeze a long verdict, which paintEvent then elides,
    // instead of the text forcing the card wider.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font());
        const QFontMetricsF metrics(font());
        auto draw = [&](const QString& text, double opacity) {
            if (text.isEmpty() || opacity <= 0) return;
            painter.setPen(white(opacity));
            painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(text, Qt::ElideRight, width()));
        };
        // Both texts share one rectangle and their opacities add up to 1: at progress_ 0.25 the
        // old text is drawn at 0.75 and the new one at 0.25. At progress_ 1 the opacity test skips
        // the old one.
        draw(old_, 1 - progress_);
        draw(text_, progress_);
    }

private:
    QString text_;
    QString old_;
    double progress_ = 1;
    QVariantAnimation* fade_;
};

// The quiet text button beside "Check Again".
class PlainButton : public QAbstractButton {
public:
    explicit PlainButton(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    static QFont font() { return kitFont(12, QFont::DemiBold); }
    QSize sizeHint() const override {
        return {int(std::ceil(textWidth(font(), text()))) + 4,
                int(std::ceil(lineHeight(font()))) + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(white(isEnabled() ? 0.8 : 0.8 * 0.5));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
    }
};

} // namespace

DiagnosisHeader::DiagnosisHeader(QWidget* parent)
    : QWidget(parent), pulser_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("diagnosisHeader"));
    setFixedHeight(cardHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padX, padY, padX, padY);
    row->setSpacing(rowSpacing);

    // Holds the circle's place in the row and draws nothing; paintEvent finds the circle through
    // its geometry.
    statusFrame_ = new QWidget(this);
    statusFrame_->setFixedSize(int(circleSide), int(circleSide));
    statusFrame_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(statusFrame_, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(textSpacing);
    QFont captionFont = kitFont(10.5, QFont::DemiBold, FontDesign::rounded);
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    caption_ = new KitLabel(QStringLiteral("WHY IS MY COMPUTER SLOW?"), captionFont,
                            LabelStyle::primary, this);
    caption_->setColor(white(0.55));
    auto* title = new FadingTitle(this);
    // Kept as a plain QWidget* because FadingTitle exists only in this file; the casts back in
    // setState and title() rely on title_ never pointing to another type.
    title_ = title;
    subtitle_ = new KitLabel(QString(), kitFont(13), LabelStyle::primary, this);
    subtitle_->setColor(white(0.72));
    subtitle_->setMaximumLines(2);
    checked_ = new KitLabel(QString(), kitFont(11), LabelStyle::primary, this);
    checked_->setColor(white(0.45));
    for (QWidget* w : {static_cast<QWidget*>(caption_), title_, static_cast<QWidget*>(subtitle_),
                       static_cast<QWidget*>(checked_)})
        texts->addWidget(w);
    row->addLayout(texts, 1);

    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(buttonSpacing);
    check_ = new GradientButton(QStringLiteral("Check Again"), QStringLiteral("arrow.clockwise"),
                                Palette::brandGradient(), this);
    explain_ = new PlainButton(this);
    buttons->addWidget(check_, 0, Qt::AlignRight);
    buttons->addWidget(explain_, 0, Qt::AlignRight);
    row->addLayout(buttons, 0);
    row->setAlignment(buttons, Qt::AlignVCenter | Qt::AlignRight);
    row->setAlignment(texts, Qt::AlignVCenter);

    connect(check_, &QAbstractButton::clicked, this, &DiagnosisHeader::checkClicked);
    connect(explain_, &QAbstractButton::clicked, this, &DiagnosisHeader::explainClicked);

    // The status symbol breathes while a check runs.
    pulser_->setDuration(pulseMs);
    pulser_->setStartValue(0.0);
    pulser_->setEndValue(1.0);
    pulser_->setLoopCount(-1);
    connect(pulser_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // One cosine turn per loop: v = 0 gives 1, v = 0.5 gives 0.35 and v = 1 gives 1 again, so
        // the endless loops join without a jump.
        pulse_ = pulseLow + (1 - pulseLow) * (0.5 + 0.5 * std::cos(v.toDouble() * 2 * M_PI));
        update(statusRect().toAlignedRect());
    });

    // Comes last because it uses the child widgets and pulser_ made above. It brings them in line
    // with the default state, which hides the explain button and the checked line.
    setState(state_);
}

void DiagnosisHeader::setState(const DiagnosisHeaderState& state) {
    state_ = state;
    auto* title = static_cast<FadingTitle*>(title_);
    if (state.checking) {
        title->setText(QStringLiteral("Checking…"));
        subtitle_->setText(QStringLiteral("Looking at memory, CPU, heat, disk and every app."));
    } else {
        title->setText(state.headline);
        subtitle_->setText(state.subline);
    }
    checked_->setText(state.checked.value_or(QString()));
    checked_->setVisible(state.checked && !state.checking);
    check_->setBusy(state.checking);
    explain_->setText(state.explaining ? QStringLiteral("Writing…")
                                       : QStringLiteral("Explain in plain words"));
    // Disabled until the explanation is done, so a second click can't emit explainClicked
    // meanwhile.
    explain_->setEnabled(!state.explaining);
    explain_->setVisible(state.explainShown);
    explain_->updateGeometry();
    if (state.checking && pulser_->state() != QAbstractAnimation::Running) {
        pulser_->start();
    } else if (!state.checking) {
        // stop() leaves pulse_ where the last step put it, so it is set back to 1; otherwise the
        // resting symbol could stay as faint as 0.35.
        pulser_->stop();
        pulse_ = 1;
    }
    update();
}

QString DiagnosisHeader::symbol() const {
    if (state_.checking) return QStringLiteral("stethoscope");
    return slowing(state_.top) ? QStringLiteral("exclamationmark.triangle.fill")
                               : QStringLiteral("checkmark.seal.fill");
}

QColor DiagnosisHeader::symbolColor() const {
    // The colour of the last result, also while the next check runs.
    return slowing(state_.top) ? systemColor(SystemColor::orange, appearanceOf(palette()))
                               : Palette::mint();
}

QColor DiagnosisHeader::backgroundTint() const {
    // Follows the last result also during a check, so the backdrop changes colour only when a new
    // result arrives.
    return slowing(state_.top) ? Palette::red() : Palette::mint();
}

QString DiagnosisHeader::title() const {
    return static_cast<FadingTitle*>(title_)->text();
}

QString DiagnosisHeader::subtitle() const {
    return subtitle_->text();
}

QRectF DiagnosisHeader::statusRect() const {
    return QRectF(statusFrame_->geometry());
}

void DiagnosisHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double dpr = pixelScale(painter);
    const QColor tint = backgroundTint();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    // The pulse repaints the card again and again, so the backdrop is kept and made anew only when
    // the pixel size, pixel ratio or tint differs. A card of 600 by 150 points at ratio 2 is
    // compared as 1200 by 300 pixels. The null image held at first has size 0 by 0, which makes
    // the first paint build it.
    if (backdrop_.size() != pixels || backdrop_.devicePixelRatio() != dpr ||
        backdropTint_ != tint) {
        backdrop_ = heroBackgroundImage(size(), dpr, tint);
        backdropTint_ = tint;
    }
    // The backdrop clipped to the card's rounded shape, with smooth corners.
    // (The image carries its pixel ratio, so the brush lays it out in points.)
    painter.fillPath(continuousRoundedRect(QRectF(rect()), radius), QBrush(backdrop_));

    const QRectF circle = statusRect();
    QPainterPath disc;
    disc.addEllipse(circle);
    painter.fillPath(disc, white(0.08));
    // Set after the disc is filled, so only the symbol fades and the circle stays steady.
    painter.setOpacity(pulse_);
    paintSymbol(painter, symbol(), circle, symbolSide(30), symbolColor());
}

} // namespace vellicor
