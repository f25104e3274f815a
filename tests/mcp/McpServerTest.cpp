/*
 * Checks the server's JSON-RPC side: which lines get an answer, and what the answer holds. Most
 * tests hand single lines to `handleLine` and parse the text that comes back; the test of overlong
 * lines runs the whole `serve` loop over temporary files, since the limit on line length shows
 * there. The cases keep three outcomes apart: silence, a JSON-RPC error, and a result, which may
 * itself report a failed tool. Tool calls made here run without a snapshot, so they show how
 * failures are wrapped and not what the tools print.
 */
#include "mcp/McpServer.h"

#include "support/TempDataHome.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vellicor;

namespace {

// Gives nothing when the server stays silent, so a caller can tell silence from an answer. The
// line break check matters because answers are separated by line breaks: one inside an answer
// would split it for the reader.
std::optional<Json> reply(McpServer& server, std::string_view line) {
    auto text = server.handleLine(line);
    if (!text) return std::nullopt;
    EXPECT_EQ(text->find('\n'), std::string::npos) << *text; // one line, compact
    return Json::parse(*text);
}

// `depth` arrays, one inside the other: "[[[]]]" for 3.
std::string nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// What `serve` writes for `input`, one answer a line.
std::vector<std::string> served(const std::string& input) {
    // Both files are temporary and vanish when closed. `serve` reads from a stream but writes to a
    // descriptor, which is why only `out` is passed through `fileno`.
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), in);
    // Writing left the position at the end; without this `serve` would find no input.
    std::rewind(in);
    McpServer().serve(in, ::fileno(out));
    std::vector<std::string> lines;
    // The stream shares its file position with the descriptor that `serve` wrote to, so it has to
    // go back to the start before reading.
    std::rewind(out);
    char* line = nullptr;
    std::size_t capacity = 0;
    // `getline` allocates the buffer and grows it as needed, reusing it from line to line, so it
    // is freed once after the loop. The count includes the line break, and the 1 taken off below
    // removes it; that relies on each answer ending in one.
    for (ssize_t n; (n = ::getline(&line, &capacity, out)) > 0;)
        lines.emplace_back(line, static_cast<std::size_t>(n) - 1);
    std::free(line);
    std::fclose(in);
    std::fclose(out);
    return lines;
}

} // namespace

// Four lines go in and four answers must come out in the same order. The third line is three times
// the limit and still gives one error, not three, so the rest of an overlong line has to be
// skipped up to its line break. The last ping has no line break, so the end of input must end a
// line as well.
TEST(McpServer, ALineBeyondTheLimitIsAParseErrorAndTheNextIsServed) {
    const std::string ping = R"({"jsonrpc":"2.0","id":2,"method":"ping"})";
    // Padded to the limit with white space, a request is still read whole.
    const std::string full = ping + std::string(McpServer::maxLine - ping.size(), ' ');
    const auto lines = served(std::string(McpServer::maxLine + 1, 'x') + "\n" + full + "\n" +
                              std::string(3 * McpServer::maxLine, '{') + "\n" + ping);
    // Stops the test here if the count is off, since the checks below index into the list.
    ASSERT_EQ(lines.size(), 4u);
    // The id is null because no id was taken from the overlong line.
    const Json parseError =
        Json::parse(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,)"
                    R"("message":"Parse error: a request line is longer than 4 MiB"}})");
    EXPECT_EQ(Json::parse(lines[0]), parseError);
    EXPECT_EQ(Json::parse(lines[1]), Json::parse(R"({"jsonrpc":"2.0","id":2,"result":{}})"));
    EXPECT_EQ(Json::parse(lines[2]), parseError);
    EXPECT_EQ(Json::parse(lines[3]), Json::parse(R"({"jsonrpc":"2.0","id":2,"result":{}})"));
}

// A line that cannot be parsed is met with silence, unlike an overlong one in the test above. A
// request without an id is a notification and gets no answer either, whether its method exists or
// not. One server takes all the lines in turn.
TEST(McpServer, LinesThatGetNoAnswer) {
    McpServer server;
    const char* lines[] = {
        "",
        "\r\n",
        "   ",
        "hello",
        "{\"id\":1,\"method\":\"ping\"",    // cut short
        "[{\"id\":1,\"method\":\"ping\"}]", // a batch
        "42",
        "\"ping\"",
        "{\"id\":1}",              // no method
        "{\"id\":1,\"method\":7}", // method not a string
        "{\"method\":\"ping\"}",   // a notification
        "{\"method\":\"tools/call\",\"params\":{\"name\":\"history\"}}",
        "{\"method\":\"notifications/initialized\"}",
        "{\"method\":\"resources/list\"}",
        "{\"id\":1,\"method\":\"ping\"} trailing",
        "{\"id\":1,\"method\":\"p\xFFing\"}",         // not UTF-8
        "{\"id\":{\"k\":[1,2]},\"method\":\"ping\"}", // ids are strings, numbers or null
        "{\"id\":[1],\"method\":\"ping\"}",
        "{\"id\":true,\"method\":\"ping\"}",
    };
    for (const char* line : lines)
        EXPECT_FALSE(server.handleLine(line).has_value()) << line;
}

