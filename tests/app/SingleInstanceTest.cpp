/*
 * Checks how a starting copy of the program settles with one already running: it either asks that
 * copy to come forward and quits itself, or asks it to terminate and runs on. A fake channel
 * supplies the other copy's path and records what is sent, while counters record the actions taken
 * here. The first test covers the decision in enforce(), the second the messages that arrive once
 * it has returned false.
 */
#include "app/SingleInstance.h"

#include "fakes/FakeInstanceChannel.h"

#include <gtest/gtest.h>

using namespace vellicor;

namespace {

const std::string installed = "/home/u/Applications/Vellicor/vellicor";
const std::string elsewhere = "/media/u/Disk/Vellicor/vellicor";

struct Counts {
    int activated = 0;
    int quit = 0;
};

// The lambdas hold a reference, so `counts` must outlive the SingleInstance; both tests declare it
// first.
SingleInstance::Actions counting(Counts& counts) {
    return {.activate = [&counts] { ++counts.activated; }, .quit = [&counts] { ++counts.quit; }};
}

} // namespace

TEST(SingleInstance, HandsOverOrTakesOverByWhoRunsAndWhereFrom) {
    using enum InstanceMessage;
    struct Case {
        const char* what;
        // nullopt means no other copy runs, unlike a running copy whose path is unknown.
        std::optional<std::string> other;
        std::string program;
        bool installed;
        bool quitting;
        std::vector<InstanceMessage> sent;
    };
    const Case cases[] = {
        {"alone", std::nullopt, installed, true, false, {}},
        {"alone from a disk", std::nullopt, elsewhere, false, false, {}},
        {"the same program again", installed, installed, true, true, {activate}},
        {"installed, another copy runs", elsewhere, installed, true, false, {terminate}},
        {"from a disk, the installed one runs", installed, elsewhere, false, true, {activate}},
        {"unreadable other copy", std::string(), installed, true, false, {terminate}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeInstanceChannel channel;
        channel.other = c.other;
        Counts counts;
        SingleInstance single(channel, c.program, c.installed, counting(counts));
        EXPECT_EQ(single.enforce(), c.quitting);
        EXPECT_EQ(channel.sent, c.sent);
        EXPECT_EQ(counts.quit, c.quitting ? 1 : 0);
        // An activate sent to the other copy must not run this copy's own action.
        EXPECT_EQ(counts.activated, 0);
        // A copy on its way out never answers later copies.
        EXPECT_EQ(channel.listening, !c.quitting);
        EXPECT_EQ(bool(channel.handler), !c.quitting);
    }
}

TEST(SingleInstance, TheCopyThatRunsOnAnswersLaterCopies) {
    FakeInstanceChannel channel;
    Counts counts;
    SingleInstance single(channel, installed, true, counting(counts));
    // Stops here on failure, since only a copy that runs on has a handler to deliver to.
    ASSERT_FALSE(single.enforce());

    channel.deliver(InstanceMessage::activate, elsewhere);
    EXPECT_EQ(counts.activated, 1);
    // Its own program asking it to quit is the same app reopened: it only comes forward.
    channel.deliver(InstanceMessage::terminate, installed);
    EXPECT_EQ(counts.activated, 2);
    EXPECT_EQ(counts.quit, 0);
    // A path other than its own, so terminate is obeyed: quit goes from 0 to 1.
    channel.deliver(InstanceMessage::terminate, "/opt/Vellicor/vellicor");
    EXPECT_EQ(counts.quit, 1);
}
