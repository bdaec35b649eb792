// The output's start and stop: the voices reset, the DMA double buffer
// placed inside one 64 KB page of the block dos_alloc gives, the handler and
// the rate set up in order, the stop undoing it, and the region lock asked
// of the real DPMI host; each refusal ends the program with its message.
#include <array>
#include <string>
#include <vector>

#include "game/sound/entries.h"
#include "game/sound/gus_state.h"
#include "game/sound/sb_state.h"
#include "game/sound/sound_driver_state.h"
#include "game/sound/sound_driver_strings.h"
#include "game/system/entries.h"
#include "runtime/entries.h"
#include "runtime/rt_register_block.h"
#include "tests/support/game_fixture.h"
#include "tests/support/runtime_doubles.h"

namespace {
using namespace krnx;
namespace vt = voice_table;
namespace sds = sound_driver_state;

// Replaces the routines that the start calls with doubles that write their names to one log, so a
// test can check both which were called and in what order.
class output_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // An unusual rate, so that the value handed to the rate routine can only come from this
        // word.
        mem_write32(sds::output_rate, 15151);
        // Every voice word non-zero, as a previous run leaves them.
        for (u32 a = vt::volume; a < vt::position + 32; a += 4) mem_write32(a, 0x1234 + a);
    }
    // A double that logs its name.
    recording_double::behaviour note(const char* name) {
        return [this, name](const recorded_call&) { log.push_back(name); };
    }
    // Declared ahead of the doubles that append to it, so it is built before them and destroyed
    // after them.
    std::vector<std::string> log;
    message_doubles messages;
    recording_double tables{sb_build_volume_table, 0, note("volume tables")};
    recording_double install{sb_install_isr, 0, note("install")};
    recording_double rate{sound_set_rate, 0, note("rate")};
    // What the allocation double returns in eax, read at the time of the call, so a test can
    // change it between calls. Zero is a refusal.
    u32 handle = 0;
    recording_double alloc{dos_alloc, 0, [this](const recorded_call&) {
                               log.push_back("alloc");
                               regs.eax = handle;
                           }};
};

// Checks the state every start must leave, whatever the card: all words of a voice are zero except
// the pan, which rests at 127.
void expect_voices_silent_and_centred() {
    for (u32 v = 0; v < vt::count; ++v) {
        SCOPED_TRACE(v);
        for (u32 array : {vt::position, vt::fraction, vt::end, vt::loop, vt::step, vt::frequency, vt::volume,
                          vt::volume_a, vt::volume_b})
            EXPECT_EQ(mem_read32(vt::at(array, v)), 0u) << std::hex << array;
        EXPECT_EQ(mem_read32(vt::at(vt::pan, v)), 127u);
    }
}

TEST_F(output_test, the_dma_buffer_lies_inside_one_64_kb_page_of_the_block) {
    struct row {
        u32 segment, start;
    };
    // A segment times 16 is the block's address. 0x17FF0 stays where it is, since 32 KB from there
    // end at 0x1FFEF, but from offset 0x8000 in a page the buffer moves up to the next page:
    // 0x18010 becomes 0x20000.
    for (const row& r : {row{0x1000, 0x10000}, row{0x17FF, 0x17FF0}, row{0x1800, 0x20000}, row{0x1801, 0x20000},
                         row{0x9000, 0x90000}}) {
        SCOPED_TRACE(::testing::Message() << std::hex << r.segment);
        log.clear();
        // A non-zero word here sends the start down the Sound Blaster path.
        mem_write32(sb_state::sb_in_use, 0x220);
        // Left on the second half, so the zero expected below has to be written by the start.
        mem_write8(sds::dma_half_index, 1);
        // The upper half is there to show that only the low 16 bits count as the segment, while
        // the handle is stored whole for the later free.
        handle = 0x00C80000u | r.segment;
        ASSERT_TRUE(call_guest(sound_start));
        EXPECT_EQ(log, (std::vector<std::string>{"alloc", "volume tables", "install", "rate"}));
        // The request is 64 KB, twice the buffer, so moving up by as much as 32 KB still leaves
        // room for both halves.
        EXPECT_EQ(alloc.calls().back().registers.eax, 0x10000u);
        EXPECT_EQ(rate.calls().back().registers.eax, 15151u) << "the output rate as it stands";
        EXPECT_EQ(mem_read32(sds::dma_block_handle), handle);
        EXPECT_EQ(mem_read32(sds::dma_halves), r.start);
        EXPECT_EQ(mem_read32(sds::dma_halves + 4), r.start + 0x4000);
        EXPECT_EQ(mem_read32(sds::dma_current_half), r.start);
        EXPECT_EQ(mem_read8(sds::dma_half_index), 0);
        // The first and last byte must share their upper address bits, because the PC's DMA
        // controller does not carry from its 16-bit address into the page register.
        EXPECT_EQ(r.start >> 16, (r.start + 0x7FFF) >> 16);
        EXPECT_TRUE(preserved({reg_ebx, reg_edx, reg_esi}));
        expect_voices_silent_and_centred();
    }
}

TEST_F(output_test, with_a_gus_or_no_card_the_start_only_resets_the_voices) {
    for (u32 gus : {512u, 0u}) {
        SCOPED_TRACE(gus);
        mem_write32(gus_state::gus_dram_kb, gus);
        guest_memory_snapshot snapshot;
        ASSERT_TRUE(call_guest(sound_start));
        EXPECT_TRUE(log.empty());
        expect_voices_silent_and_centred();
        // Apart from its stack, the start may write only the 320 bytes of the voice table.
        EXPECT_EQ(snapshot.writes_outside({{vt::volume, 320}, {program_.initial_esp - 64, 64}}), "");
    }
}

