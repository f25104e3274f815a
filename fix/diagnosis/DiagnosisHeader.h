#pragma once

// The hero card at the top of the diagnosis page: on a dark backdrop tinted mint (nothing
// slowing the machine) or red (something is), a status symbol in a faint circle, the verdict
// of the last check (or that a check is running), and the page's two buttons: "Check Again"
// and, where a language model can write one, "Explain in plain words".

#include "fix/diagnosis/Finding.h"

#include <QImage>
#include <QString>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QVariantAnimation;

namespace vellicor {

class GradientButton;
class KitLabel;

struct DiagnosisHeaderState {
    bool checking = false;
    Finding::Severity top = Finding::Severity::good; // of the findings on show
    QString headline;
    QString subline;
    std::optional<QString> checked; // "Checked 10:41", once a check has finished
    bool explainShown = false;
    bool explaining = false;
};

class DiagnosisHeader : public QWidget {
    Q_OBJECT
public:
    explicit DiagnosisHeader(QWidget* parent = nullptr);

    void setState(const DiagnosisHeaderState& state);
    const DiagnosisHeaderState& state() const { return state_; }

    // What is on show.
    QString symbol() const;
    QColor symbolColor() const;
    QColor backgroundTint() const;
    QString title() const;
    QString subtitle() const;
    KitLabel* checkedView() const { return checked_; }
    GradientButton* checkButton() const { return check_; }
    QAbstractButton* explainButton() const { return explain_; }
    // Where the status circle is drawn, in the header's coordinates.
    QRectF statusRect() const;
    // The symbol's opacity right now: it pulses while a check runs.
    double symbolOpacity() const { return pulse_; }

    static constexpr int cardHeight = 150;
    static constexpr double radius = 20;
    static constexpr double circleSide = 74;

signals:
    void checkClicked();
    void explainClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DiagnosisHeaderState state_;
    QWidget* statusFrame_;
    KitLabel* caption_;
    QWidget* title_;
    KitLabel* subtitle_;
    KitLabel* checked_;
    GradientButton* check_;
    QAbstractButton* explain_;
    QVariantAnimation* pulser_;
    double pulse_ = 1;
    QImage backdrop_;
    QColor backdropTint_;
};

} // namespace vellicor
