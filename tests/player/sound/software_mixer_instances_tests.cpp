// The two mixer instances on the test image's volume curve, with doubles of
// the card streams' refill setters and of the conventional-memory request:
// starts and restarts, a start without memory, refills, stops and the tick
// slots; the voice resets, periods to steps, the volume table against a
// pow reference with the same roundings, the silence buffer and the sample
// table.
#include <bit>
#include <cmath>
#include <vector>

#include "player/sound/entries.h"
#include "player/sound/mixer_instance.h"
#include "player/sound/mixer_sample_table.h"
#include "player/sound/mixer_voice.h"
#include "player/sound/mixer_volume_table.h"
#include "player/sound/silence_buffer.h"
#include "player/sound/sound_stream_hooks.h"
#include "player/sound_cards/entries.h"
#include "tests/player/player_image.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace zuzi;
namespace voice_field = mixer_voice;

constexpr u32 table_memory = 0x30000;
// How far below ESP the snapshots let a routine write. Its pushes and those of the routines it
// calls land there and do not count as changes.
constexpr u32 stack_bytes = 0x400;
// Neither 0 nor a refill address, so a hook that was not written can be told from one that was
// cleared or set.
constexpr u32 untouched = 0xdddddddd;

// The table's entry as the builder computes it: the power and the scaled
// sample rounded to singles, the sum and quotient in doubles, cut toward
// zero, the 32-bit integer's low byte (0x80000000 out of range).
u8 reference_entry(u32 row, u32 column, i32 voices) {
    const float power = static_cast<float>(
        std::pow(static_cast<double>(2 * row) * player_image::mixer_level_factor, static_cast<double>(0.6f)));
    // The column is the sample byte read as signed: 0xC0 is -64. At row 64 the power is 1, so with
    // 4 voices the entry is (-64 + 128) / 4 = 16.
    const float scaled = static_cast<float>(static_cast<i8>(column) * static_cast<double>(power));
    const double v = std::trunc((static_cast<double>(scaled) + player_image::mixer_addend) / voices);
    // Converting a double outside the integer's range is undefined in C++, so the range is tested
    // first. A NaN fails both comparisons and takes the same way as infinity: INT32_MIN, whose low
    // byte is 0.
    const i32 integer = v >= -2147483648.0 && v <= 2147483647.0 ? static_cast<i32>(v) : INT32_MIN;
    return static_cast<u8>(integer);
}

// Row after row, 256 bytes each, so the entry of volume r and sample byte b stands at 256 * r + b.
std::vector<u8> reference_table(i32 voices) {
    std::vector<u8> bytes;
    for (u32 r = 0; r < mixer_volume_table::rows; ++r)
        for (u32 b = 0; b < 256; ++b) bytes.push_back(reference_entry(r, b, voices));
    return bytes;
}

std::vector<u8> read_bytes(u32 address, u32 size) {
    std::vector<u8> bytes(size);
    for (u32 i = 0; i < size; ++i) bytes[i] = static_cast<u8>(mem_read8(address + i));
    return bytes;
}

// Every byte of voice n of the block set to its own marker.
void mark_voice(u32 block, u32 n) {
    // Each voice's run starts 3 higher than the one before, so bytes written to or copied from a
    // neighbouring voice do not match what is expected here.
    const u32 at = mixer_instance::voice(block, n);
    for (u32 i = 0; i < mixer_voice::size; ++i) mem_write8(at + i, 0x40 + n * 3 + i);
}

void expect_reset(u32 block, u32 n) {
    SCOPED_TRACE(n);
    // The voice must have been marked first: bytes 2 and 3 are compared with the marker that a
    // reset leaves in place.
    const u32 at = mixer_instance::voice(block, n);
    EXPECT_EQ(mem_read8(at + voice_field::volume), 0u);
    EXPECT_EQ(mem_read8(at + voice_field::segment), 0u);
    EXPECT_EQ(mem_read8(at + 2), 0x40 + n * 3 + 2) << "kept";
    EXPECT_EQ(mem_read8(at + 3), 0x40 + n * 3 + 3) << "kept";
    EXPECT_EQ(mem_read32(at + voice_field::position), 0u);
    EXPECT_EQ(mem_read32(at + voice_field::step), 0u);
    for (u32 s = 0; s < 2; ++s) {
        // Both segments become one byte of the silence buffer, the end being exclusive. With step
        // 0 the position does not move off it.
        EXPECT_EQ(mem_read32(at + voice_field::segment_start + 4 * s), silence_buffer::first);
        EXPECT_EQ(mem_read32(at + voice_field::segment_end + 4 * s), silence_buffer::first + 1);
    }
}

