#include "platform/SystemLog.h"

#include <string>
#include <syslog.h>

namespace vellicor {

namespace {

class Syslog final : public SystemLog {
public:
    void write(std::string_view message) override {
        const std::string text(message);
        // The text is data, never a format.
        ::syslog(LOG_USER | LOG_WARNING, "%s", text.c_str());
    }
};

} // namespace

SystemLog& standardSystemLog() {
    static Syslog log;
    return log;
}

} // namespace vellicor
