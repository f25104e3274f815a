/*
 * Listens from construction on, with one worker thread that accepts a connection, reads a single
 * request, replies and closes. A test scripts replies with `answer`, points the client at
 * `address` and looks at `requests` afterwards; the mutex guards the reply table and the request
 * list, which the worker shares with the test's thread. Waits for input poll a stop flag, so the
 * destructor can join the thread even while a client is being left without an answer.
 */
#pragma once

// A model server of the test's own: plain HTTP on a free loopback port, one connection at a
// time, answering each path with a canned reply (or never, to test time limits) and keeping
// what it was asked.

#include "platform/LocalModelServer.h"

#include <arpa/inet.h>
#include <atomic>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vellicor {

class FakeModelServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        bool hang = false; // reads the request, then never answers
    };
    struct Request {
        std::string method, path, body;
    };

    FakeModelServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 8);
        // The port was left at zero, so the kernel picks a free one at bind time and it is read
        // back here, in network byte order.
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last: the worker uses the listener at once, and by now the members declared
        // after `thread_` are constructed too.
        thread_ = std::thread([this] { serve(); });
    }
    // The order matters: the flag ends the worker's waits, the join waits for it to leave, and
    // only then is the listener closed, so the worker never polls a closed descriptor.
    ~FakeModelServer() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }

    int port() const { return port_; }
    ModelServerAddress address() const { return {.host = "127.0.0.1", .port = port_}; }

    void answer(const std::string& path, Reply reply) {
        std::lock_guard lock(mutex_);
        replies_[path] = std::move(reply);
    }
    std::vector<Request> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    // Polls in steps of 20 ms so that a stop is noticed soon. A hangup or error also counts as
    // readable; the read that follows then reports it.
    bool waitReadable(int fd) {
        pollfd p{fd, POLLIN, 0};
        while (!stop_)
            if (::poll(&p, 1, 20) > 0) return true;
        return false;
    }

    void serve() {
        while (waitReadable(listener_)) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            handle(client);
            ::close(client);
        }
    }

    void handle(int client) {
        std::string text;
        std::size_t headerEnd = std::string::npos;
        std::size_t wanted = 0;
        char buffer[4096];
        // Reads until the headers and the announced body are in. With the header end at 100 and a
        // length of 20, that takes 124 bytes, four of them the blank line's.
        while (headerEnd == std::string::npos || text.size() < headerEnd + 4 + wanted) {
            if (!waitReadable(client)) return;
            const ssize_t n = ::read(client, buffer, sizeof buffer);
            if (n <= 0) return;
            text.append(buffer, std::size_t(n));
            if (headerEnd == std::string::npos &&
                (headerEnd = text.find("\r\n\r\n")) != std::string::npos) {
                // Matched in exactly this spelling, and only before the header end, so the same
                // words in a body are not taken for the header.
                const auto at = text.find("Content-Length: ");
                if (at != std::string::npos && at < headerEnd)
                    wanted = std::stoul(text.substr(at + 16));
            }
        }
        Request request;
        request.method = text.substr(0, text.find(' '));
        // In "POST /api/chat HTTP/1.1" the blanks are at 4 and 14, so this takes 9 characters from
        // 5: "/api/chat".
        request.path = text.substr(text.find(' ') + 1,
                                   text.find(' ', text.find(' ') + 1) - text.find(' ') - 1);
        request.body = text.substr(headerEnd + 4);
        Reply reply{.status = 404, .body = "404 page not found"};
        {
            std::lock_guard lock(mutex_);
            // Recorded before any reply is sent, so a client that has its answer finds its request
            // in the list.
            requests_.push_back(request);
            if (auto it = replies_.find(request.path); it != replies_.end()) reply = it->second;
        }
        if (reply.hang) {
            // Keeps the connection open, discarding input, until the client closes it or the
            // server stops.
            while (!stop_ && waitReadable(client) && ::read(client, buffer, sizeof buffer) > 0) {
            }
            return;
        }
        const std::string head = "HTTP/1.1 " + std::to_string(reply.status) +
                                 " X\r\nContent-Type: application/json\r\nContent-Length: " +
                                 std::to_string(reply.body.size()) +
                                 "\r\nConnection: close\r\n\r\n";
        const std::string whole = head + reply.body;
        std::size_t sent = 0;
        while (sent < whole.size()) {
            // A send may take only part of the text, hence the loop. Without MSG_NOSIGNAL, a
            // client that gave up early could end the test process with SIGPIPE.
            const ssize_t n =
                ::send(client, whole.data() + sent, whole.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += std::size_t(n);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, Reply> replies_;
    std::vector<Request> requests_;
};

} // namespace vellicor
