// decode_frame over the real bit reader and decoders, with the frame-type
// tables holding the program's case addresses and recording callbacks: the
// frame header, the type test, the case chosen, the swap and the callbacks;
// round trips of the reference encoder's frames.
#include <algorithm>
#include <cstring>
#include <random>

#include "player/codec/dispatch_tables.h"
#include "player/codec/entries.h"
#include "player/codec_fast/entries.h"
#include "player/main/entries.h"
#include "player/screen/entries.h"
#include "tests/player/codec/codec_fixture.h"

namespace {

using namespace zuzi;

// Clear of both frame buffers, so placing a frame cannot alter a picture.
constexpr u32 frame_address = 0x700000;

// The base of the dispatcher tests. Both callbacks are installed through the program's own setters
// and answered by recording doubles, so a test can see what decode_frame handed over and how
// often. The counts run on over all the frames of a test.
class frame_dispatcher_test : public codec_fixture {
protected:
    void SetUp() override {
        codec_fixture::SetUp();
        set_frame_buffers(buffer_a, buffer_b);
        // Each setter takes the callback's guest address in EAX.
        regs.eax = palette_callback_address;
        ASSERT_TRUE(call_guest(set_frame_palette_callback));
        regs.eax = present_frame_modex_address;
        ASSERT_TRUE(call_guest(set_frame_present_callback));
    }
    // Runs decode_frame on the frame; checks the registers it keeps.
    void decode(const std::vector<u8>& frame, u32 width, u32 height, u32 colours = 0) {
        write_bytes(frame_address, frame);
        regs.eax = frame_address;
        regs.edx = width;
        regs.ebx = height;
        regs.ecx = colours;
        // Known markers go into the registers that decode_frame must keep, for the check after the
        // call.
        regs.esi = register_marker(reg_esi);
        regs.edi = register_marker(reg_edi);
        regs.ebp = register_marker(reg_ebp);
        ASSERT_TRUE(call_guest(decode_frame));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
    }
    u32 current() const { return mem_read32(codec_state::current_frame); }
    u32 previous() const { return mem_read32(codec_state::previous_frame); }

