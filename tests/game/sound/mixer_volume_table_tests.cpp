// The volume table for mono and stereo cards: spot values at the edges of
// the rows and of the sample range, and every entry against v x s x K / 800
// truncated toward zero.
#include "game/sound/entries.h"
#include "game/sound/sb_state.h"
#include "game/sound/sound_driver_state.h"
#include "tests/support/game_fixture.h"

namespace {
using namespace krnx;

// Runs the real table builder for a chosen kind of card and reads the result back. Call build
// before entry, since entry only reads guest memory.
class volume_table_test : public game_fixture {
protected:
    // pro, sb16, mono as detection leaves them.
    void build(u32 pro, u32 sb16, u32 mono) {
        mem_write32(sb_state::sb_pro, pro);
        mem_write32(sb_state::sb_16, sb16);
        mem_write32(sb_state::sb_mono, mono);
        // The table has 256 rows of 256 words. No product reaches 0x5555, so an entry the builder
        // skips is found as a wrong value.
        for (u32 i = 0; i < 65536; ++i) mem_write16(volume_tables::first + 2 * i, 0x5555);
        // Taken after the fill, so that only the builder's own writes are compared.
        guest_memory_snapshot snapshot(0x400000, 0x700000);
        ASSERT_TRUE(call_guest(sb_build_volume_table));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(snapshot.writes_outside({{volume_tables::first, 131072}, {program_.initial_esp - 64, 64}}), "")
            << "the table ends where the driver's other words begin";
    }
    static i16 entry(u32 volume, u32 byte) {
        return static_cast<i16>(mem_read16(volume_tables::row(volume) + 2 * byte));
    }
};

// The byte is the raw sample: 128 stands for -128 and 255 for -1.
struct spot {
    u32 volume, byte;
    i16 value;
};

TEST_F(volume_table_test, spot_values_of_both_kinds_of_card) {
    struct card {
        const char* name;
        u32 pro, sb16, mono;
        std::vector<spot> spots;
    };
    // K is 200 for mono and 400 for the other two cards. Small negative products show the
    // rounding: in mono, 1 x -1 x 200 / 800 is -0.25 and must give 0, not -1, while volume 4 gives
    // exactly -1.
    const card cards[] = {
        {"mono",
         0,
         0,
         1,
         {{255, 127, 8096}, {255, 128, -8160}, {1, 255, 0}, {4, 255, -1}, {4, 1, 1}, {3, 1, 0}, {255, 255, -63}}},
        {"pro", 1, 0, 0, {{255, 127, 16192}, {255, 128, -16320}, {2, 1, 1}, {1, 1, 0}, {1, 255, 0}, {2, 255, -1}}},
        {"sb16", 0, 1, 0, {{255, 127, 16192}, {2, 1, 1}, {1, 1, 0}, {3, 129, -190}}},
    };
    for (const card& c : cards) {
        SCOPED_TRACE(c.name);
        build(c.pro, c.sb16, c.mono);
        for (const spot& s : c.spots) EXPECT_EQ(entry(s.volume, s.byte), s.value) << s.volume << ", " << s.byte;
        for (u32 b = 0; b < 256; ++b) EXPECT_EQ(entry(0, b), 0) << "row 0, byte " << b;
    }
}

TEST_F(volume_table_test, every_entry_is_the_product_scaled_and_truncated_toward_zero) {
    for (const bool stereo : {false, true}) {
        SCOPED_TRACE(stereo ? "stereo" : "mono");
        build(stereo ? 1 : 0, 0, stereo ? 0 : 1);
        const i32 k = stereo ? 400 : 200;
        // Mismatches are counted so that a broken table gives one failure instead of up to 65536.
        u32 wrong = 0;
        for (u32 v = 0; v < 256; ++v)
            for (u32 b = 0; b < 256; ++b) {
                const i32 s = static_cast<i8>(b);
                // Integer division in C++ truncates toward zero, the rule being tested, and the
                // largest product, about 13 million, fits in 32 bits.
                if (entry(v, b) != static_cast<i16>(static_cast<i32>(v) * s * k / 800)) ++wrong;
            }
        EXPECT_EQ(wrong, 0u);
    }
}

}  // namespace
