#pragma once

// The line between copies of the app run by one user: a later copy finds the copy that runs
// already, tells it to come forward ("activate") or to quit ("terminate"), and may take the
// line over. Every message carries the program of the copy that sent it.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

enum class InstanceMessage { activate, terminate };

inline std::string_view messageText(InstanceMessage message) {
    return message == InstanceMessage::activate ? "activate" : "terminate";
}

inline std::optional<InstanceMessage> instanceMessageFromText(std::string_view text) {
    if (text == "activate") return InstanceMessage::activate;
    if (text == "terminate") return InstanceMessage::terminate;
    return std::nullopt;
}

class InstanceChannel {
public:
    virtual ~InstanceChannel() = default;

    // The program of the copy that answers on the line now, or none when no copy answers. An
    // answering copy whose program cannot be read gives an empty text. From this call until
    // `listen` (or the end of this copy) no other starting copy gets an answer of its own, so
    // two copies started together never both take the line.
    virtual std::optional<std::string> answeringCopy() = 0;

    // Sends `message`, with this copy's program, to the answering copy. True when it went out.
    virtual bool send(InstanceMessage message) = 0;

    // Makes this copy the one that answers from now on. False when the line cannot be made;
    // the app then runs without one.
    virtual bool listen() = 0;

    // Receives what later copies send: the message and the sender's program. Main thread.
    virtual void
    setMessageHandler(std::function<void(InstanceMessage, const std::string& sender)> handler) = 0;
};

} // namespace vellicor
