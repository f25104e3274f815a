#pragma once

// Desktop notifications: a set of categories, each naming the action buttons its
// notifications offer; posting a notification of a category; and the user's responses, handed
// back as the action's identifier and the notification's user info. Posting never waits and
// never reports failure: without a notification server nothing is shown.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

struct NotificationAction {
    std::string identifier;
    std::string title;
    bool destructive = false;
};

struct NotificationCategory {
    std::string identifier;
    std::vector<NotificationAction> actions;
};

struct NotificationRequest {
    std::string title;
    std::string body;
    std::string categoryIdentifier;
    std::map<std::string, std::string> userInfo;
    bool sound = true; // the default notification sound
};

struct NotificationResponse {
    // An action's identifier, or `Notifier::defaultActionIdentifier` for a click on the
    // notification itself.
    std::string actionIdentifier;
    std::map<std::string, std::string> userInfo;
};

class Notifier {
public:
    static constexpr std::string_view defaultActionIdentifier = "default";

    virtual ~Notifier() = default;

    // True when a notification server is there to show what is posted.
    virtual bool available() = 0;

    // Replaces the categories set before.
    virtual void setCategories(std::vector<NotificationCategory> categories) = 0;

    // Shows a new notification (never replacing another one) at once.
    virtual void add(NotificationRequest request) = 0;

    // Receives every response to a notification this notifier posted, on the main thread.
    virtual void setResponseHandler(std::function<void(const NotificationResponse&)> handler) = 0;
};

} // namespace vellicor
