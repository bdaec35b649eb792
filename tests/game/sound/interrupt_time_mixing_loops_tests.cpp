// The mixing loops: the bytes each patches into the game's code, the first
// voice's stores and zero fill, a later voice's adds, loops, steps and their
// fractions, sums that wrap in 16 bits, every register and flag kept, and a
// store whose opcode byte is neither a store nor an add.
#include <string>
#include <vector>

#include "game/sound/entries.h"
#include "game/sound/mixer_code.h"
#include "game/sound/sound_driver_state.h"
#include "tests/support/game_fixture.h"

namespace {
using namespace krnx;
namespace vt = voice_table;
namespace mc = mixer_code;

// The mix area and the sample data sit far apart, so a mix that runs past the area's end lands on
// the 0x55 fill and not on sample bytes.
constexpr u32 area = 0x30000;
constexpr u32 samples = 0x500000;

// The table entry of sample byte b at volume r, as the stereo tables hold it.
i16 entry(u32 r, u32 b) { return static_cast<i16>(static_cast<i8>(b) * static_cast<i32>(r) * 400 / 800); }

// Gives each test volume table rows and an area with a known fill. Only the six volumes listed in
// SetUp get a row from the test, so a new test that uses another volume must add it there, or the
// loop reads a row never filled here.
class mixer_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        for (u32 r : {0u, 1u, 64u, 100u, 200u, 255u})
            for (u32 b = 0; b < 256; ++b) mem_write16(volume_tables::row(r) + 2 * b, static_cast<u16>(entry(r, b)));
        // Untouched words then read 0x5555, which tells a frame that was never written from one
        // cleared to zero.
        fill_guest_memory(0x55, area, 0x1000);
    }
    // Voice v on the bytes given at `address`, stepping by step (16.16).
    void set_voice(u32 v, u32 address, const std::vector<u8>& bytes, u32 step, u32 volume_a, u32 volume_b, u32 loop = 0,
                   u32 fraction = 0) {
        write_guest_bytes(address, bytes.data(), static_cast<u32>(bytes.size()));
        mem_write32(vt::at(vt::position, v), address);
        mem_write32(vt::at(vt::fraction, v), fraction);
        // The end is exclusive: four bytes at samples give samples + 4, and the last byte read is
        // at samples + 3.
        mem_write32(vt::at(vt::end, v), address + static_cast<u32>(bytes.size()));
        // A loop address of 0 means the voice does not loop; when it runs out, its position
        // becomes 0.
        mem_write32(vt::at(vt::loop, v), loop);
        mem_write32(vt::at(vt::step, v), step);
        mem_write32(vt::at(vt::volume_a, v), volume_a);
        mem_write32(vt::at(vt::volume_b, v), volume_b);
        // The plain volume word repeats volume_a, so the row expected in mono follows volume_a
        // whichever of the two words that loop reads.
        mem_write32(vt::at(vt::volume, v), volume_a);
    }
    // Sets the loops' register arguments: voice in eax, area start in ebx, exclusive area end in
    // ecx. A zero in edx makes the voice store its samples and clear what it leaves unfilled; any
    // other value makes it add. The assertion returns only from this helper, so a caller carries
    // on after a failed call.
    void mix(recompiled_fn loop, u32 v, u32 frames, u32 later) {
        // A stereo frame is two 16-bit words and a mono frame is one, so three stereo frames end
        // at area + 12.
        const u32 frame_bytes = loop == mix_voice_stereo ? 4 : 2;
        regs.eax = v;
        regs.ebx = area;
        regs.ecx = area + frame_bytes * frames;
        regs.edx = later;
        ASSERT_TRUE(call_guest(loop));
    }
    std::vector<i16> words(u32 count) {
        std::vector<i16> out;
        for (u32 i = 0; i < count; ++i) out.push_back(static_cast<i16>(mem_read16(area + 2 * i)));
        return out;
    }
};

