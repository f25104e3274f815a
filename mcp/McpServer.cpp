#include "mcp/McpServer.h"

#include "mcp/McpTools.h"

#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

namespace vellicor {

namespace {

constexpr const char* kDefaultProtocolVersion = "2025-06-18";
constexpr const char* kInstructions =
    "Read-only view of the user's computer health from the Vellicor app. Start with get_vitals or "
    "top_apps; use dev_servers and coding_agents for development questions.";

Json success(const Json& id, Json result) {
    return Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

Json failure(const Json& id, int code, const std::string& message) {
    return Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

Json toolResult(const std::string& text, bool isError) {
    return Json{{"content", Json::array({Json{{"type", "text"}, {"text", text}}})},
                {"isError", isError}};
}

// Writes all of `text`; false when the reader has gone away or the descriptor fails.
bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n > 0) {
            text.remove_prefix(static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0}; // a descriptor left non-blocking by the client
            ::poll(&p, 1, -1);
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

McpServer::McpServer(std::function<Time()> clock) : clock_(std::move(clock)) {}

std::optional<std::string> McpServer::handleLine(std::string_view line) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) return std::nullopt;

    // A line nested deeper than any request needs is malformed input like any other.
    Json request = parseOutsideJson(line);
    if (request.is_discarded() || !request.is_object()) return std::nullopt;
    auto method = request.find("method");
    if (method == request.end() || !method->is_string()) return std::nullopt;
    auto id = request.find("id");
    if (id == request.end()) return std::nullopt; // a notification: nothing is carried out
    // JSON-RPC ids are strings, numbers or null; any other value cannot be echoed as one.
    if (!id->is_string() && !id->is_number() && !id->is_null()) return std::nullopt;

    Json params = Json::object();
    if (auto p = request.find("params"); p != request.end() && p->is_object()) params = *p;

    Json reply = answer(request, method->get<std::string>(), params);
    try {
        return reply.dump();
    } catch (const Json::exception&) {
        return std::nullopt; // not expressible as JSON: dropped
    }
}

Json McpServer::answer(const Json& request, const std::string& method, const Json& params) {
    const Json& id = request.at("id");
    if (method == "initialize") {
        Json version = kDefaultProtocolVersion;
        if (auto v = params.find("protocolVersion"); v != params.end() && v->is_string())
            version = *v;
        return success(
            id, Json{{"protocolVersion", version},
                     {"capabilities", {{"tools", {{"listChanged", false}}}}},
                     {"serverInfo", {{"name", "tavry"}, {"title", "Vellicor"}, {"version", "1.0"}}},
                     {"instructions", kInstructions}});
    }
    if (method == "ping") return success(id, Json::object());
    if (method == "tools/list") return success(id, Json{{"tools", toolDefinitions()}});
    if (method == "tools/call") {
        std::string name;
        if (auto n = params.find("name"); n != params.end() && n->is_string()) name = *n;
        Json arguments = Json::object();
        if (auto a = params.find("arguments"); a != params.end() && a->is_object()) arguments = *a;
        try {
            return success(id, toolResult(callTool(name, arguments, clock_()), false));
        } catch (const ToolError& e) {
            return success(id, toolResult(e.what(), true));
        } catch (const std::exception& e) {
            return success(id, toolResult(e.what(), true));
        }
    }
    return failure(id, -32601, "Method not found: " + method);
}

void McpServer::serve(std::FILE* input, int outputFd) {
    std::string line;
    for (;;) {
        // Only the first `maxLine` bytes of a line are kept: the rest is read and let go, so
        // a line without end costs time but never memory.
        line.clear();
        bool tooLong = false;
        int c;
        while ((c = getc_unlocked(input)) != EOF && c != '\n') {
            if (line.size() < maxLine)
                line.push_back(static_cast<char>(c));
            else
                tooLong = true;
        }
        if (c == EOF && line.empty()) break;
        auto reply = tooLong ? std::optional<std::string>(tooLongReply()) : handleLine(line);
        if (reply && !writeAll(outputFd, *reply + "\n")) break;
        if (c == EOF) break;
    }
}

std::string McpServer::tooLongReply() {
    // The request cannot be read, so neither can its id: JSON-RPC answers with a null id.
    return failure(nullptr, -32700, "Parse error: a request line is longer than 4 MiB").dump();
}

} // namespace vellicor
