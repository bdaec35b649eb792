// The four fast decoders: the streams of their case tables with the bytes
// they take, the reader state they store back and the cycle-budget units
// they count; grids under one block; and, on random streams, the same
// pixels, reader fields and registers as the quadtree decoders (and, for the
// copy kinds, the unrolled 320-row decoders) at block size 8.
#include <algorithm>
#include <cstring>
#include <random>

#include "player/codec/entries.h"
#include "player/codec_fast/entries.h"
#include "player/codec_fast/fast_decoder_tables.h"
#include "tests/player/codec/codec_fixture.h"

namespace {

using namespace zuzi;

// Decodes into buffer_a with buffer_b as the previous frame. A test loads the reader with
// start_reader or set_reader, calls run, then checks the pixels and the reader fields the decoder
// stored back. The two buffers start with different noise, so a copy from the wrong one or an
// unwritten pixel shows.
class fast_decoder_test : public codec_fixture {
protected:
    void SetUp() override {
        codec_fixture::SetUp();
        set_frame_buffers(buffer_a, buffer_b);
        fill_frame_noise(buffer_a, 5);
        fill_frame_noise(buffer_b, 6);
    }
    // Runs a fast decoder on the reader as it stands; returns the budget
    // units counted and checks all eight registers come back.
    u32 run(recompiled_fn decoder, u32 across, u32 down) {
        // The previous-frame decoder takes one more argument, its source buffer in edx, so the
        // counts move on to ebx and ecx. For the other three ecx is a marker that has to survive
        // the call.
        const bool previous = decoder == decode_fast_copy_previous;
        regs.eax = mem_read32(codec_state::current_frame);
        regs.edx = previous ? mem_read32(codec_state::previous_frame) : across;
        regs.ebx = previous ? across : down;
        regs.ecx = previous ? down : 0x5A5A5A5A;
        const guest_registers entry = regs;
        const i32 before = cycle_budget;
        EXPECT_TRUE(call_guest(decoder));
        for (u32 guest_registers::*r :
             {&guest_registers::eax, &guest_registers::ecx, &guest_registers::edx, &guest_registers::ebx,
              &guest_registers::ebp, &guest_registers::esi, &guest_registers::edi})
            EXPECT_EQ(regs.*r, entry.*r);
        return static_cast<u32>(before - cycle_budget);
    }
    // Puts the reader into a state in the middle of a flag byte. The current bit is the next flag,
    // already shifted out; the buffer holds the flags after it, then a 1 as end marker. When a
    // shift leaves the buffer empty, the next stream byte is taken as flags with a new marker
    // behind it. So 80h with bit 0 means that a single flag 0 is left, and a fresh 00h becomes 01h
    // with bit 0.
    void set_reader(u8 buffer, u8 bit, const std::vector<u8>& data) {
        write_bytes(stream_address, data);
        mem_write32(codec_state::next_byte, stream_address);
        mem_write8(codec_state::bit_buffer, buffer);
        mem_write8(codec_state::current_bit, bit);
    }
    u8 pixel(u32 x, u32 y) const { return mem_read8(buffer_a + 320 * y + x); }
};

TEST_F(fast_decoder_test, fill_cases) {
    // 00h holds eight clear flags. Taking the eighth loads the next flag byte at once, before that
    // block's colour is read, so block 7 gets the byte after it.
    start_reader({0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99});
    run(decode_fast_fill, 40, 25);
    for (u32 b = 0; b < 7; ++b) EXPECT_EQ(pixel(8 * b + 3, 5), 0x11 * (b + 1)) << b;
    EXPECT_EQ(pixel(7 * 8, 0), 0x99);  // 88h was the next flag byte

    start_reader(std::vector<u8>(1200, 0));
    // 1000 fills take 1000 flags and 1000 colours. The flags use up 125 bytes and the last one
    // loads a 126th, hence 1126 bytes. The budget counts 125 refills and 999 steps to a following
    // block.
    EXPECT_EQ(run(decode_fast_fill, 40, 25), 1124u);
    EXPECT_EQ(consumed(), 1126u);
    EXPECT_EQ(current_bit(), 0);
    EXPECT_EQ(bit_buffer(), 0x01);

    // 80h splits the block once and makes each 4x4 quadrant a fill: top left, top right, bottom
    // left, bottom right. Five flags move the marker to bit 5 (20h).
    start_reader({0x80, 0x21, 0x22, 0x23, 0x24});
    EXPECT_EQ(run(decode_fast_fill, 1, 1), 0u);
    EXPECT_EQ(pixel(0, 0), 0x21);
    EXPECT_EQ(pixel(4, 3), 0x22);
    EXPECT_EQ(pixel(3, 4), 0x23);
    EXPECT_EQ(pixel(7, 7), 0x24);
    EXPECT_EQ(consumed(), 5u);
    EXPECT_EQ(bit_buffer(), 0x20);
    EXPECT_EQ(current_bit(), 0);

    // Set flags split down to single pixels: 1 + 4 + 16 = 21 flags and 64 literals. The flags span
    // three bytes, so 67 are consumed with two refills, and FFh shifted by the five flags used of
    // the third byte is E0h.
    start_reader(std::vector<u8>(80, 0xFF));
    EXPECT_EQ(run(decode_fast_fill, 1, 1), 2u);
    EXPECT_EQ(consumed(), 67u);
    EXPECT_EQ(bit_buffer(), 0xE0);
    EXPECT_EQ(current_bit(), 1);

    start_reader(std::vector<u8>(80, 0));
    EXPECT_EQ(run(decode_fast_fill, 40, 1), 39u + 5);  // 39 block steps, 5 refills
}

TEST_F(fast_decoder_test, flagged_fill_cases) {
    // The stored flag 0 empties the buffer, so C0h is loaded, as 81h with current bit 1. That
    // second flag asks for a fill with 07h, and the shift after it leaves 02h.
    set_reader(0x80, 0, {0xC0, 0x07});
    EXPECT_EQ(run(decode_fast_fill_flagged, 1, 1), 1u);
    EXPECT_EQ(pixel(7, 7), 0x07);
    EXPECT_EQ(consumed(), 2u);
    EXPECT_EQ(current_bit(), 1);
    EXPECT_EQ(bit_buffer(), 0x02);

    fill_frame_noise(buffer_a, 8);
    const std::vector<u8> before = frame_of(buffer_a);
    // Flags 0 and 0 keep the block, so no colour byte follows. Keeping costs one unit on top of
    // the refill, which the fill above did not.
    set_reader(0x80, 0, {0x00});
    EXPECT_EQ(run(decode_fast_fill_flagged, 1, 1), 2u);
    EXPECT_EQ(frame_of(buffer_a), before);
    EXPECT_EQ(consumed(), 1u);
    EXPECT_EQ(current_bit(), 0);
    EXPECT_EQ(bit_buffer(), 0x02);

    // 1000 kept blocks take 2000 flags. The first is already in the reader and empties it, so a
    // byte is loaded after flag 1 and after every eighth from there: 1 + 249.
    set_reader(0x80, 0, std::vector<u8>(300, 0));
    run(decode_fast_fill_flagged, 40, 25);
    EXPECT_EQ(consumed(), 250u);
    EXPECT_EQ(frame_of(buffer_a), before);

    set_reader(0x80, 1, std::vector<u8>(80, 0xFF));
    run(decode_fast_fill_flagged, 1, 1);
    EXPECT_EQ(consumed(), 67u);

    // E0h holds two more set flags and the marker, so with the stored bit there are three: 8 to 4,
    // 4 to 2, 2 to pixels. The third empties the buffer and 10h is taken as flags ahead of the
    // literals, so the first pixel is 11h.
    set_reader(0xE0, 1, {0x10, 0x11, 0x12, 0x13, 0x00});
    run(decode_fast_fill_flagged, 1, 1);
    EXPECT_EQ(pixel(0, 0), 0x11);
    EXPECT_EQ(pixel(1, 0), 0x12);
    EXPECT_EQ(pixel(0, 1), 0x13);
    EXPECT_EQ(pixel(1, 1), 0x00);
}

TEST_F(fast_decoder_test, current_frame_copy_cases) {
    start_reader({0x00, 0x2A});
    EXPECT_EQ(run(decode_fast_copy_current, 1, 1), 0u);
    EXPECT_EQ(pixel(7, 7), 0x2A);
    EXPECT_EQ(consumed(), 2u);
    EXPECT_EQ(bit_buffer(), 0x02);

    // A quadrant leaf takes two flags. The eighth flag is the first of the last quadrant, so the
    // second flag byte, 00h, stands before that quadrant's colour 44h.
    start_reader({0x80, 0x11, 0x22, 0x33, 0x00, 0x44});
    EXPECT_EQ(run(decode_fast_copy_current, 1, 1), 5u);
    EXPECT_EQ(pixel(0, 0), 0x11);
    EXPECT_EQ(pixel(4, 0), 0x22);
    EXPECT_EQ(pixel(0, 4), 0x33);
    EXPECT_EQ(pixel(7, 7), 0x44);
    EXPECT_EQ(consumed(), 6u);
    EXPECT_EQ(bit_buffer(), 0x02);

    // E3h is 1110 0011: split, split, literals 01h to 04h, fill 55h (flags 00), a copy (01), and
    // literals again with the eighth flag. Copy byte 20h means two rows up and none left, so the
    // square at 0,2 repeats the one at 0,0. The 00h behind it is the refill, ahead of 05h to 08h.
    start_reader({0xE3, 0x01, 0x02, 0x03, 0x04, 0x55, 0x20, 0x00, 0x05, 0x06, 0x07, 0x08, 0x11, 0x22, 0x33});
    EXPECT_EQ(run(decode_fast_copy_current, 1, 1), 5u);
    const u8 top_left[4][4] = {{1, 2, 0x55, 0x55}, {3, 4, 0x55, 0x55}, {1, 2, 5, 6}, {3, 4, 7, 8}};
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 4; ++x) EXPECT_EQ(pixel(x, y), top_left[y][x]) << x << "," << y;
    EXPECT_EQ(pixel(7, 7), 0x33);
    EXPECT_EQ(consumed(), 15u);
    EXPECT_EQ(bit_buffer(), 0x40);

