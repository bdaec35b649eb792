// play_sound: the gate of the menu and the quiet flag, the strict rotation
// through the eight voices, the volume scaled by the effects option, and the
// bank of the creature's team (the one converted bank on a GUS), with the
// sample's range taken from that bank's offset tables.
#include <string>
#include <vector>

#include "game/main/game_options.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/sound/entries.h"
#include "game/sound/gus_state.h"
#include "game/sound/sound_bank.h"
#include "game/sound/sound_driver_state.h"
#include "tests/support/game_fixture.h"

namespace {
using namespace krnx;
namespace sds = sound_driver_state;

// Checks what play_sound decides before a voice starts: whether the sound may play, which voice
// takes it, how loud it is and which bank supplies its range. The first fixture fills four banks
// with offsets that differ by bank and sample and replaces start_voice with a double, so the
// decisions show in its arguments. The second fixture leaves start_voice real and mixes the chosen
// voice into a small area, which shows how unusual offsets sound. Both depend on last_voice, which
// play_sound advances before using it.
constexpr u32 bank_address(u32 buffer) { return 0x700000 + 0x10000 * buffer; }

class play_sound_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // Bank b: sample n from offset 100 x n + b to 100 x n + b + 40 + n.
        for (u32 b = 0; b < 4; ++b) {
            mem_write32(sds::sample_buffer_table + 4 * b, bank_address(b));
            for (u32 n = 0; n < 256; ++n) {
                // The added b tells the banks apart and the length 40 + n tells the samples apart,
                // so a range taken from the wrong table entry cannot match by chance.
                mem_write32(bank_address(b) + sound_bank::start_table + 4 * n, 100 * n + b);
                mem_write32(bank_address(b) + sound_bank::end_table + 4 * n, 100 * n + b + 40 + n);
            }
        }
        // 10 is full volume, which passes a volume through unchanged.
        mem_write32(settings_image::effects_volume_option, 10);
        mem_write32(sds::bank_sample_rate, 15360);
    }
    // EAX sample, EDX position, EBX volume, ECX creature.
    void play(u32 sample, u32 position, u32 volume, u32 creature) {
        regs.eax = sample;
        regs.edx = position;
        regs.ebx = volume;
        regs.ecx = creature;
        ASSERT_TRUE(call_guest(play_sound));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
    }
    recording_double start{start_voice, 12};
};

// With the menu open only samples 26 and 61 pass, and their neighbours 25 and 62 do not. The quiet
// flag is stronger and stops those two as well.
TEST_F(play_sound_test, the_menu_lets_only_two_samples_through_and_the_quiet_flag_none) {
    struct row {
        const char* what;
        u32 menu_open, quiet, sample;
        bool plays;
    };
    const row rows[] = {
        {"in play", 0, 0, 25, true},        {"menu open, 26", 1, 0, 26, true},  {"menu open, 61", 1, 0, 61, true},
        {"menu open, 25", 1, 0, 25, false}, {"menu open, 62", 1, 0, 62, false}, {"quiet, 26", 1, 1, 26, false},
        {"quiet, 61", 0, 1, 61, false},     {"quiet in play", 0, 1, 3, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        mem_write32(game_options_block::menu_open_flag, r.menu_open);
        mem_write32(menu_driver_words::quiet_flag, r.quiet);
        mem_write32(sds::last_voice, 4);
        // A marker that is no bank address: a refused sound must leave it, and an accepted one
        // replaces it with bank 0, the one for creature 0.
        mem_write32(gus_state::gus_sample_base, 0x1234);
        const u32 before = start.count();
        guest_memory_snapshot snapshot;
        play(r.sample, 128, 255, 0);
        EXPECT_EQ(start.count() - before, r.plays ? 1u : 0u);
        if (!r.plays) {
            // A refused sound writes nothing but the return address of its call, so it does not
            // use up a turn in the rotation.
            EXPECT_EQ(snapshot.writes_outside({{program_.initial_esp - 4, 4}}), "") << "last voice and bank kept";
        } else {
            EXPECT_EQ(mem_read32(sds::last_voice), 5u);
            EXPECT_EQ(mem_read32(gus_state::gus_sample_base), bank_address(0));
        }
    }
}

TEST_F(play_sound_test, nine_effects_in_a_row_take_the_voices_in_turn) {
    mem_write32(sds::last_voice, 0);
    for (u32 i = 0; i < 9; ++i) play(i, 128, 255, 0);
    std::vector<u32> voices;
    for (const recorded_call& c : start.calls()) voices.push_back(c.registers.eax);
    // The index moves on before it is used, so the first effect after 0 takes voice 1. Voice 0
    // comes eighth, and the ninth effect takes voice 1 again without asking whether it is still
    // playing.
    EXPECT_EQ(voices, (std::vector<u32>{1, 2, 3, 4, 5, 6, 7, 0, 1}));
    EXPECT_EQ(mem_read32(sds::last_voice), 1u);
}

TEST_F(play_sound_test, the_volume_is_scaled_by_the_effects_option) {
    struct row {
        i32 volume, option, scaled;
    };
    // The result is volume * option / 10, rounded towards zero: 255 * 5 / 10 gives 127, and -64 *
    // 3 / 10 gives -19, where rounding down would give -20.
    for (const row& r : {row{255, 10, 255}, row{255, 5, 127}, row{64, 3, 19}, row{255, 0, 0}, row{-64, 3, -19}}) {
        SCOPED_TRACE(::testing::Message() << r.volume << " at option " << r.option);
        mem_write32(settings_image::effects_volume_option, static_cast<u32>(r.option));
        play(7, 200, static_cast<u32>(r.volume), 0);
        const recorded_call& c = start.calls().back();
        // A loop address of 0 marks a one-shot; volume and position follow it on the stack.
        EXPECT_EQ(c.arguments[0], 0u) << "plays once";
        EXPECT_EQ(c.arguments[1], static_cast<u32>(r.scaled));
        EXPECT_EQ(c.arguments[2], 200u);
        EXPECT_EQ(c.return_address, play_sound_address);
    }
}

TEST_F(play_sound_test, the_bank_is_the_creatures_team_on_a_sound_blaster_and_buffer_1_on_a_gus) {
    for (u32 gus : {0u, 512u}) {
        mem_write32(gus_state::gus_dram_kb, gus);
        for (u32 creature = 0; creature < 16; ++creature) {
            SCOPED_TRACE(::testing::Message() << "creature " << creature << (gus ? " on a GUS" : ""));
            // Four creatures make a team, so creature 13 uses buffer 3 on a Sound Blaster. On a
            // GUS the creature has no influence.
            const u32 buffer = gus ? 1 : creature / 4;
            play(17, 128, 255, creature);
            const recorded_call& c = start.calls().back();
            // The samples start 2048 bytes into a bank, behind two tables of 256 offsets of four
            // bytes. Sample 17 begins at 1700 plus the bank number and is 40 + 17 = 57 bytes long.
            EXPECT_EQ(c.registers.edx, bank_address(buffer) + 2048 + 1700 + buffer);
            EXPECT_EQ(c.registers.ebx, bank_address(buffer) + 2048 + 1700 + buffer + 57);
            EXPECT_EQ(c.registers.ecx, 15360u);
            EXPECT_EQ(mem_read32(gus_state::gus_sample_base), bank_address(buffer));
        }
    }
}

}  // namespace

