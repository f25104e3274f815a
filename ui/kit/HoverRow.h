#pragma once

// A list row that highlights under the pointer and runs its action on a click anywhere in
// it, its padding and empty parts included. Without an action it only highlights.

#include <QWidget>
#include <functional>

class QHBoxLayout;

namespace vellicor {

class HoverRow : public QWidget {
    Q_OBJECT
public:
    explicit HoverRow(std::function<void()> action = {}, QWidget* parent = nullptr);

    void setAction(std::function<void()> action);
    bool hovering() const { return hovering_; }
    // The row's content goes here: a row padded 8 across and 6 down.
    QHBoxLayout* contentLayout() const { return row_; }

    static constexpr int padX = 8, padY = 6;
    static constexpr double radius = 8;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QHBoxLayout* row_;
    std::function<void()> action_;
    bool hovering_ = false;
    bool pressed_ = false;
};

} // namespace vellicor
