#include "platform/AppleSMCTransport.h"

#include "platform/FileSystem.h"
#include "support/FixtureCopy.h"

#include <gtest/gtest.h>

using namespace vellicor;
namespace fs = std::filesystem;

namespace {

const std::string fixtures = std::string(VELLICOR_FIXTURES) + "/readings/";
const fs::path device = "sys/devices/platform/applesmc.768";

} // namespace

// Each fixture holds the driver with one key selected; selecting writes into a copy of it.
TEST(AppleSMCTransport, HandsOverTheSelectedKeyRaw) {
    struct Case {
        const char* root;
        std::uint32_t index;
        SMCKeyEntry entry;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"applesmc", 7, {"TC0P", "sp78", 2}, {0x37, 0x40}},
        // The type's trailing space stays; zero bytes in the value are value bytes.
        {"applesmc-fan", 300, {"F0Ac", "flt ", 4}, {0x00, 0x00, 0x07, 0x45}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        test::FixtureCopy copy(fixtures + c.root);
        auto transport = AppleSMCTransport::open(copy.root());
        ASSERT_TRUE(transport);
        EXPECT_EQ(transport->keyCount(), 1052u);
        EXPECT_EQ(transport->keyAtIndex(c.index), c.entry);
        EXPECT_EQ(readFirstLine(copy.root() / device / "key_at_index"), std::to_string(c.index));
        EXPECT_EQ(transport->valueAtIndex(c.index), (SMCKeyValue{c.entry.name, c.bytes}));
    }
}

TEST(AppleSMCTransport, NothingWithoutTheDriverOrItsSelection) {
    EXPECT_FALSE(AppleSMCTransport::open(fixtures + "hwmon"));

    // A selection the driver did not keep (someone chose another key meanwhile) reads as
    // nothing rather than as the other key.
    test::FixtureCopy copy(fixtures + "applesmc");
    fs::remove(copy.root() / device / "key_at_index");
    fs::create_symlink("/dev/null", copy.root() / device / "key_at_index");
    AppleSMCTransport transport(copy.root() / device);
    EXPECT_FALSE(transport.keyAtIndex(7));
    EXPECT_FALSE(transport.valueAtIndex(7));
}
