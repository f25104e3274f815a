#include "model/JsonCodec.h"

#include "model/JsonDecoder.h"
#include "model/MetricPoint.h"
#include "model/SharedSnapshot.h"

namespace vellicor {

simdjson::dom::parser& detail::threadJsonParser() {
    thread_local simdjson::dom::parser parser;
    return parser;
}

#define VELLICOR_JSON_CODEC(T)                                                                     \
    template std::optional<std::string> encodeJson<T>(const T&, DateForm, int);                    \
    template std::optional<T> decodeJson<T>(std::string_view, DateForm, std::string*);             \
    template OrderedJson encodeValue<T>(const T&, DateForm);
VELLICOR_JSON_RECORDS(VELLICOR_JSON_CODEC)
#undef VELLICOR_JSON_CODEC

} // namespace vellicor
