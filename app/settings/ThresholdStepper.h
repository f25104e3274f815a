#pragma once

// A stepper for one alert threshold: its title (the value written for people, "90% of a core")
// and a pair of buttons that step the value down and up within a range, both ends included.
// It holds the exact stored value, so a stored 92.5 shows as 92% of a core and one step up
// gives 102.5; a step that would leave the range stops at its end, and a button does nothing
// at its end. A value that is not a finite number, or lies beyond what a whole number can be
// written as, is taken as the range's nearest end: a hand-edited setting never stops the
// program. Setting the value from outside emits nothing; only a press of a button does.

#include <QWidget>
#include <functional>

class QToolButton;

namespace vellicor {

class KitLabel;

class ThresholdStepper : public QWidget {
    Q_OBJECT
public:
    using Title = std::function<QString(double)>;

    ThresholdStepper(double minimum, double maximum, double step, Title title,
                     QWidget* parent = nullptr);

    double value() const { return value_; }
    // Shows the value; emits nothing.
    void setValue(double value);

    QString title() const;
    QToolButton* downButton() const { return down_; }
    QToolButton* upButton() const { return up_; }

    void stepUp();
    void stepDown();

    // The titles of the five thresholds.
    static QString percentOfCore(double value);      // "90% of a core"
    static QString minutes(double value);            // "3 min"
    static QString gigabytesIn10Min(double value);   // "2.0 GB in 10 min"
    static QString megabytesPerSecond(double value); // "80 MB/s"

signals:
    // The user stepped to `value`.
    void valueEdited(double value);

private:
    void display();

    double minimum_, maximum_, step_;
    Title titleOf_;
    double value_;
    KitLabel* title_;
    QToolButton* down_;
    QToolButton* up_;
};

} // namespace vellicor