TEST_F(output_test, no_conventional_memory_for_the_buffer_ends_the_program) {
    mem_write32(sb_state::sb_in_use, 0x220);
    handle = 0;
    EXPECT_EQ(run_until_exit(sound_start), 1u);
    ASSERT_EQ(messages.printf.count(), 1u);
    EXPECT_EQ(messages.printf.calls()[0].arguments[0], sound_driver_strings::no_dma_memory);
    // The program ends right after the refused allocation, before a table is built or a handler
    // installed.
    EXPECT_EQ(log, (std::vector<std::string>{"alloc"}));
}

TEST_F(output_test, the_stop_removes_the_handler_and_frees_the_block_or_shuts_the_gus_down) {
    // The free double captures this by reference, so setting it to 1 further down turns the same
    // double into a failing one.
    u32 free_result = 0;
    recording_double remove(sb_remove_isr, 0, note("remove"));
    recording_double release(dos_free, 0, [&](const recorded_call&) {
        log.push_back("free");
        regs.eax = free_result;
    });
    recording_double shutdown(gus_shutdown, 0, note("shutdown"));
    mem_write32(sds::dma_block_handle, 0x00C81800u);
    struct row {
        const char* what;
        u32 sb, gus;
        std::vector<std::string> calls;
    };
    for (const row& r : {row{"Sound Blaster", 0x220, 0, {"remove", "free"}}, row{"GUS", 0, 512, {"shutdown"}},
                         row{"no card", 0, 0, {}}}) {
        SCOPED_TRACE(r.what);
        log.clear();
        mem_write32(sb_state::sb_in_use, r.sb);
        mem_write32(gus_state::gus_dram_kb, r.gus);
        ASSERT_TRUE(call_guest(sound_stop));
        EXPECT_EQ(log, r.calls);
        EXPECT_EQ(mem_read32(sb_state::sb_in_use), r.sb) << "the card words stay";
        EXPECT_EQ(mem_read32(gus_state::gus_dram_kb), r.gus);
    }
    // The free gets the whole stored handle, not just the segment. Only the Sound Blaster row has
    // reached it so far, so the first call is that row's.
    EXPECT_EQ(release.calls()[0].registers.eax, 0x00C81800u);
    // A nested call would have recorded an address inside sound_stop; the test's own address means
    // the shutdown was reached by a jump and returns straight to the caller.
    EXPECT_EQ(shutdown.calls()[0].return_address, test_return_address) << "the stop goes on into the shutdown";

    free_result = 1;
    mem_write32(sb_state::sb_in_use, 0x220);
    mem_write32(gus_state::gus_dram_kb, 0);
    EXPECT_EQ(run_until_exit(sound_stop), 1u);
    ASSERT_EQ(messages.printf.count(), 1u);
    EXPECT_EQ(messages.printf.calls()[0].arguments[0], sound_driver_strings::dma_free_failed);
}

class lock_test : public game_fixture {};

TEST_F(lock_test, the_region_is_locked_through_dpmi_0600h) {
    call_interrupt_double interrupts;
    struct row {
        u32 address, length;
        std::array<u32, 5> fields;  // eax, ebx, ecx, esi, edi
    };
    // DPMI takes the linear address in BX:CX and the length in SI:DI, so each 32-bit value is
    // split into halves: 0x42c470 becomes 0x42 and 0xC470, and 0xC0000 becomes 0xC and 0.
    for (const row& r : {row{0x42c470, 0x202, {0x600, 0x42, 0xC470, 0, 0x202}},
                         row{0x12345678, 0xC0000, {0x600, 0x1234, 0x5678, 0xC, 0}}}) {
        // Cleared for each row, so that the count of one below belongs to this call alone.
        interrupts.inputs.clear();
        regs.eax = r.address;
        regs.edx = r.length;
        ASSERT_TRUE(call_guest(lock_region));
        EXPECT_TRUE(preserved({reg_ebx}));
        ASSERT_EQ(interrupts.inputs.size(), 1u);
        const auto& in = interrupts.inputs[0];
        EXPECT_EQ((std::array<u32, 5>{in[0], in[1], in[2], in[4], in[5]}), r.fields);
        const recorded_call& call = interrupts.call_interrupt.calls().back();
        // 31h is the DPMI interrupt. The same register block serves as input and output.
        EXPECT_EQ(call.registers.eax, 0x31u);
        EXPECT_EQ(call.registers.edx, call.registers.ebx) << "one block for both";
    }
}

TEST_F(lock_test, a_refused_lock_switches_to_text_mode_and_ends_the_program) {
    message_doubles messages;
    // DPMI reports failure through the carry flag, so the double sets the carry word in the block
    // that ebx points to.
    recording_double refuse(rt_call_interrupt, 0, [](const recorded_call& call) {
        mem_write32(call.registers.ebx + rt_register_block::carry, 1);
    });
    std::vector<std::string> log;
    // The mode double and the print double share one log, which proves that text mode is back
    // before the message is printed.
    recording_double mode(set_screen_mode, 0, [&](const recorded_call& call) {
        log.push_back("mode " + std::to_string(lo8(call.registers.eax)));
    });
    recording_double print(rt_printf, 0, [&](const recorded_call& call) {
        log.push_back(call.arguments[0] == sound_driver_strings::lock_failed ? "message" : "other message");
    });
    regs.eax = 0x700000;
    regs.edx = 0xC0000;
    EXPECT_EQ(run_until_exit(lock_region), 1u);
    EXPECT_EQ(log, (std::vector<std::string>{"mode 3", "message"}));
}

}  // namespace
