#pragma once

// tavry-mcp's JSON-RPC 2.0 side: one JSON object per line on standard input, one answer per
// request on standard output, in order. Notifications and malformed lines get no answer; a
// line longer than `maxLine` gets a parse error, and the lines after it are read as usual.

#include "model/JsonCodec.h"
#include "model/Time.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

class McpServer {
public:
    // `clock` gives the time the tools answer for.
    explicit McpServer(std::function<Time()> clock = now);

    // The answer to one input line as compact JSON without the line feed, or absent when the
    // line gets none (blank, not JSON, nested too deep, not an object, no method, no id or an
    // id that is not a string, number or null, or an answer that cannot be written as JSON).
    std::optional<std::string> handleLine(std::string_view line);

    // Answers the lines of `input` until it ends, each answer written to `outputFd` in one
    // go before the next line is read. Returns when the input ends or the reader of the
    // output has gone away.
    void serve(std::FILE* input, int outputFd);

    // The longest request line read; far beyond any request a client sends.
    static constexpr std::size_t maxLine = 4 * 1024 * 1024;

private:
    static std::string tooLongReply();

    Json answer(const Json& request, const std::string& method, const Json& params);

    std::function<Time()> clock_;
};

} // namespace vellicor
