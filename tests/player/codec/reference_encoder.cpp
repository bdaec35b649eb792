/*
 * Turns a picture into quadtree streams for four block kinds, wraps such streams into frames and
 * makes random pictures to encode. Squares wait on a stack: the top one is popped and either
 * written as a leaf or replaced by its four quarters, so stack order is stream order. The effect
 * of each leaf goes at once into the caller's current frame, which models the decoder's buffer.
 * Later copies and keep tests read that model, so it has to start with the contents the decoder's
 * buffer will have.
 */
#include "tests/player/codec/reference_encoder.h"

#include <algorithm>
#include <cstring>

// Bits fill a flag byte from the top down, and the eighth opens the next flag byte straight away.
// Eight 0 bits, each followed by a colour byte, therefore put the eighth colour at offset 9,
// behind the second flag byte at offset 8.
void stream_writer::bit(bool b) {
    if (b) bytes_[flag_at_] |= static_cast<u8>(0x80 >> bits_used_);
    if (++bits_used_ == 8) {
        flag_at_ = bytes_.size();
        bytes_.push_back(0);
        bits_used_ = 0;
    }
}

namespace {

struct square {
    i32 x, y, s;
};

class encoder {
public:
    encoder(block_kind kind, const std::vector<u8>& picture, std::vector<u8>& current, const std::vector<u8>* previous,
            encoder_options options)
        : kind_(kind), picture_(picture), current_(current), previous_(previous), options_(options) {}

    std::vector<u8> run(u32 side, u32 width, u32 height) {
        const i32 s = static_cast<i32>(side);
        // Both divisions round down, so width 13 at side 6 gives two blocks and column 12 is
        // neither encoded nor changed. The side must not be 0.
        const i32 across = static_cast<i32>(width) / s, down = static_cast<i32>(height) / s;
        for (i32 r = down - 1; r >= 0; --r)
            for (i32 c = across - 1; c >= 0; --c) pending_.push_back({c * s, r * s, s});
        while (!pending_.empty()) {
            // Copied and popped before node runs, because split pushes onto the same vector and
            // wide_fill_allowed must see only the squares that follow.
            const square q = pending_.back();
            pending_.pop_back();
            node(q);
        }
        return out_.bytes();
    }

private:
    u8 source(i32 x, i32 y) const { return picture_[static_cast<u32>(y) * frame_row + static_cast<u32>(x)]; }
    u8& target(i32 x, i32 y) { return current_[static_cast<u32>(y) * frame_row + static_cast<u32>(x)]; }

    bool uniform(const square& q) const {
        const u8 c = source(q.x, q.y);
        for (i32 j = 0; j < q.s; ++j)
            for (i32 i = 0; i < q.s; ++i)
                if (source(q.x + i, q.y + j) != c) return false;
        return true;
    }
    bool shows_picture(const square& q) {
        for (i32 j = 0; j < q.s; ++j)
            for (i32 i = 0; i < q.s; ++i)
                if (target(q.x + i, q.y + j) != source(q.x + i, q.y + j)) return false;
        return true;
    }
    void fill(const square& q, u8 c) {
        for (i32 j = 0; j < q.s; ++j)
            for (i32 i = 0; i < q.s; ++i) target(q.x + i, q.y + j) = c;
    }
    void split(const square& q) {
        out_.bit(true);
        // An odd side loses its last row and column: side 3 gives h = 1 and four single pixels,
        // and the other five keep what the model had. The quarters are pushed in reverse so that
        // the top-left one is written first.
        const i32 h = q.s / 2;
        pending_.push_back({q.x + h, q.y + h, h});
        pending_.push_back({q.x, q.y + h, h});
        pending_.push_back({q.x + h, q.y, h});
        pending_.push_back({q.x, q.y, h});
    }