    // A row moved whole: one pixel left gives 10 48 49 4A, where the
    // byte-by-byte decoder repeats the left pixel.
    for (u32 y = 0; y < 4; ++y) write_bytes(buffer_a + 320 * y + 8, {0x48, 0x49, 0x4A, 0x4B});
    // 50h fills block 0 with 10h, splits block 1 and copies into its first quadrant with 01h, no
    // rows up and one pixel left. The pixel shifted in is thus the 10h of the block just decoded.
    start_reader({0x50, 0x10, 0x01, 0x22, 0x00, 0x33, 0x44});
    EXPECT_EQ(run(decode_fast_copy_current, 2, 1), 5u);
    for (u32 y = 0; y < 4; ++y)
        EXPECT_EQ(read_guest_bytes(buffer_a + 320 * y + 8, 4), (std::vector<u8>{0x10, 0x48, 0x49, 0x4A}));
    EXPECT_EQ(consumed(), 7u);
    EXPECT_EQ(bit_buffer(), 0x04);

    start_reader(std::vector<u8>(80, 0xFF));
    EXPECT_EQ(run(decode_fast_copy_current, 1, 1), 2u);
    EXPECT_EQ(consumed(), 67u);
    EXPECT_EQ(bit_buffer(), 0xE0);
    EXPECT_EQ(current_bit(), 1);
}

