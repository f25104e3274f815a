#pragma once

#include <QWidget>

class QVariantAnimation;

namespace vellicor {

// A small spinner that turns while it is shown.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(double side = 16, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double side_;
    double phase_ = 0;
    QVariantAnimation* turn_;
};

} // namespace vellicor
