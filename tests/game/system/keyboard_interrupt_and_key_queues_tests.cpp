// The game's keyboard handler through the real keyboard controller and time
// slice (make and break codes, the E0h prefix, the replay), its install and
// removal, and the two character rings.
#include <string>
#include <vector>

#include "game/main/round_globals.h"
#include "game/system/entries.h"
#include "game/system/key_queues.h"
#include "game/system/timer_state.h"
#include "host/core/descriptors.h"
#include "host/core/interrupts.h"
#include "host/core/ports.h"
#include "host/devices/keyboard.h"
#include "tests/support/runtime_doubles.h"
#include "tests/support/timed_game_fixture.h"

namespace {

// Counts end-of-interrupt commands (20h written to port 20h). The interrupt controller holds back
// further keyboard interrupts until it gets one, so the tests expect exactly one per byte sent.
u32 eoi_writes = 0;
// The observer is a plain function with no context argument, so its count lives at namespace
// scope. The comparison adds 0 or 1, and writes to other ports pass uncounted.
void count_eoi(u32, u16 port, u32 value) { eoi_writes += port == 0x20 && value == 0x20; }

class keyboard_test : public timed_game_fixture {
protected:
    void SetUp() override {
        timed_game_fixture::SetUp();
        eoi_writes = 0;
        set_port_observer(count_eoi);
    }
    void TearDown() override {
        // The observer is global, so it comes off before the base fixture is torn down and cannot
        // count into a later test.
        set_port_observer(nullptr);
        timed_game_fixture::TearDown();
    }
    // The handler installed, the scancode table holding a character for 1Eh
    // ('a') and 48h ('8'), none for 1Dh (Ctrl).
    void install() {
        // The table is indexed by scancode and is filled before the install, which leaves these
        // two entries alone.
        mem_write8(scancode_table::first + 0x1E, 'a');
        mem_write8(scancode_table::first + 0x48, '8');
        ASSERT_TRUE(call_guest(krnx::install_keyboard));
        // The install is not required to keep EAX, so the marker goes back in. The later check
        // that an interrupt preserves EAX depends on it.
        regs.eax = register_marker(reg_eax);
    }
    static u8 key(u32 scancode) { return mem_read8(key_table::first + scancode); }
    // What key_input_queue holds, oldest first.
    static std::string typed() {
        std::string text;
        // Equal indices mean an empty ring, and an index wraps after slot 15: read 14 with write 1
        // gives slots 14, 15 and 0. Nothing is taken out, so repeated calls see the same text.
        for (u32 i = mem_read32(timer_state::key_input_queue_read); i != mem_read32(timer_state::key_input_queue_write);
             i = (i + 1) & 15)
            text += static_cast<char>(mem_read8(key_input_queue::buffer + i));
        return text;
    }

