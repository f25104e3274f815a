#include "app/McpClientConfig.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace vellicor {

std::string mcpServerPath(const AppBundle& bundle, const std::string& home) {
    if (auto path = bundle.auxiliaryExecutable("tavry-mcp")) return *path;
    return home + "/Applications/Vellicor/tavry-mcp";
}

namespace {

std::string jsonString(const std::string& text) {
    // Bytes that are not UTF-8 cannot be written in JSON; they stand as U+FFFD.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A TOML basic string: quote and backslash escaped, control characters as escapes.
std::string tomlString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04X", c);
                out += escape;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

// Double quotes keep a path literal unless it holds a quote, a backslash, `$` or a backquote
// (or `!`, which an interactive bash expands inside them); such a path goes in single quotes,
// each single quote inside written as '\''.
std::string shellWord(const std::string& text) {
    if (text.find_first_of("\"'\\$`!") == std::string::npos) return "\"" + text + "\"";
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

} // namespace

std::string mcpServersJSONSnippet(const std::string& path) {
    return "{\n"
           "  \"mcpServers\": {\n"
           "    \"tavry\": { \"command\": " +
           jsonString(path) +
           " }\n"
           "  }\n"
           "}";
}

std::string mcpServersTOMLSnippet(const std::string& path) {
    return "[mcp_servers.tavry]\ncommand = " + tomlString(path);
}

std::string mcpAddCommandLine(const std::string& path) {
    return "claude mcp add tavry -- " + shellWord(path);
}

std::string mcpServersJSONSnippet() {
    return mcpServersJSONSnippet(mcpServerPath(mainBundle(), homeFolder()));
}

std::string mcpServersTOMLSnippet() {
    return mcpServersTOMLSnippet(mcpServerPath(mainBundle(), homeFolder()));
}

std::string mcpAddCommandLine() {
    return mcpAddCommandLine(mcpServerPath(mainBundle(), homeFolder()));
}

} // namespace vellicor
