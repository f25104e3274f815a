#include "model/JsonCodec.h"

#include "model/JsonDecoder.h"
#include "model/MetricPoint.h"
#include "model/SharedSnapshot.h"

namespace vellicor {

detail::CompactWriter& detail::threadCompactWriter() {
    thread_local CompactWriter writer;
    return writer;
}

JsonDecoder<>& threadJsonDecoder() {
    thread_local JsonDecoder<> decoder;
    return decoder;
}

Json parseOutsideJson(std::string_view text, int maxDepth) {
    bool tooDeep = false;
    // The parser itself keeps its own stack, so any depth is read safely; a container that
    // opens beyond the limit is left out of the tree, and the whole document is refused.
    auto limit = [&](int depth, Json::parse_event_t event, Json&) {
        if ((event == Json::parse_event_t::object_start ||
             event == Json::parse_event_t::array_start) &&
            depth >= maxDepth) {
            tooDeep = true;
            return false;
        }
        return true;
    };
    Json parsed = Json::parse(text.begin(), text.end(), limit, false);
    if (tooDeep) return Json(Json::value_t::discarded);
    return parsed;
}

#define VELLICOR_JSON_CODEC(T)                                                                     \
    template std::optional<std::string> encodeJson<T>(const T&, DateForm);                         \
    template std::optional<T> decodeJson<T>(std::string_view, DateForm, std::string*);             \
    template std::optional<T> decodeJsonFile<T>(const std::filesystem::path&, DateForm,            \
                                                std::string*);                                     \
    template OrderedJson encodeValue<T>(const T&, DateForm);
VELLICOR_JSON_RECORDS(VELLICOR_JSON_CODEC)
#undef VELLICOR_JSON_CODEC

} // namespace vellicor