TEST_F(fast_decoder_test, previous_frame_copy_cases) {
    const std::vector<u8> previous = frame_of(buffer_b);
    // Flags 01 on a whole block copy the same place of the previous frame and take no byte of
    // their own.
    start_reader({0x40});
    EXPECT_EQ(run(decode_fast_copy_previous, 1, 1), 0u);
    for (u32 y = 0; y < 8; ++y)
        EXPECT_EQ(read_guest_bytes(buffer_a + 320 * y, 8), read_guest_bytes(buffer_b + 320 * y, 8));
    EXPECT_EQ(consumed(), 1u);
    EXPECT_EQ(bit_buffer(), 0x04);
    EXPECT_EQ(mem_read32(fast_decoder_data::block_row_counter), 0u);

    start_reader({0x80, 0x10, 0x11, 0x12, 0x13, 0x14});
    EXPECT_EQ(run(decode_fast_copy_previous, 1, 1), 5u);
    EXPECT_EQ(pixel(0, 0), 0x10);
    EXPECT_EQ(pixel(4, 0), 0x11);
    EXPECT_EQ(pixel(0, 4), 0x12);
    EXPECT_EQ(pixel(7, 7), 0x14);
    EXPECT_EQ(consumed(), 6u);
    EXPECT_EQ(bit_buffer(), 0x4E);

    // Both nibbles of a copy byte are biased by 8 in this grammar: 10h is 1 - 8, so 7 rows up, and
    // 0 - 8, so 8 columns left. The buffer starts move in by 8 rows and 8 columns so that the
    // source lies inside buffer_b.
    set_frame_buffers(buffer_a + 320 * 8 + 8, buffer_b + 320 * 8 + 8);
    start_reader({0xA0, 0x10, 0x11, 0x12, 0x13, 0x14});
    run(decode_fast_copy_previous, 1, 1);
    for (u32 y = 0; y < 4; ++y)  // 7 rows up, 8 columns left
        for (u32 x = 0; x < 4; ++x) EXPECT_EQ(pixel(8 + x, 8 + y), previous[320 * (1 + y) + x]);

    set_frame_buffers(buffer_a, buffer_b);
    // 55h is 01 four times, so 40 block copies use up ten flag bytes. The last flag loads an
    // eleventh, which goes in as ABh with current bit 0.
    start_reader(std::vector<u8>(20, 0x55));
    run(decode_fast_copy_previous, 40, 1);
    for (u32 y = 0; y < 8; ++y)
        EXPECT_EQ(read_guest_bytes(buffer_a + 320 * y, 320), read_guest_bytes(buffer_b + 320 * y, 320));
    EXPECT_EQ(consumed(), 11u);
    EXPECT_EQ(bit_buffer(), 0xAB);
    EXPECT_EQ(current_bit(), 0);
}

