#include "app/WindowOpener.h"

#include "app/AppState.h"

namespace vellicor {

WindowOpener::WindowOpener(AppState& state, std::function<void()> openWindow, QWidget* parent)
    : QWidget(parent), state_(state), openWindow_(std::move(openWindow)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(0, 0);
}

void WindowOpener::showEvent(QShowEvent* event) {
    // A copy: the action must outlive this window, which is deleted when it is closed.
    state_.setOpenMainWindow(openWindow_);
    QWidget::showEvent(event);
}

} // namespace vellicor
