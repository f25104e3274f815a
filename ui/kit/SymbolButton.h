#pragma once

#include <QAbstractButton>

namespace vellicor {

// A symbol without a frame, in the secondary colour, the primary while pressed.
class SymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    SymbolButton(const QString& symbol, double pointSize, QWidget* parent = nullptr);
    QString symbol() const { return symbol_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    double pointSize_;
};

} // namespace vellicor
