#include "sampling/collectors/SMC.h"

#include "fakes/FakeSMCTransport.h"
#include "platform/AppleSMCTransport.h"
#include "support/FixtureCopy.h"

#include <gtest/gtest.h>

using namespace vellicor;

TEST(SMC, DecodesEveryValueType) {
    struct Case {
        const char* type;
        std::vector<std::uint8_t> bytes;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"sp78", {0x1E, 0x80}, 30.5},
        {"sp78", {0xFF, 0x80}, -0.5},
        {"fpe2", {0x1F, 0x40}, 2000},
        {"flt ", {0x00, 0x00, 0xF0, 0x41}, 30.0},
        {"ui16", {0x01, 0x2C}, 300},
        {"ui8 ", {0xFE}, 254},
        {"ui32", {0x00, 0x01, 0x00, 0x02}, 65538},
        {"ui8 ", {}, std::nullopt},
        {"ui32", {1, 2, 3}, std::nullopt},
        {"flt", {0, 0, 0xF0, 0x41}, std::nullopt}, // the trailing space belongs to the type
        {"si16", {0, 1}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SMC::decodeValue(c.type, c.bytes), c.value) << c.type;
}

TEST(SMC, KeyCodesAndFourCharacterTexts) {
    EXPECT_EQ(SMC::keyCode("TC0P"), 0x54433050u);
    EXPECT_EQ(SMC::fourCC(0x54433050u), "TC0P");
    EXPECT_EQ(SMC::keyCode("ABCDE"), 0x42434445u); // bits past the top are dropped
    EXPECT_EQ(SMC::fourCC(0x41E90000u), std::string("A\xC3\xA9\0\0", 5)); // ISO 8859-1 bytes
}

TEST(SMC, FindsKeysByNameAmongTheSortedIndexesAndKeepsWhatItFound) {
    std::vector<FakeSMCKey> keys;
    for (const char* name :
         {"#KEY", "F0Ac", "FNum", "TB0T", "TC0D", "TC0P", "TG0D", "TN0P", "Ts0S"})
        keys.push_back(fixedKey(name, "ui8 ", {std::uint8_t(keys.size())}));
    auto transport = std::make_unique<FakeSMCTransport>(keys);
    auto* fake = transport.get();
    auto smc = SMC::open(std::move(transport));
    ASSERT_TRUE(smc);
    EXPECT_EQ(smc->keyCount(), 9);

    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i].name);
        const auto before = fake->lookups.size();
        auto value = smc->readKey(SMC::keyCode(keys[i].name));
        ASSERT_TRUE(value);
        EXPECT_EQ(value->first, "ui8 ");
        EXPECT_EQ(value->second, (std::vector<std::uint8_t>{std::uint8_t(i)}));
        EXPECT_LE(fake->lookups.size() - before, 4u); // a binary search over nine keys
    }
    // Every key's place and size are known now: reading costs one value read each.
    const auto lookups = fake->lookups.size();
    const auto reads = fake->reads.size();
    for (const auto& key : keys)
        smc->readKey(SMC::keyCode(key.name));
    EXPECT_EQ(fake->lookups.size(), lookups);
    EXPECT_EQ(fake->reads.size(), reads + keys.size());

    // A key the controller does not have is searched for once.
    EXPECT_FALSE(smc->readKey(SMC::keyCode("F1Ac")));
    EXPECT_FALSE(smc->readKey(SMC::keyCode("F1Ac")));
    EXPECT_FALSE(smc->keyInfo(SMC::keyCode("ZZZZ")));
    EXPECT_LE(fake->lookups.size() - lookups, 8u);
    EXPECT_FALSE(SMC::open(nullptr));
}

TEST(SMC, KeyInfoIsCachedOnlyAfterSuccess) {
    auto transport = std::make_unique<FakeSMCTransport>(
        std::vector<FakeSMCKey>{fixedKey("TC0P", "sp78", {0x1E, 0x80})});
    auto* fake = transport.get();
    auto smc = SMC::open(std::move(transport));
    const auto key = SMC::keyCode("TC0P");

    fake->failNext = 1;
    EXPECT_FALSE(smc->keyInfo(key));
    auto info = smc->keyInfo(key); // asked again
    EXPECT_EQ(info, (SMC::KeyInfo{2, SMC::keyCode("sp78"), 0}));
    EXPECT_EQ(fake->lookups.size(), 2u);
    auto value = smc->readKey(key);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->first, "sp78");
    EXPECT_EQ(value->second, (std::vector<std::uint8_t>{0x1E, 0x80}));
    EXPECT_EQ(fake->lookups.size(), 2u); // never asked again

    // The walk over the indexes learns each key's type and size on the way.
    EXPECT_EQ(smc->keyAtIndex(0), key);
    EXPECT_FALSE(smc->keyAtIndex(1));
}

TEST(SMC, KeysOfUnusableSizeAreNeverRead) {
    for (std::uint32_t size : {0u, 33u}) {
        auto transport = std::make_unique<FakeSMCTransport>(
            std::vector<FakeSMCKey>{fixedKey("TC0P", "ui8 ", {1}, size)});
        auto* fake = transport.get();
        auto smc = SMC::open(std::move(transport));
        EXPECT_FALSE(smc->readKey(SMC::keyCode("TC0P")));
        EXPECT_TRUE(fake->reads.empty());
    }
}

TEST(SMC, AValueOfAnotherKeyIsRefused) {
    // The driver's selection is shared: by the time the value is read, the index may hold
    // another key for all the transport can tell.
    auto transport = std::make_unique<FakeSMCTransport>(std::vector<FakeSMCKey>{
        fixedKey("TB0T", "sp78", {0x1F, 0}), fixedKey("TC0P", "sp78", {0x30, 0})});
    auto* fake = transport.get();
    auto smc = SMC::open(std::move(transport));
    ASSERT_TRUE(smc->readKey(SMC::keyCode("TC0P")));
    fake->keys[1].name = "TC0D";
    EXPECT_FALSE(smc->readKey(SMC::keyCode("TC0P")));
}

// The controller of an Intel Mac through the applesmc driver: each fixture holds one key
// selected, the value bytes as the driver hands them over.
TEST(SMC, DecodesKeysReadThroughTheDriver) {
    struct Case {
        const char* root;
        const char* key;
        double value;
    };
    const Case cases[] = {{"applesmc", "TC0P", 55.25}, {"applesmc-fan", "F0Ac", 2160}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        test::FixtureCopy copy(std::string(VELLICOR_FIXTURES) + "/readings/" + c.root);
        auto smc = SMC::open(AppleSMCTransport::open(copy.root()));
        ASSERT_TRUE(smc);
        EXPECT_EQ(smc->keyCount(), 1052);
        EXPECT_EQ(smc->keyAtIndex(5), SMC::keyCode(c.key));
        auto raw = smc->readKey(SMC::keyCode(c.key));
        ASSERT_TRUE(raw);
        EXPECT_EQ(SMC::decodeValue(raw->first, raw->second), c.value);
    }
}
