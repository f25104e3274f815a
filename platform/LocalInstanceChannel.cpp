#include "platform/LocalInstanceChannel.h"

#include "platform/FileSystem.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace vellicor {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The kernel's word on who is at the other end of a local socket.
std::optional<ucred> peerOf(int fd) {
    if (fd < 0) return std::nullopt;
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return std::nullopt;
    return credentials;
}

std::optional<ucred> peerOf(const QLocalSocket& socket) {
    return peerOf(static_cast<int>(socket.socketDescriptor()));
}

// A folder that is this user's and that no other user may write into: a link, another
// user's folder or one open to others' writes could have its entries swapped under us.
bool isPrivateFolder(const fs::path& folder) {
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

int openSpare() {
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

// Named after the process and, for a process with more than one channel, the channel.
std::string uniqueSocketName() {
    static std::atomic<int> channels{0};
    return "instance-" + std::to_string(::getpid()) + "-" + std::to_string(++channels);
}

std::string programOf(pid_t pid) {
    std::string program = readLink("/proc/" + std::to_string(pid) + "/exe").value_or("");
    constexpr std::string_view deleted = " (deleted)";
    if (program.ends_with(deleted)) program.resize(program.size() - deleted.size());
    return program;
}

} // namespace

LocalInstanceChannel::LocalInstanceChannel(fs::path folder, std::string program, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), program_(std::move(program)),
      socketName_(uniqueSocketName()) {
    folderReady_ = prepareFolder();
}

LocalInstanceChannel::~LocalInstanceChannel() {
    close();
    delete peer_;
    unlock();
}

void LocalInstanceChannel::close() {
    if (!listenFd_) return;
    delete notifier_;
    notifier_ = nullptr;
    listenFd_.reset();
    spareFd_.reset();
    ::unlink((folder_ / socketName_).c_str());
    // Under the lock, so a copy taking over meanwhile keeps the link it makes.
    lock();
    if (readLink(linkPath()) == socketName_) ::unlink(linkPath().c_str());
    unlock();
}

fs::path LocalInstanceChannel::standardFolder() {
    // Qt checks the runtime folder is the user's own and 0700, and picks one when
    // $XDG_RUNTIME_DIR is not set.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) return {};
    return fs::path(runtime.toStdString()) / "dev.vellicor.Vellicor";
}

bool LocalInstanceChannel::prepareFolder() {
    if (folder_.empty()) return false;
    // The runtime folder itself: Qt falls back to one in /tmp when the user's is unusable,
    // and there another user may have made it first.
    if (!isPrivateFolder(folder_.parent_path())) {
        std::fprintf(stderr,
                     "vellicor: %s is not a private folder of this user's; no single instance\n",
                     folder_.parent_path().c_str());
        return false;
    }
    ::mkdir(folder_.c_str(), 0700);
    struct stat st {};
    // lstat: a link here could lead the sockets anywhere.
    if (::lstat(folder_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        std::fprintf(stderr, "vellicor: %s is not a folder of this user's; no single instance\n",
                     folder_.c_str());
        return false;
    }
    if ((st.st_mode & 077) != 0 && ::chmod(folder_.c_str(), 0700) != 0) return false;
    return true;
}

void LocalInstanceChannel::lock() {
    if (lockFd_ || !folderReady_) return;
    lockFd_.reset(
        ::open((folder_ / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lockFd_) return;
    // A copy holds the lock only between its look and its take-over; one that hangs there
    // must not hold every later copy back for good.
    for (auto end = std::chrono::steady_clock::now() + 3s; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(10ms))
        if (::flock(lockFd_.get(), LOCK_EX | LOCK_NB) == 0) return;
}

void LocalInstanceChannel::unlock() {
    lockFd_.reset(); // closing releases the lock
}

std::optional<std::string> LocalInstanceChannel::answeringCopy() {
    if (!folderReady_) return std::nullopt;
    lock();
    delete peer_;
    peer_ = new QLocalSocket(this);
    peer_->connectToServer(QString::fromStdString(linkPath().string()));
    if (peer_->waitForConnected(1000)) {
        auto peer = peerOf(*peer_);
        if (peer && peer->uid == ::geteuid()) return programOf(peer->pid);
    } else if (peer_->error() == QLocalSocket::ConnectionRefusedError) {
        // Left by a copy that ended without closing its socket (killed): nobody answers there.
        if (auto target = readLink(linkPath()); target && target->starts_with("instance-"))
            ::unlink((folder_ / *target).c_str());
    }
    delete peer_;
    peer_ = nullptr;
    return std::nullopt;
}

bool LocalInstanceChannel::send(InstanceMessage message) {
    if (!peer_ || peer_->state() != QLocalSocket::ConnectedState) return false;
    QJsonObject object{{"message", QString::fromUtf8(messageText(message))},
                       {"program", QString::fromStdString(program_)}};
    QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    peer_->write(line);
    const bool sent = peer_->waitForBytesWritten(1000) || peer_->bytesToWrite() == 0;
    peer_->disconnectFromServer();
    delete peer_;
    peer_ = nullptr;
    return sent;
}

bool LocalInstanceChannel::listen() {
    if (listenFd_) return true;
    // Checked again: the folders may have changed hands since this copy looked.
    folderReady_ = folderReady_ && prepareFolder();
    if (!folderReady_) return false;
    lock();
    delete peer_;
    peer_ = nullptr;
    const fs::path socket = folder_ / socketName_;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    auto fail = [&](const char* what) {
        std::fprintf(stderr, "vellicor: cannot listen on %s: %s\n", socket.c_str(), what);
        fd.reset();
        unlock();
        return false;
    };
    if (!fd) return fail(std::strerror(errno));
    if (socket.native().size() >= sizeof address.sun_path) return fail("the path is too long");
    std::memcpy(address.sun_path, socket.c_str(), socket.native().size());
    ::unlink(socket.c_str()); // a leftover of an earlier process that had this pid
    // The folder is the user's alone, so nobody else reaches the socket before its mode is set.
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return fail(std::strerror(errno));
    if (::chmod(socket.c_str(), 0600) != 0 || ::listen(fd.get(), SOMAXCONN) != 0) {
        const int error = errno;
        ::unlink(socket.c_str());
        return fail(std::strerror(error));
    }
    listenFd_ = std::move(fd);
    spareFd_.reset(openSpare());
    notifier_ = new QSocketNotifier(listenFd_.get(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &LocalInstanceChannel::accept);
    // The link is replaced in one step, so a later copy finds either the old copy or this one.
    const fs::path staged = folder_ / ("instance.tmp-" + std::to_string(::getpid()));
    ::unlink(staged.c_str());
    const bool linked = ::symlink(socketName_.c_str(), staged.c_str()) == 0 &&
                        ::rename(staged.c_str(), linkPath().c_str()) == 0;
    if (!linked) ::unlink(staged.c_str());
    unlock();
    return linked;
}

void LocalInstanceChannel::setMessageHandler(
    std::function<void(InstanceMessage, const std::string&)> handler) {
    handler_ = std::move(handler);
}

void LocalInstanceChannel::accept() {
    // The spare could not be had back the last time it was given up (another thread took its
    // place meanwhile): try again, so running out of descriptors stays the short matter below.
    if (!spareFd_) spareFd_.reset(openSpare());
    while (listenFd_) {
        UniqueFd fd(::accept4(listenFd_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!fd) {
            const int error = errno;
            if (error == EINTR || error == ECONNABORTED) continue;
            if (error == EAGAIN || error == EWOULDBLOCK) return;
            if ((error == EMFILE || error == ENFILE) && spareFd_) {
                // Out of descriptors: the spare one lets the waiting connection be taken and
                // hung up on, so it neither wakes the loop again at once nor stays queued.
                spareFd_.reset();
                UniqueFd refused(::accept4(listenFd_.get(), nullptr, nullptr, SOCK_CLOEXEC));
                const int refusal = errno;
                const bool tookOne = static_cast<bool>(refused);
                refused.reset(); // its place is the spare's again
                spareFd_.reset(openSpare());
                if (tookOne) continue;
                if (refusal == EAGAIN || refusal == EWOULDBLOCK) return; // none waits any more
            }
            // Anything else (no memory, not even the spare descriptor): the line stays up
            // and tries again shortly.
            notifier_->setEnabled(false);
            QTimer::singleShot(100, this, [this] {
                if (notifier_) notifier_->setEnabled(true);
            });
            return;
        }
        const auto peer = peerOf(fd.get());
        if (connections_ >= maxConnections || !peer || peer->uid != ::geteuid())
            continue; // hung up on unread
        auto* socket = new QLocalSocket(this);
        if (!socket->setSocketDescriptor(fd.get())) {
            fd.reset();
            delete socket;
            continue;
        }
        fd.release(); // the socket's now
        ++connections_;
        connect(socket, &QObject::destroyed, this, [this] { --connections_; });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(idleLimit, socket, [this, socket] { drop(socket); });
        if (socket->bytesAvailable() > 0) read(socket);
    }
}

void LocalInstanceChannel::drop(QLocalSocket* socket) {
    socket->abort();
    socket->deleteLater();
}

void LocalInstanceChannel::read(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxMessage) drop(socket);
        return;
    }
    const QByteArray line = socket->readLine(maxMessage + 1);
    drop(socket); // one message per connection
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    const auto message = instanceMessageFromText(object.value("message").toString().toStdString());
    const QJsonValue program = object.value("program");
    if (!message || !program.isString()) return;
    if (handler_) handler_(*message, program.toString().toStdString());
}

} // namespace vellicor
