#include "platform/LocalInstanceChannel.h"

#include "platform/FileSystem.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vellicor {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The kernel's word on who is at the other end of a local socket.
std::optional<ucred> peerOf(const QLocalSocket& socket) {
    const auto fd = socket.socketDescriptor();
    if (fd < 0) return std::nullopt;
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return std::nullopt;
    return credentials;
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
    if (!server_) return;
    server_->close(); // removes this copy's socket
    delete server_;
    server_ = nullptr;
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
    if (lockFd_ >= 0 || !folderReady_) return;
    lockFd_ = ::open((folder_ / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0) return;
    // A copy holds the lock only between its look and its take-over; one that hangs there
    // must not hold every later copy back for good.
    for (auto end = std::chrono::steady_clock::now() + 3s; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(10ms))
        if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) return;
}

void LocalInstanceChannel::unlock() {
    if (lockFd_ < 0) return;
    ::close(lockFd_); // closing releases the lock
    lockFd_ = -1;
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
    if (!folderReady_) return false;
    if (server_) return true;
    lock();
    delete peer_;
    peer_ = nullptr;
    const fs::path socket = folder_ / socketName_;
    auto* server = new QLocalServer(this);
    // Qt makes the socket in a private temporary folder, sets its mode, then moves it here.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // A leftover of an earlier process that had this pid.
    QLocalServer::removeServer(QString::fromStdString(socket.string()));
    if (!server->listen(QString::fromStdString(socket.string()))) {
        std::fprintf(stderr, "vellicor: cannot listen on %s: %s\n", socket.c_str(),
                     qPrintable(server->errorString()));
        delete server;
        unlock();
        return false;
    }
    server_ = server;
    connect(server_, &QLocalServer::newConnection, this, &LocalInstanceChannel::accept);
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
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        auto peer = peerOf(*socket);
        if (!peer || peer->uid != ::geteuid()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() > 0) read(socket);
    }
}

void LocalInstanceChannel::read(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxMessage) socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(maxMessage + 1);
    socket->disconnectFromServer(); // one message per connection
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    const auto message = instanceMessageFromText(object.value("message").toString().toStdString());
    const QJsonValue program = object.value("program");
    if (!message || !program.isString()) return;
    if (handler_) handler_(*message, program.toString().toStdString());
}

} // namespace vellicor