// The first form nests the id, the second the tool arguments. An array as id is refused at any
// depth, so it is the second form that pins the limit: the object, params and arguments add three
// levels, which is why it nests `depth - 3` arrays. For 65 that is 62 arrays, one level too many.
TEST(McpServer, LinesNestedBeyondTheLimitGetNoAnswer) {
    McpServer server;
    // 100,000 levels once took the server down while it copied the id or the arguments.
    for (std::size_t depth : {std::size_t{65}, std::size_t{100'000}}) {
        EXPECT_FALSE(server.handleLine("{\"id\":" + nested(depth) + ",\"method\":\"ping\"}"))
            << depth;
        EXPECT_FALSE(server.handleLine(
            R"({"id":1,"method":"tools/call","params":{"name":"history","arguments":{"a":)" +
            nested(depth - 3) + "}}}"))
            << depth;
    }
    // At the limit: the object, params, arguments and 61 arrays make 64 levels.
    auto r =
        reply(server, R"({"id":1,"method":"tools/call","params":{"name":"nope","arguments":{"a":)" +
                          nested(61) + "}}}");
    // An answer about the unknown tool shows that the line at the limit was parsed and its call
    // carried out as far as looking up the name.
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["result"]["content"][0]["text"], "Unknown tool nope");
    EXPECT_TRUE(server.handleLine(R"({"id":2,"method":"ping"})")); // and it goes on
}

// The id comes back with its type kept: number, string, fraction or null. An explicit null id
// still counts as a request, while a missing one does not. An unknown method is an error here only
// because it has an id; the same `resources/list` without one gets silence. The line ending in a
// carriage return and line feed must be read like any other.
TEST(McpServer, MethodsAnswerWithTheRequestId) {
    McpServer server;
    const std::pair<std::string, Json> cases[] = {
        {R"({"jsonrpc":"2.0","id":1,"method":"ping"})",
         {{"jsonrpc", "2.0"}, {"id", 1}, {"result", Json::object()}}},
        {R"({"id":null,"method":"ping"})",
         {{"jsonrpc", "2.0"}, {"id", nullptr}, {"result", Json::object()}}},
        {R"({"id":"abc","method":"ping","params":[1]})",
         {{"jsonrpc", "2.0"}, {"id", "abc"}, {"result", Json::object()}}},
        {R"({"id":-2.5,"method":"ping"})",
         {{"jsonrpc", "2.0"}, {"id", -2.5}, {"result", Json::object()}}},
        {"{\"id\":2,\"method\":\"resources/list\"}\r\n",
         {{"jsonrpc", "2.0"},
          {"id", 2},
          {"error", {{"code", -32601}, {"message", "Method not found: resources/list"}}}}},
        {R"({"id":3,"method":""})",
         {{"jsonrpc", "2.0"},
          {"id", 3},
          {"error", {{"code", -32601}, {"message", "Method not found: "}}}}},
    };
    // Whole answers are compared, so an extra member would fail the test too.
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(reply(server, line), expected) << line;
}

// Any string is echoed, even one that is no real version. A missing version, a number, or params
// that are not an object give the default 2025-06-18.
TEST(McpServer, InitializeEchoesAStringProtocolVersion) {
    McpServer server;
    const std::pair<std::string, std::string> cases[] = {
        {R"({"id":1,"method":"initialize","params":{"protocolVersion":"2024-11-05"}})",
         "2024-11-05"},
        {R"({"id":1,"method":"initialize","params":{"protocolVersion":"9999-never"}})",
         "9999-never"},
        {R"({"id":1,"method":"initialize"})", "2025-06-18"},
        {R"({"id":1,"method":"initialize","params":{"protocolVersion":20250618}})", "2025-06-18"},
        {R"({"id":1,"method":"initialize","params":"2024-11-05"})", "2025-06-18"},
    };
    for (const auto& [line, version] : cases) {
        auto r = reply(server, line);
        ASSERT_TRUE(r) << line;
        const Json& result = (*r)["result"];
        EXPECT_EQ(result["protocolVersion"], version) << line;
        EXPECT_EQ(result["capabilities"], Json({{"tools", {{"listChanged", false}}}}));
        EXPECT_EQ(result["serverInfo"],
                  Json({{"name", "tavry"}, {"title", "Vellicor"}, {"version", "1.0"}}));
        EXPECT_EQ(result["instructions"],
                  "Read-only view of the user's computer health from the Vellicor app. Start with "
                  "get_vitals or top_apps; use dev_servers and coding_agents for development "
                  "questions.");
        // The four members checked above are all there may be.
        EXPECT_EQ(result.size(), 4u);
    }
}

TEST(McpServer, ToolsListOffersSixToolsWithSchemas) {
    McpServer server;
    auto r = reply(server, R"({"id":1,"method":"tools/list"})");
    ASSERT_TRUE(r);
    const Json& tools = (*r)["result"]["tools"];
    // The result may hold nothing beside the list of tools.
    ASSERT_EQ((*r)["result"].size(), 1u);
    std::vector<std::string> names;
    for (const auto& t : tools) {
        names.push_back(t["name"]);
        EXPECT_TRUE(t["description"].is_string());
        EXPECT_EQ(t["inputSchema"]["type"], "object");
        EXPECT_TRUE(t["inputSchema"]["properties"].is_object());
        EXPECT_EQ(t.size(), 3u);
    }
    // The order counts as well: the checks below pick tools by position, 1 for `top_apps`, 4 for
    // `find_process` and 5 for `history`. A tool put in between would shift them.
    EXPECT_EQ(names, (std::vector<std::string>{"get_vitals", "top_apps", "dev_servers",
                                               "coding_agents", "find_process", "history"}));
    EXPECT_EQ(tools[1]["inputSchema"]["properties"],
              Json::parse(R"({"sort_by":{"type":"string","enum":["cpu","memory","energy","disk",
                          "network"],"description":"Default cpu"},"limit":{"type":"integer",
                          "description":"1–50, default 10"}})"));
    // Compares the whole schema and not just its properties, so that the required query is
    // covered.
    EXPECT_EQ(tools[4]["inputSchema"],
              Json::parse(R"({"type":"object","properties":{"query":{"type":"string",
                          "description":"Name fragment or PID"}},"required":["query"]})"));
    EXPECT_EQ(tools[5]["inputSchema"]["properties"],
              Json::parse(R"({"hours":{"type":"integer","description":"1–8760, default 24"}})"));
    // A tool without arguments still has to state an empty object here.
    EXPECT_EQ(tools[0]["inputSchema"]["properties"], Json::object());
    EXPECT_EQ(
        tools[0]["description"],
        "How the user's computer is doing right now: CPU, memory and pressure, network, disk, "
        "GPU, battery and power, temperatures and fans.");
}

