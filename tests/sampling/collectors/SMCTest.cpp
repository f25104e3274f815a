#include "sampling/collectors/SMC.h"

#include "fakes/FakeSMCTransport.h"

#include <gtest/gtest.h>

using namespace vellicor;

TEST(SMC, RecordLayout) {
    SMC::KeyData d;
    d.key = SMC::keyCode("TC0P");
    d.vers = {1, 2, 3, 4, 0x0506};
    d.limit = {0x0708, 0x090A, 0x0B0C0D0E, 0x0F101112, 0x13141516};
    d.keyInfo = {32, SMC::keyCode("flt "), 0xD4};
    d.padding = 0x1718;
    d.result = 0x19;
    d.status = 0x1A;
    d.data8 = 5;
    d.data32 = 0x1B1C1D1E;
    d.bytes[0] = 0xAA;
    d.bytes[31] = 0xBB;
    auto b = d.encode();
    struct Case {
        size_t offset;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {0, {0x50, 0x30, 0x43, 0x54}}, // little-endian
        {4, {1, 2, 3, 4, 0x06, 0x05, 0, 0}},
        {12, {0x08, 0x07, 0x0A, 0x09, 0x0E, 0x0D, 0x0C, 0x0B}},
        {28, {32, 0, 0, 0, 0x20, 0x74, 0x6C, 0x66, 0xD4, 0, 0x18, 0x17}},
        {40, {0x19, 0x1A, 5, 0, 0x1E, 0x1D, 0x1C, 0x1B, 0xAA}},
        {79, {0xBB}},
    };
    for (const auto& c : cases)
        for (size_t i = 0; i < c.bytes.size(); ++i)
            EXPECT_EQ(b[c.offset + i], c.bytes[i]) << "offset " << c.offset + i;
    EXPECT_EQ(SMC::KeyData::decode(b), d);
}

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

TEST(SMC, KeyInfoIsCachedOnlyAfterSuccess) {
    auto transport = std::make_unique<FakeSMCTransport>(
        std::vector<SMCKey>{fixedKey("TC0P", "sp78", {0x1E, 0x80})});
    auto* fake = transport.get();
    auto smc = SMC::open(std::move(transport));
    ASSERT_TRUE(smc);
    const auto key = SMC::keyCode("TC0P");

    fake->failNext = 1;
    EXPECT_FALSE(smc->readKey(key));
    auto value = smc->readKey(key);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->first, "sp78");
    EXPECT_EQ(value->second, (std::vector<std::uint8_t>{0x1E, 0x80}));
    smc->readKey(key);
    EXPECT_EQ(fake->count(SMC::KeyData::keyInfoCommand), 2); // the failed one, then once
    EXPECT_EQ(fake->count(SMC::KeyData::readKeyCommand), 2);
    EXPECT_EQ(fake->requests.back().keyInfo.dataSize, 2u);

    EXPECT_FALSE(smc->readKey(SMC::keyCode("ZZZZ"))); // the driver's non-zero result
    EXPECT_EQ(smc->keyCount(), 3);                    // #KEY, FNum and TC0P
    EXPECT_FALSE(SMC::open(nullptr));
}

TEST(SMC, KeysOfUnusableSizeAreNeverRead) {
    // The table answers a key's size from its type; a transport can claim any size.
    struct Sized : SMCTransport {
        std::uint32_t size;
        int reads = 0;
        std::optional<SMCKeyData::Bytes> call(const SMCKeyData::Bytes& bytes) override {
            auto r = SMCKeyData::decode(bytes);
            if (r.data8 == SMCKeyData::readKeyCommand) ++reads;
            r.keyInfo.dataSize = size;
            r.keyInfo.dataType = SMC::keyCode("ui8 ");
            return r.encode();
        }
    };
    for (std::uint32_t size : {0u, 33u}) {
        auto transport = std::make_unique<Sized>();
        transport->size = size;
        auto* t = transport.get();
        auto smc = SMC::open(std::move(transport));
        EXPECT_FALSE(smc->readKey(SMC::keyCode("TC0P")));
        EXPECT_EQ(t->reads, 0);
    }
}
