// The player's video modes through the real BIOS and VGA: the register
// blocks of the int 10h calls, the mode that is set, the font subfunction
// chosen from the program's table and the row count put back at the exit,
// the CRT controller table with the register protection of the real CRTC,
// and the two register tweaks.
#include <array>
#include <vector>

#include "host/devices/vga.h"
#include "player/screen/crtc_tweak_table.h"
#include "player/screen/entries.h"
#include "player/screen/font_load_table.h"
#include "player/screen/saved_video_state.h"
#include "runtime/entries.h"
#include "tests/player/screen/screen_fixture.h"

namespace {

using namespace zuzi;

// Byte 40:84h of the BIOS data area as a flat address.
constexpr u32 bios_rows_minus_one = 0x484;

class player_video_mode_test : public screen_fixture {
protected:
    // The eax word of each int 10h block (inputs[i][0]) and the rest of it.
    u32 block_ax(u32 call) const { return bios.inputs[call][0] & 0xffff; }
    // Notes each block as it stood before the call, so a test sees the inputs even though the
    // answers land in the same block.
    call_interrupt_double bios;
};

// The BIOS's answer to AX = 1130h: CL = 16 (character height), DL = 24 (rows - 1).
void answer_font_information(const recorded_call& call) {
    // EDX holds the block's address. Its dwords are EAX, EBX, ECX, EDX and so on, which puts CL at
    // offset 8 and DL at offset 12. Other functions, such as the mode query, go on to the real
    // BIOS.
    const u32 at = call.registers.edx;
    if ((mem_read32(at) & 0xffff) == 0x1130) {
        mem_write8(at + 8, 16);
        mem_write8(at + 12, 24);
        return;
    }
    call_interrupt_for_real(call);
}

TEST_F(player_video_mode_test, set_video_mode_issues_int_10h_with_ax_0013h_and_the_vga_is_in_mode_13h) {
    regs.eax = 0x13;
    ASSERT_TRUE(call_guest(player_set_video_mode));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    ASSERT_EQ(bios.call_interrupt.count(), 1u);
    EXPECT_EQ(bios.inputs[0][0], 0x13u);
    const recorded_call& call = bios.call_interrupt.calls()[0];
    // The run-time call takes the interrupt number in EAX and the input and output blocks in EDX
    // and EBX; here both name one block.
    EXPECT_EQ(call.registers.eax, 0x10u);
    EXPECT_EQ(call.registers.edx, call.registers.ebx);
    EXPECT_EQ(call.return_address, player_set_video_mode_address);
    EXPECT_EQ(get_video_mode(), 0x13u);
    // 0Eh includes the chain-4 bit of the 256-colour mode, and an offset of 28h stands for 320
    // bytes a line (40 x 8).
    EXPECT_EQ(vga.sequencer[4], 0x0e);
    EXPECT_EQ(vga.crtc[0x13], 0x28);
}

TEST_F(player_video_mode_test, save_video_mode_keeps_the_mode_and_the_font_answers) {
    // While this double lives it takes the calls, so its own count is checked below and not that
    // of the fixture's double.
    recording_double font(rt_call_interrupt, 0, answer_font_information);
    vga_set_mode(0x03);
    guest_memory_snapshot snapshot(0x400000, 0x800000);
    ASSERT_TRUE(call_guest(player_save_video_mode));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    // EAX is left with the last value saved, the row count.
    EXPECT_EQ(regs.eax, 24u);
    EXPECT_EQ(mem_read32(saved_video_state::mode), 3u);
    // A full-dword compare: the answer fills CL alone, so the rest of the register's dword has to
    // be zero.
    EXPECT_EQ(mem_read32(saved_video_state::character_height), 16u);
    EXPECT_EQ(mem_read32(saved_video_state::rows_minus_one), 24u);
    ASSERT_EQ(font.count(), 2u);
    // The three saved dwords lie side by side, 12 bytes from the mode on; apart from them the
    // stack alone may change.
    EXPECT_EQ(snapshot.writes_outside({{saved_video_state::mode, 12}, stack_below()}), "");
}

// Here the emulated BIOS answers both calls, which shows the order of the requests and what is
// saved when the font call brings nothing back.
TEST_F(player_video_mode_test, save_video_mode_asks_for_the_mode_then_font_information_with_bx_0) {
    vga_set_mode(0x13);
    ASSERT_TRUE(call_guest(player_save_video_mode));
    ASSERT_EQ(bios.inputs.size(), 2u);
    EXPECT_EQ(block_ax(0), 0x0f00u);
    EXPECT_EQ(block_ax(1), 0x1130u);
    EXPECT_EQ(bios.inputs[1][1] & 0xffff, 0u);  // BH = 0, BL = 0
    EXPECT_EQ(mem_read32(saved_video_state::mode), 0x13u);
    // The emulated BIOS leaves the block as it was for AX = 1130h: the
    // block's cleared bytes are what is saved.
    EXPECT_EQ(mem_read32(saved_video_state::character_height), 0u);
    EXPECT_EQ(mem_read32(saved_video_state::rows_minus_one), 0u);
}

// The font table as the program could hold it, with one height twice.
void write_font_table(std::array<u8, 6> entries) {
    // The six bytes are pairs of height and subfunction: {8, 12h, 14, 11h, 16, 14h} maps height 16
    // to subfunction 14h.
    for (u32 n = 0; n < font_load_table::count; ++n) {
        mem_write8(font_load_table::at(n) + font_load_table::height, entries[2 * n]);
        mem_write8(font_load_table::at(n) + font_load_table::subfunction, entries[2 * n + 1]);
    }
}

TEST_F(player_video_mode_test, restore_video_mode_sets_the_mode_and_for_text_modes_the_font_and_row_count) {
    struct restore_case {
        u32 mode, height;
        std::array<u8, 6> table;
        bool font_call;
        u32 subfunction;
    };
    // Modes 1 to 3 lead to a font call. Modes 0, 4 and 13h lie outside that range and get the mode
    // set alone, whatever the table holds.
    const restore_case cases[] = {
        {3, 16, {8, 0x12, 14, 0x11, 16, 0x14}, true, 0x14},
        {3, 14, {8, 0x12, 14, 0x11, 16, 0x14}, true, 0x11},
        {1, 8, {8, 0x23, 14, 0x11, 16, 0x14}, true, 0x23},
        {2, 10, {8, 0x23, 14, 0x11, 16, 0x14}, true, 0x12},      // no match: 12h
        {3, 16, {16, 0x31, 14, 0x11, 16, 0x14}, true, 0x14},     // two matches: the later
        {3, 0x110, {16, 0x31, 14, 0x11, 16, 0x14}, true, 0x12},  // a full-dword compare
        {0x13, 16, {8, 0x12, 14, 0x11, 16, 0x14}, false, 0},
        {0, 16, {8, 0x12, 14, 0x11, 16, 0x14}, false, 0},
        {4, 16, {8, 0x12, 14, 0x11, 16, 0x14}, false, 0},
    };
    for (const restore_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " height " << c.height);
        // The noted blocks are cleared for each case but the call count runs on, so the count is
        // compared as a difference.
        bios.inputs.clear();
        const u32 calls = bios.call_interrupt.count();
        vga_set_mode(0x13);
        // 5Ah is a marker: it has to survive when no font is loaded, and give way to the saved row
        // count when one is.
        mem_write8(bios_rows_minus_one, 0x5a);
        write_font_table(c.table);
        mem_write32(saved_video_state::mode, c.mode);
        mem_write32(saved_video_state::character_height, c.height);
        // The upper bytes differ from the lowest one, which shows that just the low byte, 29h,
        // reaches the BIOS data area.
        mem_write32(saved_video_state::rows_minus_one, 0x1e1e1e29);
        regs.ebx = register_marker(reg_ebx);
        regs.ecx = register_marker(reg_ecx);
        regs.edx = register_marker(reg_edx);
        ASSERT_TRUE(call_guest(player_restore_video_mode));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        // EAX comes back holding the address of the row count byte, in the cases without a font
        // call too.
        EXPECT_EQ(regs.eax, bios_rows_minus_one);
        EXPECT_EQ(get_video_mode(), c.mode);
        ASSERT_EQ(bios.call_interrupt.count() - calls, c.font_call ? 2u : 1u);
        EXPECT_EQ(bios.inputs[0][0], c.mode);  // the whole dword: AH = 0
        if (c.font_call) {
            // The subfunction is merged into AL beside AH = 11h: 14h from the table gives AX =
            // 1114h.
            EXPECT_EQ(block_ax(1), 0x1100u | c.subfunction);
            EXPECT_EQ(bios.inputs[1][1] & 0xffff, 0u);
            EXPECT_EQ(mem_read8(bios_rows_minus_one), 0x29);
        } else {
            EXPECT_EQ(mem_read8(bios_rows_minus_one), 0x5a);
        }
    }
}

