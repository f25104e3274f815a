#pragma once

// SIGTERM (the session ending, `kill`) and SIGINT (Ctrl-C in the terminal the app was started
// from) end a program outright by default, cutting off whatever it was writing. While a
// QuitSignals lives, either signal instead calls `onQuit` from the event loop of the thread
// that made it, so the program can leave that loop and finish its work in order. The signal
// handler itself only writes a byte to a pipe, which is all a handler may safely do.
//
// Each signal is caught once: a second SIGTERM or SIGINT ends the program at once, as before,
// should an orderly quit hang. One instance at a time.

#include "model/UniqueFd.h"

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace vellicor {

class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(std::function<void()> onQuit, QObject* parent = nullptr);
    // Gives both signals their default action back.
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    void readSignals();

    std::function<void()> onQuit_;
    UniqueFd readEnd_;
    UniqueFd writeEnd_; // the handler writes to it
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace vellicor
