#pragma once

// The empty state of a page or a sheet: a large symbol, a title and, when given, a line of
// explanation under it, centred in the room it is given.

#include <QString>
#include <QWidget>
#include <optional>

namespace vellicor {

class KitLabel;

class EmptyStateView : public QWidget {
    Q_OBJECT
public:
    EmptyStateView(const QString& symbol, const QString& title,
                   std::optional<QString> description = std::nullopt, QWidget* parent = nullptr);

    KitLabel* titleView() const { return title_; }
    KitLabel* descriptionView() const { return description_; }

    static constexpr double symbolSize = 34;

private:
    KitLabel* title_;
    KitLabel* description_ = nullptr;
};

} // namespace vellicor
