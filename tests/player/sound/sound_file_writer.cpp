/*
 * Builds sound files as byte strings that are joined by plain concatenation, each chunk opening
 * with a four-byte signature and a length that counts the whole chunk. The builders for the known
 * kinds work out the length from the data unless the spec overrides it. Nothing is checked, so a
 * test can write fields that contradict the bytes behind them.
 */
#include "tests/player/sound/sound_file_writer.h"

#include "tests/player/player_image.h"

namespace {
void put(std::string& out, u32 v) {
    // Lowest byte first, whatever the host's order: 0x10000 becomes 00 00 01 00.
    for (u32 i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}
// Keeps the low 32 bits of the length, so -8 is written as 0xfffffff8.
std::string head(const std::string& signature, i64 length) {
    std::string out = signature.substr(0, 4);
    put(out, static_cast<u32>(length));
    return out;
}
}  // namespace

std::string name_field(const std::string& name, u32 size) {
    std::string out = name.substr(0, size);
    out.resize(size, '\0');
    return out;
}

std::string raw_chunk(const std::string& signature, i32 length, const std::string& rest) {
    return head(signature, length) + rest;
}

std::string sample_chunk(const sample_spec& s) {
    const std::string data(s.data.begin(), s.data.end());
    // Only -1 asks for the derived count; other negative values are written as they are. Two
    // packed bytes give 4 samples.
    const i32 length = s.length >= 0 || s.length < -1 ? s.length
                       : s.packed                     ? static_cast<i32>(2 * s.data.size())
                                                      : static_cast<i32>(s.data.size());
    const std::string signature = !s.signature.empty() ? s.signature
                                  : s.packed           ? player_image::packed_sample_signature
                                                       : player_image::raw_sample_signature;
    // 48 is 8 for the header, 32 for the name and 4 each for loop start and length.
    std::string out = head(signature, s.chunk_length != -1 ? s.chunk_length : 48 + static_cast<i64>(data.size()));
    out += name_field(s.name);
    put(out, static_cast<u32>(s.loop_start));
    put(out, static_cast<u32>(length));
    return out + data;
}

std::string block_chunk(const block_spec& b) {
    // 1108 is 8 + 1088 + 4 + 8.
    std::string out = head(player_image::block_signature,
                           b.chunk_length != -1 ? b.chunk_length : 1108 + static_cast<i64>(b.rest.size()));
    out += name_field(b.name, 1088);
    put(out, static_cast<u32>(b.count));
    out += std::string(8, '\x5c');
    return out + b.rest;
}

std::string speaker_chunk(const speaker_spec& s) {
    std::vector<u32> steps = s.steps;
    // The step_count field is written from the spec even when explicit steps of another number are
    // given; the chunk length follows the steps.
    if (steps.empty())
        for (i32 i = 0; i < s.step_count; ++i) steps.push_back(0x10000u * static_cast<u32>(i + 1));
    std::string out = head(player_image::speaker_signature,
                           s.chunk_length != -1 ? s.chunk_length : 52 + 4 * static_cast<i64>(steps.size()));
    out += name_field(s.name);
    put(out, static_cast<u32>(s.scale));
    put(out, static_cast<u32>(s.step_count));
    put(out, static_cast<u32>(s.loop_index));
    for (const u32 v : steps) put(out, v);
    return out;
}

std::vector<u8> raw_samples(u32 n, u8 first) {
    std::vector<u8> out;
    // Wraps at 256: from 0x10, sample 80 is 0.
    for (u32 i = 0; i < n; ++i) out.push_back(static_cast<u8>(first + 3 * i));
    return out;
}