TEST_F(fast_decoder_test, grids_under_one_block_decode_nothing_through_decode_frame) {
    regs.eax = 0;
    ASSERT_TRUE(call_guest(set_frame_present_callback));
    for (u32 type = 1; type <= 4; ++type)
        for (u32 width = 0; width < 16; ++width)
            for (u32 height : {width < 8 ? 200u : width - 8, 3u}) {
                // Widths under 8 are tried with heights 200 and 3. Loop values from 8 up stand for
                // heights 0 to 7, and 3 again, at the full width. Either way one side holds no
                // whole 8-pixel block.
                const u32 w = width < 8 ? width : 320, h = width < 8 ? height : height;
                fill_frame_noise(buffer_a, width);
                fill_frame_noise(buffer_b, width + 1);
                const std::vector<u8> a = frame_of(buffer_a), b = frame_of(buffer_b);
                write_bytes(0x700000, {static_cast<u8>(type), 8, 0xFF, 0xFF, 0xFF, 0xFF});
                regs.eax = 0x700000;
                regs.edx = w;
                regs.ebx = h;
                const i32 before = cycle_budget;
                ASSERT_TRUE(call_guest(decode_frame));
                EXPECT_EQ(before - cycle_budget, 0) << type << " " << w << "x" << h;
                EXPECT_EQ(frame_of(buffer_a), a) << type << " " << w << "x" << h;
                EXPECT_EQ(frame_of(buffer_b), b) << type << " " << w << "x" << h;
                EXPECT_EQ(current_bit(), 1);
                EXPECT_EQ(bit_buffer(), 0xFF);
                EXPECT_EQ(mem_read32(codec_state::next_byte), 0x700003u);  // flags, block size, one flag byte
            }
}

