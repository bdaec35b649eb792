// sound_init: the order of the lock, the card searches, the buffers and the
// first banks, the start and the rate; a second call after a movie that
// makes and loads nothing; no card; a buffer that cannot be had.
#include <string>
#include <vector>

#include "game/menu_pages_a/settings_image.h"
#include "game/sound/entries.h"
#include "game/sound/gus_state.h"
#include "game/sound/sb_state.h"
#include "game/sound/sound_driver_state.h"
#include "game/sound/sound_driver_strings.h"
#include "game/system/entries.h"
#include "runtime/entries.h"
#include "tests/support/game_fixture.h"
#include "tests/support/runtime_doubles.h"

namespace {
using namespace krnx;
namespace sds = sound_driver_state;

// Runs sound_init with its callees replaced by doubles and checks the order of their calls, their
// register arguments and the state words left in guest memory. The doubles append a line of text
// per call to one shared log, with numbers put through hex, so a single vector comparison covers
// order and arguments together. A test picks its machine by setting sb_found, gus_found or
// fail_buffer before the call, because the doubles read those fields only when they are called.
// The log restarts with init, while the doubles' own counts run on through the whole test.
std::string hex(u32 v) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", v);
    return text;
}

class sound_init_test : public game_fixture {
protected:
    // EAX = 1 or 0 after sound_init(rate).
    u32 init(u32 rate) {
        // A second call within one test is then compared on its own calls alone.
        log.clear();
        regs.eax = rate;
        EXPECT_TRUE(call_guest(sound_init));
        // EAX is left out because it carries the result.
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
    std::vector<std::string> log;
    // By default a Sound Blaster answers, a GUS does not, and no allocation fails: fail_buffer
    // counts from 0, and 99 lies past the four requests sound_init makes.
    u32 sb_found = 0x220, gus_found = 0, buffers_made = 0, fail_buffer = 99;
    recording_double lock{lock_region, 0, [this](const recorded_call& c) {
                              log.push_back("lock " + hex(c.registers.eax) + " " + hex(c.registers.edx));
                          }};
    recording_double sb{sb_detect, 0, [this](const recorded_call&) {
                            log.push_back("sb_detect");
                            // The answer goes to the state word as well as to EAX, so code that
                            // reads either of them sees the same card.
                            mem_write32(sb_state::sb_in_use, sb_found);
                            regs.eax = sb_found;
                        }};
    recording_double gus{gus_detect, 0, [this](const recorded_call&) {
                             log.push_back("gus_detect");
                             mem_write32(gus_state::gus_dram_kb, gus_found);
                             regs.eax = gus_found;
                         }};
    recording_double malloc{rt_malloc, 0, [this](const recorded_call& c) {
                                log.push_back("malloc " + hex(c.registers.eax));
                                // The addresses lie 0x100000 apart, more than the 0xC0000 bytes
                                // requested, so the buffers cannot overlap and an address shows
                                // which request it came from: the third gets 0x1200000.
                                regs.eax = buffers_made == fail_buffer ? 0 : 0x1000000 + 0x100000 * buffers_made;
                                ++buffers_made;
                            }};
    recording_double bank{load_sound_bank, 0, [this](const recorded_call& c) {
                              log.push_back("bank " + hex(c.registers.eax) + " " + hex(c.registers.edx));
                          }};
    recording_double start{sound_start, 0, [this](const recorded_call&) { log.push_back("start"); }};
    recording_double restart{sb_restart_output, 0, [this](const recorded_call&) { log.push_back("restart"); }};
};

TEST_F(sound_init_test, the_first_call_makes_the_buffers_loads_four_banks_and_starts_the_output) {
    const u32 result = init(44100);
    EXPECT_EQ(result, 1u);
    // A buffer is locked with its own address and size before the next one is requested, and the
    // banks follow once all four buffers exist.
    EXPECT_EQ(log, (std::vector<std::string>{"lock 42c470 202", "sb_detect", "malloc c0000", "lock 1000000 c0000",
                                             "malloc c0000", "lock 1100000 c0000", "malloc c0000", "lock 1200000 c0000",
                                             "malloc c0000", "lock 1300000 c0000", "bank 0 461a54", "bank 1 461a62",
                                             "bank 2 461a70", "bank 3 461a7e", "start", "restart"}))
        << "a machine with both cards never asks for the GUS";
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(mem_read32(sds::sample_buffer_table + 4 * i), 0x1000000 + 0x100000 * i);
    EXPECT_EQ(mem_read32(sds::banks_loaded), 1u);
    EXPECT_EQ(mem_read32(sds::bank_sample_rate), 15360u);
    EXPECT_EQ(mem_read32(sds::output_rate), 40000u) << "44100 clamped";

    // After a movie: the card searched and the region locked again, nothing made or loaded.
    mem_write32(sds::bank_sample_rate, 10240);
    // This asks for 12000, which is in range but not exactly playable: 1000000 / 12000 gives 83 in
    // whole numbers, and 1000000 / 83 gives the 12048 expected below. The 10240 must survive, as
    // it describes banks that are not loaded again.
    EXPECT_EQ(init(5000 + 1000 * 7), 1u);
    EXPECT_EQ(log, (std::vector<std::string>{"lock 42c470 202", "sb_detect", "start", "restart"}));
    EXPECT_EQ(mem_read32(sds::bank_sample_rate), 10240u);
    EXPECT_EQ(mem_read32(sds::output_rate), 12048u);
}

TEST_F(sound_init_test, a_gus_alone_loads_the_bank_of_slot_0_and_leaves_the_rate_alone) {
    sb_found = 0;
    gus_found = 512;
    // A marker that the rate calculation would replace; with only a GUS present neither the rate
    // nor the restart is touched.
    mem_write32(sds::output_rate, 11111);
    EXPECT_EQ(init(15000), 1u);
    EXPECT_EQ(log, (std::vector<std::string>{"lock 42c470 202", "sb_detect", "gus_detect", "malloc c0000",
                                             "lock 1000000 c0000", "malloc c0000", "lock 1100000 c0000", "malloc c0000",
                                             "lock 1200000 c0000", "malloc c0000", "lock 1300000 c0000",
                                             "bank 0 461a54", "start"}));
    EXPECT_EQ(mem_read32(sds::output_rate), 11111u);
}

TEST_F(sound_init_test, no_card_gives_0_and_a_later_call_still_makes_the_buffers) {
    sb_found = 0;
    EXPECT_EQ(init(15000), 0u);
    EXPECT_EQ(log, (std::vector<std::string>{"lock 42c470 202", "sb_detect", "gus_detect"}));
    // Because this word stays 0, the next call still does the work of a first one.
    EXPECT_EQ(mem_read32(sds::banks_loaded), 0u);
    EXPECT_EQ(mem_read32(sds::bank_sample_rate), 15360u);
    sb_found = 0x220;
    EXPECT_EQ(init(15000), 1u);
    // These counts span both calls, so four means that the first call requested nothing.
    EXPECT_EQ(malloc.count(), 4u);
    EXPECT_EQ(bank.count(), 4u);
}

TEST_F(sound_init_test, a_sample_buffer_that_cannot_be_had_ends_the_program_in_text_mode) {
    message_doubles messages;
    recording_double mode(set_screen_mode, 0, [this](const recorded_call& c) {
        log.push_back("mode " + std::to_string(lo8(c.registers.eax)));
    });
    // Counted from 0, this refuses the third request.
    fail_buffer = 2;
    regs.eax = 15000;
    // The program ends inside sound_init, so init, which expects a normal return, cannot be used
    // here.
    EXPECT_EQ(run_until_exit(sound_init), 1u);
    EXPECT_EQ(log.back(), "mode 3");
    // The refusal stops the sequence at once: no fourth request and no bank.
    EXPECT_EQ(malloc.count(), 3u);
    EXPECT_EQ(bank.count(), 0u);
    ASSERT_EQ(messages.printf.count(), 1u);
    EXPECT_EQ(messages.printf.calls()[0].arguments[0], sound_driver_strings::no_sample_buffer_memory);
}

}  // namespace
