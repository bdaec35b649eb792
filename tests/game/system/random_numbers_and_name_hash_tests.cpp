// The game's random stream and the name hash.
#include <string>
#include <vector>

#include "game/system/entries.h"
#include "game/system/random_stream.h"
#include "tests/support/game_fixture.h"

namespace {

using random_test = game_fixture;

// The low half of the value becomes the stream's state and the high half its addend.
void seed(u32 value) {
    regs.eax = value;
    ASSERT_TRUE(call_guest(krnx::set_random_seed));
}

// One draw from lo to hi; EAX.
u32 draw(i32 lo, i32 hi) {
    regs.eax = static_cast<u32>(lo);
    regs.edx = static_cast<u32>(hi);
    EXPECT_TRUE(call_guest(krnx::random_range));
    // EDX returns the distance from lo, so a caller can use the offset without subtracting again.
    EXPECT_EQ(regs.edx, regs.eax - static_cast<u32>(lo));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    return regs.eax;
}

u32 stream_seed() { return mem_read32(random_stream::seed); }

TEST_F(random_test, seeding_splits_the_seed_into_state_and_addend) {
    seed(0x00010000);
    EXPECT_EQ(stream_seed(), 0u);
    EXPECT_EQ(mem_read32(random_stream::addend), 1u);
    EXPECT_EQ(regs.eax, 1u) << "EAX keeps the high half";
    EXPECT_TRUE(preserved({reg_edx, reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    draw(0, 99);
    // One step is state x 25173 + 13849 + addend, modulo 65536. From state 0 with addend 1 that
    // gives 13850.
    EXPECT_EQ(stream_seed(), 13850u);

    seed(0xBEEF1234);
    EXPECT_EQ(stream_seed(), 0x1234u);
    EXPECT_EQ(mem_read32(random_stream::addend), 0xBEEFu);
}

TEST_F(random_test, draws_follow_the_stream) {
    seed(0);
    EXPECT_EQ(draw(0, 99), 21u);  // seed 13849: floor(100 x 13849 / 65536)
    EXPECT_EQ(stream_seed(), 13849u);
    // lo = hi returns lo and still steps.
    const u32 next = (13849u * 25173u + 13849u) & 0xFFFF;
    // The span is hi - lo + 1 = 1, and 1 x s >> 16 is 0 for every 16-bit state.
    EXPECT_EQ(draw(-7, -7), static_cast<u32>(-7));
    EXPECT_EQ(stream_seed(), next);
    // Signed ranges stay inside and step once per draw whatever the range.
    u32 s = next;
    for (int n = 0; n < 200; ++n) {
        const i32 v = static_cast<i32>(draw(-256, 256));
        s = (s * 25173u + 13849u) & 0xFFFF;
        EXPECT_EQ(stream_seed(), s);
        // The span from -256 to 256 is 513. The highest state gives 513 x 65535 >> 16 = 512, so
        // the top value 256 can be reached but not passed.
        EXPECT_EQ(v, -256 + static_cast<i32>((513u * s) >> 16));
        EXPECT_GE(v, -256);
        EXPECT_LE(v, 256);
    }
}

TEST_F(random_test, a_span_above_65536_wraps_and_never_reaches_the_top) {
    seed(0x00050007);
    u32 highest = 0;
    for (int n = 0; n < 2000; ++n) {
        // The 5 is the addend, from the high half of the seed 00050007h.
        const u32 s = (stream_seed() * 25173u + 5u + 13849u) & 0xFFFF;
        const u32 v = draw(0, 0x7FFFFFFF);  // span 80000000h
        // The product keeps only its low 32 bits: 80000000h for an odd state and 0 for an even
        // one. The draws are therefore just 32768 or 0.
        EXPECT_EQ(v, (0x80000000u * s) >> 16);
        EXPECT_LE(v, 65535u);
        if (v > highest) highest = v;
    }
    EXPECT_LT(highest, 0x7FFFFFFFu);
}

TEST_F(random_test, names_hash_by_rotating_three_bits_over_at_most_16_bytes) {
    struct {
        std::string name;
        // A 0 tells the loop to take the value from the reference function. "AB" by hand: 41h << 3
        // = 208h, and 208h ^ 42h = 24Ah.
        u32 hash;
    } const cases[] = {
        {"", 0},
        {"A", 0x41},
        {"AB", 0x24A},
        {"KRANXMEDLEY12345", 0},      // 16 bytes, filled in below
        {"KRANXMEDLEY12345WXYZ", 0},  // hashes as its first 16
    };
    auto reference = [](const std::string& name) {
        u32 h = 0;
        // The u8 cast keeps a character above 7Fh from being sign-extended into the upper bits of
        // the hash.
        for (std::size_t i = 0; i < name.size() && i < 16; ++i) h = ((h << 3) | (h >> 29)) ^ static_cast<u8>(name[i]);
        return h;
    };
    constexpr u32 name_address = 0x500000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_guest_string(name_address, c.name);
        regs.eax = name_address;
        ASSERT_TRUE(call_guest(krnx::hash_name));
        EXPECT_EQ(regs.eax, c.hash ? c.hash : reference(c.name));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    EXPECT_EQ(reference("KRANXMEDLEY12345"), reference("KRANXMEDLEY12345WXYZ"));
    // A name of 16 bytes needs no terminator.
    const u8 unterminated[17] = {'Q', 'Q', 'Q', 'Q', 'Q', 'Q', 'Q', 'Q', 'Q', 'Q', 'Q', 'Q', 'Q', 'Q', 'Q', 'Q', 'Z'};
    // The Z stands where a terminator would be; reading it would change the hash.
    write_guest_bytes(name_address, unterminated, 17);
    regs.eax = name_address;
    ASSERT_TRUE(call_guest(krnx::hash_name));
    EXPECT_EQ(regs.eax, reference(std::string(16, 'Q')));
}

}  // namespace
