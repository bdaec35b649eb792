// The four quadtree decoders through their block loops, on streams laid out
// by the reference encoder's writer: leaves, splits, odd sides, strips the
// block counts leave out, the type bit of the copy decoders at each side and
// the place of a flag byte between a leaf's bits and its bytes.
#include "player/codec/entries.h"
#include "tests/player/codec/codec_fixture.h"

namespace {

using namespace zuzi;

class quadtree_test : public codec_fixture {
protected:
    void SetUp() override {
        codec_fixture::SetUp();
        set_frame_buffers(buffer_a, buffer_b);
        fill_frame_noise(buffer_a, 1);
        fill_frame_noise(buffer_b, 2);
        before_ = frame_of(buffer_a);
    }
    // Runs a block loop on the stream (EBX = 1 byte per pixel for the fill
    // decoders, the side for the copy decoders).
    void run(recompiled_fn blocks, u32 across, u32 down, u32 side, const std::vector<u8>& stream) {
        start_reader(stream);
        const bool fill = blocks == decode_blocks_fill || blocks == decode_blocks_fill_or_keep;
        regs.eax = across;
        regs.edx = down;
        regs.ebx = fill ? 1 : side;
        regs.ecx = fill ? side : register_marker(reg_ecx);
        ASSERT_TRUE(call_guest(blocks));
        EXPECT_TRUE(preserved(fill ? std::initializer_list<guest_register_name>{reg_esi, reg_edi, reg_ebp}
                                   : std::initializer_list<guest_register_name>{reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
    u8 pixel(u32 x, u32 y) const { return mem_read8(buffer_a + 320 * y + x); }
    u8 old(u32 x, u32 y) const { return before_[320 * y + x]; }
    std::vector<u8> before_;
};

TEST_F(quadtree_test, fill_side_1_is_one_byte_per_pixel_after_an_unexamined_flag_byte) {
    run(decode_blocks_fill, 3, 2, 1, {0xFF, 1, 2, 3, 4, 5, 6});
    for (u32 i = 0; i < 6; ++i) EXPECT_EQ(pixel(i % 3, i / 3), i + 1);
    EXPECT_EQ(consumed(), 7u);
    EXPECT_EQ(current_bit(), 1);  // the flag byte's bits were never looked at
}

TEST_F(quadtree_test, fill_side_2_leaf_and_split) {
    stream_writer w;
    w.bit(false);
    w.byte(0x21);
    w.bit(true);
    for (u8 c : {0x31, 0x32, 0x33, 0x34}) w.byte(c);
    run(decode_blocks_fill, 2, 1, 2, w.bytes());
    EXPECT_EQ(pixel(0, 0), 0x21);
    EXPECT_EQ(pixel(1, 1), 0x21);
    EXPECT_EQ(pixel(2, 0), 0x31);
    EXPECT_EQ(pixel(3, 0), 0x32);
    EXPECT_EQ(pixel(2, 1), 0x33);
    EXPECT_EQ(pixel(3, 1), 0x34);
    EXPECT_EQ(consumed(), 6u);
}

TEST_F(quadtree_test, a_leaf_whose_bit_ends_its_flag_byte_has_its_colour_after_the_next_flag_byte) {
    // Eight one-bit leaves: the eighth 0 brings the next flag byte in before its colour.
    run(decode_blocks_fill, 8, 1, 2, {0x00, 1, 2, 3, 4, 5, 6, 7, 0x00, 8});
    for (u32 c = 0; c < 8; ++c) EXPECT_EQ(pixel(2 * c + 1, 1), c + 1) << c;
    EXPECT_EQ(consumed(), 10u);
}

TEST_F(quadtree_test, odd_sides_split_into_quarters_that_leave_the_last_row_and_column) {
    stream_writer w;
    w.bit(true);  // side 3 splits into four pixels of side 1
    for (u8 c : {0x41, 0x42, 0x43, 0x44}) w.byte(c);
    w.bit(false);  // the next side-3 block is one solid square
    w.byte(0x45);
    run(decode_blocks_fill, 2, 1, 3, w.bytes());
    EXPECT_EQ(pixel(0, 0), 0x41);
    EXPECT_EQ(pixel(1, 0), 0x42);
    EXPECT_EQ(pixel(0, 1), 0x43);
    EXPECT_EQ(pixel(1, 1), 0x44);
    for (u32 i = 0; i < 3; ++i) {
        EXPECT_EQ(pixel(2, i), old(2, i));
        EXPECT_EQ(pixel(i, 2), old(i, 2));
        for (u32 j = 0; j < 3; ++j) EXPECT_EQ(pixel(3 + i, j), 0x45);
    }
    EXPECT_EQ(pixel(6, 0), old(6, 0));
}

TEST_F(quadtree_test, no_blocks_across_or_down_decodes_nothing) {
    for (u32 across : {0u, 2u, 0xFFFFFFFFu})
        for (u32 down : {0u, 0xFFFFFFFEu}) {
            for (recompiled_fn blocks : {decode_blocks_fill, decode_blocks_fill_or_keep, decode_blocks_copy_current,
                                         decode_blocks_copy_previous}) {
                run(blocks, across, down, 4, {0x00, 9, 9, 9});
                EXPECT_EQ(consumed(), 1u);
                EXPECT_EQ(frame_of(buffer_a), before_);
            }
        }
}

TEST_F(quadtree_test, fill_or_keep_leaves_cost_two_bits_and_a_byte_only_when_filled) {
    stream_writer w;
    for (const bool fill : {false, true, false, true}) {  // the last fill bit ends the flag byte
        w.bit(false);
        w.bit(fill);
        if (fill) w.byte(w.bytes().size() == 1 ? 0x51 : 0x71);
    }
    w.bit(true);  // split into four pixels, no fill bits
    for (u8 c : {0x61, 0x62, 0x63, 0x64}) w.byte(c);
    ASSERT_EQ(w.bytes(), (std::vector<u8>{0x11, 0x51, 0x80, 0x71, 0x61, 0x62, 0x63, 0x64}));
    run(decode_blocks_fill_or_keep, 5, 1, 2, w.bytes());
    for (u32 j = 0; j < 2; ++j)
        for (u32 i = 0; i < 2; ++i) {
            EXPECT_EQ(pixel(i, j), old(i, j));
            EXPECT_EQ(pixel(2 + i, j), 0x51);
            EXPECT_EQ(pixel(4 + i, j), old(4 + i, j));
            EXPECT_EQ(pixel(6 + i, j), 0x71);
            EXPECT_EQ(pixel(8 + i, j), 0x61 + 2 * j + i);
        }
    EXPECT_EQ(consumed(), 8u);
}

TEST_F(quadtree_test, the_worked_block_of_the_current_frame_decoder) {
    // F0 = 94h: split; fill D0; split into D1-D4; copy V = 20h; fill D5
    // after the next flag byte F1.
    run(decode_blocks_copy_current, 1, 1, 4, {0x94, 0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0x20, 0x80, 0xD5});
    const u8 expected[4][4] = {
        {0xD0, 0xD0, 0xD1, 0xD2}, {0xD0, 0xD0, 0xD3, 0xD4}, {0xD0, 0xD0, 0xD5, 0xD5}, {0xD0, 0xD0, 0xD5, 0xD5}};
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 4; ++x) EXPECT_EQ(pixel(x, y), expected[y][x]) << x << "," << y;
    EXPECT_EQ(consumed(), 9u);
    EXPECT_EQ(current_bit(), 1);  // the top bit of F1
}

TEST_F(quadtree_test, current_frame_vectors_repeat_left_and_up_or_keep_the_square) {
    struct row {
        u8 v;
        int dx, dy;
    };
    for (const row& r : {row{0x01, 1, 0}, row{0x10, 0, 1}, row{0x00, 0, 0}}) {
        fill_frame_noise(buffer_a, r.v + 7);
        before_ = frame_of(buffer_a);
        stream_writer w;  // three unchanged blocks (vector 00), then the one tested
        for (u8 v : {u8{0x00}, u8{0x00}, u8{0x00}, r.v}) {
            w.bit(false);
            w.bit(true);
            w.byte(v);
        }
        run(decode_blocks_copy_current, 2, 2, 4, w.bytes());
        for (u32 y = 4; y < 8; ++y)
            for (u32 x = 4; x < 8; ++x) {
                const u32 sx = r.dx ? 3 : x, sy = r.dy ? 3 : y;
                EXPECT_EQ(pixel(x, y), old(sx, sy)) << int(r.v) << " " << x << "," << y;
            }
        for (u32 y = 0; y < 4; ++y) EXPECT_EQ(pixel(y, y), old(y, y));
    }
}

TEST_F(quadtree_test, the_current_frame_type_bit_by_side) {
    // Side 8: no type bit; side 16 with the next bit 1: a copy; with 0: a
    // fill that leaves the 0 current; side 5: the 0 is consumed.
    run(decode_blocks_copy_current, 1, 1, 8, {0x40, 0x99});
    EXPECT_EQ(pixel(7, 7), 0x99);
    EXPECT_EQ(current_bit(), 1);
    EXPECT_EQ(bit_buffer(), 0x02);
    EXPECT_EQ(consumed(), 2u);

    run(decode_blocks_copy_current, 1, 1, 16, {0x40, 0x00});
    EXPECT_EQ(current_bit(), 0);
    EXPECT_EQ(bit_buffer(), 0x04);
    EXPECT_EQ(pixel(7, 7), 0x99);  // vector 00 keeps the square as it was
    EXPECT_EQ(pixel(15, 15), old(15, 15));
    EXPECT_EQ(pixel(3, 12), old(3, 12));

    run(decode_blocks_copy_current, 1, 1, 16, {0x00, 0x77});
    EXPECT_EQ(pixel(15, 15), 0x77);
    EXPECT_EQ(current_bit(), 0);
    EXPECT_EQ(bit_buffer(), 0x02);  // only the split bit went
    EXPECT_EQ(consumed(), 2u);

    run(decode_blocks_copy_current, 1, 1, 5, {0x00, 0x66});
    EXPECT_EQ(pixel(4, 4), 0x66);
    EXPECT_EQ(bit_buffer(), 0x04);
}

TEST_F(quadtree_test, previous_frame_copies_by_vector_and_from_the_same_place) {
    const std::vector<u8> previous = frame_of(buffer_b);
    const auto prev = [&](u32 x, u32 y) { return previous[320 * y + x]; };
    // Side 4: 88h from the same place, 97h one column left and one row down.
    stream_writer w;
    for (u8 v : {0x88, 0x97}) {
        w.bit(false);
        w.bit(true);
        w.byte(v);
    }
    run(decode_blocks_copy_previous, 2, 1, 4, w.bytes());
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 4; ++x) {
            EXPECT_EQ(pixel(x, y), prev(x, y));
            EXPECT_EQ(pixel(4 + x, y), prev(3 + x, y + 1));
        }
    // Side 8 with 0 1: the same place, no byte; side 8 with 0 0: a fill.
    run(decode_blocks_copy_previous, 2, 1, 8, {0x40, 0x3E});
    for (u32 y = 0; y < 8; ++y) {
        EXPECT_EQ(pixel(y, y), prev(y, y));
        EXPECT_EQ(pixel(8 + y, y), 0x3E);
    }
    EXPECT_EQ(consumed(), 2u);
    // Vector 00 at side 2: eight rows up and eight columns left.
    stream_writer v;
    v.bit(false);
    v.bit(true);
    v.byte(0x00);
    set_frame_buffers(buffer_a + 320 * 8 + 8, buffer_b + 320 * 8 + 8);
    run(decode_blocks_copy_previous, 1, 1, 2, v.bytes());
    EXPECT_EQ(pixel(8, 8), prev(0, 0));
    EXPECT_EQ(pixel(9, 9), prev(1, 1));
}

TEST_F(quadtree_test, width_not_a_multiple_of_the_side_leaves_the_strips) {
    stream_writer w;
    for (int i = 0; i < 2; ++i) {
        w.bit(false);
        w.byte(0x12);
    }
    run(decode_blocks_fill, 2, 1, 6, w.bytes());  // a 13 x 7 picture
    for (u32 y = 0; y < 7; ++y)
        for (u32 x = 0; x < 13; ++x) EXPECT_EQ(pixel(x, y), x < 12 && y < 6 ? 0x12 : old(x, y)) << x << "," << y;
}

}  // namespace