TEST_F(mixer_test, each_loop_patches_the_voices_parameters_into_its_code) {
    // The step 0x18000 is 1.5 samples a frame. The two volumes differ so that swapped rows would
    // show.
    set_voice(2, samples, {1, 2, 3, 4, 5, 6, 7, 8}, 0x18000, 200, 64, samples + 2);
    mix(mix_voice_stereo, 2, 3, 0);
    EXPECT_EQ(mem_read32(mc::stereo::area_end), area + 12);
    // 0x89 is the x86 opcode that moves a register to memory and 0x01 the one that adds to memory.
    // Here edx is 0, so both channels store; the mono call below passes 1 and gets the add.
    EXPECT_EQ(mem_read8(mc::stereo::store_a_opcode), 0x89);
    EXPECT_EQ(mem_read8(mc::stereo::store_b_opcode), 0x89);
    EXPECT_EQ(mem_read32(mc::stereo::row_a), volume_tables::row(200));
    EXPECT_EQ(mem_read32(mc::stereo::row_b), volume_tables::row(64));
    // The low 16 bits of the step go to the top of a 32-bit word, so that adding the fraction sets
    // carry exactly when it passes one whole sample: 0x8000 becomes 0x80000000.
    EXPECT_EQ(mem_read32(mc::stereo::fraction_step), 0x80000000u);
    EXPECT_EQ(mem_read32(mc::stereo::position_step), 1u);
    EXPECT_EQ(mem_read32(mc::stereo::sample_end), samples + 8);
    EXPECT_EQ(mem_read32(mc::stereo::loop_start), samples + 2);

    set_voice(5, samples, {1, 2, 3, 4}, 0x20000, 100, 0, 0);
    mix(mix_voice_mono, 5, 2, 1);
    EXPECT_EQ(mem_read32(mc::mono::area_end), area + 4);
    EXPECT_EQ(mem_read8(mc::mono::store_opcode), 0x01);
    EXPECT_EQ(mem_read32(mc::mono::row), volume_tables::row(100));
    EXPECT_EQ(mem_read32(mc::mono::fraction_step), 0u);
    EXPECT_EQ(mem_read32(mc::mono::position_step), 2u);
    EXPECT_EQ(mem_read32(mc::mono::sample_end), samples + 4);
    EXPECT_EQ(mem_read32(mc::mono::loop_start), 0u);
    EXPECT_EQ(mem_read32(mc::stereo::row_a), volume_tables::row(200)) << "the other loop's bytes stay";
}