void expect_marked(u32 block, u32 n) {
    const u32 at = mixer_instance::voice(block, n);
    for (u32 i = 0; i < mixer_voice::size; ++i) EXPECT_EQ(mem_read8(at + i), 0x40 + n * 3 + i) << n << " +" << i;
}

// The routines and addresses of one side.
struct instance_side {
    // The routines are held as pointers to their slots, not as copies of what the slots hold, so a
    // double installed later is reached through them.
    const char* name;
    u32 block;
    recompiled_fn* init;
    recompiled_fn* shutdown;
    recompiled_fn* refill;
    recompiled_fn* set_tick;
    recompiled_fn* clear_tick;
    recompiled_fn* card_setter;
    u32 refill_address;
    u32 card_callback;
};
// The order matters to the test that takes sides[1] for the Sound Blaster.
const instance_side sides[] = {
    {"GUS side", mixer_instance::gus, &player_mixer_gus_init, &player_mixer_gus_shutdown, &player_mixer_gus_refill,
     &player_mixer_gus_set_tick, &player_mixer_gus_clear_tick, &player_gus_set_refill_callback,
     player_mixer_gus_refill_address, sound_stream_hooks::gus_refill_callback},
    {"Sound Blaster side", mixer_instance::sb, &player_mixer_sb_init, &player_mixer_sb_shutdown,
     &player_mixer_sb_refill, &player_mixer_sb_set_tick, &player_mixer_sb_clear_tick, &player_sb_set_refill_callback,
     player_mixer_sb_refill_address, sound_stream_hooks::sb_refill_callback},
};

// Every general register but ESP back on its marker.
void mark_registers() { reset_register_markers(); }

// The Sound Blaster stream's call of the refill routine it was given.
::testing::AssertionResult call_sb_refill() {
    // The address is read from the hook at the time of the call, so this works after a start has
    // registered its routine and exercises that registration too.
    return call_guest([] { call_indirect(mem_read32(sound_stream_hooks::sb_refill_callback)); });
}

class mixer_instances_test : public player_fixture {
protected:
    void SetUp() override {
        player_fixture::SetUp();
        write_player_image_data();
        mem_write32(sound_stream_hooks::gus_refill_callback, untouched);
        mem_write32(sound_stream_hooks::sb_refill_callback, untouched);
    }

    // Read by the double at each request, so a test can change the answer between two starts. 0
    // stands for no memory.
    u32 memory_answer = table_memory;  // what the conventional-memory request gives
    recording_double alloc{player_sound_alloc_conventional, 0,
                           [this](const recorded_call&) { regs.eax = memory_answer; }};
    // The setter doubles store EAX in the hook themselves, so the tests can check both that a
    // setter was called and what the card's stream would then call.
    recording_double gus_setter{player_gus_set_refill_callback, 0, [](const recorded_call& call) {
                                    mem_write32(sound_stream_hooks::gus_refill_callback, call.registers.eax);
                                }};
    recording_double sb_setter{player_sb_set_refill_callback, 0, [](const recorded_call& call) {
                                   mem_write32(sound_stream_hooks::sb_refill_callback, call.registers.eax);
                               }};

    const recording_double& setter_of(const instance_side& side) const {
        // Slots are compared by address, which tells the two setters apart whatever is installed
        // in them.
        return side.card_setter == &player_gus_set_refill_callback ? gus_setter : sb_setter;
    }