TEST_F(player_video_mode_test, the_crtc_table_goes_out_as_20_index_value_pairs_under_the_crtcs_protection) {
    vga_set_mode(0x13);
    // Bit 7 of CRTC register 11h protects registers 0 to 7 against writing.
    vga.crtc[0x11] |= 0x80;
    const u8 vertical_total = vga.crtc[0x06];
    port_writes().clear();
    // Register 6 is written while protected, after the protection is lifted,
    // and again once it is back: only the middle write holds.
    const u16 table[crtc_tweak_table::count] = {0x1206, 0x0e11, 0x4f01, 0x3e07, 0x4109, 0x0d10, 0x8f12,
                                                0x2813, 0x0014, 0x0715, 0x0616, 0xe317, 0x000c, 0x000d,
                                                0x5f00, 0x5002, 0x8205, 0x0b06, 0x8e11, 0x2206};
    // Each word holds the index in its low byte and the value in its high byte. 1206h is refused
    // under the protection, 0E11h clears bit 7, 0B06h then takes effect, 8E11h sets bit 7 again
    // and 2206h is refused.
    for (u32 n = 0; n < crtc_tweak_table::count; ++n) mem_write16(crtc_tweak_table::at(n), table[n]);
    // The direction flag is clear, so string instructions step upwards through the table.
    regs.df = 0;
    ASSERT_TRUE(call_guest(player_write_crtc_table));
    EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    ASSERT_EQ(port_writes().size(), 40u);
    for (u32 n = 0; n < crtc_tweak_table::count; ++n) {
        // The port writes are noted even where the CRTC refuses the value, so the full table shows
        // up as 40 byte writes, index before data.
        EXPECT_EQ(port_writes()[2 * n], (screen_port_write{0x3d4, static_cast<u8>(table[n]), 0})) << n;
        EXPECT_EQ(port_writes()[2 * n + 1], (screen_port_write{0x3d5, static_cast<u8>(table[n] >> 8), 0})) << n;
    }
    // Makes sure that the mode set did not already leave 0Bh there, which would make the next
    // check prove nothing.
    EXPECT_NE(vertical_total, 0x0b);
    EXPECT_EQ(vga.crtc[0x06], 0x0b);
    EXPECT_EQ(vga.crtc[0x07], 0x3e);
    EXPECT_EQ(vga.crtc[0x00], 0x5f);
    EXPECT_EQ(vga.crtc[0x09], 0x41);
    EXPECT_EQ(vga.crtc[0x12], 0x8f);
    EXPECT_EQ(vga.crtc[0x11], 0x8e);
}

