// The local model server client against a small HTTP server of the test's own on loopback.

#include "platform/LocalModelServer.h"

#include "fakes/FakeModelServer.h"
#include "model/JsonCodec.h"

#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace vellicor {
namespace {

using A = LanguageModel::Availability;

// The newest model differs from the one whose time text sorts last: 10:00:00.5+01:00 is
// 09:00:00.5Z, earlier than 09:30Z. The oldest entry stands at the end, so neither the first nor
// the last position gives the right pick.
constexpr const char* twoModels = R"({"models": [
    {"name": "llama3.2:1b", "modified_at": "2026-11-02T10:00:00.5+01:00", "size": 1},
    {"name": "qwen2.5:3b", "modified_at": "2026-11-02T09:30:00.123456789Z", "size": 2},
    {"name": "old:7b", "modified_at": "2025-01-01T00:00:00Z", "size": 3}]})";

// Two seconds bound how long a test waits for a reply that hangs.
LocalModelServer::Limits quick() {
    LocalModelServer::Limits limits;
    limits.askTimeout = std::chrono::milliseconds(2000);
    limits.answerTimeout = std::chrono::milliseconds(2000);
    // With zero, each refreshAvailability asks the server again; tests that swap the reply between
    // two refreshes depend on this.
    limits.remember = std::chrono::milliseconds(0);
    return limits;
}