    void start(const instance_side& side, u32 voices, u32 rate) {
        regs.eax = voices;
        regs.edx = rate;
        // EBX goes back on its marker because an earlier call may have changed it. EAX and EDX
        // carry the arguments and are not expected back.
        regs.ebx = register_marker(reg_ebx);
        ASSERT_TRUE(call_guest(*side.init));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
};

TEST_F(mixer_instances_test, a_start_resets_its_voices_builds_the_table_and_registers_the_refill) {
    for (const instance_side& side : sides) {
        SCOPED_TRACE(side.name);
        const u32 other = side.block == mixer_instance::gus ? mixer_instance::sb : mixer_instance::gus;
        // Voices beyond the started count are marked as well, so that a reset running past the
        // count can be seen.
        for (u32 n = 0; n < mixer_instance::voice_capacity; ++n) mark_voice(side.block, n);
        mark_voice(other, 0);
        mem_write32(side.block + mixer_instance::time_to_tick, 0x1234);
        mem_write32(side.block + mixer_instance::tick_routine, player_speaker_tick_address);
        // The doubles live through both rounds of the loop, so calls are counted from here and not
        // from 0.
        const u32 calls_before = setter_of(side).count(), allocs_before = alloc.count();

        start(side, 4, 22050);
        EXPECT_EQ(regs.eax, side.refill_address);
        EXPECT_EQ(mem_read32(side.block + mixer_instance::voice_count), 4u);
        EXPECT_EQ(mem_read32(side.block + mixer_instance::rate), 22050u);
        EXPECT_EQ(mem_read32(side.block + mixer_instance::time_to_tick), 0u);
        for (u32 n = 0; n < 4; ++n) expect_reset(side.block, n);
        // Voice 4 is the first past the count, and the other side's block is a separate instance:
        // a start may touch neither.
        expect_marked(side.block, 4);
        expect_marked(other, 0);
        ASSERT_EQ(alloc.count(), allocs_before + 1);
        EXPECT_EQ(alloc.calls().back().registers.eax, mixer_volume_table::size);
        const u32 table = mem_read32(side.block + mixer_instance::volume_table);
        EXPECT_EQ(table, table_memory);
        EXPECT_EQ(read_bytes(table, mixer_volume_table::size), reference_table(4));
        ASSERT_EQ(setter_of(side).count(), calls_before + 1);
        EXPECT_EQ(mem_read32(side.card_callback), side.refill_address);
        // The routine planted before the start is still there, so a tick can be set up before the
        // mixer is started.
        EXPECT_EQ(mem_read32(side.block + mixer_instance::tick_routine), player_speaker_tick_address);

        // Again with 8 voices: the same memory, the table rebuilt.
        memory_answer = 0x50000;
        start(side, 8, 44000);
        EXPECT_EQ(regs.eax, side.refill_address);
        EXPECT_EQ(alloc.count(), allocs_before + 1);
        EXPECT_EQ(mem_read32(side.block + mixer_instance::volume_table), table_memory);
        EXPECT_EQ(read_bytes(table_memory, mixer_volume_table::size), reference_table(8));
        for (u32 n = 0; n < 8; ++n) expect_reset(side.block, n);
        expect_marked(side.block, 8);
        EXPECT_EQ(mem_read32(side.block + mixer_instance::rate), 44000u);
        memory_answer = table_memory;
        // A non-zero table address counts as memory already held. Clearing both makes the next
        // start ask again.
        mem_write32(mixer_instance::gus + mixer_instance::volume_table, 0);
        mem_write32(mixer_instance::sb + mixer_instance::volume_table, 0);
    }
}

TEST_F(mixer_instances_test, a_start_without_table_memory_returns_0_and_leaves_the_card_alone) {
    for (const instance_side& side : sides) {
        SCOPED_TRACE(side.name);
        mark_voice(side.block, 0);
        mark_voice(side.block, 1);
        memory_answer = 0;
        guest_memory_snapshot snapshot;
        start(side, 1, 8000);
        EXPECT_EQ(regs.eax, 0u);
        EXPECT_EQ(mem_read32(side.card_callback), untouched);
        EXPECT_EQ(mem_read32(side.block + mixer_instance::volume_table), 0u);
        // Count, rate and voices are set up before the memory is asked for, so they have changed
        // even though the start failed. The table address stays 0, which is what makes a later
        // start ask again.
        EXPECT_EQ(mem_read32(side.block + mixer_instance::voice_count), 1u);
        expect_reset(side.block, 0);
        expect_marked(side.block, 1);
        // The first 12 bytes of the block and voice 0 behind them are what a start with one voice
        // may set; the tick routine and the other voices lie outside.
        EXPECT_EQ(snapshot.writes_outside({{side.block, 12 + mixer_voice::size},
                                           {side.block + mixer_instance::volume_table, 4},
                                           {regs.esp - stack_bytes, stack_bytes}}),
                  "");
        // The next start asks again.
        memory_answer = table_memory;
        start(side, 1, 8000);
        EXPECT_EQ(regs.eax, side.refill_address);
        EXPECT_EQ(mem_read32(side.block + mixer_instance::volume_table), table_memory);
        mem_write32(side.block + mixer_instance::volume_table, 0);
    }
    // Two starts on each of two sides, and none of them found memory to reuse.
    EXPECT_EQ(alloc.count(), 4u);
}

TEST_F(mixer_instances_test, the_refill_mixes_the_instances_voices_with_its_table_and_tick) {
    for (const instance_side& side : sides) {
        SCOPED_TRACE(side.name);
        // The table and tick addresses are just passed on. With the mixer replaced by a double
        // nothing reads or calls them, so they need not point to anything real.
        mem_write32(side.block + mixer_instance::volume_table, 0x71000);
        mem_write32(side.block + mixer_instance::tick_routine, 0x4118f0);
        recording_double mixer(player_mix_voices, 4);
        regs.eax = 0x8000;
        regs.edx = 3623;
        ASSERT_TRUE(call_guest(*side.refill));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        ASSERT_EQ(mixer.count(), 1u);
        const recorded_call& call = mixer.calls()[0];
        // The card gives the buffer in EAX and the length in EDX. The refill moves them to EDX and
        // EBX, since the mixer wants the block in EAX, and adds the tick in ECX and the table on
        // the stack.
        EXPECT_EQ(call.registers.eax, side.block);
        EXPECT_EQ(call.registers.edx, 0x8000u);
        EXPECT_EQ(call.registers.ebx, 3623u);
        EXPECT_EQ(call.registers.ecx, 0x4118f0u);
        EXPECT_EQ(call.arguments[0], 0x71000u);
        EXPECT_EQ(call.return_address, side.refill_address);
    }
}

TEST_F(mixer_instances_test, a_started_instance_refills_silence_and_a_voice_at_full_volume) {
    // Four voices: each silent one adds trunc(128 / 4) = 32, so all four
    // give 0x80; voice 0 at volume 64 on a byte s gives trunc((s + 128) / 4).
    start(sides[1], 4, 22000);
    // The fill is 100 bytes longer than the refill, so the check below shows that mixing stops
    // exactly at the length asked for.
    for (u32 i = 0; i < 600; ++i) mem_write8(0x8000 + i, 0x11);
    regs.eax = 0x8000;
    regs.edx = 500;
    ASSERT_TRUE(call_sb_refill());
    EXPECT_EQ(read_bytes(0x8000, 500), std::vector<u8>(500, 0x80));
    EXPECT_EQ(read_bytes(0x8000 + 500, 100), std::vector<u8>(100, 0x11));

    // A loop of 4 bytes with a tail of its copy: within a chunk the voice
    // reads on past the end.
    const u32 sample = 0x20000;
    const u8 bytes[4] = {0x7f, 0x80, 0x00, 0xc0};  // 127, -128, 0, -64
    for (u32 i = 0; i < 8; ++i) mem_write8(sample + i, bytes[i % 4]);
    const u32 voice = mixer_instance::voice(mixer_instance::sb, 0);
    mem_write8(voice + voice_field::volume, 64);
    // 0x8000 is one sample byte for each output byte. The silent refill before ran with step 0 and
    // left the position at 0, so the first byte heard is the first of the sample.
    mem_write32(voice + voice_field::step, 0x8000);
    // Both segments get the same range, so the loop sounds the same whichever of them the voice is
    // in.
    for (u32 s = 0; s < 2; ++s) {
        mem_write32(voice + voice_field::segment_start + 4 * s, sample);
        mem_write32(voice + voice_field::segment_end + 4 * s, sample + 4);
    }
    regs.eax = 0x8000;
    regs.edx = 8;
    ASSERT_TRUE(call_sb_refill());
    // The 96 is the three silent voices at 32 each. Voice 0 adds (127 + 128) / 4 = 63.75, cut to
    // 63, then 0, 32 and 16, and the loop starts over.
    const std::vector<u8> heard = {63 + 96, 0 + 96, 32 + 96, 16 + 96, 63 + 96, 0 + 96, 32 + 96, 16 + 96};
    EXPECT_EQ(read_bytes(0x8000, 8), heard);
}

TEST_F(mixer_instances_test, a_stop_takes_the_refill_off_and_a_restart_keeps_the_tick_routine) {
    for (const instance_side& side : sides) {
        SCOPED_TRACE(side.name);
        regs.eax = player_speaker_tick_address;
        ASSERT_TRUE(call_guest(*side.set_tick));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.eax, player_speaker_tick_address);
        start(side, 2, 11025);
        // The start left its own values in EAX and EDX. Without new markers the check after the
        // shutdown would compare against the wrong ones.
        mark_registers();
        ASSERT_TRUE(call_guest(*side.shutdown));
        EXPECT_EQ(regs.eax, 0u);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        // Stopping goes through the card's setter with 0, so the stream no longer calls into the
        // mixer. The tick slot is left alone, which is why the restart still finds its routine.
        EXPECT_EQ(mem_read32(side.card_callback), 0u);
        EXPECT_EQ(setter_of(side).calls().back().registers.eax, 0u);
        EXPECT_EQ(mem_read32(side.block + mixer_instance::tick_routine), player_speaker_tick_address);
        start(side, 2, 11025);
        EXPECT_EQ(mem_read32(side.block + mixer_instance::tick_routine), player_speaker_tick_address);

        mark_registers();
        guest_memory_snapshot snapshot;
        ASSERT_TRUE(call_guest(*side.clear_tick));
        // EAX is in this list, unlike in the others: clearing the slot returns nothing and must
        // leave that register as well.
        EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(mem_read32(side.block + mixer_instance::tick_routine), 0u);
        EXPECT_EQ(snapshot.writes_outside(
                      {{side.block + mixer_instance::tick_routine, 4}, {regs.esp - stack_bytes, stack_bytes}}),
                  "");
        mem_write32(side.block + mixer_instance::volume_table, 0);
    }
}

