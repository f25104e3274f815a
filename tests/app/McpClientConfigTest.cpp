/*
 * Checks the texts a user pastes into an MCP client, and the server path they name. The JSON, TOML
 * and shell texts are compared literally for a plain path, then read back by jq, a TOML parser and
 * sh for awkward ones. The last test covers how the path itself is chosen.
 */
#include "app/McpClientConfig.h"

#include "support/ProgramRun.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <toml++/toml.h>
#include <unistd.h>

using namespace vellicor;
namespace fs = std::filesystem;

TEST(McpClientConfig, AnOrdinaryPathGivesTheTextsAsTheyAre) {
    const std::string path = "/opt/Vellicor/tavry-mcp";
    EXPECT_EQ(mcpServersJSONSnippet(path),
              "{\n"
              "  \"mcpServers\": {\n"
              "    \"tavry\": { \"command\": \"/opt/Vellicor/tavry-mcp\" }\n"
              "  }\n"
              "}");
    EXPECT_EQ(mcpServersTOMLSnippet(path),
              "[mcp_servers.tavry]\ncommand = \"/opt/Vellicor/tavry-mcp\"");
    EXPECT_EQ(mcpAddCommandLine(path), "claude mcp add tavry -- \"/opt/Vellicor/tavry-mcp\"");
}

TEST(McpClientConfig, EveryPathReadsBackThroughJqATomlParserAndTheShell) {
    // Between them the paths hold a space, both kinds of quote, a dollar sign, backquotes, a
    // backslash, an exclamation mark, a non-ASCII letter, a tab and a line break.
    const std::string paths[] = {
        "/home/u/Applications/Vellicor/tavry-mcp", "/home/u/My Apps/it's $HOME/Vellicor/tavry-mcp",
        "/home/u/a\"b\\c`whoami`/$(id)/tavry-mcp", "/home/u/wow!/caf\u00E9/tab\there/tavry-mcp",
        "/home/u/line\nbreak/tavry-mcp",
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        // With -j, jq prints the bare string without a closing newline, so its output can be
        // compared with the path as it is.
        auto jq = test::runProgram("/usr/bin/jq", {"-j", ".mcpServers.tavry.command"},
                                   mcpServersJSONSnippet(path));
        EXPECT_EQ(jq.status, 0) << jq.err;
        EXPECT_EQ(jq.out, path);

        // Catching the parse error records a failure for this path and lets the shell check and
        // the remaining paths still run.
        try {
            auto table = toml::parse(mcpServersTOMLSnippet(path));
            EXPECT_EQ(table["mcp_servers"]["tavry"]["command"].value<std::string>(), path);
        } catch (const toml::parse_error& e) {
            ADD_FAILURE() << e.what();
        }

        // The line as a shell runs it, with `claude` printing the argument after "--".
        const std::string script =
            "claude() { shift 4; printf %s \"$1\"; }\n" + mcpAddCommandLine(path) + "\n";
        // shift 4 drops "mcp", "add", "tavry" and "--", which leaves the path as the first
        // argument.
        auto sh = test::runProgram("/bin/sh", {"-c", script});
        EXPECT_EQ(sh.status, 0) << sh.err;
        EXPECT_EQ(sh.out, path);
    }
}

TEST(McpClientConfig, TheBundlesServerElseTheInstalledOne) {
    std::string top = (fs::temp_directory_path() / "vellicor-mcp-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(top.data()));
    const fs::path folder = fs::path(top) / "Vellicor";
    fs::create_directories(folder);
    std::ofstream(folder / "tavry-mcp") << "#!/bin/sh\n";
    // The vellicor program itself is never created here; only the folder around it matters to this
    // test.
    const AppBundle bundle = AppBundle::at(folder / "vellicor");

    // Not executable: not a server to start.
    EXPECT_EQ(mcpServerPath(bundle, "/home/u"), "/home/u/Applications/Vellicor/tavry-mcp");
    fs::permissions(folder / "tavry-mcp", fs::perms::owner_all);
    EXPECT_EQ(mcpServerPath(bundle, "/home/u"), (folder / "tavry-mcp").string());
    fs::remove_all(top);
}