// The counts are signed: FFFFFFFFh is -1 and 80000000h the lowest value. The one byte consumed is
// the flag byte that start_reader loads.
TEST_F(fast_decoder_test, negative_counts_decode_nothing) {
    for (recompiled_fn decoder :
         {decode_fast_fill, decode_fast_fill_flagged, decode_fast_copy_current, decode_fast_copy_previous})
        for (const auto& [across, down] :
             {std::pair{0u, 5u}, std::pair{5u, 0u}, std::pair{0xFFFFFFFFu, 3u}, std::pair{3u, 0x80000000u}}) {
            const std::vector<u8> a = frame_of(buffer_a);
            start_reader({0xFF, 0xFF});
            EXPECT_EQ(run(decoder, across, down), 0u);
            EXPECT_EQ(frame_of(buffer_a), a);
            EXPECT_EQ(consumed(), 1u);
        }
}

// The unrolled 320-row forms with a count below 1: nothing written, no byte
// taken, the stream address and the bit register in their result registers,
// the rows done (0 for none) and, in the previous-frame form, its pointer
// moved on by 2560 - 8 x across for each row.
TEST_F(fast_decoder_test, the_unrolled_forms_decode_nothing_for_counts_below_1) {
    struct count_case {
        i32 across, down;
    };
    const count_case cases[] = {{0, 5}, {5, 0}, {-1, 3}, {3, -1}, {3, static_cast<i32>(0x80000000u)}};
    for (const bool previous : {false, true})
        for (const count_case& c : cases) {
            SCOPED_TRACE(testing::Message() << (previous ? "previous " : "current ") << c.across << " x " << c.down);
            const std::vector<u8> a = frame_of(buffer_a), b = frame_of(buffer_b);
            start_reader({0xA5, 0xFF, 0xFF});
            // The unrolled forms return the reader in one register, the current bit above the
            // eight buffer bits. A5h is loaded as 4Bh with current bit 1, so 14Bh is expected.
            const u32 next = mem_read32(codec_state::next_byte), bits = current_bit() * 256u + bit_buffer();
            reset_register_markers();
            regs.eax = buffer_a;
            regs.edx = previous ? buffer_b : static_cast<u32>(c.across);
            regs.ebx = static_cast<u32>(previous ? c.across : c.down);
            if (previous) regs.ecx = static_cast<u32>(c.down);
            ASSERT_TRUE(call_guest(previous ? decode_fast_320_copy_previous : decode_fast_320_copy_current));
            const u32 rows = c.down > 0 ? static_cast<u32>(c.down) : 0;
            EXPECT_EQ(regs.eax, next);
            EXPECT_EQ(previous ? regs.ecx : regs.ebx, bits);
            EXPECT_EQ(previous ? regs.ebx : regs.edx, rows);
            if (previous) {
                // With columns to decode, the pointer ends 2560 = 8 x 320 further for each block
                // row. With none, the 8 x across part is missing: -1 x 3 gives 3 x 2568, the
                // unsigned product wrapping to that value.
                EXPECT_EQ(regs.edx, buffer_b + rows * (2560 - 8 * static_cast<u32>(c.across)));
                EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
            } else {
                EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
            }
            EXPECT_EQ(mem_read32(codec_state::next_byte), next);
            EXPECT_EQ(frame_of(buffer_a), a);
            EXPECT_EQ(frame_of(buffer_b), b);
        }
}

TEST_F(fast_decoder_test, the_current_frame_copy_decoder_takes_width_over_8_columns) {
    for (u32 width : {8u, 160u, 168u, 320u}) {
        fill_frame_noise(buffer_a, width);
        const std::vector<u8> before = frame_of(buffer_a);
        // Zeros decode as fills with colour 0, so row 7, the last of the block row, is 0 just
        // inside the width. Row 8 shows that no second block row was decoded.
        start_reader(std::vector<u8>(200, 0));
        run(decode_fast_copy_current, width / 8, 1);
        for (u32 x = 0; x < 320; ++x) EXPECT_EQ(pixel(x, 7), x < width ? 0 : before[320 * 7 + x]) << width;
        EXPECT_EQ(pixel(0, 8), before[320 * 8]);
    }
}