TEST_F(mixer_instances_test, voice_resets_touch_only_the_voices_below_the_count) {
    const u32 block = mixer_instance::gus;
    for (u32 n = 0; n < 5; ++n) mark_voice(block, n);
    mem_write32(block + mixer_instance::voice_count, 3);
    // With a count of 3, index 3 is the first one past the end. The other two are negative when
    // read as signed and would pass a plain signed comparison with the count, so both ends have to
    // be guarded.
    for (const u32 index : {0xffffffffu, 3u, 0x80000000u}) {
        guest_memory_snapshot snapshot;
        regs.eax = block;
        regs.edx = index;
        ASSERT_TRUE(call_guest(reset_mixer_voice));
        // A refused index also leaves the arguments in their registers.
        EXPECT_EQ(regs.eax, block);
        EXPECT_EQ(regs.edx, index);
        EXPECT_EQ(snapshot.writes_outside({{regs.esp - stack_bytes, stack_bytes}}), "") << index;
    }
    regs.eax = block;
    regs.edx = 1;
    ASSERT_TRUE(call_guest(reset_mixer_voice));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    expect_reset(block, 1);
    expect_marked(block, 0);

    // A value close to wrapping is planted so that the clearing shows; resetting a single voice
    // does not have to touch this field.
    mem_write32(block + mixer_instance::time_to_tick, 0xfffffff0);
    regs.eax = block;
    regs.edx = register_marker(reg_edx);
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(call_guest(reset_mixer_voices));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(mem_read32(block + mixer_instance::time_to_tick), 0u);
    for (u32 n = 0; n < 3; ++n) expect_reset(block, n);
    // Voice 3 was marked above and lies just past the count, so the loop over the voices must stop
    // before it.
    expect_marked(block, 3);
    EXPECT_EQ(snapshot.writes_outside({{block + mixer_instance::time_to_tick, 4},
                                       {mixer_instance::voice(block, 0), 3 * mixer_voice::size},
                                       {regs.esp - stack_bytes, stack_bytes}}),
              "");
}