TEST_F(mixer_test, a_short_first_voice_stores_and_clears_the_rest_and_a_second_adds_onto_it) {
    // Three samples for six frames leave three frames to clear. The byte 0xF0 is -16 as a signed
    // sample, so its entry at volume 255 is -2040.
    set_voice(0, samples, {10, 20, 0xF0}, 0x10000, 255, 64);
    mix(mix_voice_stereo, 0, 6, 0);
    EXPECT_EQ(words(12), (std::vector<i16>{entry(255, 10), entry(64, 10), entry(255, 20), entry(64, 20),
                                           entry(255, 0xF0), entry(64, 0xF0), 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(mem_read16(area + 24), 0x5555) << "nothing past the area";
    EXPECT_EQ(mem_read32(vt::at(vt::position, 0)), 0u) << "ended";

    // The first word shows the add: byte 10 at volume 255 gives 1275, byte 100 at volume 1 gives
    // 50, and the sum is 1325.
    set_voice(1, samples + 0x100, {100, 1}, 0x10000, 1, 200);
    mix(mix_voice_stereo, 1, 6, 1);
    EXPECT_EQ(words(12),
              (std::vector<i16>{
                  static_cast<i16>(entry(255, 10) + entry(1, 100)), static_cast<i16>(entry(64, 10) + entry(200, 100)),
                  static_cast<i16>(entry(255, 20) + entry(1, 1)), static_cast<i16>(entry(64, 20) + entry(200, 1)),
                  entry(255, 0xF0), entry(64, 0xF0), 0, 0, 0, 0, 0, 0}))
        << "a later voice that ends early leaves the earlier sums";
}

TEST_F(mixer_test, where_the_sample_ends_and_what_follows_in_each_loop) {
    struct row {
        const char* what;
        bool stereo;
        std::vector<u8> bytes;
        u32 step, fraction, loop_offset, frames;
        std::vector<u32> read;  // sample indexes of the frames mixed, in order
        u32 position_after, fraction_after;
    };
    // No loop needs a marker of its own, because offset 0 is a real loop start in the last row.
    const u32 none = 0xFFFFFFFFu;
    // In the carry row the step is 1.25 and the start 0.75, so the position goes from 0.75 to 2.0,
    // 3.25, 4.5 and 5.75, and sample 1 is skipped. In the last row 2.5 steps to 5.0, past the end
    // at 3, and the position returns to 0 instead of keeping the two samples of overshoot.
    const row rows[] = {
        {"a first voice ending on the last frame clears nothing",
         false,
         {1, 2, 3, 4},
         0x10000,
         0,
         none,
         4,
         {0, 1, 2, 3},
         0,
         0},
        {"a loop goes on at its start in the same call",
         true,
         {1, 2, 3, 4},
         0x10000,
         0,
         1,
         10,
         {0, 1, 2, 3, 1, 2, 3, 1, 2, 3},
         1,
         0},
        {"step 0x8000 from fraction 0 reads each sample twice",
         false,
         {1, 2, 3, 4, 5},
         0x8000,
         0,
         none,
         6,
         {0, 0, 1, 1, 2, 2},
         3,
         0},
        {"the fraction's carry moves the position",
         true,
         {1, 2, 3, 4, 5, 6, 7, 8},
         0x14000,
         0xC0000000u,
         none,
         4,
         {0, 2, 3, 4},
         5,
         0xC0000000u},
        {"a loop keeps the fraction and drops the step past the end",
         false,
         {1, 2, 3},
         0x28000,
         0,
         0,
         4,
         {0, 2, 0, 2},
         0,
         0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Without a fresh fill, the longer output of an earlier row would still lie where the
        // check past the area expects 0x5555.
        fill_guest_memory(0x55, area, 0x1000);
        // Sample n holds n + 1, so the mixed words tell which was read.
        const u32 loop = r.loop_offset == none ? 0 : samples + r.loop_offset;
        set_voice(3, samples, r.bytes, r.step, 255, 100, loop, r.fraction);
        mix(r.stereo ? mix_voice_stereo : mix_voice_mono, 3, r.frames, 0);
        std::vector<i16> expected;
        for (u32 n : r.read) {
            expected.push_back(entry(255, r.bytes[n]));
            if (r.stereo) expected.push_back(entry(100, r.bytes[n]));
        }
        EXPECT_EQ(words(static_cast<u32>(expected.size())), expected);
        EXPECT_EQ(mem_read16(area + 2 * static_cast<u32>(expected.size())), 0x5555) << "nothing past the area";
        const u32 position = mem_read32(vt::at(vt::position, 3));
        // An ended voice and one that is back on its first sample both give 0 here; the loop
        // offset of the row tells which is meant.
        EXPECT_EQ(position == 0 ? 0 : position - samples, r.position_after);
        EXPECT_EQ(mem_read32(vt::at(vt::fraction, 3)), r.fraction_after);
    }
}

TEST_F(mixer_test, loud_voices_wrap_in_16_bits_and_every_call_mixes_at_least_one_frame) {
    for (u32 v = 0; v < 4; ++v)
        set_voice(v, samples + 0x10 * v, {127, 127, 127}, 0x10000, 255, 255, samples + 0x10 * v);
    // The voice number doubles as the later flag, so voice 0 stores and voices 1 to 3 add onto it.
    for (u32 v = 0; v < 4; ++v) mix(mix_voice_mono, v, 2, v);
    const i16 one = entry(255, 127);
    // 127 x 255 x 400 / 800 is 16192.5, cut to 16192; four of them make 64768, which is -768 as a
    // signed word.
    EXPECT_EQ(one, 16192);
    EXPECT_EQ(words(3), (std::vector<i16>{static_cast<i16>(4 * one), static_cast<i16>(4 * one), 0x5555}));
    EXPECT_EQ(mem_read16(area), 0xFD00) << "64768 wrapped";

    // An area that ends before it starts still takes one frame.
    set_voice(4, samples + 0x100, {9, 9}, 0x10000, 64, 64);
    // The registers are set by hand because mix derives the end from a frame count and so does not
    // put it below the start.
    regs.eax = 4;
    regs.ebx = area + 0x100;
    regs.ecx = area;
    regs.edx = 0;
    ASSERT_TRUE(call_guest(mix_voice_stereo));
    // The last of 0x82 words is at area + 0x102, the second channel of the single frame.
    EXPECT_EQ(words(0x82).back(), entry(64, 9));
    EXPECT_EQ(mem_read16(area + 0x104), 0x5555);
}

TEST_F(mixer_test, every_register_and_flag_comes_back) {
    set_voice(6, samples, {1, 2, 3}, 0x10000, 1, 1);
    for (recompiled_fn loop : {mix_voice_stereo, mix_voice_mono}) {
        // The flags are a mixture of ones and zeros, so code that sets or clears them all cannot
        // pass.
        regs.cf = 1;
        regs.zf = 0;
        regs.sf = 1;
        regs.of = 1;
        regs.df = 0;
        regs.if_ = 1;
        // Eight frames are more than the three samples, so the path past a voice's end is covered
        // as well as the mixing.
        mix(loop, 6, 8, 0);
        EXPECT_EQ(regs.eax, 6u);
        EXPECT_EQ(regs.ebx, area);
        EXPECT_EQ(regs.edx, 0u);
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ((std::vector<u8>{regs.cf, regs.zf, regs.sf, regs.of, regs.df, regs.if_}),
                  (std::vector<u8>{1, 0, 1, 1, 0, 1}));
    }
    for (u32 address : {mixer_region_marker_address, 0x42c672u}) {
        regs.cf = 1;
        regs.zf = 1;
        regs.if_ = 0;
        const u32 esp = regs.esp;
        guest_call_indirect(address, test_return_address);
        EXPECT_EQ(regs.esp, esp);
        EXPECT_EQ((std::vector<u8>{regs.cf, regs.zf, regs.if_}), (std::vector<u8>{1, 1, 0}));
    }
}

#if !defined(_WIN32)
using mixer_death_test = mixer_test;

// A mix area over the loop's own code: the first store overwrites the opcode
// byte after it, which the next frame finds foreign.
TEST_F(mixer_death_test, a_foreign_opcode_byte_at_a_store_is_fatal) {
    // The threadsafe style runs the test again in a new process for each death check instead of
    // going on in a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct row {
        recompiled_fn* loop;
        u32 store;
        const char* message;
    };
    for (const row& r :
         {row{&mix_voice_stereo, mc::stereo::store_a, "unimplemented instruction at 42c51e: patched opcode"},
          row{&mix_voice_mono, mc::mono::store, "unimplemented instruction at 42c616: patched opcode"}}) {
        // Byte 0x40 at volume 255 gives 8160, or 0x1FE0. Neither of its bytes is 0x89 or 0x01, so
        // whichever one lands on the opcode is foreign.
        set_voice(0, samples, {0x40, 0x40, 0x40, 0x40}, 0x10000, 255, 255);
        regs.eax = 0;
        regs.ebx = r.store;
        // Sixteen bytes make four stereo or eight mono frames, so a frame follows the one that
        // overwrites the code.
        regs.ecx = r.store + 16;
        regs.edx = 0;
        // The call runs in a child process, so the damaged code bytes do not reach the next row.
        EXPECT_EXIT((void)call_guest(*r.loop), ::testing::ExitedWithCode(3), r.message);
    }
}
#endif

}  // namespace