// ---- the same as the quadtree decoders -------------------------------------

// A random block stream of the kind's grammar at side 8; copy bytes are
// random except those whose rows overlap their own by 1 to 3 pixels.
std::vector<u8> random_stream(std::mt19937& random, block_kind kind, u32 blocks) {
    stream_writer w;
    std::uniform_int_distribution<u32> any(0, 255);
    const auto copy_byte = [&](u32 s) {
        for (;;) {
            const u8 b = static_cast<u8>(any(random));
            const i32 dx = kind == block_kind::copy_current ? -(b & 15) : (b & 15) - 8;
            const i32 dy = kind == block_kind::copy_current ? -(b >> 4) : (b >> 4) - 8;
            // A source in the square's own rows and fewer than s pixels to the left is drawn
            // again: 01h to 03h at side 4, 01h at side 2. 00h stays, as it copies a square onto
            // itself. The previous-frame kind reads another buffer and may use any byte.
            if (kind == block_kind::copy_previous || dy != 0 || dx >= 0 || -dx >= static_cast<i32>(s)) return b;
        }
    };
    // Writes one node and, for a split, its four children. The lambda gets itself as an argument
    // because it cannot call itself by name. One node in four has the set flag; at side 2 that
    // flag means four literal pixels, as there is no smaller square.
    const auto node = [&](auto&& self, u32 s) -> void {
        const u32 pick = any(random) % 4;
        if (pick == 0) {  // split or literal
            w.bit(true);
            if (s > 2)
                for (int q = 0; q < 4; ++q) self(self, s / 2);
            else
                for (int q = 0; q < 4; ++q) w.byte(static_cast<u8>(any(random)));
            return;
        }
        w.bit(false);
        if (kind == block_kind::fill) return w.byte(static_cast<u8>(any(random)));
        // A whole block has a single leaf form in the current-frame grammar, the fill, so a second
        // flag here would put the rest of the stream out of step.
        if (kind == block_kind::copy_current && s == 8) return w.byte(static_cast<u8>(any(random)));
        const bool second = pick == 1;
        w.bit(second);
        if (kind == block_kind::fill_or_keep) {
            if (second) w.byte(static_cast<u8>(any(random)));
        } else if (!second || s < 8) {
            // A clear second flag means a fill, a set one a copy. The case without a byte is the
            // previous-frame kind's copy of a whole block.
            w.byte(second ? copy_byte(s) : static_cast<u8>(any(random)));
        }
    };
    for (u32 i = 0; i < blocks; ++i) node(node, 8);
    std::vector<u8> bytes = w.bytes();
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<u8>(any(random)));  // what lies behind
    return bytes;
}

struct decoded {
    std::vector<u8> a, b;
    u32 next_byte;
    u8 buffer, bit;
};

// The index of the first byte where two buffers differ, -1 when none (one
// memcmp when they agree: the element loops of a debug build cost minutes here).
i64 first_difference(const std::vector<u8>& x, const std::vector<u8>& y) {
    if (x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size()) == 0) return -1;
    for (size_t i = 0; i < std::min(x.size(), y.size()); ++i)
        if (x[i] != y[i]) return static_cast<i64>(i);
    // Reached when the sizes differ and the shorter buffer equals the start of the longer one.
    return static_cast<i64>(std::min(x.size(), y.size()));
}