    // The byte-by-byte copy of a square from (x + dx, y + dy) of a buffer,
    // tried on the model: kept when it gives the picture, else undone.
    bool try_copy(const square& q, const std::vector<u8>& from, i32 dx, i32 dy) {
        // The limits apply to linear offsets, not columns, so a source may cross a row's end: at x
        // = 0, dx = -1 starts at the last byte of the row above.
        const i64 first = (static_cast<i64>(q.y) + dy) * frame_row + q.x + dx;
        const i64 last = first + static_cast<i64>(q.s - 1) * frame_row + q.s - 1;
        if (first < 0 || last >= static_cast<i64>(frame_bytes)) return false;
        std::vector<u8>& saved = saved_;  // kept from try to try
        saved.clear();
        for (i32 j = 0; j < q.s; ++j)
            for (i32 i = 0; i < q.s; ++i) saved.push_back(target(q.x + i, q.y + j));
        // The source may be the model itself, so the loop order matters: pixels written early are
        // read again later. With dx = -1 and dy = 0 the column left of the square spreads across
        // all of it.
        for (i32 j = 0; j < q.s; ++j)
            for (i32 i = 0; i < q.s; ++i) target(q.x + i, q.y + j) = from[static_cast<u64>(first + j * frame_row + i)];
        if (shows_picture(q)) return true;
        size_t k = 0;
        for (i32 j = 0; j < q.s; ++j)
            for (i32 i = 0; i < q.s; ++i) target(q.x + i, q.y + j) = saved[k++];
        return false;
    }

    // At side 4 this rejects dx from -3 to -1, while dx = -4 ends just before the square and
    // passes. Comparing addresses also covers copy_previous when encode_blocks passes the current
    // frame as the previous one.
    bool row_overlap(const square& q, const std::vector<u8>& from, i32 dx, i32 dy) const {
        return options_.avoid_row_overlap && &from == &current_ && dy == 0 && dx < 0 && -dx < q.s &&
               (q.s == 2 || q.s == 4);
    }

    // A current-frame fill at a side of 9 or more leaves the type bit
    // current: the bit after its split bit must be 0. That bit is the first
    // of the next square, which is 1 when that square splits; every later
    // uniform square of 9 or more chooses the same way, so a fill is only
    // possible when all squares still to come are uniform.
    bool wide_fill_allowed() const {
        // For the last square nothing is pending, and the type bit is the unused 0 left in the
        // open flag byte.
        for (auto it = pending_.rbegin(); it != pending_.rend(); ++it)
            if (!uniform(*it)) return false;
        return true;
    }

    void node(const square& q) {
        if (q.s <= 1) {  // one pixel byte, no bit
            out_.byte(source(q.x, q.y));
            target(q.x, q.y) = source(q.x, q.y);
            return;
        }
        switch (kind_) {
            case block_kind::fill:
                if (!uniform(q)) return split(q);
                out_.bit(false);
                return colour(q);
            case block_kind::fill_or_keep:
                // Tested before uniform, since keeping costs no colour byte even where the square
                // is one colour.
                if (shows_picture(q)) {
                    out_.bit(false);
                    out_.bit(false);
                    return;
                }
                if (!uniform(q)) return split(q);
                out_.bit(false);
                out_.bit(true);
                return colour(q);
            case block_kind::copy_current: return copy_current_node(q);
            case block_kind::copy_previous: return copy_previous_node(q);
        }
    }

    void colour(const square& q) {
        out_.byte(source(q.x, q.y));
        fill(q, source(q.x, q.y));
    }

    void copy_current_node(const square& q) {
        if (q.s == 8) {
            if (!uniform(q)) return split(q);
            out_.bit(false);
            return colour(q);
        }
        if (q.s >= 9) {
            if (!uniform(q) || !wide_fill_allowed()) return split(q);
            out_.bit(false);  // the next square's 0 stands for the type bit
            return colour(q);
        }
        if (uniform(q)) {
            out_.bit(false);
            out_.bit(false);
            return colour(q);
        }
        static constexpr u8 vectors[] = {0x10, 0x01, 0x11, 0x20, 0x02, 0x21, 0x12, 0x00, 0x30, 0x03, 0x44};
        for (u8 v : vectors) {
            // The high nibble counts rows up and the low one columns left: 0x21 gives dx = -1, dy
            // = -2. The first vector that reproduces the square wins.
            const i32 dx = -(v & 15), dy = -(v >> 4);
            if (row_overlap(q, current_, dx, dy) || !try_copy(q, current_, dx, dy)) continue;
            out_.bit(false);
            out_.bit(true);
            out_.byte(v);
            return;
        }
        split(q);
    }

