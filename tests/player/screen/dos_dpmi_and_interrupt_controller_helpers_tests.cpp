// The player's PC services on the real run-time interrupt calls, DOS vectors,
// DPMI host and interrupt controller: what each helper asks for, what it
// gives back, its register contract and the interrupt flag afterwards, the
// two entries of the mask reader, and the critical-error stub's life.
#include <vector>

#include "host/core/descriptors.h"
#include "host/core/interrupts.h"
#include "host/core/memory_pools.h"
#include "host/core/pic.h"
#include "host/core/ports.h"
#include "host/core/programs.h"
#include "player/main/entries.h"
#include "player/screen/critical_error_stub.h"
#include "player/screen/entries.h"
#include "runtime/entries.h"
#include "runtime/rt_register_block.h"
#include "runtime/rt_segment_block.h"
#include "tests/player/screen/player_interrupts_fixture.h"
#include "tests/support/guest_memory.h"
#include "tests/support/log_capture.h"
#include "tests/support/runtime_doubles.h"

namespace {

using namespace zuzi;

// Both slots lie within the range of the memory snapshots, so a store that is too wide or
// misplaced is reported.
constexpr u32 selector_slot = 0x500000;  // u16 the helpers store into
constexpr u32 offset_slot = 0x500010;    // u32 (u16 for the real-mode pair)

// rt_call_interrupt_seg run for real after the register and segment blocks
// it was given are noted.
class segment_call_recorder {
public:
    // The blocks are copied before the real call runs, because the answers are written back over
    // the inputs. Seven dwords are appended per call, so the accessors below read the first call
    // of a recorder; a test that needs another call makes a new recorder.
    segment_call_recorder()
        : double_(rt_call_interrupt_seg, [this](const recorded_call& call) {
              for (u32 i = 0; i < 7; ++i) registers_.push_back(mem_read32(call.registers.edx + 4 * i));
              es_ = mem_read16(call.registers.ecx + rt_segment_block::es);
              ds_ = mem_read16(call.registers.ecx + rt_segment_block::ds);
          }) {}
    // Throws when no call was recorded, so tests check the count first.
    const recorded_call& call() const { return double_.calls().at(0); }
    u32 count() const { return double_.count(); }
    u32 block_eax() const { return registers_.at(0); }
    u32 block_edx() const { return registers_.at(3); }
    u16 es_, ds_;

private:
    pass_through double_;
    std::vector<u32> registers_;
};

class player_pc_services_test : public player_interrupts_fixture {
protected:
    // The helper takes the vector in EAX and the addresses for the selector and the offset in EBX
    // and EDX. It also returns the offset in EAX, which is the value handed on here. EBX and EDX
    // are left out of the register check.
    u32 get_vector(u32 vector) {
        regs.eax = vector;
        regs.ebx = selector_slot;
        regs.edx = offset_slot;
        EXPECT_TRUE(call_guest(player_get_vector));
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
    // The same registers as for reading, but EBX and EDX now carry the selector and the offset
    // themselves.
    void set_vector(u32 vector, u32 selector, u32 offset) {
        regs.eax = vector;
        regs.ebx = selector;
        regs.edx = offset;
        EXPECT_TRUE(call_guest(player_set_vector));
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
};

TEST_F(player_pc_services_test, protected_mode_vectors_through_dos_end_with_interrupts_on) {
    for (u32 vector : {8u, 9u}) {
        SCOPED_TRACE(vector);
        // The flag starts cleared, so finding it set afterwards shows that the helper turns
        // interrupts on and does not merely restore the caller's state.
        regs.if_ = 0;
        guest_memory_snapshot snapshot(0x400000, 0x600000);
        EXPECT_EQ(get_vector(vector), 0xFFFFFE00u + vector);
        EXPECT_EQ(regs.if_, 1);
        EXPECT_EQ(mem_read16(selector_slot), flat_code_selector);
        EXPECT_EQ(mem_read32(offset_slot), 0xFFFFFE00u + vector) << "the host's default handler";
        // Besides the two results, just the 64 bytes below the stack pointer may change.
        EXPECT_EQ(snapshot.writes_outside({{selector_slot, 2}, {offset_slot, 4}, {regs.esp - 64, 64}}), "");

        regs.if_ = 0;
        set_vector(vector, flat_code_selector, player_keyboard_isr_address);
        EXPECT_EQ(regs.if_, 1);
        // Checked in the host's own table first, then read back through DOS, so a mistake shared
        // by both helpers would still show.
        EXPECT_EQ(get_pm_vector(static_cast<u8>(vector)), player_keyboard_isr_address);
        EXPECT_EQ(get_vector(vector), player_keyboard_isr_address);

        // The pair read at first unhooks the vector again.
        set_vector(vector, flat_code_selector, 0xFFFFFE00u + vector);
        // The host recognises its default handler's address and records 0, meaning no handler of
        // the program.
        EXPECT_EQ(get_pm_vector(static_cast<u8>(vector)), 0u);
    }
}

// Vector 109h exceeds a byte, so its upper part carries into AH: 3500h + 109h = 3609h for reading
// and 2500h + 109h = 2609h for setting. Masking the vector to AL would change which DOS function
// is asked for.
TEST_F(player_pc_services_test, the_vector_calls_add_the_function_to_the_whole_of_eax) {
    {
        segment_call_recorder dos;
        get_vector(0x109);
        ASSERT_EQ(dos.count(), 1u);
        EXPECT_EQ(dos.call().registers.eax, 0x21u);
        EXPECT_EQ(dos.call().return_address, 0x408891u);
        // The flag is sampled at the moment of the call; the test before this one covers its state
        // after the return.
        EXPECT_EQ(dos.call().registers.if_, 0) << "the DOS call runs with interrupts off";
        EXPECT_EQ(dos.call().registers.edx, dos.call().registers.ebx) << "one block in and out";
        EXPECT_EQ(dos.block_eax(), 0x3609u);
        // The segment block reaches DOS with both segments cleared, not with leftovers from the
        // stack.
        EXPECT_EQ(dos.es_, 0);
        EXPECT_EQ(dos.ds_, 0);
    }
    {
        segment_call_recorder dos;
        log_capture log;
        set_vector(0x109, 0xABCD0170, 0x407e24);
        EXPECT_TRUE(log.contains("int 21h: unhandled AH=26 AL=09")) << "DOS saw function 26h";
        // Function 26h sets no vector, so vector 9 stays unhooked.
        EXPECT_EQ(get_pm_vector(9), 0u);
        ASSERT_EQ(dos.count(), 1u);
        EXPECT_EQ(dos.call().return_address, 0x4088ddu);
        EXPECT_EQ(dos.call().registers.if_, 0);
        EXPECT_EQ(dos.block_eax(), 0x2609u);
        EXPECT_EQ(dos.block_edx(), 0x407e24u);
        // The upper word ABCDh of the selector is dropped, while the offset in EDX is passed
        // whole.
        EXPECT_EQ(dos.ds_, 0x0170) << "BX only";
        EXPECT_EQ(dos.es_, 0);
    }
}

TEST_F(player_pc_services_test, real_mode_vectors_through_dpmi) {
    // The upper halves hold junk that must not reach the DPMI call.
    regs.eax = 0xFFFFFF24;  // AL only
    regs.ebx = 0xAAAA1234;  // BX only
    regs.edx = 0xBBBB5678;  // DX only
    ASSERT_TRUE(call_guest(player_set_real_mode_vector));
    EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
    // The host keeps a real-mode vector as segment x 10000h + offset, so 1234h:5678h is stored as
    // 12345678h.
    EXPECT_EQ(dpmi_vectors.real_mode[0x24], 0x12345678u);

    dpmi_vectors.real_mode[0x23] = 0x0F00'0ABCu;
    guest_memory_snapshot snapshot(0x400000, 0x600000);
    regs.eax = 0x23;
    regs.ebx = selector_slot;
    regs.edx = offset_slot;
    ASSERT_TRUE(call_guest(player_get_real_mode_vector));
    EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(mem_read16(selector_slot), 0x0F00) << "the segment";
    EXPECT_EQ(mem_read16(offset_slot), 0x0ABC) << "the offset";
    // The real-mode offset is a word, so two bytes are stored here where the protected-mode helper
    // stores four.
    EXPECT_EQ(snapshot.writes_outside({{selector_slot, 2}, {offset_slot, 2}, {regs.esp - 64, 64}}), "");
}

// DPMI function 0600h takes the linear address in BX:CX and the size in SI:DI. For address
// 400010h, BX is 40h and CX 10h; for 72800 bytes (11C60h), SI is 1 and DI 1C60h.
TEST_F(player_pc_services_test, lock_region_passes_address_and_size_as_word_pairs) {
    call_interrupt_double dpmi;
    struct row {
        u32 address, size;
    };
    // The second row has four different words, so a swapped pair cannot pass unnoticed.
    for (const row& r : {row{0x400010, 72800}, row{0x12345678, 0x9ABCDEF0}}) {
        SCOPED_TRACE(r.address);
        dpmi.inputs.clear();
        regs.eax = r.address;
        regs.edx = r.size;
        ASSERT_TRUE(call_guest(player_lock_region));
        EXPECT_EQ(regs.eax, 1u) << "the host always locks";
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        ASSERT_EQ(dpmi.inputs.size(), 1u);
        const auto& in = dpmi.inputs[0];
        // Just the low words count for this call, so the upper halves of the dwords are left
        // unchecked.
        EXPECT_EQ(lo16(in[0]), 0x0600);
        EXPECT_EQ(lo16(in[1]), r.address >> 16);
        EXPECT_EQ(lo16(in[2]), r.address & 0xFFFF);
        EXPECT_EQ(lo16(in[4]), r.size >> 16);
        EXPECT_EQ(lo16(in[5]), r.size & 0xFFFF);
        EXPECT_EQ(dpmi.call_interrupt.calls().back().registers.eax, 0x31u);
        EXPECT_EQ(dpmi.call_interrupt.calls().back().return_address, 0x40898du);
    }
}

TEST_F(player_pc_services_test, the_dpmi_helpers_report_a_carry_as_0_and_ignore_the_upper_word_of_the_segment) {
    // The answer goes into the block at EBX, the output one. AX is a real-mode segment: 1234h x 16
    // = 12340h, with ABCDh above it ignored.
    recording_double dpmi(rt_call_interrupt, 0, [](const recorded_call& call) {
        mem_write32(call.registers.ebx + rt_register_block::eax, 0xABCD1234);
        mem_write32(call.registers.ebx + rt_register_block::carry, 0);
    });
    regs.eax = 100;
    ASSERT_TRUE(call_guest(player_alloc_conventional));
    EXPECT_EQ(regs.eax, 0x12340u);

    // This double takes over from the one before it and sets nothing but the carry, so the helpers
    // have to look at the carry to notice the failure.
    recording_double failing(rt_call_interrupt, 0, [](const recorded_call& call) {
        mem_write32(call.registers.ebx + rt_register_block::carry, 1);
    });
    regs.eax = 100;
    ASSERT_TRUE(call_guest(player_alloc_conventional));
    EXPECT_EQ(regs.eax, 0u);
    regs.eax = 0x400010;
    regs.edx = 16;
    ASSERT_TRUE(call_guest(player_lock_region));
    // A failed lock gives 0 where a successful one gives 1.
    EXPECT_EQ(regs.eax, 0u);
}

// The size is rounded up to 16-byte paragraphs: 16 bytes need one, 17 need two, and 1001h need
// 257. DPMI function 0100h takes the count in BX.
TEST_F(player_pc_services_test, conventional_memory_in_whole_paragraphs) {
    call_interrupt_double dpmi;
    struct row {
        u32 size, paragraphs;
    };
    u32 previous_end = 0;
    for (const row& r : {row{1, 1}, row{16, 1}, row{17, 2}, row{0x1000, 256}, row{0x1001, 257}}) {
        SCOPED_TRACE(r.size);
        dpmi.inputs.clear();
        regs.eax = r.size;
        ASSERT_TRUE(call_guest(player_alloc_conventional));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        ASSERT_EQ(dpmi.inputs.size(), 1u);
        EXPECT_EQ(dpmi.inputs[0][0], 0x0100u);
        EXPECT_EQ(dpmi.inputs[0][1], r.paragraphs);
        const u32 block = regs.eax;
        // The result is a linear address, segment x 16, and therefore always on a paragraph
        // boundary.
        EXPECT_EQ(block % 16, 0u);
        EXPECT_GE(block, conventional_pool_start);
        EXPECT_LE(block + 16 * r.paragraphs, conventional_pool_end);
        // The blocks are not freed between the rows, so each has to start at or after the end of
        // the one before.
        EXPECT_GE(block, previous_end) << "a block of its own";
        previous_end = block + 16 * r.paragraphs;
    }
    // More than conventional memory holds: 0.
    regs.eax = conventional_pool_end - conventional_pool_start;
    // The request is as large as the whole pool, of which the rows above still hold a part.
    ASSERT_TRUE(call_guest(player_alloc_conventional));
    EXPECT_EQ(regs.eax, 0u);
}

TEST_F(player_pc_services_test, both_entries_of_the_mask_reader_give_the_two_masks) {
    // The masks are set through the ports, the first controller's at 21h and the second's at A1h.
    // They come back in the low and the next byte: B8h and FFh give FFB8h.
    port_out8(0x21, 0xB8);
    port_out8(0xA1, 0xFF);
    // Two guest addresses lead to one function, so callers of either entry get the same behaviour.
    for (u32 address : {0x4089e1u, 0x410c80u}) {
        SCOPED_TRACE(address);
        const entry_record* entry = entry_lookup(address);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->function, &player_get_pic_masks);
        const u8 interrupt_flag = regs.if_;
        ASSERT_TRUE(call_guest(*entry->function));
        EXPECT_EQ(regs.eax, 0x0000FFB8u);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        // The caller's interrupt flag has to come back as it was, unlike with the vector helpers,
        // which leave it set.
        EXPECT_EQ(regs.if_, interrupt_flag);
    }
    // The masks are changed behind the ports this time; a fresh result shows that nothing is kept
    // from the earlier call.
    pic.mask[0] = 0x00;
    pic.mask[1] = 0x02;
    ASSERT_TRUE(call_guest(player_get_pic_masks));
    EXPECT_EQ(regs.eax, 0x00000200u);
}

TEST_F(player_pc_services_test, the_critical_error_stub_is_allocated_once_and_its_vector_put_back) {
    dpmi_vectors.real_mode[0x24] = 0x0123'0456u;  // DOS's own handler
    ASSERT_TRUE(call_guest(install_critical_error_stub));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    const u32 stub = mem_read32(critical_error_stub::address);
    ASSERT_NE(stub, 0u);
    EXPECT_EQ(stub % 16, 0u);
    // The stub has to lie below 1 MB, where a real-mode vector can reach it.
    EXPECT_LT(stub, 0x100000u);
    // AL = 3 tells DOS to fail the call that met the error, so no prompt appears in the middle of
    // the program.
    EXPECT_EQ(read_guest_bytes(stub, 3), (std::vector<u8>{0xB0, 0x03, 0xCF})) << "mov al, 3 / iret";
    EXPECT_EQ(mem_read16(saved_critical_error_vector::segment), 0x0123);
    EXPECT_EQ(mem_read16(saved_critical_error_vector::offset), 0x0456);
    // The stub starts on a paragraph, so its address / 16 is the segment and the offset is 0.
    EXPECT_EQ(dpmi_vectors.real_mode[0x24], (stub >> 4) << 16) << "segment of the stub, offset 0";

    ASSERT_TRUE(call_guest(remove_critical_error_stub));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(dpmi_vectors.real_mode[0x24], 0x0123'0456u);
    // The address is kept after the removal; it is what lets the next install skip the allocation.
    EXPECT_EQ(mem_read32(critical_error_stub::address), stub) << "the stub stays";

    // A second install reuses the stub: no memory taken, the vector saved again.
    const u32 free_before = pool_total_free(conventional_pool);
    // Changing the first byte gives a marker: if the install wrote the code again, B0h would be
    // back.
    mem_write8(stub, 0x90);
    // A vector different from the first one, so restoring the old saved copy would be noticed.
    dpmi_vectors.real_mode[0x24] = 0x0777'0888u;
    ASSERT_TRUE(call_guest(install_critical_error_stub));
    EXPECT_EQ(mem_read32(critical_error_stub::address), stub);
    EXPECT_EQ(pool_total_free(conventional_pool), free_before);
    EXPECT_EQ(mem_read8(stub), 0x90) << "the code is written once";
    EXPECT_EQ(mem_read16(saved_critical_error_vector::segment), 0x0777);
    EXPECT_EQ(dpmi_vectors.real_mode[0x24], (stub >> 4) << 16);
    ASSERT_TRUE(call_guest(remove_critical_error_stub));
    EXPECT_EQ(dpmi_vectors.real_mode[0x24], 0x0777'0888u);
}

TEST_F(player_pc_services_test, without_memory_for_the_stub_nothing_is_saved_or_changed_until_a_later_try) {
    // Taking the largest free block leaves the stub's allocation to fail.
    const u32 all = pool_alloc(conventional_pool, pool_largest_free(conventional_pool));
    ASSERT_NE(all, 0u);
    dpmi_vectors.real_mode[0x24] = 0x0123'0456u;
    // A marker in the saved vector: a removal that ignored the missing stub would put it into the
    // vector table.
    mem_write32(saved_critical_error_vector::segment, 0x99999999);
    // The removal is tried as well, since a program may run it at its exit after an install that
    // got no memory.
    for (recompiled_fn* function : {&install_critical_error_stub, &remove_critical_error_stub}) {
        guest_memory_snapshot snapshot(0x400000, 0x600000);
        ASSERT_TRUE(call_guest(*function));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(mem_read32(critical_error_stub::address), 0u);
        EXPECT_EQ(dpmi_vectors.real_mode[0x24], 0x0123'0456u);
        EXPECT_EQ(mem_read32(saved_critical_error_vector::segment), 0x99999999u);
        // The allowance is 128 bytes of stack here, more than for the single helpers, as these
        // functions call helpers in turn.
        EXPECT_EQ(snapshot.writes_outside({{regs.esp - 128, 128}}), "");
    }

    // The pool frees by block index, so the index is looked up from the address first.
    pool_free(conventional_pool, static_cast<u32>(pool_find_block_at(conventional_pool, all)));
    // The failed try left the stub's address at 0, so this install allocates anew and now saves
    // the vector that was in place throughout.
    ASSERT_TRUE(call_guest(install_critical_error_stub));
    EXPECT_NE(mem_read32(critical_error_stub::address), 0u);
    EXPECT_EQ(mem_read16(saved_critical_error_vector::segment), 0x0123);
}

}  // namespace
