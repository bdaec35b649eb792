// The input mask taken from the key-state snapshot and put back (every bit,
// both Shift keys on bit 8, bit 31 ignored, keys that do not travel), and the
// records and the snapshot cleared.
#include <vector>

#include "game/link/entries.h"
#include "game/link/link_player_record.h"
#include "game/main/frame_globals.h"
#include "game/main/key_state_snapshot.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace fg = frame_globals_block;
namespace ks = key_state_snapshot;

// Returns the mask that input_mask_from_keys builds in EAX from the snapshot as it stands, which
// is why EAX is missing from the registers that must survive the call.
u32 mask_of_keys() {
    EXPECT_TRUE(call_guest(input_mask_from_keys));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    return regs.eax;
}
// The mask goes in through EAX and must come back there unchanged, so EAX gets its own check
// beside the list of preserved registers.
void apply(u32 mask) {
    regs.eax = mask;
    EXPECT_TRUE(call_guest(keys_from_input_mask));
    EXPECT_EQ(regs.eax, mask);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
}

class input_mask_test : public game_fixture {};

TEST_F(input_mask_test, every_mask_comes_back_through_the_snapshot_with_bit_31_clear) {
    // Seven patterns and the 32 single bits. The patterns catch bits that disturb each other, as
    // 0x20000100 does with the left button (bit 29) and Shift (bit 8) held together.
    std::vector<u32> masks = {0, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x55555555u, 0xAAAAAAAAu, 0x20000100u};
    for (u32 bit = 0; bit < 32; ++bit) masks.push_back(1u << bit);
    for (u32 m : masks) {
        SCOPED_TRACE(m);
        // Applying a mask leaves the entries of clear bits alone, so keys from the previous mask
        // would linger without this: 0x80000000 after 0xFFFFFFFF would read back as 0x7FFFFFFF
        // instead of 0.
        ASSERT_TRUE(call_guest(clear_key_table));
        apply(m);
        EXPECT_EQ(mask_of_keys(), m & 0x7FFFFFFFu);
    }
}

TEST_F(input_mask_test, applying_all_bits_holds_thirty_keys_and_both_buttons_and_nothing_else) {
    fill_guest_memory(0, ks::first, ks::size);
    guest_memory_snapshot snapshot;
    apply(0xFFFFFFFFu);
    // Starts with the stack bytes used by the call and the two button words; the loop below adds
    // each key entry that was set, so a write anywhere else is reported.
    std::vector<guest_range> written = {{regs.esp - 8, 8}, {fg::mouse_left_button, 4}, {fg::mouse_right, 4}};
    u32 held = 0;
    for (u32 s = 0; s < ks::size; ++s)
        if (mem_read8(ks::at(s))) {
            ++held;
            EXPECT_EQ(mem_read8(ks::at(s)), 1);
            written.push_back({ks::at(s), 1});
        }
    // Bits 0 to 28 are keys, 29 in number, and bit 8 sets two entries, which makes 30. Bits 29 and
    // 30 go to the button words instead.
    EXPECT_EQ(held, 30u);
    EXPECT_EQ(mem_read8(ks::at(0x2a)), 1) << "left Shift";
    EXPECT_EQ(mem_read8(ks::at(0x36)), 1) << "right Shift";
    EXPECT_EQ(mem_read32(fg::mouse_left_button), 1u);
    EXPECT_EQ(mem_read32(fg::mouse_right), 1u);
    EXPECT_EQ(snapshot.writes_outside(written), "");
    // A clear bit leaves its entry.
    mem_write8(ks::at(0x19), 7);
    // Taken while all the travelling keys are still held and P holds 7, a value the routine does
    // not write itself, so either clearing or rewriting an entry would show.
    guest_memory_snapshot unchanged;
    apply(0);
    EXPECT_EQ(unchanged.writes_outside({{regs.esp - 8, 8}}), "");
}

TEST_F(input_mask_test, held_keys_give_their_bits_and_other_keys_none) {
    // A zero scancode selects the button word, and a zero mask marks a key that is read but has no
    // bit.
    struct {
        const char* what;
        u32 scancode;  // 0: a button word
        u32 button;
        u32 mask;
    } const cases[] = {
        {"left Shift", 0x2a, 0, 1u << 8},
        {"right Shift", 0x36, 0, 1u << 8},
        {"P", 0x19, 0, 1u << 0},
        {"F1", 0x3b, 0, 1u << 15},
        {"F10", 0x44, 0, 1u << 24},
        {"F11", 0x57, 0, 1u << 25},
        {"Esc", 0x01, 0, 1u << 28},
        {"Ctrl", 0x1d, 0, 0},
        {"the letter A", 0x1e, 0, 0},
        {"F12", 0x58, 0, 0},
        {"left button", 0, fg::mouse_left_button, 1u << 29},
        {"right button 2", 0, fg::mouse_right, 1u << 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(call_guest(clear_key_table));
        if (c.scancode)
            mem_write8(ks::at(c.scancode), 2);  // any non-zero value counts as held
        else
            mem_write32(c.button, 2);
        EXPECT_EQ(mask_of_keys(), c.mask);
        // Removes the 2 written above. Otherwise Ctrl would still read 2 after its empty mask was
        // applied, and the check for released keys would fail.
        ASSERT_TRUE(call_guest(clear_key_table));
        apply(c.mask);
        if (c.scancode && c.mask) {
            EXPECT_EQ(mem_read8(ks::at(c.scancode)), 1);
        }
        if (!c.mask) {
            EXPECT_EQ(mem_read8(ks::at(c.scancode)), 0) << "a key that does not travel reads released";
        }
    }
}

TEST_F(input_mask_test, the_snapshot_and_the_buttons_are_cleared_but_not_key_table) {
    fill_guest_memory(0x5a, ks::first, ks::size);
    mem_write32(fg::mouse_left_button, 1);
    mem_write32(fg::mouse_right, 2);
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(call_guest(clear_key_table));
    EXPECT_EQ(regs.eax, 256u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    for (u32 s = 0; s < ks::size; ++s) ASSERT_EQ(mem_read8(ks::at(s)), 0) << s;
    EXPECT_EQ(mem_read32(fg::mouse_left_button), 0u);
    EXPECT_EQ(mem_read32(fg::mouse_right), 0u);
    EXPECT_EQ(snapshot.writes_outside(
                  {{ks::first, ks::size}, {fg::mouse_left_button, 4}, {fg::mouse_right, 4}, {regs.esp - 8, 8}}),
              "");
}

TEST_F(input_mask_test, resetting_the_players_zeroes_the_208_bytes_and_nothing_beyond) {
    // The fill covers 16 guard bytes on either side of the records, 240 bytes in all. Being
    // non-zero, they reveal a clear that starts early or runs past the end.
    fill_guest_memory(0x77, link_player_record::first - 16, 208 + 32);
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(call_guest(reset_link_players));
    EXPECT_EQ(regs.eax, 208u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    for (u32 i = 0; i < 208; ++i) ASSERT_EQ(mem_read8(link_player_record::first + i), 0) << i;
    EXPECT_EQ(snapshot.writes_outside({{link_player_record::first, 208}, {regs.esp - 8, 8}}), "");
}

}  // namespace