    // Declared before present_, whose callback fills it, so that it is destroyed after that
    // double. Each entry is a copy made during the call, because later frames overwrite the
    // buffer.
    std::vector<std::vector<u8>> presented_;
    recording_double palette_{palette_callback};
    recording_double present_{present_frame_modex, 0,
                              [this](const recorded_call& c) { presented_.push_back(frame_of(c.registers.eax)); }};
};

TEST_F(frame_dispatcher_test, a_type_0_frame_with_a_palette_changes_nothing_but_the_next_byte_address) {
    std::vector<u8> palette(3 * 5, 0x11);
    decode(frame_bytes_of(0, &palette, 8, {0, 1, 2}), 320, 200, 5);
    EXPECT_EQ(palette_.count(), 0u);
    EXPECT_EQ(present_.count(), 0u);
    EXPECT_EQ(current(), buffer_a);
    // One type byte and 5 * 3 palette bytes are passed, so the address stops at the block size,
    // which is not read.
    EXPECT_EQ(mem_read32(codec_state::next_byte), frame_address + 16);
}

TEST_F(frame_dispatcher_test, without_both_buffers_nothing_is_read) {
    set_frame_buffers(buffer_a, 0);
    // An arbitrary mark that any start of reading would replace.
    mem_write32(codec_state::next_byte, 0x1234);
    decode({0x01, 8, 0}, 320, 200);
    EXPECT_EQ(mem_read32(codec_state::next_byte), 0x1234u);
    EXPECT_EQ(present_.count(), 0u);
}

// Type 4 copies from the previous frame and type 2 may keep old pixels, so both build on a picture
// that a dropped frame has made stale. Type 3 copies within the current frame and can end the
// wait, so it need not be a type 1 frame.
TEST_F(frame_dispatcher_test, after_a_key_frame_request_types_2_and_4_wait_for_a_frame_of_another_type) {
    ASSERT_TRUE(call_guest(request_key_frame));
    EXPECT_EQ(mem_read32(codec_state::resync_flag), 1u);
    decode({0x02, 8, 0x00}, 16, 8);
    decode({0x04, 8, 0x00}, 16, 8);
    EXPECT_EQ(present_.count(), 0u);
    EXPECT_EQ(current(), buffer_a);
    // The flag byte 00h makes two plain fills of 8 x 8, 21h and 22h; pixel 8 of the first line
    // belongs to the second block.
    decode({0x03, 8, 0x00, 0x21, 0x22}, 16, 8);
    EXPECT_EQ(mem_read32(codec_state::resync_flag), 0u);
    EXPECT_EQ(current(), buffer_b);
    ASSERT_EQ(present_.count(), 1u);
    // The callback gets the buffer just decoded, although the current frame is already the other
    // one.
    EXPECT_EQ(present_.calls()[0].registers.eax, buffer_a);
    EXPECT_EQ(mem_read8(buffer_a + 8), 0x22);
    decode({0x02, 8, 0x00}, 16, 8);
    EXPECT_EQ(present_.count(), 2u);
}

TEST_F(frame_dispatcher_test, the_palette_block_is_stepped_over_and_handed_to_the_palette_callback) {
    std::vector<u8> palette(48, 0x3F);
    decode(frame_bytes_of(1, &palette, 8, {0x00, 0x5C}), 8, 8, 16);
    // One type byte and 16 * 3 palette bytes put the block size at offset 49.
    ASSERT_EQ(mem_read8(frame_address + 49), 8);
    ASSERT_EQ(palette_.count(), 1u);
    EXPECT_EQ(palette_.calls()[0].registers.eax, frame_address + 1);
    EXPECT_EQ(palette_.calls()[0].registers.edx, frame_address + 1);
    // The last pixel of the only block: the fill reached its far corner.
    EXPECT_EQ(mem_read8(buffer_a + 7 * 320 + 7), 0x5C);  // block data from byte 50
    EXPECT_EQ(mem_read32(codec_state::next_byte), frame_address + 52);
    EXPECT_EQ(present_.count(), 1u);
}

// With one palette entry the block size is at offset 4, and the reader takes the byte at 5 as its
// first flag byte, which explains the address 6. The second frame shows that a block size of 0 is
// no obstacle for these types, and that without palette entries the palette callback stays silent.
TEST_F(frame_dispatcher_test, types_above_4_decode_nothing_but_swap_and_call_back) {
    fill_frame_noise(buffer_a, 3);
    const std::vector<u8> before = frame_of(buffer_a);
    decode({0x47, 0x01, 0x02, 0x03, 8, 0xAA, 0xBB}, 320, 200, 1);
    EXPECT_EQ(mem_read32(codec_state::next_byte), frame_address + 6);
    EXPECT_EQ(frame_of(buffer_a), before);
    EXPECT_EQ(current(), buffer_b);
    EXPECT_EQ(palette_.count(), 1u);
    EXPECT_EQ(present_.count(), 1u);
    decode({0x0F, 0, 0xAA}, 320, 200);
    EXPECT_EQ(palette_.count(), 1u);
    EXPECT_EQ(present_.count(), 2u);
    EXPECT_EQ(current(), buffer_a);
}

TEST_F(frame_dispatcher_test, a_frame_of_types_1_to_4_with_block_size_0_is_ignored) {
    for (u32 type = 1; type <= 4; ++type) {
        // A valid frame comes first in each round, so the refused frame meets a different current
        // buffer each time.
        decode({0x01, 8, 0x00, 0x10}, 8, 8);
        const u32 shown = present_.count();
        const u32 now = current();
        // Types 2 and 4 get a clear flag, since a set one would have them ignored for another
        // reason. For types 1 and 3 the flag must still be set afterwards: the block size is
        // refused before the wait is ended.
        mem_write32(codec_state::resync_flag, type % 2);  // types 1 and 3 decode while resynchronising
        fill_frame_noise(now, type);
        const std::vector<u8> before = frame_of(now);
        decode({static_cast<u8>(type), 0, 0xFF, 0xFF}, 320, 200);
        EXPECT_EQ(present_.count(), shown) << type;
        EXPECT_EQ(current(), now) << type;
        EXPECT_EQ(frame_of(now), before) << type;
        EXPECT_EQ(mem_read32(codec_state::resync_flag), type % 2) << type;
        mem_write32(codec_state::resync_flag, 0);
        // A good frame straight after must decode into the same buffer, so the refused one left
        // nothing half done.
        decode({0x01, 8, 0x00, 0x20}, 8, 8);
        EXPECT_EQ(present_.count(), shown + 1) << type;
        EXPECT_EQ(mem_read8(now), 0x20) << type;
    }
}

// The doubles take the place of the decoders, so no block data is needed; the registers and the
// choice of decoder are what is checked. The fast case gets the count of blocks, 320 / 8 = 40 by
// 200 / 8 = 25.
TEST_F(frame_dispatcher_test, block_size_8_takes_the_fast_case_and_other_sizes_the_generic_one) {
    recording_double fast(decode_fast_copy_current);
    recording_double generic(decode_blocks_copy_current);
    decode({0x03, 8, 0x00}, 320, 200);
    ASSERT_EQ(fast.count(), 1u);
    EXPECT_EQ(fast.calls()[0].registers.eax, buffer_a);
    EXPECT_EQ(fast.calls()[0].registers.ecx, buffer_a);
    EXPECT_EQ(fast.calls()[0].registers.edx, 40u);
    EXPECT_EQ(fast.calls()[0].registers.ebx, 25u);
    // Partial blocks are dropped: 321 / 4 = 80 and 203 / 4 = 50. The generic decoder also gets the
    // block size, in both EBX and ECX.
    decode({0x03, 4, 0x00}, 321, 203);
    ASSERT_EQ(generic.count(), 1u);
    EXPECT_EQ(generic.calls()[0].registers.eax, 80u);
    EXPECT_EQ(generic.calls()[0].registers.edx, 50u);
    EXPECT_EQ(generic.calls()[0].registers.ebx, 4u);
    EXPECT_EQ(generic.calls()[0].registers.ecx, 4u);
    mem_write32(codec_state::row_length, 640);  // no fast table at another row length
    decode({0x03, 8, 0x00}, 320, 200);
    EXPECT_EQ(fast.count(), 1u);
    EXPECT_EQ(generic.count(), 2u);
}

// 168 x 104 makes 21 x 13 blocks, two numbers that cannot be confused with each other or with a
// full screen. Types 1 and 2 take the counts in EDX and EBX; type 4 needs EDX for the previous
// frame, so its counts move to EBX and ECX.
TEST_F(frame_dispatcher_test, the_fast_cases_pass_their_registers) {
    recording_double fill(decode_fast_fill), flagged(decode_fast_fill_flagged), previous(decode_fast_copy_previous);
    decode({0x01, 8, 0x00}, 168, 104);
    decode({0x02, 8, 0x00}, 168, 104);
    decode({0x04, 8, 0x00}, 168, 104);
    for (const recording_double* d : {&fill, &flagged}) {
        ASSERT_EQ(d->count(), 1u);
        EXPECT_EQ(d->calls()[0].registers.edx, 21u);
        EXPECT_EQ(d->calls()[0].registers.ebx, 13u);
    }
    ASSERT_EQ(previous.count(), 1u);
    const guest_registers& r = previous.calls()[0].registers;
    EXPECT_EQ(r.eax, buffer_a);  // two swaps before it
    EXPECT_EQ(r.edx, buffer_b);
    EXPECT_EQ(r.ebx, 21u);
    EXPECT_EQ(r.ecx, 13u);
}

// The tables have four-byte entries, so offsets 8 and 12 belong to types 3 and 4. A generic case
// reached through the fast table does not run the generic decoder. The half block of 100 / 8 is
// dropped, which leaves 20 x 12.
TEST_F(frame_dispatcher_test, generic_copy_cases_named_by_the_fast_table_take_the_unrolled_decoders) {
    mem_write32(frame_dispatch::fast_table + 8, frame_dispatch::generic_copy_current_case);
    mem_write32(frame_dispatch::fast_table + 12, frame_dispatch::generic_copy_previous_case);
    recording_double current_320(decode_fast_320_copy_current), previous_320(decode_fast_320_copy_previous);
    decode({0x03, 8, 0x00}, 160, 100);
    ASSERT_EQ(current_320.count(), 1u);
    EXPECT_EQ(current_320.calls()[0].registers.eax, buffer_a);
    EXPECT_EQ(current_320.calls()[0].registers.edx, 20u);
    EXPECT_EQ(current_320.calls()[0].registers.ebx, 12u);
    // The type 3 frame has swapped the buffers, so this one is decoded into buffer_b from
    // buffer_a.
    decode({0x04, 8, 0x00}, 160, 100);
    ASSERT_EQ(previous_320.count(), 1u);
    EXPECT_EQ(previous_320.calls()[0].registers.eax, buffer_b);
    EXPECT_EQ(previous_320.calls()[0].registers.edx, buffer_a);
    EXPECT_EQ(previous_320.calls()[0].registers.ebx, 20u);
    EXPECT_EQ(previous_320.calls()[0].registers.ecx, 12u);
}

TEST_F(frame_dispatcher_test, an_entry_that_names_no_case_is_jumped_to) {
    // Any address outside the known cases would do; this one has a routine that a double can
    // record.
    mem_write32(frame_dispatch::generic_table, mono_clear_address);
    recording_double target(mono_clear);
    decode({0x01, 4, 0x00}, 8, 8);
    ASSERT_EQ(target.count(), 1u);
    // The target sees the test's own return address: it was jumped to, not called. It returns
    // straight to the caller of decode_frame, past the swap and the callback.
    EXPECT_EQ(target.calls()[0].return_address, test_return_address);
    EXPECT_EQ(current(), buffer_a);  // no swap, no callback
    EXPECT_EQ(present_.count(), 0u);
}

TEST_F(frame_dispatcher_test, height_199_leaves_the_bottom_seven_lines) {
    fill_frame_noise(buffer_a, 9);
    const std::vector<u8> before = frame_of(buffer_a);
    stream_writer w;
    for (int i = 0; i < 40 * 24; ++i) {
        w.bit(false);
        w.byte(0x77);
    }
    decode(frame_bytes_of(1, nullptr, 8, w.bytes()), 320, 199);
    const std::vector<u8> after = frame_of(buffer_a);
    for (u32 i = 0; i < frame_bytes; ++i) ASSERT_EQ(after[i], i < 192 * 320 ? 0x77 : before[i]) << i;
}

TEST_F(frame_dispatcher_test, the_debug_flag_shows_the_type_of_each_decoded_frame) {
    mem_write32(codec_state::debug_flag, 1);
    recording_double mono(mono_put_char, 0, [](const recorded_call&) { regs.eax = regs.edx = 0; });
    decode({0x0C, 16, 0x00}, 320, 200);
    decode({0x00, 16, 0x00}, 320, 200);
    ASSERT_EQ(mono.count(), 1u);
    EXPECT_EQ(mono.calls()[0].registers.eax, 79u);
    EXPECT_EQ(mono.calls()[0].registers.edx, 0u);
    // The character is '0' plus the type, with no switch to letters above 9: 30h + 12 = 3Ch. The
    // type 0 frame after it shows nothing, so the count stays at 1.
    EXPECT_EQ(lo8(mono.calls()[0].registers.ebx), '<');
    EXPECT_EQ(mono.calls()[0].registers.ecx, 16u);
}

TEST_F(frame_dispatcher_test, without_a_present_callback_the_frame_is_still_decoded_and_swapped) {
    // Address 0 means no callback and must not be called.
    regs.eax = 0;
    ASSERT_TRUE(call_guest(set_frame_present_callback));
    decode({0x01, 8, 0x00, 0x44}, 8, 8);
    EXPECT_EQ(present_.count(), 0u);
    EXPECT_EQ(current(), buffer_b);
    EXPECT_EQ(mem_read8(buffer_a), 0x44);
}

// ---- round trips -----------------------------------------------------------

struct picture_size {
    u32 width, height;
};

class round_trip_test : public frame_dispatcher_test,
                        public ::testing::WithParamInterface<std::tuple<picture_size, u32>> {};

// All the frames of a run use one picture but go on from the buffers the earlier ones left, so an
// error in one frame can also surface later. Sides above the picture's height give no blocks at
// all, and such a frame must still be presented.
TEST_P(round_trip_test, every_block_size_presents_the_encoders_model) {
    const auto [size, type] = GetParam();
    std::mt19937 random(size.width * 7 + type);
    const std::vector<u8> picture = random_picture(random, size.width, size.height);
    const block_kind kind = static_cast<block_kind>(type - 1);
    // The models start from what the buffers hold, since kept pixels and the area outside whole
    // blocks show through in the presented frame.
    std::vector<u8> model_a = frame_of(buffer_a), model_b = frame_of(buffer_b);
    std::vector<u8>* current = &model_a;
    std::vector<u8>* previous = &model_b;
    for (u32 side = 1; side <= 200; ++side) {
        // The encoder also brings *current to the state the decoder must reach, so that model is
        // compared and not the picture.
        const std::vector<u8> blocks = encode_blocks(kind, side, size.width, size.height, picture, *current, previous);
        decode(frame_bytes_of(type, nullptr, side, blocks), size.width, size.height);
        ASSERT_EQ(present_.count(), side);
        ASSERT_EQ(presented_.back(), *current) << "side " << side;
        // True for powers of two, whose blocks halve evenly down to single pixels, so the picture
        // must come back exactly. A side such as 12 halves to 3 and no further. Type 2 may keep
        // older pixels and is left out.
        if ((side & (side - 1)) == 0 && type != 2) {
            // Rounded down to whole blocks: with side 64 only 192 of 200 lines can be compared.
            const u32 across = size.width / side * side, down = size.height / side * side;
            for (u32 y = 0; y < down; ++y)
                for (u32 x = 0; x < across; ++x) ASSERT_EQ((*current)[y * 320 + x], picture[y * 320 + x]) << side;
        }
        // Follows the swap that decode_frame has made; without it the next frame would be encoded
        // against the wrong buffer.
        std::swap(current, previous);
        presented_.clear();
    }
}

INSTANTIATE_TEST_SUITE_P(pictures, round_trip_test,
                         ::testing::Combine(::testing::Values(picture_size{320, 200}, picture_size{160, 100},
                                                              picture_size{168, 104}),
                                            ::testing::Values(1u, 2u, 3u, 4u)));

}  // namespace

