#pragma once

// The frame every resource page shares: the detail-page frame around the page's cards, kept up
// to date from the Monitor. The page builds its cards once; after each published sample it
// writes the new figures into them (`refresh`), after each new list of points it hands the
// points to its chart (`refreshPoints`), and when the window turns light or dark it recolours
// what carries the system's colours (`refresh` again, and `appearanceChanged` for what must be
// made anew in the other appearance).

#include "app/PageEnvironment.h"
#include "ui/kit/SystemColors.h"
#include "ui/pages/DetailPage.h"

class QVBoxLayout;

namespace vellicor {

class ResourcePage : public DetailPage {
    Q_OBJECT
public:
    explicit ResourcePage(const PageEnvironment& env, QWidget* parent = nullptr);

    // The column the page's cards go into, 14 points apart.
    QVBoxLayout* column() const { return column_; }
    const PageEnvironment& environment() const { return env_; }

protected:
    // Call at the end of the page's constructor, once its cards exist: draws the first figures
    // and follows the Monitor from then on.
    void start();

    virtual void refresh() = 0;
    virtual void refreshPoints() {}
    virtual void appearanceChanged() {}

    Appearance appearance() const { return appearance_; }
    QColor shown(SystemColor color) const { return systemColor(color, appearance_); }

    void changeEvent(QEvent* event) override;

    PageEnvironment env_;

private:
    QVBoxLayout* column_;
    Appearance appearance_;
    bool started_ = false;
};

} // namespace vellicor