// A failed tool travels as an ordinary result with `isError` set, so that the text reaches the
// caller of the tool. The temporary data folder has to exist before the calls, as the tools look
// for their files in it.
TEST(McpServer, ToolCallsAnswerToolResults) {
    test::TempDataHome home; // no snapshot: the snapshot tools fail as tool results
    McpServer server([] { return timeFromSecondsSince1970(1797501696); });
    auto result = [&](const std::string& line) {
        auto r = reply(server, line);
        EXPECT_TRUE(r) << line;
        EXPECT_FALSE(r->contains("error")) << line; // never a JSON-RPC error
        return r ? (*r)["result"] : Json();
    };
    auto text = [](const Json& r) { return r["content"][0]["text"].get<std::string>(); };

    Json r = result(R"({"id":1,"method":"tools/call","params":{"name":"get_vitals"}})");
    EXPECT_EQ(r["isError"], true);
    EXPECT_EQ(r["content"].size(), 1u);
    EXPECT_EQ(r["content"][0]["type"], "text");
    EXPECT_EQ(text(r), "Vellicor isn't running. Ask the user to open Vellicor.");

    // A missing name and a name that is a number are both treated as an empty one, hence the
    // trailing space in the message.
    r = result(R"({"id":2,"method":"tools/call","params":{}})");
    EXPECT_EQ(r["isError"], true);
    EXPECT_EQ(text(r), "Unknown tool ");
    r = result(R"({"id":3,"method":"tools/call","params":{"name":7}})");
    EXPECT_EQ(text(r), "Unknown tool ");
    r = result(R"({"id":4,"method":"tools/call","params":{"name":"list_files"}})");
    EXPECT_EQ(text(r), "Unknown tool list_files");

    // Arguments given as an array do not fail the call. Having no history is a normal answer, so
    // `isError` is false.
    r = result(R"({"id":5,"method":"tools/call","params":{"name":"history","arguments":[1]}})");
    EXPECT_EQ(r["isError"], false);
    EXPECT_EQ(text(r), "No history for that period yet.");
}