TEST_F(mixer_instances_test, a_period_gives_the_step_of_its_note_at_the_rate) {
    const u32 block = mixer_instance::gus;
    mem_write32(block + mixer_instance::voice_count, 16);
    struct {
        i32 period;
        u32 rate, step;
    } const cases[] = {
        {100, 22000, 47187}, {113, 22000, 47187}, {428, 22000, 12457}, {856, 22000, 6228},  {1000, 22000, 6228},
        {-5, 22000, 47187},  {428, 44000, 6228},  {428, 21739, 12607}, {113, 8000, 129765}, {856, 1, 137035776},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.period);
        SCOPED_TRACE(c.rate);
        mem_write32(block + mixer_instance::rate, c.rate);
        regs.eax = block;
        regs.edx = 5;
        regs.ebx = static_cast<u32>(c.period);
        guest_memory_snapshot snapshot;
        ASSERT_TRUE(call_guest(set_voice_period));
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
        // What the routine leaves behind: EAX is 7 times the voice index, 5 * 7 = 35, EDX the new
        // step and EBX the rate it divided by.
        EXPECT_EQ(regs.eax, 35u);
        EXPECT_EQ(regs.edx, c.step);
        EXPECT_EQ(regs.ebx, c.rate);
        EXPECT_EQ(mem_read32(mixer_instance::voice(block, 5) + voice_field::step), c.step);
        EXPECT_EQ(snapshot.writes_outside({{mixer_instance::voice(block, 5) + voice_field::step, 4},
                                           {regs.esp - stack_bytes, stack_bytes}}),
                  "");
    }
    // Index 16 equals the count and is refused like -1. No register changes, which tells a refusal
    // from a step that was set.
    for (const u32 index : {0xffffffffu, 16u}) {
        guest_memory_snapshot snapshot;
        regs.eax = block;
        regs.edx = index;
        regs.ebx = 428;
        ASSERT_TRUE(call_guest(set_voice_period));
        EXPECT_EQ(regs.eax, block);
        EXPECT_EQ(regs.edx, index);
        EXPECT_EQ(regs.ebx, 428u);
        EXPECT_EQ(snapshot.writes_outside({{regs.esp - stack_bytes, stack_bytes}}), "") << index;
    }
}

