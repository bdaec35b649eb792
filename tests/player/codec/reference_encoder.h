#pragma once
// A reference encoder of the codec's block data, written from the stream
// grammar: flag bits go into flag bytes most significant first, and the next
// flag byte is reserved in the stream the moment the eighth bit of the one
// before is emitted, so it stands before the bytes of the node that emitted
// that bit. Besides the stream it keeps a model of the frame buffers and
// applies to it what each emitted node does, so a test compares the decoded
// buffer with the model.
#include <cstdint>
#include <random>
#include <vector>

#include "host/core/types.h"

// Frame buffers of the tests: 320-byte rows, 200 of them.
constexpr u32 frame_row = 320;
constexpr u32 frame_bytes = 64000;

// The four block grammars, by the decoder that reads them.
enum class block_kind { fill, fill_or_keep, copy_current, copy_previous };

// Flag bits and whole bytes in one byte sequence, in consumption order.
class stream_writer {
public:
    stream_writer() : bytes_(1, 0) {}
    void bit(bool b);
    void byte(u8 b) { bytes_.push_back(b); }
    const std::vector<u8>& bytes() const { return bytes_; }

private:
    std::vector<u8> bytes_;
    size_t flag_at_ = 0;
    u32 bits_used_ = 0;
};

// Encodes a picture (320-byte rows) as the block data of one frame: blocks
// across = width / side, down = height / side, each square a leaf where the
// grammar has one that gives the picture's pixels, else split. The model
// buffers are those the decoder sees: `current` (written) and `previous`
// (the copy source of copy_previous; may be the same vector).
struct encoder_options {
    // Copy leaves whose source overlaps their own rows by 1 to 3 pixels are
    // left out where the row-at-once decoders would differ from the
    // byte-by-byte ones.
    bool avoid_row_overlap = true;
};
std::vector<u8> encode_blocks(block_kind kind, u32 side, u32 width, u32 height, const std::vector<u8>& picture,
                              std::vector<u8>& current, const std::vector<u8>* previous, encoder_options options = {});

// A frame: flags byte (type, 40h with a palette block), the palette block,
// the block-size byte, the block data.
std::vector<u8> frame_bytes_of(u32 type, const std::vector<u8>* palette, u32 side, const std::vector<u8>& blocks);

// Pictures for round trips: noise with uniform patches and areas that repeat
// the pixels a few rows up or columns left, so fills and copies both occur.
std::vector<u8> random_picture(std::mt19937& random, u32 width, u32 height);
