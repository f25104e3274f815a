#pragma once

// What a page shows in place of a list that is empty: a large symbol, a title and a line or
// two that explain, centred.

#include <QWidget>

namespace vellicor {

class KitLabel;

class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(const QString& title, const QString& symbol, const QString& description,
               QWidget* parent = nullptr);

    KitLabel* title() const { return title_; }
    KitLabel* description() const { return description_; }

private:
    KitLabel* title_;
    KitLabel* description_;
};

} // namespace vellicor