TEST(ModelServerAddress, ReadsTheFormsUsersWriteAndOnlyLoopbackCounts) {
    struct Case {
        const char* text;
        // No host means the text must be refused; port and local are then not compared.
        std::optional<std::string> host;
        int port;
        bool local;
    };
    const Case cases[] = {
        {"", "127.0.0.1", 11434, true},
        {"  ", "127.0.0.1", 11434, true},
        {"127.0.0.1", "127.0.0.1", 11434, true},
        {"127.1.2.3:8080", "127.1.2.3", 8080, true},
        {"localhost:11500", "localhost", 11500, true},
        {"http://LOCALHOST:11434/", "LOCALHOST", 11434, true},
        {"http://127.0.0.1:11434/api", "127.0.0.1", 11434, true},
        {"[::1]:9000", "::1", 9000, true},
        {"::1", "::1", 11434, true},
        {"0.0.0.0", "127.0.0.1", 11434, true},
        {"0.0.0.0:11435", "127.0.0.1", 11435, true},
        {":11436", "127.0.0.1", 11436, true},
        {"192.168.1.20:11434", "192.168.1.20", 11434, false},
        {"http://gpu-box.lan:11434", "gpu-box.lan", 11434, false},
        {"128.0.0.1", "128.0.0.1", 11434, false},
        {"[2001:db8::1]:11434", "2001:db8::1", 11434, false},
        {"localhost.example.com", "localhost.example.com", 11434, false},
        {"https://127.0.0.1:11434", std::nullopt, 0, false},
        {"127.0.0.1:0", std::nullopt, 0, false},
        {"127.0.0.1:70000", std::nullopt, 0, false},
        {"127.0.0.1:port", std::nullopt, 0, false},
        {"[::1", std::nullopt, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto address = parseModelServerAddress(c.text);
        // Must be an ASSERT: if only one side had a value, the lines below would dereference an
        // empty optional.
        ASSERT_EQ(address.has_value(), c.host.has_value());
        if (!address) continue;
        EXPECT_EQ(address->host, *c.host);
        EXPECT_EQ(address->port, c.port);
        EXPECT_EQ(address->local, c.local);
    }
    // The host is kept without brackets, so baseUrl has to put them back, or the port could not be
    // told from the address.
    EXPECT_EQ(parseModelServerAddress("[::1]:9000")->baseUrl(), "http://[::1]:9000");
}

TEST(LocalModelServer, TellsWhetherAModelIsThereAndPicksTheNewest) {
    FakeModelServer server;
    LocalModelServer model(server.address(), quick());
    EXPECT_EQ(model.availability(), A::notEnabled) << "nothing known before it is asked";

    server.answer("/api/tags", {.body = twoModels});
    model.refreshAvailability();
    EXPECT_EQ(model.availability(), A::available);
    EXPECT_EQ(model.modelName(), "qwen2.5:3b") << "09:30Z is later than 10:00+01:00";
    ASSERT_FALSE(server.requests().empty());
    EXPECT_EQ(server.requests().back().method, "GET");

    // A well-formed but empty list means the server runs without a model, which is kept apart from
    // the unreadable replies below. The name picked earlier must be cleared too.
    server.answer("/api/tags", {.body = R"({"models": []})"});
    model.refreshAvailability();
    EXPECT_EQ(model.availability(), A::notReady);
    EXPECT_EQ(model.modelName(), "");

    for (const char* odd : {"not json", R"({"models": "none"})", "[]"}) {
        server.answer("/api/tags", {.body = odd});
        model.refreshAvailability();
        EXPECT_EQ(model.availability(), A::otherwiseUnavailable) << odd;
    }
    // The body is the good list again, so only the status can cause this result.
    server.answer("/api/tags", {.status = 500, .body = twoModels});
    model.refreshAvailability();
    EXPECT_EQ(model.availability(), A::otherwiseUnavailable);
}

TEST(LocalModelServer, NoServerAnsweringIsNotEnabledAndAnswersAreRememberedAWhile) {
    // The server lives only inside the block while its port number outlives it, which gives an
    // address where it no longer answers.
    int freePort = 0;
    {
        FakeModelServer gone;
        freePort = gone.port();
    }
    LocalModelServer none(ModelServerAddress{.host = "127.0.0.1", .port = freePort}, quick());
    none.refreshAvailability();
    EXPECT_EQ(none.availability(), A::notEnabled);

    FakeModelServer server;
    server.answer("/api/tags", {.body = twoModels});
    auto limits = quick();
    // Far longer than the test runs, so the second refresh has to use the remembered answer.
    limits.remember = std::chrono::minutes(10);
    LocalModelServer model(server.address(), limits);
    model.refreshAvailability();
    model.refreshAvailability();
    EXPECT_EQ(server.requests().size(), 1u) << "asked again only after a while";
}

TEST(LocalModelServer, AServerOnAnotherComputerIsNeverConnectedTo) {
    int connections = 0;
    // Stands in for the real connection and would reply with a usable model list, so a wrongly
    // made call shows up both in the count and as an available model.
    auto counting = [&](const ModelServerRequest&) {
        ++connections;
        return ModelServerReply{.received = true, .status = 200, .body = twoModels};
    };
    for (const char* host : {"192.168.1.20:11434", "gpu-box.lan", "https://127.0.0.1"}) {
        SCOPED_TRACE(host);
        LocalModelServer model(parseModelServerAddress(host), quick(), counting);
        EXPECT_EQ(model.availability(), A::notOnThisComputer);
        model.refreshAvailability();
        EXPECT_EQ(model.availability(), A::notOnThisComputer);
        EXPECT_THROW(model.respond("i", "p"), std::runtime_error);
    }
    EXPECT_EQ(connections, 0);
}

TEST(LocalModelServer, AsksOneChatWithTheInstructionsAndThePrompt) {
    FakeModelServer server;
    server.answer("/api/tags", {.body = twoModels});
    server.answer("/api/chat", {.body = R"({"model": "qwen2.5:3b", "created_at": "x",
        "message": {"role": "assistant", "content": "  Chrome is busy.\n"}, "done": true})"});
    LocalModelServer model(server.address(), quick());
    // Has to come before respond: the model name sent in the chat request is the one picked here.
    model.refreshAvailability();
    // The byte \xff is not valid UTF-8; the request must carry U+FFFD in its place. The space
    // after it also ends the hex escape, which would otherwise take in a following "c".
    EXPECT_EQ(model.respond("Be brief.", "Computer: \xff chip"), "  Chrome is busy.\n")
        << "trimming is the caller's";

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].path, "/api/chat");
    const Json body = parseOutsideJson(requests[1].body);
    EXPECT_EQ(body["model"], "qwen2.5:3b");
    EXPECT_EQ(body["stream"], false);
    // Compared as parsed values, so spacing in the request does not matter, but the order does:
    // instructions first, then the prompt.
    EXPECT_EQ(body["messages"], Json::parse(R"([{"role": "system", "content": "Be brief."},
        {"role": "user", "content": "Computer: \uFFFD chip"}])"));
    EXPECT_FALSE(body.contains("options")) << "the server's defaults";
}