    interrupt_doubles runtime;
};

TEST_F(keyboard_test, install_clears_the_table_and_rings_and_hooks_vector_9) {
    // AAh in the table and 7 in the indices make sure that the zeros checked below come from the
    // install.
    fill_guest_memory(0xAA, key_table::first, key_table::size);
    for (u32 index : {timer_state::key_queue_read, timer_state::key_queue_write, timer_state::key_input_queue_read,
                      timer_state::key_input_queue_write})
        mem_write32(index, 7);
    ASSERT_TRUE(call_guest(krnx::install_keyboard));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(read_guest_bytes(key_table::first, 256), std::vector<u8>(256, 0));
    // The table is cleared by a single helper call that takes the address in EAX, the fill value
    // in EDX and the length in ECX.
    ASSERT_EQ(runtime.fill_pattern.count(), 1u);
    EXPECT_EQ(runtime.fill_pattern.calls()[0].registers.eax, key_table::first);
    EXPECT_EQ(runtime.fill_pattern.calls()[0].registers.edx, 0u);
    EXPECT_EQ(runtime.fill_pattern.calls()[0].registers.ecx, 256u);
    for (u32 index : {timer_state::key_queue_read, timer_state::key_queue_write, timer_state::key_input_queue_read,
                      timer_state::key_input_queue_write})
        EXPECT_EQ(mem_read32(index), 0u);
    // The stored vector is a 32-bit offset followed by a 16-bit selector, hence the read at +4.
    EXPECT_EQ(mem_read32(timer_state::keyboard_handler_vector), krnx::keyboard_isr_address);
    EXPECT_EQ(mem_read16(timer_state::keyboard_handler_vector + 4), flat_code_selector);
    EXPECT_EQ(mem_read32(timer_state::previous_int9_vector), 0xFFFFFE09u);
    EXPECT_EQ(get_pm_vector(9), krnx::keyboard_isr_address);

    ASSERT_TRUE(call_guest(krnx::remove_keyboard));
    // Unlike the install, the removal is not held to preserving EDX.
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(get_pm_vector(9), 0u);
}

TEST_F(keyboard_test, keys_through_the_keyboard_controller_set_and_clear_the_table_and_type_once) {
    install();
    // Taken after the install, so the ESP comparison in the loop covers the key interrupts alone.
    const guest_registers before = regs;
    struct step {
        u32 code;
        int pressed;
        u32 scancode;  // its key_table entry
        u8 held;
        const char* typed_so_far;
    };
    const step steps[] = {
        {0x1E, 1, 0x1E, 1, "a"},    {0x1E, 0, 0x1E, 0, "a"},    {0x1D, 1, 0x1D, 1, "a"},  // Ctrl types nothing
        {0x1D, 0, 0x1D, 0, "a"},    {0xE048, 1, 0x48, 1, "a8"},  // E0h 48h: the keypad's entry and character
        {0xE048, 0, 0x48, 0, "a8"},                              // E0h C8h
    };
    for (const step& s : steps) {
        // Code and direction packed into one number for the failure message: 1Eh pressed gives 61,
        // 1Eh released gives 60.
        SCOPED_TRACE(s.code * 2 + s.pressed);
        // E0h without its top bit is 60h, so the prefix byte lands on this entry. Setting it to 1
        // before each event shows both outcomes: cleared by a prefixed key, left alone by a plain
        // one.
        mem_write8(key_table::first + 0x60, 1);
        type_key_event(s.code, s.pressed);
        EXPECT_EQ(key(s.scancode), s.held);
        // The text is cumulative because nothing takes characters out of the ring during the
        // steps. A make code adds at most one character and a break code adds none.
        EXPECT_EQ(typed(), s.typed_so_far);
        // The E0h prefix counts as the break of scancode 60h.
        EXPECT_EQ(key(0x60), s.code >= 0xE000 ? 0 : 1);
        // A hardware interrupt can arrive between two instructions of the game, so the handler has
        // to give back EAX as well.
        EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.esp, before.esp);
        // Entering the handler turns interrupts off; 1 here shows that the interrupted code's
        // flags came back with the return.
        EXPECT_EQ(regs.if_, 1);
    }
    EXPECT_EQ(eoi_writes, 8u);  // one per byte: 1+1+1+1+2+2
    u16 word = 0;
    // Had the keys gone on to the BIOS handler as well, they would be waiting here.
    EXPECT_EQ(bios_peek_key(word), 0) << "the BIOS buffer stays empty";
    // Each byte raises its own interrupt, and each interrupt loads the data segment once, which
    // gives the same 8 as the acknowledgements.
    EXPECT_EQ(runtime.load_data_segment.count(), 8u);
}

TEST_F(keyboard_test, during_a_replay_playback_keys_are_read_and_acknowledged_but_ignored) {
    install();
    for (i32 state : {3, 4}) {
        SCOPED_TRACE(state);
        eoi_writes = 0;
        mem_write32(round_globals_block::replay_state, static_cast<u32>(state));
        // With the entry at 0, a make code that was not ignored would show up as a changed byte.
        mem_write8(key_table::first + 0x1E, 0);
        // Taken after the last setup write, since writes made from here on are compared.
        guest_memory_snapshot snapshot(0x400000, 0x700000);
        type_key_event(0x1E, 1);
        type_key_event(0x1E, 0);
        // 9Eh is 1Eh with the top bit set, the break code of the second event.
        EXPECT_EQ(keyboard.latch, 0x9E) << "port 60h was read";
        EXPECT_EQ(eoi_writes, 2u);
        // Only the 256 bytes below the starting stack pointer may change, which leaves room for
        // the interrupt frames.
        EXPECT_EQ(snapshot.writes_outside({{program_.initial_esp - 256, 256}}), "") << "table and rings untouched";
    }
    // Below 3 the keys count again.
    mem_write32(round_globals_block::replay_state, 2);
    type_key_event(0x1E, 1);
    EXPECT_EQ(key(0x1E), 1);
    // A single 'a' also shows that the presses made in states 3 and 4 were dropped and not kept
    // for later.
    EXPECT_EQ(typed(), "a");
}

// The two rings behave alike: a table of their four routines.
struct ring {
    const char* name;
    // Returns the oldest character in AL, or 0 in AL when the ring is empty.
    recompiled_fn* get;
    // Takes the character in AL.
    recompiled_fn* put;
    // Guest addresses: the 16 character bytes, then the two 32-bit slot indices.
    u32 buffer, read_index, write_index;
};
const ring rings[] = {
    {"key_queue", &krnx::get_key, &krnx::put_key, key_queue::buffer, timer_state::key_queue_read,
     timer_state::key_queue_write},
    {"key_input_queue", &krnx::get_input_key, &krnx::put_input_key, key_input_queue::buffer,
     timer_state::key_input_queue_read, timer_state::key_input_queue_write},
};

using key_ring_test = game_fixture;

