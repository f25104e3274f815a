#pragma once

// The titled card that groups a page's content: an optional header row (badge, title,
// subtitle) above the content, 14 points of padding, on a softly filled rounded rectangle.
// The panel takes the full width it is offered.

#include <QColor>
#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace vellicor {

class IconBadge;
class KitLabel;

class Panel : public QWidget {
    Q_OBJECT
public:
    Panel(std::optional<QString> title, std::optional<QString> symbol, const QColor& color,
          std::optional<QString> subtitle = std::nullopt, QWidget* parent = nullptr);
    explicit Panel(QWidget* parent = nullptr); // no title: the content alone

    // Content goes below the header, 12 points apart.
    void addContent(QWidget* widget, int stretch = 0);
    QVBoxLayout* contentLayout() const { return column_; }

    QWidget* headerRow() const { return header_; }

    // A panel made with a subtitle shows this one instead; one made without keeps none.
    void setSubtitle(const QString& subtitle);
    QString subtitle() const;

    static constexpr double radius = 14;
    static constexpr int padding = 14;
    static constexpr int spacing = 12;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* column_;
    QWidget* header_ = nullptr;
    KitLabel* subtitle_ = nullptr;
};

} // namespace vellicor