namespace {

// play_sound through the real start_voice and the stereo mixing loop.
class effect_mix_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        mem_write32(sds::sample_buffer_table, bank);
        mem_write32(settings_image::effects_volume_option, 10);
        mem_write32(sds::bank_sample_rate, 15360);
        // Equal to the sample rate, so the step is exactly one source byte per frame and the mixed
        // bytes can be compared directly.
        mem_write32(sds::mixing_rate, 15360);
        mem_write32(sds::last_voice, 7);
        // Volume 255 at position 127 splits into 126 and 129, so these are the two table rows the
        // mixer reads. The high bytes 01 and 02 mark the side in the output.
        for (u32 b = 0; b < 256; ++b) mem_write16(volume_tables::row(126) + 2 * b, 0x100 + b);
        for (u32 b = 0; b < 256; ++b) mem_write16(volume_tables::row(129) + 2 * b, 0x200 + b);
        // A filler that is neither silence nor an expected sample, so bytes the mixer skipped
        // would show.
        fill_guest_memory(0x55, area, 64);
    }
    // The voice the effect took, mixed alone into a 4-frame area.
    u32 play_and_mix(u32 sample, u32 start_offset, u32 end_offset) {
        mem_write32(bank + sound_bank::start_table + 4 * sample, start_offset);
        mem_write32(bank + sound_bank::end_table + 4 * sample, end_offset);
        regs.eax = sample;
        regs.edx = 127;
        regs.ebx = 255;
        regs.ecx = 0;
        EXPECT_TRUE(call_guest(play_sound));
        // play_sound leaves the voice it took here; mixing that one voice keeps the output free of
        // others.
        const u32 voice = mem_read32(sds::last_voice);
        regs.eax = voice;
        regs.ebx = area;
        // The end of the area: four frames of two 16-bit words.
        regs.ecx = area + 4 * 4;
        regs.edx = 0;
        EXPECT_TRUE(call_guest(mix_voice_stereo));
        return voice;
    }
    static constexpr u32 bank = 0x700000, area = 0x30000;
};

TEST_F(effect_mix_test, wild_offsets_play_masked_guest_memory_and_an_end_before_the_start_ends_at_once) {
    // 0x7FFFF000 past the data area lies beyond 64 MiB: the voice plays the
    // bytes the address mask folds it onto.
    const u32 folded = (bank + sound_bank::data + 0x7FFFF000u) & guest_address_mask;
    write_guest_bytes(folded, std::string("\x01\x02\x03\x04\x05", 5));
    const u32 first = play_and_mix(9, 0x7FFFF000u, 0x7FFFF010u);
    // Per frame, the source byte looked up in row 126 comes first, then the same byte in row 129:
    // 01 01, 01 02 for the byte 01.
    EXPECT_EQ(read_guest_bytes(area, 8), (std::vector<u8>{0x01, 0x01, 0x01, 0x02, 0x02, 0x01, 0x02, 0x02}));
    EXPECT_EQ(mem_read32(voice_table::at(voice_table::position, first)), bank + sound_bank::data + 0x7FFFF004u)
        << "the voice keeps its unmasked position";

    fill_guest_memory(0x55, area, 64);
    mem_write8(bank + sound_bank::data + 100, 0x07);
    // The end is compared only after a frame is mixed. Byte 100 is therefore heard once, then the
    // position is already past 50 and the voice stops.
    const u32 second = play_and_mix(10, 100, 50);
    EXPECT_EQ(read_guest_bytes(area, 8), (std::vector<u8>{0x07, 0x01, 0x07, 0x02, 0, 0, 0, 0}))
        << "one frame, then the rest of the area cleared";
    // A one-shot that has ended gets position 0, which silences the voice.
    EXPECT_EQ(mem_read32(voice_table::at(voice_table::position, second)), 0u);
}

}  // namespace