// ---- a movie's stream ------------------------------------------------------

// A 60-frame stream as a movie sends it: key frames, the four decoded types
// at several block sizes (8 the fast path), palette blocks, type-0 frames,
// types above 4, and frames the player drops (request_key_frame, after which
// types 2 and 4 are ignored until another type arrives), with one buffer for
// both fields and with two. The pictures move by a pixel or two and grow
// patches, so copies from both frames occur. Each presented picture must be
// the encoder's model of the buffer decoded into, and each palette block's
// address must reach the palette callback before the present callback.
class movie_stream_test : public frame_dispatcher_test, public ::testing::WithParamInterface<bool> {};

// One memcmp, and the first differing pixel when they differ.
::testing::AssertionResult same_picture(const std::vector<u8>& got, const std::vector<u8>& expected) {
    if (got.size() == expected.size() && std::memcmp(got.data(), expected.data(), got.size()) == 0)
        return ::testing::AssertionSuccess();
    for (size_t i = 0; i < std::min(got.size(), expected.size()); ++i)
        if (got[i] != expected[i])
            return ::testing::AssertionFailure() << "pixel (" << i % 320 << ", " << i / 320 << ") is " << int(got[i])
                                                 << ", the model has " << int(expected[i]);
    // Reached only when the shorter picture matches the start of the longer one.
    return ::testing::AssertionFailure() << "sizes " << got.size() << " and " << expected.size();
}