    void copy_previous_node(const square& q) {
        if (uniform(q)) {
            out_.bit(false);
            out_.bit(false);
            return colour(q);
        }
        // From side 8 up a copy carries no vector byte, so only the same place is tried.
        if (q.s >= 8) {
            if (!try_copy(q, *previous_, 0, 0)) return split(q);
            out_.bit(false);
            out_.bit(true);
            return;
        }
        static constexpr u8 vectors[] = {0x88, 0x78, 0x87, 0x98, 0x89, 0x77, 0x99, 0x68, 0x86, 0x00, 0xff};
        for (u8 v : vectors) {
            // Each nibble is biased by 8: 0x88 is the same place, 0x68 two rows up and 0xff seven
            // right and seven down.
            const i32 dx = (v & 15) - 8, dy = (v >> 4) - 8;
            if (row_overlap(q, *previous_, dx, dy) || !try_copy(q, *previous_, dx, dy)) continue;
            out_.bit(false);
            out_.bit(true);
            out_.byte(v);
            return;
        }
        split(q);
    }

    block_kind kind_;
    const std::vector<u8>& picture_;
    std::vector<u8>& current_;
    const std::vector<u8>* previous_;
    encoder_options options_;
    stream_writer out_;
    // The back is next in the stream, and squares deeper in the stack are never smaller than those
    // above them.
    std::vector<square> pending_;
    std::vector<u8> saved_;
};

}  // namespace

// On return current holds what the stream decodes to. Without a previous frame, current itself is
// the copy source.
std::vector<u8> encode_blocks(block_kind kind, u32 side, u32 width, u32 height, const std::vector<u8>& picture,
                              std::vector<u8>& current, const std::vector<u8>* previous, encoder_options options) {
    return encoder(kind, picture, current, previous ? previous : &current, options).run(side, width, height);
}

std::vector<u8> frame_bytes_of(u32 type, const std::vector<u8>* palette, u32 side, const std::vector<u8>& blocks) {
    std::vector<u8> frame;
    frame.reserve(2 + (palette ? palette->size() : 0) + blocks.size());
    frame.push_back(static_cast<u8>(type | (palette ? 0x40 : 0)));
    if (palette)
        for (u8 b : *palette) frame.push_back(b);
    // Only the low eight bits are stored, so the side has to fit in a byte.
    frame.push_back(static_cast<u8>(side));
    for (u8 b : blocks) frame.push_back(b);
    return frame;
}

std::vector<u8> random_picture(std::mt19937& random, u32 width, u32 height) {
    std::vector<u8> picture(frame_bytes, 0);
    std::uniform_int_distribution<u32> any(0, 255), size(2, 48), shift(1, 3);
    const auto patch = [&](u32 max_w, u32 max_h, auto&& pixel) {
        const u32 w = std::min(size(random), max_w), h = std::min(size(random), max_h);
        // Scales 0..255 to a start that keeps the patch inside: width 320 and w = 48 give at most
        // 255 * 273 / 256 = 271. The subtraction is unsigned, so w must not exceed width; the 24
        // by 24 patches need a picture at least that large.
        const u32 x0 = any(random) * (width - w + 1) / 256, y0 = any(random) * (height - h + 1) / 256;
        for (u32 y = y0; y < y0 + h; ++y)
            for (u32 x = x0; x < x0 + w; ++x) picture[y * frame_row + x] = pixel(x, y);
    };
    // Uniform patches over the whole picture, then noise, then areas that
    // repeat what lies a few pixels up or left of them.
    for (u32 y = 0; y < height; y += 16)
        for (u32 x = 0; x < width; x += 16) {
            const u8 c = static_cast<u8>(any(random));
            for (u32 j = y; j < std::min(height, y + 16); ++j)
                for (u32 i = x; i < std::min(width, x + 16); ++i) picture[j * frame_row + i] = c;
        }
    for (int n = 0; n < 40; ++n) {
        const u8 c = static_cast<u8>(any(random));
        patch(width, height, [&](u32, u32) { return c; });
    }
    for (int n = 0; n < 8; ++n) patch(24, 24, [&](u32, u32) { return static_cast<u8>(any(random)); });
    for (int n = 0; n < 12; ++n) {
        const u32 dx = shift(random) - 1, dy = shift(random);
        patch(width, height, [&](u32 x, u32 y) {
            // Reads the picture while patch overwrites it from the top down, so with dy = 1 and dx
            // = 0 the row above the patch repeats through all its rows. Pixels without a source
            // inside the picture stay as they are.
            return x >= dx && y >= dy ? picture[(y - dy) * frame_row + x - dx] : picture[y * frame_row + x];
        });
    }
    return picture;
}
