/*
 * Runs checks and keeps header, explanation card and finding cards in step with their result.
 * runCheck marks the page as checking and asks for a sample; the timer then calls finishCheck,
 * which stores the findings, matches the cards to them and refreshes the header. explain sends the
 * stored findings to the model, and its callback fills the explanation card. The header holds no
 * state of its own making: whatever changes checking_, findings_, checkedAt_ or explaining_ must
 * be followed by refreshHeader, which builds the whole header state from them.
 */
#include "fix/diagnosis/DiagnosisView.h"

#include "fix/diagnosis/DiagnosisHeader.h"
#include "fix/diagnosis/DiagnosisHeadline.h"
#include "fix/diagnosis/DiagnosisServices.h"
#include "fix/diagnosis/FindingCard.h"
#include "fix/diagnosis/OnDeviceAI.h"
#include "sampling/Monitor.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Panel.h"
#include "ui/kit/ScrollingPage.h"
#include "ui/kit/Shapes.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <map>

namespace vellicor {

namespace {

constexpr int explanationFadeMs = 250;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Lets a newly listed card open up from nothing to its height.
void growIn(FindingCard* card) {
    auto* grow = new QVariantAnimation(card);
    grow->setDuration(DiagnosisView::insertMs);
    grow->setEasingCurve(easeOut());
    grow->setStartValue(0.0);
    grow->setEndValue(1.0);
    // Closed before the animation starts, so the card never appears at full height first.
    card->setMaximumHeight(0);
    QObject::connect(grow, &QVariantAnimation::valueChanged, card, [card](const QVariant& v) {
        // Worked out at each step, because the width may change while the card opens. A card
        // without a height for its width reports -1 and its size hint is used. Halfway through, a
        // 200 high card is limited to 100.
        const int full = card->heightForWidth(card->width());
        card->setMaximumHeight(
            int(std::ceil(v.toDouble() * (full > 0 ? full : card->sizeHint().height()))));
    });
    // Lifts the limit at the end; otherwise the card would be cut off when its content later needs
    // more height.
    QObject::connect(grow, &QVariantAnimation::finished, card,
                     [card] { card->setMaximumHeight(QWIDGETSIZE_MAX); });
    grow->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

DiagnosisView::DiagnosisView(const PageEnvironment& env, DiagnosisServices& services,
                             QWidget* parent)
    : QScrollArea(parent), env_(env), services_(services) {
    setObjectName(QStringLiteral("diagnosis"));
    column_ = makeScrollingPage(*this, margin, spacing);
    // The widget that holds the column is the parent of the cards, so they scroll with the page.
    QWidget* content = column_->parentWidget();

    header_ = new DiagnosisHeader(content);
    column_->addWidget(header_);
    connect(header_, &DiagnosisHeader::checkClicked, this, &DiagnosisView::runCheck);
    connect(header_, &DiagnosisHeader::explainClicked, this, &DiagnosisView::explain);

    explanationCard_ = new vellicor::Panel(
        QStringLiteral("In plain words"), QStringLiteral("sparkles"), Palette::violet(),
        QStringLiteral("Written on this computer by the local language model"), content);
    explanationText_ = new KitLabel(QString(), kitFont(13.5), LabelStyle::primary);
    explanationText_->setMaximumLines(1000);
    explanationText_->setSelectable(true);
    explanationCard_->addContent(explanationText_);
    explanationCard_->hide();
    column_->addWidget(explanationCard_);

    // Set in 4 points from the cards' edges.
    auto* infoRow = new QWidget(content);
    auto* infoLayout = new QHBoxLayout(infoRow);
    infoLayout->setContentsMargins(4, 0, 4, 0);
    info_ =
        new KitLabel(QStringLiteral("Vellicor looks at the last two minutes for busy apps and "
                                    "the last six hours for memory that keeps growing. Run "
                                    "the check while the computer feels slow for the best answer."),
                     kitFont(10), LabelStyle::secondary, infoRow);
    info_->setMaximumLines(1000);
    infoLayout->addWidget(info_);
    infoRow->hide();
    column_->addWidget(infoRow);
    // Takes up the spare height below, so a short list stays at the top.
    column_->addStretch(1);

    refreshHeader();
}

void DiagnosisView::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    // Every visit starts with a check: the page is made anew each time, with no findings.
    if (findings_.empty() && !checking_) runCheck();
    // The model server may have started or stopped since the last visit: the explain button
    // follows once it has been asked, without holding up the page.
    services_.ai.refreshAvailability(this, [this] { refreshHeader(); });
}

void DiagnosisView::runCheck() {
    checking_ = true;
    // The old explanation belongs to the old findings, so it goes as the check starts. The
    // findings and their cards stay on show until finishCheck replaces them.
    explanation_.reset();
    explanationCard_->hide();
    refreshHeader();
    env_.monitor.tick();
    // The check relies on this delay for the fresh sample (when one could be taken) to be
    // published. Bound to the page: a page left meanwhile drops it.
    QTimer::singleShot(finishDelayMs, this, &DiagnosisView::finishCheck);
}

void DiagnosisView::finishCheck() {
    findings_ = diagnose(env_.monitor, services_);
    checkedAt_ = services_.clock();
    checking_ = false;
    // Needs the new findings_ in place, and the header refresh below needs checking_ already false
    // to show the verdict.
    syncCards();
    info_->parentWidget()->setVisible(!findings_.empty());
    refreshHeader();
}

void DiagnosisView::explain() {
    // Set before the request, so the callback's reset to false is the last word however soon it
    // runs.
    explaining_ = true;
    refreshHeader();
    explainFindings(services_.ai, env_.monitor, findings_, this,
                    [this](std::optional<std::string> text) {
                        showExplanation(std::move(text));
                        explaining_ = false;
                        refreshHeader();
                    });
}

void DiagnosisView::showExplanation(std::optional<std::string> text) {
    // A missing answer is shown as well, as a sentence in the same card, so the click never ends
    // without a visible result.
    explanation_ =
        text.value_or("The local language model couldn't write an explanation right now.");
    const std::string model = services_.ai.modelName();
    // Without a model name the card keeps the subtitle it has.
    if (!model.empty())
        explanationCard_->setSubtitle(QStringLiteral("Written on this computer by ") + qs(model));
    explanationText_->setText(qs(*explanation_));
    // A card already on show only changes its text; the fade below is for one that was hidden.
    if (explanationCard_->isVisible()) return;
    explanationCard_->show();
    auto* fade = new QGraphicsOpacityEffect(explanationCard_);
    explanationCard_->setGraphicsEffect(fade);
    // Owned by the effect it drives, so it can't outlive it.
    auto* animation = new QVariantAnimation(fade);
    animation->setDuration(explanationFadeMs);
    animation->setEasingCurve(easeOut());
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    connect(animation, &QVariantAnimation::valueChanged, fade,
            [fade](const QVariant& v) { fade->setOpacity(v.toDouble()); });
    // At rest the card draws directly, so its text stays crisp and selectable.
    connect(animation, &QVariantAnimation::finished, explanationCard_,
            [card = QPointer<vellicor::Panel>(explanationCard_)] {
                if (card) card->setGraphicsEffect(nullptr);
            });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void DiagnosisView::refreshHeader() {
    DiagnosisHeaderState state;
    state.checking = checking_;
    // The findings are sorted, so the first one carries the highest severity. Before the first
    // result the header counts as good and is mint.
    state.top = findings_.empty() ? Finding::Severity::good : findings_.front().severity;
    const DiagnosisHeadline headline = diagnosisHeadline(findings_);
    state.headline = qs(headline.headline);
    state.subline = qs(headline.subline);
    if (checkedAt_)
        state.checked = QStringLiteral("Checked ") +
                        qs(formatLocalized(*checkedAt_, DateStyle::none, DateStyle::shortStyle));
    // With no findings there is nothing to explain, so the button waits for the first result even
    // when the model is available.
    state.explainShown = services_.ai.isAvailable() && !findings_.empty();
    state.explaining = explaining_;
    header_->setState(state);
}

void DiagnosisView::syncCards() {
    // One card per finding id: a card whose finding is listed again keeps its state.
    std::map<std::string, FindingCard*> kept;
    for (FindingCard* card : cards_) {
        // Only takes the card out of the layout; the widget lives on, to be put back in the new
        // order or deleted below.
        column_->removeWidget(card);
        kept.emplace(card->finding().id, card);
    }
    const bool animate = isVisible();
    std::vector<FindingCard*> cards;
    // Cards start right after the explanation card and so stay above the info line: with that card
    // at index 1, the findings get 2, 3 and so on.
    int index = column_->indexOf(explanationCard_) + 1;
    for (const Finding& f : findings_) {
        FindingCard* card = nullptr;
        if (auto it = kept.find(f.id); it != kept.end()) {
            card = it->second;
            // Taken out of kept, since whatever remains there is deleted at the end.
            kept.erase(it);
            card->setFinding(f);
        } else {
            card = new FindingCard(f, env_.monitor, env_.app, services_.links, widget());
            if (animate) growIn(card);
        }
        column_->insertWidget(index++, card);
        card->show();
        cards.push_back(card);
    }
    // These cards' findings are no longer listed. They are still in cards_ here, which is replaced
    // straight after so that no deleted card stays in it.
    for (auto& [id, card] : kept)
        delete card;
    cards_ = std::move(cards);
}

} // namespace vellicor
