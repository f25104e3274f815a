#pragma once

// Keeps ICU's process-wide default time zone and locale for the life of a test and puts them
// back afterwards, so a test that sets its own cannot change the texts of the tests after it.

#include <memory>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace vellicor::test {

class IcuDefaults {
public:
    IcuDefaults() : zone_(icu::TimeZone::createDefault()), locale_(icu::Locale::getDefault()) {}
    ~IcuDefaults() {
        icu::TimeZone::adoptDefault(zone_.release());
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(locale_, status);
    }
    IcuDefaults(const IcuDefaults&) = delete;
    IcuDefaults& operator=(const IcuDefaults&) = delete;

private:
    std::unique_ptr<icu::TimeZone> zone_;
    icu::Locale locale_;
};

} // namespace vellicor::test
