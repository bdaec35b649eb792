// The sound system's PC services on the real run-time interrupt calls, DOS
// vectors, DPMI host, interrupt controllers, interval timer, BIOS clock and
// VGA DAC: what each routine asks the service for, what it gives back, its
// register contract and the caller's interrupt flag afterwards.
#include <vector>

#include "host/core/descriptors.h"
#include "host/core/interrupts.h"
#include "host/core/memory_pools.h"
#include "host/core/pic.h"
#include "host/core/ports.h"
#include "host/core/programs.h"
#include "host/devices/bios.h"
#include "host/devices/pit.h"
#include "host/devices/vga.h"
#include "player/screen/entries.h"
#include "player/sound/entries.h"
#include "runtime/entries.h"
#include "runtime/rt_register_block.h"
#include "runtime/rt_segment_block.h"
#include "tests/player/screen/player_interrupts_fixture.h"
#include "tests/support/guest_memory.h"
#include "tests/support/runtime_doubles.h"

namespace {

using namespace zuzi;

// Each test loads the guest registers itself, runs a routine through call_guest, and compares
// registers, guest memory, recorded port writes or host device state with what it expects.
// pc_services_test wraps the calls that recur and checks which registers survive them, while
// segment_call_recorder keeps what the DOS vector calls hand to the interrupt service. DMA sizing
// is tested against a replaced allocator and then against the host's own pool. The two slots are
// guest addresses where the vector readers store their results, and both lie inside the 0x400000
// to 0x600000 range that the snapshots watch for stray writes.
constexpr u32 selector_slot = 0x500000;  // u16 (the segment for the real-mode pair)
constexpr u32 offset_slot = 0x500010;    // u32 (u16 for the real-mode pair)

// rt_call_interrupt_seg run for real after the blocks it was given are noted.
class segment_call_recorder {
public:
    // The blocks are copied out before the call goes through, because the routines pass one
    // register block for both input and output. After the call the values asked for could no
    // longer be read from it.
    segment_call_recorder()
        : double_(rt_call_interrupt_seg, [this](const recorded_call& call) {
              block_eax = mem_read32(call.registers.edx + rt_register_block::eax);
              block_edx = mem_read32(call.registers.edx + rt_register_block::edx);
              es = mem_read16(call.registers.ecx + rt_segment_block::es);
              ds = mem_read16(call.registers.ecx + rt_segment_block::ds);
          }) {}
    const pass_through& calls() const { return double_; }
    u32 block_eax = 0, block_edx = 0;
    // The tests expect 0 in the segment register a call does not use. Starting from FFFFh means a
    // 0 can only have been read from the block.
    u16 es = 0xFFFF, ds = 0xFFFF;

private:
    // Declared last, so the fields its callback writes are initialised before it and outlive it.
    pass_through double_;
};

class pc_services_test : public player_interrupts_fixture {
protected:
    // Returns the offset, which comes back both in EAX and in offset_slot; the selector is left in
    // selector_slot for the test to read. EBX and EDX carry the two addresses in and are not
    // checked afterwards.
    u32 get_vector(u32 vector) {
        regs.eax = vector;
        regs.ebx = selector_slot;
        regs.edx = offset_slot;
        EXPECT_TRUE(call_guest(player_sound_get_vector));
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.eax, mem_read32(offset_slot));
        return regs.eax;
    }
    // The caller chooses all three values in full width, so a test can put rubbish in the upper
    // halves and see which bits are used.
    void set_vector(u32 vector, u32 selector, u32 offset) {
        regs.eax = vector;
        regs.ebx = selector;
        regs.edx = offset;
        EXPECT_TRUE(call_guest(player_sound_set_vector));
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
    // A routine that changes EAX only; EAX afterwards.
    u32 call_eax_only(recompiled_fn routine, u32 eax) {
        regs.eax = eax;
        EXPECT_TRUE(call_guest(routine));
        // The interrupt flag is not part of this list, so tests that care about it compare
        // regs.if_ themselves.
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
};

// The drivers hook interrupt line n on vector 8 + n: the timer, the
// keyboard, the Sound Blaster's line 7.
TEST_F(pc_services_test, a_hooked_vector_reads_back_and_the_default_marker_unhooks_it) {
    for (u32 line : {0u, 1u, 7u}) {
        const u32 vector = 8 + line;
        SCOPED_TRACE(vector);
        const u8 interrupt_flag = regs.if_;
        // Taken anew for each vector, so the hooking done in the previous pass does not count as a
        // stray write.
        guest_memory_snapshot snapshot(0x400000, 0x600000);
        // For the timer, vector 8, this is FFFFFE08h. The offset itself names the vector, so a
        // program can save it and later put it back.
        EXPECT_EQ(get_vector(vector), 0xFFFFFE00u + vector) << "not hooked: the host's default";
        EXPECT_EQ(mem_read16(selector_slot), flat_code_selector);
        // Apart from the two results, only the 64 bytes below the stack pointer may change, which
        // leaves room for the routine's own pushes and blocks.
        EXPECT_EQ(snapshot.writes_outside({{selector_slot, 2}, {offset_slot, 4}, {regs.esp - 64, 64}}), "");

        set_vector(vector, flat_code_selector, player_keyboard_isr_address);
        // Looks at the host's table directly, so a get and a set that were wrong in the same way
        // could not hide each other.
        EXPECT_EQ(get_pm_vector(static_cast<u8>(vector)), player_keyboard_isr_address);
        EXPECT_EQ(get_vector(vector), player_keyboard_isr_address);
        EXPECT_EQ(mem_read16(selector_slot), flat_code_selector);
        EXPECT_EQ(regs.if_, interrupt_flag) << "interrupts as the caller had them";

        // Restores the value the first read returned, as a driver does on its way out. The host
        // must then hold 0, its mark for no handler, and not the marker as an address to call.
        set_vector(vector, flat_code_selector, 0xFFFFFE00u + vector);
        EXPECT_EQ(get_pm_vector(static_cast<u8>(vector)), 0u);
    }
}

TEST_F(pc_services_test, the_vector_calls_pass_one_block_and_add_the_function_to_the_whole_of_eax) {
    {
        segment_call_recorder dos;
        // With interrupts off on entry, a routine that switched them on before its call would show
        // up in the recorded flag.
        regs.if_ = 0;
        get_vector(0x0F);
        ASSERT_EQ(dos.calls().count(), 1u);
        const recorded_call& call = dos.calls().calls()[0];
        EXPECT_EQ(call.registers.eax, 0x21u);
        EXPECT_EQ(call.registers.edx, call.registers.ebx) << "one block in and out";
        // The segment block follows the register block directly, so the two must stay adjacent in
        // the caller's frame.
        EXPECT_EQ(call.registers.ecx, call.registers.edx + rt_register_block::size);
        EXPECT_EQ(call.registers.if_, 0) << "interrupts are not touched";
        EXPECT_EQ(call.return_address, player_sound_get_vector_address);
        // Function 35h in AH and the vector in AL: 3500h + 0Fh = 350Fh.
        EXPECT_EQ(dos.block_eax, 0x350Fu);
        EXPECT_EQ(dos.es, 0);
        EXPECT_EQ(dos.ds, 0);
    }
    {
        segment_call_recorder dos;
        // The vector has a ninth bit and the selector a dirty upper half, to show how much of each
        // register is used. 2500h + 10Fh = 260Fh, so the carry out of AL alters the function
        // number.
        set_vector(0x10F, 0xABCD0170, 0x40fb00);
        ASSERT_EQ(dos.calls().count(), 1u);
        const recorded_call& call = dos.calls().calls()[0];
        EXPECT_EQ(call.registers.eax, 0x21u);
        EXPECT_EQ(call.registers.edx, call.registers.ebx);
        EXPECT_EQ(call.return_address, player_sound_set_vector_address);
        EXPECT_EQ(dos.block_eax, 0x260Fu) << "a vector above 255 reaches AH";
        EXPECT_EQ(dos.block_edx, 0x40fb00u);
        EXPECT_EQ(dos.ds, 0x0170) << "BX only";
        EXPECT_EQ(dos.es, 0);
        EXPECT_EQ(get_pm_vector(0x0F), 0u) << "DOS saw function 26h, not 25h";
    }
}

TEST_F(pc_services_test, a_real_mode_vector_comes_as_segment_and_offset_from_dpmi) {
    // The high word is the segment and the low word the offset, so this vector stands for
    // 0F00:0ABC.
    dpmi_vectors.real_mode[0x23] = 0x0F00'0ABCu;
    call_interrupt_double dpmi;
    guest_memory_snapshot snapshot(0x400000, 0x600000);
    regs.eax = 0xFFFFFF23;  // AL only
    regs.ebx = selector_slot;
    regs.edx = offset_slot;
    ASSERT_TRUE(call_guest(player_sound_get_real_vector));
    EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(mem_read16(selector_slot), 0x0F00) << "the segment";
    EXPECT_EQ(mem_read16(offset_slot), 0x0ABC) << "the offset";
    // Just the low word is compared; the test makes no claim about the upper half of EAX.
    EXPECT_EQ(lo16(regs.eax), 0x0ABC) << "the returned edx";
    // Two bytes at the offset slot, where the protected-mode read is allowed four. Storing a dword
    // here would overwrite whatever follows the caller's u16.
    EXPECT_EQ(snapshot.writes_outside({{selector_slot, 2}, {offset_slot, 2}, {regs.esp - 64, 64}}), "");
    ASSERT_EQ(dpmi.inputs.size(), 1u);
    // DPMI function 0200h reads a real-mode vector and takes its number in BL, which is why just
    // the low byte of the second input is compared.
    EXPECT_EQ(dpmi.inputs[0][0], 0x0200u);
    EXPECT_EQ(lo8(dpmi.inputs[0][1]), 0x23);
    const recorded_call& call = dpmi.call_interrupt.calls()[0];
    EXPECT_EQ(call.registers.eax, 0x31u);
    EXPECT_EQ(call.registers.edx, call.registers.ebx);
    EXPECT_EQ(call.return_address, player_sound_get_real_vector_address);
}

TEST_F(pc_services_test, conventional_memory_is_asked_for_in_whole_paragraphs) {
    call_interrupt_double dpmi;
    struct row {
        u32 size, paragraphs;
    };
    u32 previous_end = 0;
    // Sizes round up to 16 bytes: 17 needs 2 paragraphs, 1000 needs 63 (1008 bytes), and 1001h,
    // which is 4097, needs 257.
    for (const row& r : {row{1, 1}, row{16, 1}, row{17, 2}, row{1000, 63}, row{0x1001, 257}}) {
        SCOPED_TRACE(r.size);
        // Cleared so that entry 0 belongs to this pass. The double's list of calls is not cleared,
        // hence back() further down.
        dpmi.inputs.clear();
        const u32 block = call_eax_only(player_sound_alloc_conventional, r.size);
        ASSERT_EQ(dpmi.inputs.size(), 1u);
        EXPECT_EQ(dpmi.inputs[0][0], 0x0100u);
        EXPECT_EQ(dpmi.inputs[0][1], r.paragraphs);
        EXPECT_EQ(dpmi.call_interrupt.calls().back().registers.eax, 0x31u);
        // The routine returns a linear address, not a segment, so it is compared with the pool's
        // byte limits and must be a multiple of 16.
        EXPECT_EQ(block % 16, 0u);
        EXPECT_GE(block, conventional_pool_start);
        EXPECT_LE(block + 16 * r.paragraphs, conventional_pool_end);
        EXPECT_GE(block, previous_end) << "a block of its own";
        // Nothing is freed between passes, so the next block has to start at or after this end.
        previous_end = block + 16 * r.paragraphs;
    }
    // More than is free: the carry gives 0.
    EXPECT_EQ(call_eax_only(player_sound_alloc_conventional, pool_largest_free(conventional_pool) + 16), 0u);
}

TEST_F(pc_services_test, a_dma_buffer_is_the_half_of_its_block_that_crosses_no_64_kb_page) {
    struct row {
        u32 size, alignment, block, request, result;
    };
    // The size is first rounded up to the alignment, then doubled, with alignment - 1 added for
    // slack: 1000 becomes 1024, and 2 * 1024 + 255 = 2303. The block is aligned upwards and the
    // first half is used if it stays in one page. From 1FD10h the aligned start is 1FE00h, whose
    // 1024 bytes run to 201FFh, so the result moves on by 400h to 20200h. For sizes up to 32 KB
    // the second half cannot reach another page boundary.
    const row rows[] = {
        {1000, 256, 0x1FB10, 2303, 0x1FC00},  // 1FC00-1FFFF: within one page
        {1000, 256, 0x1FD10, 2303, 0x20200},  // 1FE00-201FF crosses: the second half
        {1024, 256, 0x1FC00, 2303, 0x1FC00},  // aligned already
        {32768, 256, 0x18010, 65791, 0x20100},
        {64, 32, 0x2FFC0, 159, 0x2FFC0},  // 2FFC0-2FFFF ends on the page's last byte
    };
    u32 next_block = 0;
    // Stands in for the allocator and answers with next_block, captured by reference, so each row
    // decides where its block lies.
    recording_double alloc(player_sound_alloc_conventional, 0, [&](const recorded_call&) { regs.eax = next_block; });
    for (const row& r : rows) {
        SCOPED_TRACE(r.block);
        next_block = r.block;
        regs.eax = r.size;
        regs.edx = r.alignment;
        ASSERT_TRUE(call_guest(player_sound_alloc_dma_buffer));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(alloc.calls().back().registers.eax, r.request);
        EXPECT_EQ(alloc.calls().back().return_address, player_sound_alloc_dma_buffer_address);
        EXPECT_EQ(regs.eax, r.result);
        // On success EDX returns the buffer too, so a caller cannot count on its alignment
        // argument surviving.
        EXPECT_EQ(regs.edx, r.result);
    }
    // A failed allocation. Zero aligned upwards is still zero, so EAX alone would not show that
    // the routine stopped early; the unchanged EDX does.
    next_block = 0;
    regs.eax = 1000;
    regs.edx = 256;
    ASSERT_TRUE(call_guest(player_sound_alloc_dma_buffer));
    EXPECT_EQ(regs.eax, 0u);
    EXPECT_EQ(regs.edx, 256u) << "the alignment stays";
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
}

TEST_F(pc_services_test, dma_buffers_from_the_dpmi_host_stay_inside_their_block_and_one_page) {
    // The buffers are never given back, so the pool must hold all four requests at once: 2303 +
    // 8447 + 33023 + 65791 = 109564 bytes.
    for (u32 size : {1000u, 4096u, 16384u, 32768u}) {
        SCOPED_TRACE(size);
        const u32 free_before = pool_total_free(conventional_pool);
        regs.eax = size;
        regs.edx = 256;
        ASSERT_TRUE(call_guest(player_sound_alloc_dma_buffer));
        const u32 buffer = regs.eax;
        ASSERT_NE(buffer, 0u);
        EXPECT_EQ(buffer % 256, 0u);
        // The first and last byte must share their upper address bits, because the PC's DMA
        // controller keeps the page fixed while its 16-bit address counts.
        EXPECT_EQ(buffer >> 16, (buffer + size - 1) >> 16) << "one 64 KB page";
        EXPECT_GE(buffer, conventional_pool_start);
        EXPECT_LE(buffer + size, conventional_pool_end);
        // A lower bound only. For 1000 bytes it asks for 2255, while the request itself is 2303
        // because the size is rounded first.
        EXPECT_LE(pool_total_free(conventional_pool) + 2 * size + 255, free_before) << "both halves taken";
    }
}

TEST_F(pc_services_test, the_pic_masks_go_slave_first_with_interrupts_as_they_were) {
    for (const u8 flag : {0, 1}) {
        SCOPED_TRACE(flag);
        regs.if_ = flag;
        recorded_port_writes.clear();
        // AH holds the slave's mask and AL the master's, and the upper word is ignored. EAX comes
        // back as the master mask alone, with everything above AL cleared.
        EXPECT_EQ(call_eax_only(player_set_pic_masks, 0x1234FEF8), 0xF8u);
        // The third field is the interrupt flag at the moment of the write, so this also shows
        // that the routine does not disable interrupts around the pair.
        EXPECT_EQ(recorded_port_writes, (std::vector<port_write>{{0xA1, 0xFE, flag}, {0x21, 0xF8, flag}}));
        EXPECT_EQ(pic.mask[0], 0xF8);
        EXPECT_EQ(pic.mask[1], 0xFE);
        EXPECT_EQ(regs.if_, flag);
    }
    // The player's mask reader gives back the same word.
    ASSERT_TRUE(call_guest(player_get_pic_masks));
    EXPECT_EQ(regs.eax, 0xFEF8u);
}

TEST_F(pc_services_test, a_rate_becomes_the_truncated_divisor_kept_within_16_bits) {
    struct row {
        u32 rate, divisor;
    };
    // 1193180 / 200 = 5965.9, cut to 5965. At 18 Hz the quotient is 66287, too big for 16 bits, so
    // it becomes 0, which the timer counts as 65536. Above 1193180 Hz the quotient is 0 and is
    // raised to 1, since a 0 there would select the slowest rate instead of the fastest.
    for (const row& r : {row{200, 5965}, row{18, 0}, row{19, 62798}, row{1, 0}, row{1193180, 1}, row{2000000, 1},
                         row{0xFFFFFFFF, 1}, row{596590, 2}, row{596591, 1}}) {
        SCOPED_TRACE(r.rate);
        EXPECT_EQ(call_eax_only(player_pit_divisor_for_rate, r.rate), r.divisor);
    }
}

TEST_F(pc_services_test, a_divisor_becomes_the_rate_it_really_gives) {
    struct row {
        u32 divisor, rate;
    };
    // A divisor of 0 counts as 65536: 1193180 / 65536 = 18.2, cut to 18. Only the low 16 bits
    // matter, so ABCD174Dh is read as 174Dh = 5965.
    for (const row& r :
         {row{0, 18}, row{5965, 200}, row{1, 1193180}, row{62798, 19}, row{0xFFFF, 18}, row{0xABCD'174D, 200}}) {
        SCOPED_TRACE(r.divisor);
        EXPECT_EQ(call_eax_only(player_pit_rate_for_divisor, r.divisor), r.rate);
    }
}

TEST_F(pc_services_test, pit0_is_programmed_with_interrupts_off_and_the_flag_given_back) {
    struct row {
        u32 eax;
        u8 low, high;
        u32 pit_divisor;
    };
    for (const u8 flag : {0, 1}) {
        for (const row& r : {row{0x5965'174D, 0x4D, 0x17, 5965}, row{0, 0, 0, 65536}, row{0xFFFF'0001, 1, 0, 1}}) {
            SCOPED_TRACE(r.eax);
            SCOPED_TRACE(flag);
            regs.if_ = flag;
            recorded_port_writes.clear();
            // EAX returns the high byte, the last value sent to the port.
            EXPECT_EQ(call_eax_only(player_program_pit0, r.eax), r.high);
            // The flag is 0 at every write even when the caller had interrupts on. The divisor
            // travels as two bytes, and a handler using the same counter between them would upset
            // the pair.
            EXPECT_EQ(recorded_port_writes,
                      (std::vector<port_write>{{0x43, 0x34, 0}, {0x40, r.low, 0}, {0x40, r.high, 0}}));
            EXPECT_EQ(regs.if_, flag);
            // Shows that the host timer took both halves in the right order, and that a written 0
            // runs as 65536.
            EXPECT_EQ(pit.divisor, r.pit_divisor);
        }
    }
}

TEST_F(pc_services_test, the_timer_rate_set_is_the_rate_the_pit_will_give) {
    struct row {
        u32 rate;
        u8 low, high;
        u32 pit_divisor, obtained;
    };
    // The caller gets the rate obtained, not the one asked for: 10 Hz would need a divisor of
    // 119318, so the timer runs at its slowest and 18 is returned. For 70 Hz the divisor is 17045,
    // or 4295h, sent as 95h and then 42h.
    for (const row& r : {row{200, 0x4D, 0x17, 5965, 200}, row{19, 0x4E, 0xF5, 62798, 19}, row{10, 0, 0, 65536, 18},
                         row{70, 0x95, 0x42, 17045, 70}}) {
        SCOPED_TRACE(r.rate);
        recorded_port_writes.clear();
        EXPECT_EQ(call_eax_only(player_set_timer_rate, r.rate), r.obtained);
        EXPECT_EQ(recorded_port_writes,
                  (std::vector<port_write>{{0x43, 0x34, 0}, {0x40, r.low, 0}, {0x40, r.high, 0}}));
        EXPECT_EQ(pit.divisor, r.pit_divisor);
        EXPECT_EQ(regs.if_, 1);
    }
}

TEST_F(pc_services_test, the_tick_wait_returns_once_the_bios_count_has_moved_on) {
    fake_clock_read_step = 100;  // the host clock moves on while the guest polls
    for (const u8 flag : {1, 0}) {
        SCOPED_TRACE(flag);
        regs.if_ = flag;
        mem_write32(bda_tick_count, 0x1000);
        const u32 before = mem_read32(bda_tick_count);
        const u64 start = fake_clock_now;
        cycle_budget = 1;  // a time slice at the first back edge
        // EAX comes back holding the address of the tick count, not the count itself.
        EXPECT_EQ(call_eax_only(player_wait_tick, 0), bda_tick_count);
        EXPECT_EQ(mem_read32(bda_tick_count), before + 1) << "the first change ends the wait";
        // A tick lasts 65536 / 1193180 s, about 54925 microseconds. The extra 1000 allows for the
        // clock moving 100 at each read.
        EXPECT_LE(fake_clock_now - start, 54925u + 1000u) << "at most one tick";
        EXPECT_EQ(regs.if_, flag);
    }
}

TEST_F(pc_services_test, every_entry_of_the_raster_colour_writes_one_dac_entry) {
    struct row {
        u32 address;
        u8 entry, red, green, blue;
    };
    for (const row& r : {row{0x40a570, 0, 63, 0, 0}, row{0x40ad70, 5, 12, 34, 56}, row{0x40f580, 255, 0, 63, 1}}) {
        SCOPED_TRACE(r.address);
        const entry_record* entry = entry_lookup(r.address);
        ASSERT_NE(entry, nullptr);
        // Three different guest addresses must lead to the same host function.
        EXPECT_EQ(entry->function, &set_raster_colour);
        for (const u8 flag : {0, 1}) {
            regs.if_ = flag;
            recorded_port_writes.clear();
            // Each argument is a byte in the low part of its register: entry in EAX, red in EDX,
            // green in EBX, blue in ECX. The rubbish above them must not reach the ports.
            regs.eax = 0x11223300 | r.entry;
            regs.edx = 0x44556600 | r.red;
            regs.ebx = 0x77889900 | r.green;
            regs.ecx = 0xAABBCC00 | r.blue;
            const u32 ebx = regs.ebx, ecx = regs.ecx;
            ASSERT_TRUE(call_guest(*entry->function));
            EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
            EXPECT_EQ(regs.ebx, ebx);
            EXPECT_EQ(regs.ecx, ecx);
            // EDX is left holding the DAC data port, so red is lost to the caller while green and
            // blue survive.
            EXPECT_EQ(regs.edx, 0x3C9u);
            EXPECT_EQ(regs.eax, 0x11223300u | r.blue) << "AL = blue";
            EXPECT_EQ(regs.if_, flag);
            // The entry number goes to the index port once, and the three components follow
            // through the data port in the order red, green, blue. The DAC counts them itself, so
            // a missing or extra write would shift every later colour.
            EXPECT_EQ(
                recorded_port_writes,
                (std::vector<port_write>{
                    {0x3C8, r.entry, flag}, {0x3C9, r.red, flag}, {0x3C9, r.green, flag}, {0x3C9, r.blue, flag}}));
            const dac_colour colour = get_dac_entry(r.entry);
            EXPECT_EQ(colour.red, r.red);
            EXPECT_EQ(colour.green, r.green);
            EXPECT_EQ(colour.blue, r.blue);
        }
    }
}

// On Windows the fatal error waits in its message box, so the death test
// runs on the native side only.
#if !defined(_WIN32)
using pc_services_death_test = pc_services_test;

TEST_F(pc_services_death_test, a_rate_of_0_hz_is_a_divide_error) {
    // The threadsafe style starts the test program afresh for the child process instead of going
    // on from a fork of this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (recompiled_fn routine : {player_pit_divisor_for_rate, player_set_timer_rate}) {
        regs.eax = 0;
        // The message shows the dividend in EDX:EAX: 1234DCh is 1193180, the timer's input clock.
        // The child must end inside the routine, so call_guest's result is of no use.
        EXPECT_EXIT((void)call_guest(routine), ::testing::ExitedWithCode(3),
                    "divide error \\(eax=001234dc edx=00000000\\)");
    }
}
#endif

}  // namespace
