#pragma once

// The system's empty state, shown in place of what a page cannot show: a large symbol in the
// secondary colour, a title and a line under it, centred.

#include <QWidget>

namespace vellicor {

class KitLabel;

class ContentUnavailable : public QWidget {
    Q_OBJECT
public:
    ContentUnavailable(const QString& symbol, const QString& title, const QString& description,
                       QWidget* parent = nullptr);
    KitLabel* titleView() const { return title_; }
    KitLabel* descriptionView() const { return description_; }

private:
    KitLabel* title_;
    KitLabel* description_;
};

} // namespace vellicor