// Ten thousand streams per kind: the buffers are copied straight between host
// memory and guest memory (they lie far from the VGA window), into vectors
// kept from stream to stream.
class fast_equals_generic_test : public fast_decoder_test, public ::testing::WithParamInterface<block_kind> {
protected:
    void run_generic(recompiled_fn blocks, const std::vector<u8>& stream, u32 across, u32 down, bool fill,
                     decoded& result) {
        start_reader(stream);
        regs.eax = across;
        regs.edx = down;
        // Both fill kinds take the side in ecx and 1 in ebx. The copy kinds take the side in ebx,
        // which leaves ecx free for a marker.
        regs.ebx = fill ? 1 : 8;
        regs.ecx = fill ? 8 : register_marker(reg_ecx);
        EXPECT_TRUE(call_guest(blocks));
        take_state(result);
    }
    // The rows the grid can reach, from the buffers' starts.
    void take_state(decoded& d) const {
        const u8* a = guest_ptr(buffer_a);
        const u8* b = guest_ptr(buffer_b);
        d.a.assign(a, a + rows_ * 320);
        d.b.assign(b, b + rows_ * 320);
        d.next_byte = mem_read32(codec_state::next_byte);
        d.buffer = bit_buffer();
        d.bit = current_bit();
    }
    // Both buffers from a noise pool made once (cheaper than new noise per stream).
    void fill_noise(u32 seed) {
        static const std::vector<u8> pool = [] {
            std::mt19937 random(99);
            // 25 block rows and the margin make 216 rows, 69120 bytes. From a start just below
            // 64000 that runs past two frames, so the pool has three.
            std::vector<u8> bytes(3 * frame_bytes);
            for (u8& b : bytes) b = static_cast<u8>(random());
            return bytes;
        }();
        std::memcpy(guest_ptr(buffer_a), pool.data() + seed % frame_bytes, rows_ * 320);
        std::memcpy(guest_ptr(buffer_b), pool.data() + (seed / 7) % frame_bytes, rows_ * 320);
    }
    u32 rows_ = 200;
    decoded expected_, got_;
};

