#pragma once

// A plain button that opens and closes a list below it: a chevron (right while closed, down
// while open) and a text, in the secondary colour.

#include <QAbstractButton>

namespace vellicor {

class DisclosureButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit DisclosureButton(QWidget* parent = nullptr);

    void setOpen(bool open);
    bool isOpen() const { return open_; }
    // "chevron.down" while open, "chevron.right" while closed.
    QString symbol() const;

    QSize sizeHint() const override;

    static constexpr double pointSize = 12;
    static constexpr int gap = 4;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool open_ = false;
};

} // namespace vellicor