TEST_F(mixer_instances_test, the_sound_blaster_period_entry_sets_one_voice_of_its_instance) {
    const u32 block = mixer_instance::sb;
    mem_write32(block + mixer_instance::voice_count, 3);
    mem_write32(block + mixer_instance::rate, 22000);
    // The index and the period move up one register compared with set_voice_period, since the
    // block is fixed. EBX is kept here too, although the common routine leaves the rate in it.
    regs.eax = 2;
    regs.edx = 428;
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(call_guest(player_mixer_sb_set_period));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    // 7 times the index again, 2 * 7.
    EXPECT_EQ(regs.eax, 14u);
    EXPECT_EQ(regs.edx, 12457u);
    EXPECT_EQ(mem_read32(mixer_instance::voice(block, 2) + voice_field::step), 12457u);
    EXPECT_EQ(snapshot.writes_outside(
                  {{mixer_instance::voice(block, 2) + voice_field::step, 4}, {regs.esp - stack_bytes, stack_bytes}}),
              "");
}

TEST_F(mixer_instances_test, the_volume_table_follows_the_pow_reference_for_each_voice_count) {
    constexpr u32 table = 0x44000;
    for (const i32 voices : {1, 3, 4, 16, -2}) {
        SCOPED_TRACE(voices);
        // A value already on the FPU stack and the control word belong to the caller. The builder
        // has to leave its stack level as it was and put back a rounding mode it changes for the
        // cut toward zero.
        regs.fpu.top = 5;
        regs.fpu.slots[5] = 2.5;
        regs.fpu.control = 0x037f;
        regs.eax = table;
        regs.edx = static_cast<u32>(voices);
        guest_memory_snapshot snapshot;
        ASSERT_TRUE(call_guest(build_volume_table));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.fpu.top, 5u);
        EXPECT_EQ(regs.fpu.slots[5], 2.5);
        EXPECT_EQ(regs.fpu.control, 0x037f);
        const std::vector<u8> got = read_bytes(table, mixer_volume_table::size);
        EXPECT_EQ(got, reference_table(voices));
        // At volume 0 the sample has no weight, so the row repeats the bias share: 128 / 3 gives
        // 42, and 128 / -2 gives -64, stored as 0xC0.
        const u8 row_0 = static_cast<u8>(static_cast<i32>(128.0 / voices));
        EXPECT_EQ(std::vector<u8>(got.begin(), got.begin() + 256), std::vector<u8>(256, row_0));
        EXPECT_EQ(snapshot.writes_outside({{table, mixer_volume_table::size}, {regs.esp - stack_bytes, stack_bytes}}),
                  "");
    }
    // Full volume for one voice is the sample itself, with the bias.
    regs.eax = table;
    regs.edx = 1;
    ASSERT_TRUE(call_guest(build_volume_table));
    // At row 64 the power is 1: byte 0xC0 is -64, plus 128 is 64, the same as (0xC0 + 128) & 0xff.
    for (u32 b = 0; b < 256; ++b) EXPECT_EQ(mem_read8(mixer_volume_table::row(table, 64) + b), (b + 128) & 0xff) << b;
    // No voices: every quotient is infinite or not a number, stored as
    // 0x80000000.
    regs.eax = table;
    regs.edx = 0;
    ASSERT_TRUE(call_guest(build_volume_table));
    EXPECT_EQ(read_bytes(table, mixer_volume_table::size), std::vector<u8>(mixer_volume_table::size, 0));
}