TEST_P(movie_stream_test, every_presented_picture_is_the_encoders_model) {
    const bool two_buffers = GetParam();
    // With one buffer both fields hold the same address. The swap then changes nothing, and type 4
    // copies from the very frame it is writing.
    set_frame_buffers(buffer_a, two_buffers ? buffer_b : buffer_a);
    std::vector<u32> events;  // palette addresses, and 0 for a present call
    // These local doubles receive the calls in place of the fixture's own, so that both kinds go
    // into one list in the order they happen. A palette address is never 0 here, so 0 can mark a
    // present call.
    recording_double palette(palette_callback, 0, [&](const recorded_call& c) {
        EXPECT_EQ(c.registers.edx, c.registers.eax);
        events.push_back(c.registers.eax);
    });
    recording_double present(present_frame_modex, 0, [&](const recorded_call& c) {
        events.push_back(0);
        const u8* picture = guest_ptr(c.registers.eax);  // far from the VGA window
        presented_.emplace_back(picture, picture + frame_bytes);
        // The swap comes before the callback, so the frame shown is already the previous one.
        EXPECT_EQ(c.registers.eax, previous());
    });

    std::mt19937 random(two_buffers ? 61 : 62);
    std::uniform_int_distribution<u32> any(0, 255);
    std::vector<u8> model_a = frame_of(buffer_a), model_b = frame_of(buffer_b);
    std::vector<u8>* current_model = &model_a;
    // With one buffer both pointers name model_a, as both fields name buffer_a.
    std::vector<u8>* previous_model = two_buffers ? &model_b : &model_a;
    std::vector<u8> picture = random_picture(random, 320, 200);
    // Type, block size (0 for a dropped frame), palette entries (0 for none).
    struct frame_plan {
        u32 type, side, colours;
    };
    const frame_plan plan[60] = {
        {1, 8, 256}, {4, 8, 0}, {4, 8, 0},  {2, 8, 0}, {3, 8, 16}, {4, 4, 0},  {2, 4, 0},  {0, 8, 32}, {4, 8, 0},
        {3, 16, 0},  {4, 0, 0}, {4, 8, 0},  {2, 8, 8}, {0, 8, 0},  {3, 8, 0},  {4, 8, 0},  {2, 16, 0}, {1, 4, 0},
        {4, 2, 0},   {7, 8, 4}, {4, 8, 0},  {2, 8, 0}, {4, 0, 0},  {2, 8, 64}, {4, 16, 0}, {1, 8, 0},  {4, 8, 0},
        {2, 5, 0},   {3, 4, 0}, {4, 8, 0},  {0, 4, 3}, {4, 8, 0},  {2, 0, 0},  {0, 8, 0},  {4, 8, 0},  {12, 4, 0},
        {4, 8, 0},   {3, 8, 0}, {4, 12, 0}, {2, 8, 1}, {4, 8, 0},  {4, 0, 0},  {3, 0, 0},  {2, 8, 0},  {1, 16, 12},
        {4, 8, 0},   {2, 2, 0}, {3, 8, 0},  {4, 4, 0}, {0, 8, 0},  {2, 8, 0},  {15, 8, 0}, {4, 8, 0},  {1, 8, 0},
        {4, 8, 5},   {2, 4, 0}, {3, 16, 0}, {4, 8, 0}, {2, 8, 0},  {4, 8, 0},
    };
    bool resynchronising = false;
    u32 decoded = 0, dropped = 0, ignored = 0;
    for (u32 n = 0; n < 60; ++n) {
        const frame_plan& f = plan[n];
        // The next picture: the last one moved by up to two pixels, with a
        // few new patches (a new picture at every fill frame).
        if (f.type == 1) {
            picture = random_picture(random, 320, 200);
        } else {
            const u32 dx = any(random) % 3, dy = any(random) % 3;
            // Starting from a copy, the columns and lines that nothing moved into keep their old
            // pixels.
            std::vector<u8> moved = picture;
            for (u32 y = dy; y < 200; ++y)
                for (u32 x = dx; x < 320; ++x) moved[y * 320 + x] = picture[(y - dy) * 320 + x - dx];
            for (int p = 0; p < 3; ++p) {
                // The corners reach at most 255 * 300 / 256 = 298 and 255 * 180 / 256 = 179, so a
                // patch of 20 x 20 ends inside the 320 x 200 picture.
                const u32 x0 = any(random) * 300 / 256, y0 = any(random) * 180 / 256, c = any(random);
                for (u32 y = y0; y < y0 + 20; ++y)
                    for (u32 x = x0; x < x0 + 20; ++x) moved[y * 320 + x] = static_cast<u8>(c + (x & y & 1));
            }
            picture = moved;
        }
        if (f.side == 0) {  // dropped by the player without decoding
            ASSERT_TRUE(call_guest(request_key_frame));
            resynchronising = true;
            ++dropped;
            // Nothing was decoded, so the models must not be swapped either. The picture has moved
            // on all the same, and the next frame has more to make up for.
            continue;
        }
        std::vector<u8> palette(3 * f.colours);
        // Palette values have six bits, 0 to 63, as the VGA palette takes them.
        for (u8& p : palette) p = static_cast<u8>(any(random) & 0x3F);
        // The same rule as in decode_frame, kept here on its own so that the two can be compared.
        const bool skipped = f.type == 0 || (resynchronising && (f.type == 2 || f.type == 4));
        std::vector<u8> blocks;
        if (f.type >= 1 && f.type <= 4) {
            // A skipped frame is encoded against a throw-away model.
            std::vector<u8> scratch = *current_model;
            std::vector<u8>& target = skipped ? scratch : *current_model;
            // With one buffer the throw-away model has to be target and source at once, as the
            // real buffer would be. With two, the real previous model is only read.
            const std::vector<u8>* source = skipped && !two_buffers ? &scratch : previous_model;
            blocks = encode_blocks(static_cast<block_kind>(f.type - 1), f.side, 320, 200, picture, target, source);
        } else {
            // The block data of types above 4 is never decoded, so any two bytes will do; the
            // first is still taken as a flag byte.
            blocks = {static_cast<u8>(any(random)), static_cast<u8>(any(random))};
        }
        const std::vector<u8> frame = frame_bytes_of(f.type, f.colours ? &palette : nullptr, f.side, blocks);
        events.clear();
        presented_.clear();
        const u32 current_before = current();
        decode(frame, 320, 200, f.colours);
        if (skipped) {
            ++ignored;
            EXPECT_TRUE(events.empty()) << n;
            EXPECT_EQ(current(), current_before) << n;
            // Only the type byte and the palette are passed: 32 entries put the address at 1 + 96
            // = 97.
            EXPECT_EQ(mem_read32(codec_state::next_byte), frame_address + 1 + 3 * f.colours) << n;
            continue;
        }
        ++decoded;
        // A type above 4 ends the wait too, although it decodes no blocks.
        resynchronising = false;
        EXPECT_EQ(mem_read32(codec_state::resync_flag), 0u) << n;
        std::vector<u32> expected_events;
        if (f.colours) expected_events.push_back(frame_address + 1);
        expected_events.push_back(0);
        EXPECT_EQ(events, expected_events) << n;
        ASSERT_EQ(presented_.size(), 1u) << n;
        ASSERT_TRUE(same_picture(presented_[0], *current_model))
            << "frame " << n << " type " << f.type << " side " << f.side;
        // The presented frame can equal the whole picture only if no lines are left over; side 16
        // leaves 200 - 12 * 16 = 8 lines.
        if ((f.type == 1 || f.type == 3) && 200 % f.side == 0) {  // these kinds give the picture itself
            ASSERT_TRUE(same_picture(presented_[0], picture)) << n;
        }
        // Only the pointers change places, so model_a remains the model of buffer_a throughout.
        std::swap(current_model, previous_model);
    }
    // 5 + 11 + 44 = 60, the whole plan. The fixed numbers make sure that a changed plan still
    // reaches each kind of frame.
    EXPECT_EQ(dropped, 5u);
    EXPECT_EQ(ignored, 11u);  // five of type 0, six of types 2 and 4 after a drop
    EXPECT_EQ(decoded, 44u);
    // The last look at guest memory itself also finds changes made after the last present call, or
    // in the buffer that was not shown.
    EXPECT_TRUE(same_picture(frame_of(buffer_a), model_a));
    if (two_buffers) {
        EXPECT_TRUE(same_picture(frame_of(buffer_b), model_b));
    }
}

INSTANTIATE_TEST_SUITE_P(buffers, movie_stream_test, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "two" : "one"; });
