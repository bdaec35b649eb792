// The player keyboard through the real keyboard controller, interrupt
// controller, DOS vectors and time slice: make and break codes in both halves
// of the table, the E0h prefix, the acknowledgements, the handler's register
// contract, installing and removing, and the table's two accessors.
#include <vector>

#include "host/core/descriptors.h"
#include "host/core/interrupts.h"
#include "host/core/time_slice.h"
#include "host/devices/keyboard.h"
#include "player/main/entries.h"
#include "player/screen/entries.h"
#include "player/screen/player_key_table.h"
#include "tests/player/screen/player_interrupts_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace zuzi;

u8 entry(u32 index) { return mem_read8(player_key_table::first + index); }
u32 prefix() { return mem_read32(player_e0_prefix::address); }

// Raw bytes into the controller's queue, each delivered with an IRQ 1 of
// its own by the time slice.
void type_bytes(std::initializer_list<u8> bytes) {
    for (u8 b : bytes) {
        keyboard.ring[keyboard.ring_write & (scancode_ring_size - 1)] = b;
        keyboard.ring_write = (keyboard.ring_write + 1) & (scancode_ring_size - 1);
        deliver_queued_keyboard_bytes();
    }
}

class player_keyboard_test : public player_interrupts_fixture {
protected:
    void install() {
        ASSERT_TRUE(call_guest(player_install_keyboard));
        regs.eax = register_marker(reg_eax);
        recorded_port_writes.clear();
    }
    // player_key_state; EXPECTs that it changed nothing but EAX.
    static u32 key_state(u32 index) {
        regs.eax = index;
        EXPECT_TRUE(call_guest(player_key_state));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
};

TEST_F(player_keyboard_test, install_clears_every_entry_and_hooks_vector_9_and_remove_puts_it_back) {
    fill_guest_memory(0xAA, player_key_table::first, player_key_table::size);
    mem_write32(player_e0_prefix::address, 1);
    regs.if_ = 0;
    guest_memory_snapshot snapshot(0x400000, 0x500000);
    ASSERT_TRUE(call_guest(player_install_keyboard));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(regs.if_, 1) << "the vector call ends with interrupts on";
    EXPECT_EQ(read_guest_bytes(player_key_table::first, player_key_table::size),
              std::vector<u8>(player_key_table::size, 0));
    EXPECT_EQ(prefix(), 1u) << "the prefix is not reset";
    EXPECT_EQ(mem_read16(saved_keyboard_vector::selector), flat_code_selector);
    EXPECT_EQ(mem_read32(saved_keyboard_vector::offset), 0xFFFFFE09u) << "the host's default handler";
    EXPECT_EQ(get_pm_vector(9), player_keyboard_isr_address);
    EXPECT_EQ(snapshot.writes_outside({{player_key_table::first, player_key_table::size},
                                       {saved_keyboard_vector::selector, 2},
                                       {saved_keyboard_vector::offset, 4},
                                       {regs.esp - 128, 128}}),
              "");

    regs.if_ = 0;
    ASSERT_TRUE(call_guest(player_remove_keyboard));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(regs.if_, 1);
    EXPECT_EQ(get_pm_vector(9), 0u) << "the built-in handler again";

    // A handler the program had before comes back as it was.
    set_pm_vector(9, print_usage_address);
    install();
    EXPECT_EQ(mem_read32(saved_keyboard_vector::offset), print_usage_address);
    ASSERT_TRUE(call_guest(player_remove_keyboard));
    EXPECT_EQ(get_pm_vector(9), print_usage_address);
}

TEST_F(player_keyboard_test, keys_through_the_controller_follow_the_table_and_are_never_passed_on) {
    install();
    const guest_registers before = regs;
    struct step {
        u32 code;
        int pressed;
        u32 index;  // its table entry
        u8 held;
        u32 bytes;  // bytes the controller sends for it
    };
    const step steps[] = {
        {0x01, 1, 0x01, 1, 1},    // Esc
        {0x01, 0, 0x01, 0, 1},    //
        {0x1D, 1, 0x1D, 1, 1},    // left Ctrl, held through the right one
        {0xE01D, 1, 0x9D, 1, 2},  // right Ctrl: E0h 1Dh
        {0xE01D, 0, 0x9D, 0, 2},  // E0h 9Dh
        {0xE048, 1, 0xC8, 1, 2},  // the cursor key, not the keypad's 48h
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.code * 2 + s.pressed);
        recorded_port_writes.clear();
        type_key_event(s.code, s.pressed);
        EXPECT_EQ(entry(s.index), s.held);
        EXPECT_EQ(key_state(s.index), s.held);
        regs.eax = register_marker(reg_eax);
        EXPECT_EQ(entry(0x1D), s.code == 0x01 ? 0 : 1) << "left Ctrl";
        EXPECT_EQ(entry(0x48), 0);
        EXPECT_EQ(prefix(), 0u);
        // Each byte: port 61h pulsed, then the specific end of interrupt.
        std::vector<port_write> expected;
        for (u32 b = 0; b < s.bytes; ++b)
            expected.insert(expected.end(), {{0x61, 0xA0, 0}, {0x61, 0x20, 0}, {0x20, 0x61, 0}});
        EXPECT_EQ(recorded_port_writes, expected);
        EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.esp, before.esp);
        EXPECT_EQ(regs.if_, 1);
    }
    u16 word = 0;
    EXPECT_EQ(bios_peek_key(word), 0) << "nothing reached the BIOS buffer";
    EXPECT_EQ(interrupt_jump_depth(), 0u);
}

