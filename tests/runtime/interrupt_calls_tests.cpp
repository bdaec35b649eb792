// Interrupt calls with the register blocks, the segment block and the
// register pack, the vectors, the data selector and the chain of a game
// interrupt handler to the previous one.
#include "host/core/descriptors.h"
#include "host/core/interrupts.h"
#include "runtime/entries.h"
#include "tests/runtime/runtime_test_programs.h"

namespace {

constexpr u32 in_block = 0x3000, out_block = 0x3040, segments = 0x3080, pack = 0x30C0;
constexpr u8 test_vector = 0x60;

using interrupt_calls_test = runtime_fixture;

void put_block(u32 at, u32 eax, u32 ebx, u32 ecx, u32 edx, u32 esi = 0, u32 edi = 0) {
    for (u32 v : {eax, ebx, ecx, edx, esi, edi, 0x77u}) {
        mem_write32(at, v);
        at += 4;
    }
}

TEST_F(interrupt_calls_test, call_interrupt_loads_the_block_and_stores_results_and_carry) {
    put_block(in_block, 0x3000, 0, 0, 0);  // int 21h 30h: the DOS version
    EXPECT_EQ(rt_call(rt_call_interrupt, 0x21, in_block, out_block) & 0xFFFF, 0x0005u);
    EXPECT_EQ(mem_read32(out_block) & 0xFFFF, 0x0005u);
    EXPECT_EQ(mem_read32(out_block + 4) & 0xFFFF, 0xFF00u);
    EXPECT_EQ(mem_read32(out_block + 24), 0u);
    // The same block in and out, and a failure: 3Dh of a missing file.
    write_guest_string(0x3200, "C:\\MISSING.DAT");
    put_block(in_block, 0x3D00, 0, 0, 0x3200, 0x51, 0x52);
    regs.eax = 0x21;
    regs.edx = in_block;
    regs.ebx = in_block;
    regs.ecx = 0xC3C3C3C3;
    ASSERT_TRUE(call_guest(rt_call_interrupt));
    EXPECT_EQ(mem_read32(in_block) & 0xFFFF, 2u);
    EXPECT_EQ(mem_read32(in_block + 16), 0x51u);
    EXPECT_EQ(mem_read32(in_block + 24), 1u);
    EXPECT_EQ(regs.ecx, 0xC3C3C3C3u);
    EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
}

TEST_F(interrupt_calls_test, the_segment_block_gives_es_and_ds_and_takes_them_back) {
    set_pm_vector(test_vector, recording_handler_address);
    put_block(in_block, 1, 2, 3, 4, 5, 6);
    mem_write16(segments + 0, psp_selector);          // es
    mem_write16(segments + 6, environment_selector);  // ds
    rt_call(rt_call_interrupt_seg, test_vector, in_block, out_block, segments);
    EXPECT_EQ(recorded_by_handler.es, psp_selector);
    EXPECT_EQ(recorded_by_handler.es_base, 0x2000u);
    EXPECT_EQ(recorded_by_handler.ds, environment_selector);
    EXPECT_EQ(recorded_by_handler.esi, 5u);
    EXPECT_EQ(regs.ds, flat_data_selector);  // the caller's come back
    EXPECT_EQ(regs.es, flat_data_selector);
    EXPECT_EQ(mem_read16(segments + 0), flat_code_selector);  // as the handler left them
    EXPECT_EQ(mem_read16(segments + 6), bios_data_selector);
    EXPECT_EQ(mem_read32(out_block + 4), 0xB0B0u);
    EXPECT_EQ(mem_read32(out_block + 8), 3u);
    EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
}

TEST_F(interrupt_calls_test, vectors_go_through_the_extender_and_unhooked_ones_name_the_default) {
    rt_call(rt_set_interrupt_vector, test_vector, 0, counting_handler_address, flat_code_selector);
    EXPECT_EQ(get_pm_vector(test_vector), counting_handler_address);
    EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(rt_call(rt_get_interrupt_vector, test_vector), counting_handler_address);
    EXPECT_EQ(regs.edx, flat_code_selector);
    EXPECT_EQ(rt_call(rt_get_interrupt_vector, 0x61), default_handler_marker + 0x61);
    EXPECT_EQ(regs.es, flat_data_selector);  // ES of the 35h call does not stay
    // Setting a marker back unhooks the vector.
    rt_call(rt_set_interrupt_vector, test_vector, 0, default_handler_marker + test_vector, flat_code_selector);
    EXPECT_EQ(get_pm_vector(test_vector), 0u);
}

TEST_F(interrupt_calls_test, segment_registers_and_the_data_selector) {
    load_seg(seg_es, psp_selector);
    load_seg(seg_fs, environment_selector);
    rt_call(rt_read_segment_registers, segments);
    EXPECT_EQ(read_guest_bytes(segments, 12),
              (std::vector<u8>{0x80, 0x01, 0x70, 0x01, 0x78, 0x01, 0x78, 0x01, 0x88, 0x01, 0x00, 0x00}));
    load_seg(seg_ds, psp_selector);
    rt_call(rt_load_data_segment);
    EXPECT_EQ(regs.ds, flat_data_selector);
    EXPECT_EQ(regs.ds_base, 0u);
}

TEST_F(interrupt_calls_test, the_register_pack_carries_every_register_and_the_flags) {
    // int 31h 0006h: the base of the PSP selector in CX:DX.
    fill_guest_memory(0, pack, 40);
    mem_write32(pack + 0, 0x0006);
    mem_write32(pack + 4, psp_selector);
    mem_write32(pack + 16, 0x1234);              // ebp
    mem_write16(pack + 30, flat_data_selector);  // es
    mem_write32(pack + 36, 0x0001);              // CF set on the way in; the call clears it
    regs.ebp = 0x17171717;
    rt_call(rt_call_interrupt_all, 0x31, pack);
    EXPECT_EQ(mem_read32(pack + 0) & 0xFFFF, 0x0006u);
    EXPECT_EQ(mem_read32(pack + 8) & 0xFFFF, 0x0000u);
    EXPECT_EQ(mem_read32(pack + 12) & 0xFFFF, 0x2000u);
    EXPECT_EQ(mem_read32(pack + 16), 0x1234u);
    EXPECT_EQ(mem_read16(pack + 30), flat_data_selector);
    EXPECT_EQ(mem_read32(pack + 36) & 1, 0u);
    EXPECT_EQ(mem_read32(pack + 36) & 2, 2u);  // the image's fixed bit
    EXPECT_EQ(regs.ebp, 0x17171717u);
    EXPECT_EQ(regs.edx, pack);
    EXPECT_TRUE(preserved({reg_esi, reg_edi}));

    // Every field reaches a guest handler and comes back from it.
    set_pm_vector(test_vector, recording_handler_address);
    for (u32 i = 0; i < 7; ++i) mem_write32(pack + 4 * i, 0x100 + i);
    mem_write16(pack + 28, psp_selector);
    mem_write16(pack + 30, environment_selector);
    mem_write16(pack + 32, flat_data2_selector);
    mem_write16(pack + 34, flat_data_selector);
    mem_write32(pack + 36, 0x0401);  // DF and CF
    rt_call(rt_call_interrupt_all, test_vector, pack);
    EXPECT_EQ(recorded_by_handler.ebp, 0x104u);
    EXPECT_EQ(recorded_by_handler.edi, 0x106u);
    EXPECT_EQ(recorded_by_handler.ds, psp_selector);
    EXPECT_EQ(recorded_by_handler.fs, flat_data2_selector);
    EXPECT_EQ(recorded_by_handler.df, 1);
    EXPECT_EQ(recorded_by_handler.cf, 1);
    EXPECT_EQ(recorded_by_handler.if_, 0);  // as an interrupt runs it
    EXPECT_EQ(mem_read32(pack + 4), 0xB0B0u);
    EXPECT_EQ(mem_read32(pack + 16), 0xE0E0u);
    EXPECT_EQ(mem_read16(pack + 30), flat_code_selector);
    EXPECT_EQ(mem_read16(pack + 28), bios_data_selector);
    EXPECT_EQ(regs.ds, flat_data_selector);
    EXPECT_EQ(regs.df, 0);
}

TEST_F(interrupt_calls_test, a_chained_interrupt_returns_to_the_interrupted_code_with_its_registers) {
    for (u32 target : {default_handler_marker + test_vector, counting_handler_address}) {
        SCOPED_TRACE(target);
        chaining_handler_target = target;
        handler_calls = chained_handler_calls = 0;
        load_seg(seg_ds, environment_selector);
        regs.eax = 0xAAAA0001;
        regs.ebx = 0xBBBB0002;
        regs.ebp = 0xEEEE0003;
        regs.if_ = 1;
        const guest_registers before = regs;
        deliver_int(chaining_handler_address);
        EXPECT_EQ(chained_handler_calls, 1u);          // once, and not on after the chain
        EXPECT_EQ(chain_seen.ds, flat_data_selector);  // rt_load_data_segment ran first
        EXPECT_EQ(handler_calls, target == counting_handler_address ? 1u : 0u);
        EXPECT_EQ(regs.eax, before.eax);
        EXPECT_EQ(regs.ebx, before.ebx);
        EXPECT_EQ(regs.ebp, before.ebp);
        EXPECT_EQ(regs.esi, before.esi);
        EXPECT_EQ(regs.ds, environment_selector);
        EXPECT_EQ(regs.esp, before.esp);
        EXPECT_EQ(regs.if_, 1);
    }
}

}  // namespace