// The low five bits hold the scan lines per row less one, so four lines are 3: 41h keeps 40h and
// becomes 43h, and 1Fh keeps nothing and becomes 03h.
TEST_F(player_video_mode_test, set_max_scan_line_keeps_bits_7_to_5_and_sets_four_lines_per_row) {
    struct scan_case {
        u8 before, after;
    };
    for (const scan_case& c : {scan_case{0x41, 0x43}, scan_case{0xc1, 0xc3}, scan_case{0x1f, 0x03}}) {
        SCOPED_TRACE(static_cast<int>(c.before));
        vga.crtc[0x09] = c.before;
        port_writes().clear();
        ASSERT_TRUE(call_guest(player_set_max_scan_line));
        EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(vga.crtc[0x09], c.after);
        // A pair is packed with the index in the low byte and the value above it, so 43h in
        // register 9 reads 4309h.
        EXPECT_EQ(index_value_pairs(port_writes(), 0x3d4), (std::vector<u32>{0x09u | c.after << 8}));
    }
}

TEST_F(player_video_mode_test, set_pel_panning_writes_register_13h_in_half_pixels_after_resetting_the_flip_flop) {
    struct panning_case {
        u32 pixels;
        u8 written;
    };
    // The value is (pixels & 3) x 2: 3 gives 6, 4 wraps to 0, and FFFFFFFFh counts as 3 and gives
    // 6.
    for (const panning_case& c : {panning_case{1, 0x02}, panning_case{3, 0x06}, panning_case{4, 0x00},
                                  panning_case{0, 0x00}, panning_case{0xffffffff, 0x06}}) {
        SCOPED_TRACE(c.pixels);
        vga.attribute_flip_flop = 1;  // a write to 3C0h would be data now
        // A value that no case writes, so a register left untouched is noticed.
        vga.attribute[0x13] = 0x55;
        port_writes().clear();
        regs.eax = c.pixels;
        ASSERT_TRUE(call_guest(player_set_pel_panning));
        EXPECT_EQ(regs.eax, c.written);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        // Index 33h is register 13h with bit 5 set. That bit keeps the display on; an index write
        // without it would blank the screen.
        EXPECT_EQ(port_writes(), (std::vector<screen_port_write>{{0x3c0, 0x33, 0}, {0x3c0, c.written, 0}}));
        EXPECT_EQ(vga.attribute[0x13], c.written);
        EXPECT_EQ(vga.attribute_index, 0x33);
    }
}

}  // namespace
