#include "platform/QuitSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vellicor {

namespace {

// The write end of the live instance's pipe, for the handler.
volatile std::sig_atomic_t signalPipe = -1;

constexpr int quitSignals[] = {SIGTERM, SIGINT};

void onSignal(int number) {
    const int saved = errno; // the interrupted code may be about to read it
    const char byte = static_cast<char>(number);
    [[maybe_unused]] ssize_t written = ::write(signalPipe, &byte, 1);
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(std::function<void()> onQuit, QObject* parent)
    : QObject(parent), onQuit_(std::move(onQuit)) {
    // Non-blocking both ways: a full pipe drops a byte rather than stopping a thread in the
    // handler, and one read empties it.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    readEnd_.reset(ends[0]);
    writeEnd_.reset(ends[1]);
    signalPipe = writeEnd_.get();
    notifier_ = new QSocketNotifier(readEnd_.get(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::readSignals);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Restarted calls keep other threads' reads and writes from failing with EINTR; the
    // reset leaves a second signal its default action.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int number : quitSignals)
        ::sigaction(number, &action, nullptr);
}

QuitSignals::~QuitSignals() {
    for (int number : quitSignals)
        std::signal(number, SIG_DFL);
    signalPipe = -1;
    delete notifier_; // before its descriptor closes, with the members after this
}

void QuitSignals::readSignals() {
    char bytes[16];
    bool received = false;
    while (::read(readEnd_.get(), bytes, sizeof bytes) > 0)
        received = true;
    if (received && onQuit_) onQuit_();
}

} // namespace vellicor