TEST_F(player_keyboard_test, raw_bytes_and_the_prefix_rules) {
    install();
    struct step {
        u8 byte;
        u32 index;  // the entry it writes, or 256 for none
        u8 value;
        u32 prefix_after;
    };
    const step steps[] = {
        {0xE0, 256, 0, 1},   // a prefix writes nothing
        {0xE0, 0xE0, 0, 0},  // an E0h after E0h: the break of 128 + 60h
        {0x1E, 0x1E, 1, 0},  // the lower half again
        {0xE1, 0x61, 0, 0},  // any other byte with bit 7 set is a break
        {0xFA, 0x7A, 0, 0},  //
        {0xE0, 256, 0, 1},   //
        {0xFF, 0xFF, 0, 0},  // entry 128 + 7Fh
        {0xE0, 256, 0, 1},   //
        {0x7F, 0xFF, 1, 0},  //
        {0x9E, 0x1E, 0, 0},  //
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.byte);
        // The entry it writes holds the other value first.
        if (s.index < 256) mem_write8(player_key_table::first + s.index, s.value ? 0 : 1);
        const std::vector<u8> table_before = read_guest_bytes(player_key_table::first, player_key_table::size);
        recorded_port_writes.clear();
        type_bytes({s.byte});
        std::vector<u8> expected = table_before;
        if (s.index < 256) expected[s.index] = s.value;
        EXPECT_EQ(read_guest_bytes(player_key_table::first, player_key_table::size), expected);
        EXPECT_EQ(prefix(), s.prefix_after);
        EXPECT_EQ(writes_to(0x61).size(), 2u);
        EXPECT_EQ(writes_to(0x20), (std::vector<port_write>{{0x20, 0x61, 0}}));
    }
}

TEST_F(player_keyboard_test, the_entry_saves_everything_and_runs_the_body_on_the_data_selector) {
    install();
    recording_double body(player_handle_scancode);
    load_seg(seg_ds, flat_data2_selector);
    load_seg(seg_es, psp_selector);
    load_seg(seg_fs, environment_selector);
    load_seg(seg_gs, bios_data_selector);
    regs.eax = register_marker(reg_eax);
    regs.cf = 1, regs.sf = 1, regs.df = 1;
    const guest_registers before = regs;
    const u32 flags_before = pushf_value();
    type_key_event(0x1E, 1);
    ASSERT_EQ(body.count(), 1u);
    const recorded_call& call = body.calls()[0];
    EXPECT_EQ(call.return_address, 0x407e3cu);
    EXPECT_EQ(call.registers.ds, 0x178);
    EXPECT_EQ(call.registers.es, 0x178);
    EXPECT_EQ(call.registers.fs, 0x178);
    EXPECT_EQ(call.registers.gs, bios_data_selector);
    EXPECT_EQ(call.registers.df, 0);
    EXPECT_EQ(call.registers.if_, 0);
    // Under the return address: GS, FS, ES, DS, then the push-all frame.
    EXPECT_EQ(call.arguments[0], bios_data_selector);
    EXPECT_EQ(call.arguments[3], flat_data2_selector);
    EXPECT_EQ(call.arguments[4], register_marker(reg_edi));
    EXPECT_EQ(call.arguments[7], before.esp - 12) << "ESP at the entry, below the interrupt frame";

    EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(regs.esp, before.esp);
    EXPECT_EQ(pushf_value(), flags_before);
    EXPECT_EQ(regs.ds, flat_data2_selector);
    EXPECT_EQ(regs.es, psp_selector);
    EXPECT_EQ(regs.fs, environment_selector);
    EXPECT_EQ(regs.gs, bios_data_selector);
    EXPECT_EQ(regs.gs_base, before.gs_base);
}

TEST_F(player_keyboard_test, the_body_leaves_61h_in_eax_and_keeps_ebx_ecx_edx) {
    keyboard.latch = 0x1E;  // the byte at port 60h
    ASSERT_TRUE(call_guest(player_handle_scancode));
    EXPECT_EQ(regs.eax, 0x61u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(entry(0x1E), 1);
}

TEST_F(player_keyboard_test, key_state_and_clear_key_state_take_indices_up_to_255_only) {
    for (u32 i = 0; i < player_key_table::size; ++i) mem_write8(player_key_table::first + i, i & 1);
    struct row {
        u32 index, state;
    };
    for (const row& r : {row{1, 1}, row{0x1E, 0}, row{0x7F, 1}, row{0x9D, 1}, row{255, 1}, row{256, 0}, row{0x1001, 0},
                         row{0xFFFFFFFF, 0}, row{0x80000001, 0}}) {
        SCOPED_TRACE(r.index);
        EXPECT_EQ(key_state(r.index), r.state);
    }

    struct clear_row {
        u32 index;
        bool clears;
    };
    for (const clear_row& r : {clear_row{1, true}, clear_row{255, true}, clear_row{256, false},
                               clear_row{0xFFFFFFFF, false}, clear_row{0x80000001, false}}) {
        SCOPED_TRACE(r.index);
        guest_memory_snapshot snapshot(0x400000, 0x500000);
        regs.eax = r.index;
        ASSERT_TRUE(call_guest(player_clear_key_state));
        EXPECT_EQ(regs.eax, r.index);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        if (r.clears) {
            EXPECT_EQ(entry(r.index), 0);
            EXPECT_EQ(snapshot.writes_outside({{player_key_table::first + r.index, 1}, {regs.esp - 4, 4}}), "");
        } else {
            EXPECT_EQ(snapshot.writes_outside({{regs.esp - 4, 4}}), "");
        }
    }
}

}  // namespace
