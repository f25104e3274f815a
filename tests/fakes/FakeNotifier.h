#pragma once

// A notifier that keeps what is posted. `respond` plays the user answering a notification:
// the handler gets the action and the notification's user info, as the real one delivers it.

#include "platform/Notifier.h"

#include <vector>

namespace vellicor {

class FakeNotifier : public Notifier {
public:
    bool serverPresent = true;
    std::vector<NotificationCategory> categories;
    std::vector<NotificationRequest> posted;
    std::function<void(const NotificationResponse&)> handler;

    bool available() override { return serverPresent; }
    void setCategories(std::vector<NotificationCategory> c) override { categories = std::move(c); }
    void add(NotificationRequest request) override { posted.push_back(std::move(request)); }
    void setResponseHandler(std::function<void(const NotificationResponse&)> h) override {
        handler = std::move(h);
    }

    void respond(std::size_t index, std::string action) {
        if (handler) handler({std::move(action), posted.at(index).userInfo});
    }
};

} // namespace vellicor
