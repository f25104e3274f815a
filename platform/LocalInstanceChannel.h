#pragma once

// The line between copies of the app as a local socket in a folder of the user's runtime
// folder ($XDG_RUNTIME_DIR). The folder is the user's alone (0700, refused when another user
// owns it or it is a link) and so is each socket in it; the runtime folder above it must be
// the user's own too, and closed to other users' writes, or a folder another user made first
// could hold the line. A connection from a process of another user is dropped all the same,
// unread.
//
// A connection costs a descriptor, so the line holds only a few at once (`maxConnections`;
// more are hung up on at once) and hangs up on one that sends no whole message within
// `idleLimit`. Whatever taking a connection fails with, even running out of descriptors, the
// line stays up and takes connections again as soon as it can.
//
// Each copy listens on a socket named after its process and points the link "instance" at it. Qt
// removes a server's socket file when the server closes, so a copy that quits after a later copy
// took over removes only its own socket, never the one the link now names. The copy answering is
// found through the link; its process (the peer of the connection, told by the kernel) gives its
// program. A lock file keeps a starting copy's look and take-over in one step.
//
// A message is one JSON line: {"message": "activate", "program": "/path/to/vellicor"}.

#include "model/UniqueFd.h"
#include "platform/InstanceChannel.h"

#include <QObject>
#include <chrono>
#include <filesystem>

class QLocalSocket;
class QSocketNotifier;

namespace vellicor {

class LocalInstanceChannel final : public QObject, public InstanceChannel {
    Q_OBJECT
public:
    // `program` is this copy's program, sent with every message.
    LocalInstanceChannel(std::filesystem::path folder, std::string program,
                         QObject* parent = nullptr);
    ~LocalInstanceChannel() override;

    // The app's folder: "dev.vellicor.Vellicor" in the user's runtime folder; empty when the
    // user has no usable runtime folder.
    static std::filesystem::path standardFolder();

    std::optional<std::string> answeringCopy() override;
    bool send(InstanceMessage message) override;
    bool listen() override;
    void setMessageHandler(
        std::function<void(InstanceMessage, const std::string& sender)> handler) override;

    // Stops answering: this copy's socket goes, and the link with it while it names this copy.
    // The app calls it as it quits; the channel's end does it too.
    void close();

    // Where later copies connect: the link to the answering copy's socket.
    std::filesystem::path linkPath() const { return folder_ / "instance"; }

    // The longest message line taken; a longer one drops the connection.
    static constexpr qsizetype maxMessage = 64 * 1024;
    // The most connections held open at once, and how long one may stay without a message.
    static constexpr int maxConnections = 4;
    static constexpr std::chrono::milliseconds idleLimit{2000};

private:
    bool prepareFolder();
    void lock();
    void unlock();
    void accept();
    void read(QLocalSocket* socket);
    void drop(QLocalSocket* socket);

    std::filesystem::path folder_;
    std::string program_;
    bool folderReady_ = false;
    UniqueFd lockFd_;
    QLocalSocket* peer_ = nullptr;
    UniqueFd listenFd_;
    QSocketNotifier* notifier_ = nullptr;
    UniqueFd spareFd_; // given up for a moment when the process runs out of descriptors
    int connections_ = 0;
    std::string socketName_;
    std::function<void(InstanceMessage, const std::string&)> handler_;
};

} // namespace vellicor
