#pragma once

// The texts with which AI apps start `tavry-mcp` from the bundle: a JSON "mcpServers" entry, a
// TOML "[mcp_servers.tavry]" table and a "claude mcp add" command line. The server is named
// "tavry"; the path is the only part that varies, and it is written in each text's own
// escaping, so that any path (blanks, quotes, backslashes, dollar signs) reads back unchanged.
// An ordinary path appears as it is, in double quotes.

#include "platform/AppBundle.h"

#include <string>

namespace vellicor {

// The bundle's `tavry-mcp`, else the one the installed bundle would have:
// `HOME/Applications/Vellicor/tavry-mcp`.
std::string mcpServerPath(const AppBundle& bundle, const std::string& home);

// Five lines: {, "mcpServers": {, "tavry": { "command": PATH }, }, }.
std::string mcpServersJSONSnippet(const std::string& path);
// "[mcp_servers.tavry]" and "command = PATH".
std::string mcpServersTOMLSnippet(const std::string& path);
// "claude mcp add tavry -- PATH", the path in single quotes when double quotes would not
// keep it literal.
std::string mcpAddCommandLine(const std::string& path);

// The same for this copy of the app.
std::string mcpServersJSONSnippet();
std::string mcpServersTOMLSnippet();
std::string mcpAddCommandLine();

} // namespace vellicor
