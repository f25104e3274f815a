#pragma once

// The title row at the top of each page: a large badge, the title with an explanatory line
// under it, and the page's own controls at the right end. It adds no padding or background.

#include <QColor>
#include <QWidget>
#include <optional>

class QHBoxLayout;

namespace vellicor {

class KitLabel;

class PageHeader : public QWidget {
    Q_OBJECT
public:
    PageHeader(const QString& title, std::optional<QString> subtitle, std::optional<QString> symbol,
               const QColor& color, QWidget* parent = nullptr);

    // Controls at the right end of the row (pickers, search fields, buttons).
    void addTrailing(QWidget* widget);

    KitLabel* titleView() const { return title_; }
    KitLabel* subtitleView() const { return subtitle_; }

private:
    QHBoxLayout* row_;
    KitLabel* title_;
    KitLabel* subtitle_ = nullptr;
};

} // namespace vellicor