TEST(LocalModelServer, ReadsStreamedAnswersAndFailsOnEverythingElse) {
    FakeModelServer server;
    server.answer("/api/tags", {.body = twoModels});
    LocalModelServer model(server.address(), quick());
    model.refreshAvailability();

    // One JSON object per line; the contents are joined unchanged, "Quit " + "it." + "", until
    // done is true.
    server.answer("/api/chat",
                  {.body = "{\"message\":{\"role\":\"assistant\",\"content\":\"Quit \"},"
                           "\"done\":false}\n"
                           "{\"message\":{\"role\":\"assistant\",\"content\":\"it.\"},"
                           "\"done\":false}\n"
                           "{\"message\":{\"role\":\"assistant\",\"content\":\"\"},"
                           "\"done\":true}\n"});
    EXPECT_EQ(model.respond("i", "p"), "Quit it.");

    // 71,680 characters inside an otherwise valid, finished answer, so only the length can make it
    // fail.
    const std::string big(70 * 1024, 'a');
    // Each reply must end in an exception, never in a partial or empty text. The hanging one ends
    // through the two-second answerTimeout.
    const FakeModelServer::Reply failures[] = {
        {.status = 500, .body = R"({"error": "model crashed"})"},
        {.status = 404, .body = R"({"error": "model 'qwen2.5:3b' not found"})"},
        {.body = "{not json"},
        {.body = R"({"error": "refused"})"},
        {.body = R"({"message": {"content": 5}, "done": true})"},
        {.body = "{\"message\":{\"content\":\"half\"},\"done\":false}\n"}, // cut short
        {.body = R"({"message": {"content": ")" + big + R"("}, "done": true})"},
        {.body = std::string(2 << 20, ' ')},
        {.hang = true},
    };
    for (const auto& reply : failures) {
        // Keeps the two large bodies out of the failure message; the empty body of the hanging
        // reply gives an empty trace.
        SCOPED_TRACE(reply.body.substr(0, 60));
        server.answer("/api/chat", reply);
        EXPECT_THROW(model.respond("i", "p"), std::runtime_error);
    }
}

TEST(LocalModelServer, StoppingGivesUpTheAnswerUnderWayAndEveryLaterOne) {
    // The app is ending: it waits for no answer of two minutes.
    FakeModelServer server;
    server.answer("/api/tags", {.body = twoModels});
    LocalModelServer::Limits limits = quick();
    // Ten minutes rule out the timeout as the cause, so only stop can end the hanging answer.
    limits.answerTimeout = std::chrono::minutes(10);
    LocalModelServer model(server.address(), limits);
    model.refreshAvailability();
    server.answer("/api/chat", {.hang = true});
    // Needs launch::async: a deferred call would not start before get, and the wait below would
    // never end.
    auto answer = std::async(std::launch::async, [&] { return model.respond("i", "p"); });
    auto asked = [&] {
        for (const auto& request : server.requests())
            if (request.path == "/api/chat") return true;
        return false;
    };
    // Waits until the chat request has arrived, so that stop meets an answer under way rather than
    // one not yet begun.
    while (!asked())
        std::this_thread::yield();
    model.stop();
    EXPECT_THROW(answer.get(), std::runtime_error);
    // Counted after the first answer has ended, so its own request cannot arrive late and blur the
    // comparison.
    const auto before = server.requests().size();
    EXPECT_THROW(model.respond("i", "p"), std::runtime_error);
    EXPECT_EQ(server.requests().size(), before) << "nothing is asked any more";
}

} // namespace
} // namespace vellicor
