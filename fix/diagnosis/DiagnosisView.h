#pragma once

// The "Why Is It Slow?" page. As soon as it is shown it asks the Monitor for a fresh sample,
// waits 0.9 seconds, runs the diagnosis rules and shows the result: the hero header with the
// verdict, then one card per finding, highest severity first, and a line on what the check
// looks at. "Check Again" runs another check; where a language model is available, a second
// button asks it for a plain-words explanation, shown in a card under the header.
//
// Everything runs on the main thread. The page's state starts afresh each time the main window
// makes it; the delayed end of a check and an explanation that arrives late are dropped when
// the page is gone by then.

#include "app/PageEnvironment.h"
#include "fix/diagnosis/Finding.h"
#include "model/Time.h"

#include <QScrollArea>
#include <optional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace vellicor {

class DiagnosisHeader;
class FindingCard;
class KitLabel;
class Panel;
struct DiagnosisServices;

class DiagnosisView : public QScrollArea {
    Q_OBJECT
public:
    DiagnosisView(const PageEnvironment& env, DiagnosisServices& services,
                  QWidget* parent = nullptr);

    // The result of the last finished check, as the rules ordered it.
    const std::vector<Finding>& findings() const { return findings_; }
    bool checking() const { return checking_; }
    const std::optional<Time>& checkedAt() const { return checkedAt_; }
    const std::optional<std::string>& explanation() const { return explanation_; }
    bool explaining() const { return explaining_; }

    // Starts a check: a fresh sample now, the rules 0.9 seconds later.
    void runCheck();
    // Starts writing an explanation of the findings on show.
    void explain();

    DiagnosisHeader* header() const { return header_; }
    vellicor::Panel* explanationCard() const { return explanationCard_; }
    KitLabel* explanationText() const { return explanationText_; }
    const std::vector<FindingCard*>& cards() const { return cards_; }
    KitLabel* infoLine() const { return info_; }

    static constexpr int finishDelayMs = 900;
    static constexpr int margin = 16;
    static constexpr int spacing = 12;
    static constexpr int insertMs = 250;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void finishCheck();
    void showExplanation(std::optional<std::string> text);
    void refreshHeader();
    void syncCards();

    PageEnvironment env_;
    DiagnosisServices& services_;
    std::vector<Finding> findings_;
    bool checking_ = false;
    std::optional<Time> checkedAt_;
    std::optional<std::string> explanation_;
    bool explaining_ = false;

    QVBoxLayout* column_;
    DiagnosisHeader* header_;
    vellicor::Panel* explanationCard_;
    KitLabel* explanationText_;
    std::vector<FindingCard*> cards_;
    KitLabel* info_;
};

} // namespace vellicor