TEST_F(mixer_instances_test, the_silence_buffer_and_the_sample_table_are_filled_exactly) {
    // One fill covers the sample table, the silence buffer and 4 bytes on either side, so that a
    // write outside the two can be told from what was there.
    for (u32 a = mixer_sample_table::first - 4; a < silence_buffer::first + silence_buffer::size + 4; ++a)
        mem_write8(a, 0x5c);
    guest_memory_snapshot before_silence;
    ASSERT_TRUE(call_guest(fill_silence_buffer));
    EXPECT_EQ(regs.eax, 1024u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(read_bytes(silence_buffer::first, silence_buffer::size), std::vector<u8>(silence_buffer::size, 0x80));
    EXPECT_EQ(before_silence.writes_outside(
                  {{silence_buffer::first, silence_buffer::size}, {regs.esp - stack_bytes, stack_bytes}}),
              "");

    guest_memory_snapshot before_samples;
    ASSERT_TRUE(call_guest(clear_mixer_samples));
    EXPECT_EQ(regs.eax, 1536u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(read_bytes(mixer_sample_table::first, 1536), std::vector<u8>(1536, 0));
    // Silence is filled first for this check: a clearing that ran too far forward would have
    // zeroed its first byte. The next line looks at the byte in front of the table.
    EXPECT_EQ(mem_read8(silence_buffer::first), 0x80u);
    EXPECT_EQ(mem_read8(mixer_sample_table::first - 1), 0x5cu);
    EXPECT_EQ(before_samples.writes_outside({{mixer_sample_table::first, 1536}, {regs.esp - stack_bytes, stack_bytes}}),
              "");
}

}  // namespace