TEST_F(key_ring_test, a_full_ring_keeps_fifteen_and_drops_the_newest) {
    for (const ring& r : rings) {
        SCOPED_TRACE(r.name);
        // Starting at slot 9 makes the characters run across the end of the buffer: 9 + 15 = 24,
        // which wraps to 8.
        mem_write32(r.read_index, 9);
        mem_write32(r.write_index, 9);
        for (u32 n = 1; n <= 16; ++n) {
            // The character sits in AL under three bytes of FFh (the first value is FFFFFF41h), so
            // a put that used more than AL would be noticed.
            regs.eax = 0xFFFFFF00u | ('A' + n - 1);
            ASSERT_TRUE(call_guest(*r.put));
            EXPECT_TRUE(preserved({reg_edx, reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        }
        EXPECT_EQ(mem_read32(r.read_index), 9u);
        // A 16th character would move the write index onto the read index at 9, which means empty.
        // One slot therefore stays unused and the ring holds 15.
        EXPECT_EQ(mem_read32(r.write_index), 8u) << "15 characters, the 16th stepped back";
        std::string got;
        for (u32 n = 0; n < 16; ++n) {
            // A known pattern in EAX tells the two results apart: a character replaces the whole
            // register, an empty ring clears just the low byte.
            regs.eax = 0x12345678;
            ASSERT_TRUE(call_guest(*r.get));
            EXPECT_TRUE(preserved({reg_edx, reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
            if (n < 15) {
                EXPECT_LT(regs.eax, 0x100u) << "the character zero-extended";
                got += static_cast<char>(regs.eax);
            } else {
                EXPECT_EQ(regs.eax, 0x12345600u) << "empty: only AL is set";
            }
        }
        EXPECT_EQ(got, "ABCDEFGHIJKLMNO");
    }
}

TEST_F(key_ring_test, a_put_of_0_changes_nothing) {
    for (const ring& r : rings) {
        SCOPED_TRACE(r.name);
        mem_write32(r.read_index, 3);
        mem_write32(r.write_index, 5);
        // AL is 0 while AH is 41h, so the test for 0 must look at AL alone. A stored 0 could not
        // be told from the answer of an empty ring.
        regs.eax = 0x4100;
        guest_memory_snapshot snapshot(0x400000, 0x700000);
        ASSERT_TRUE(call_guest(*r.put));
        EXPECT_EQ(snapshot.writes_outside({{program_.initial_esp - 16, 16}}), "");
        EXPECT_EQ(regs.eax, 0x4100u);
    }
}

TEST_F(key_ring_test, flushing_zeroes_key_input_queue_and_empties_key_queue_only_when_asked) {
    // flush_key_queues empties key_queue at its read index and goes on into
    // flush_key_input_queue, which alone leaves key_queue as it is.
    struct flush_case {
        const char* name;
        recompiled_fn* flush;
        // The write index expected afterwards: 6 is the read index, so the ring is empty; 11 is
        // the value set below, so its five characters remain.
        u32 key_queue_write;
    } const cases[] = {
        {"flush_key_queues", &krnx::flush_key_queues, 6},
        {"flush_key_input_queue", &krnx::flush_key_input_queue, 11},
    };
    for (const flush_case& c : cases) {
        SCOPED_TRACE(c.name);
        mem_write32(timer_state::key_queue_read, 6);
        mem_write32(timer_state::key_queue_write, 11);
        mem_write32(timer_state::key_input_queue_read, 2);
        mem_write32(timer_state::key_input_queue_write, 4);
        // Gives the ring a real character at its read index, so that the empty answer at the end
        // is due to the flush.
        mem_write8(key_input_queue::buffer + 2, 'x');
        guest_memory_snapshot snapshot(0x400000, 0x700000);
        ASSERT_TRUE(call_guest(*c.flush));
        // The character buffers are not in this list: a flush moves indices and leaves the old
        // characters where they are. The read index of key_queue is missing too, as it must not
        // change.
        EXPECT_EQ(snapshot.writes_outside({{timer_state::key_queue_write, 4},
                                           {timer_state::key_input_queue_read, 4},
                                           {timer_state::key_input_queue_write, 4},
                                           {program_.initial_esp - 16, 16}}),
                  "");
        EXPECT_EQ(regs.eax, 0u);
        EXPECT_TRUE(preserved({reg_edx, reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(mem_read32(timer_state::key_queue_read), 6u);
        EXPECT_EQ(mem_read32(timer_state::key_queue_write), c.key_queue_write);
        EXPECT_EQ(mem_read32(timer_state::key_input_queue_read), 0u);
        EXPECT_EQ(mem_read32(timer_state::key_input_queue_write), 0u);
        regs.eax = 0x12345678;
        ASSERT_TRUE(call_guest(krnx::get_input_key));
        EXPECT_EQ(regs.eax, 0x12345600u) << "the flushed queue reads as empty";
    }
}

}  // namespace