TEST_P(fast_equals_generic_test, on_random_streams) {
    const block_kind kind = GetParam();
    std::mt19937 random(static_cast<u32>(kind) + 11);
    std::uniform_int_distribution<u32> across_of(1, 40), down_of(1, 25), small(1, 3);
    // Both tables are indexed by the value of block_kind, so their order has to follow the enum.
    const recompiled_fn fast[] = {decode_fast_fill, decode_fast_fill_flagged, decode_fast_copy_current,
                                  decode_fast_copy_previous};
    const recompiled_fn generic[] = {decode_blocks_fill, decode_blocks_fill_or_keep, decode_blocks_copy_current,
                                     decode_blocks_copy_previous};
    const u32 k = static_cast<u32>(kind);
    const bool copies = kind == block_kind::copy_current || kind == block_kind::copy_previous;
    // Small grids mostly (each stream is cheap), the whole range now and then.
    for (int n = 0; n < 10000; ++n) {
        const bool wide = n % 100 == 0;
        const u32 across = wide ? across_of(random) : small(random), down = wide ? down_of(random) : small(random);
        const std::vector<u8> stream = random_stream(random, kind, across * down);
        const u32 seed = static_cast<u32>(random());
        // The 16 margin rows hold the farthest source, 15 rows up, and are compared as well, so a
        // stray write above the grid shows.
        rows_ = 16 + 8 * down;
        const u32 a = buffer_a + 320 * 16 + 16, b = buffer_b + 320 * 16 + 16;  // sources up and left stay inside
        set_frame_buffers(a, b);
        fill_noise(seed);
        run_generic(generic[k], stream, across, down, !copies, expected_);
        const decoded& expected = expected_;

        // Kept and copied pixels depend on what the buffers held, and the decode before wrote over
        // it, so each decoder starts from the same noise again.
        fill_noise(seed);
        start_reader(stream);
        run(fast[k], across, down);
        take_state(got_);
        ASSERT_EQ(got_.next_byte, expected.next_byte) << n;
        ASSERT_EQ(got_.buffer, expected.buffer) << n;
        ASSERT_EQ(got_.bit, expected.bit) << n;
        ASSERT_EQ(first_difference(got_.a, expected.a), -1) << n;
        ASSERT_EQ(first_difference(got_.b, expected.b), -1) << n;
        if (!copies) continue;

        // The unrolled 320-row form: the same pixels, the stream end and the
        // bit register in its result registers, the fields left as bits_init
        // left them.
        fill_noise(seed);
        start_reader(stream);
        const u32 start_next = mem_read32(codec_state::next_byte);
        const bool previous = kind == block_kind::copy_previous;
        regs.eax = a;
        regs.edx = previous ? b : across;
        regs.ebx = previous ? across : down;
        regs.ecx = previous ? down : register_marker(reg_ecx);
        ASSERT_TRUE(call_guest(previous ? decode_fast_320_copy_previous : decode_fast_320_copy_current));
        ASSERT_EQ(regs.eax, expected.next_byte) << n;
        const u32 bits = previous ? regs.ecx : regs.ebx;
        ASSERT_EQ(bits & 0x1FF, expected.bit * 256u + expected.buffer) << n;
        ASSERT_EQ(previous ? regs.ebx : regs.edx, down) << n;
        if (previous) {
            ASSERT_EQ(regs.edx, b + 2560 * down) << n;
        }
        EXPECT_TRUE(preserved(previous
                                  ? std::initializer_list<guest_register_name>{reg_esi, reg_edi, reg_ebp}
                                  : std::initializer_list<guest_register_name>{reg_ecx, reg_esi, reg_edi, reg_ebp}));
        ASSERT_EQ(mem_read32(codec_state::next_byte), start_next);
        take_state(got_);
        ASSERT_EQ(first_difference(got_.a, expected.a), -1) << n;
        ASSERT_EQ(first_difference(got_.b, expected.b), -1) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(kinds, fast_equals_generic_test,
                         ::testing::Values(block_kind::fill, block_kind::fill_or_keep, block_kind::copy_current,
                                           block_kind::copy_previous));

TEST_F(fast_decoder_test, rows_moved_whole_differ_from_byte_by_byte_copies_only_at_short_left_distances) {
    // A side-4 copy with 01h, 02h or 03h over the row 40 41 42 43 with 44 45
    // 46 47 left of it: the fast and unrolled forms shift the row, the
    // quadtree decoder repeats the pixels left of the square.
    struct row {
        u8 v;
        std::vector<u8> whole, bytewise;
    };
    // With 03h the byte-by-byte copy reads 45 46 47 and then the 45 it has just written. The row
    // move reads all four pixels first, so its last one is the old 40.
    const row rows[] = {
        {0x01, {0x47, 0x40, 0x41, 0x42}, {0x47, 0x47, 0x47, 0x47}},
        {0x02, {0x46, 0x47, 0x40, 0x41}, {0x46, 0x47, 0x46, 0x47}},
        {0x03, {0x45, 0x46, 0x47, 0x40}, {0x45, 0x46, 0x47, 0x45}},
    };
    for (const row& r : rows) {
        // 00h copies a square onto itself, so block 0 keeps 44 to 47 in its right half, where the
        // copy under test reads.
        stream_writer w;  // block 0 kept by four copies with 00h; block 1's first quadrant tested
        for (u8 first : {u8{0x00}, r.v}) {
            w.bit(true);
            for (int q = 0; q < 4; ++q) {
                w.bit(false);
                w.bit(true);
                w.byte(q == 0 ? first : 0x00);
            }
        }
        for (int form = 0; form < 3; ++form) {
            // The rows are written anew for each form, since the form before changed them.
            for (u32 y = 0; y < 8; ++y)
                write_bytes(buffer_a + 320 * y + 4, {0x44, 0x45, 0x46, 0x47, 0x40, 0x41, 0x42, 0x43});
            start_reader(w.bytes());
            if (form == 0) {
                regs.eax = 2;
                regs.edx = 1;
                regs.ebx = 8;
                ASSERT_TRUE(call_guest(decode_blocks_copy_current));
            } else {
                regs.eax = buffer_a;
                regs.edx = 2;
                regs.ebx = 1;
                ASSERT_TRUE(call_guest(form == 1 ? decode_fast_copy_current : decode_fast_320_copy_current));
            }
            const std::vector<u8>& expected = form == 0 ? r.bytewise : r.whole;
            for (u32 y = 0; y < 4; ++y)
                EXPECT_EQ(read_guest_bytes(buffer_a + 320 * y + 8, 4), expected) << int(r.v) << " " << form;
        }
    }
}

}  // namespace
