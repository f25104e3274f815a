/*
 * Turns a small JSON file into three optional texts and answers for the version and build with
 * fallbacks. No failure is reported: a file that yields nothing leaves every field empty, which
 * then counts as version "0" and build 0.
 */
#include "app/updates/BundleInfo.h"

#include "model/JsonCodec.h"
#include "model/ReadFile.h"
#include "model/TextFields.h"

namespace vellicor {

std::string BundleInfo::currentVersion() const {
    return shortVersion.value_or("0");
}

std::int64_t BundleInfo::currentBuild() const {
    if (!version) return 0;
    return parseInt64(*version).value_or(0);
}

BundleInfo BundleInfo::read(const std::filesystem::path& file) {
    BundleInfo info;
    // The file is a few lines; anything much larger is not the app's own.
    const auto text = readFile(file, 64 * 1024);
    if (!text) return info;
    const Json json = parseOutsideJson(*text);
    if (!json.is_object()) return info;
    auto textOf = [&json](const char* key) -> std::optional<std::string> {
        auto it = json.find(key);
        // A build written as the bare number 42 counts as absent; it has to be the text "42".
        if (it == json.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    info.shortVersion = textOf("CFBundleShortVersionString");
    info.version = textOf("CFBundleVersion");
    info.updateURL = textOf("TavryUpdateURL");
    return info;
}

} // namespace vellicor
