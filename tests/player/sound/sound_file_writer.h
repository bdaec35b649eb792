#pragma once
// Sound files for the loaders' tests, written chunk by chunk: the header
// of each kind with its fields, the signatures of the test image, and the
// chunk's length field as the file format has it (or as a test chooses).
//
//   std::string file = sample_chunk({"bell", 4, raw(10)}) + speaker_chunk({"beep", 0x10000, 10, 4});
//   write_file(folders.save + "/BELL.SND", file);
#include <string>
#include <vector>

#include "host/core/types.h"

// A name field of 32 bytes: the text and zeros after it (a text of 32 bytes
// leaves no zero).
std::string name_field(const std::string& name, u32 size = 32);

struct sample_spec {
    std::string name;
    i32 loop_start;
    std::vector<u8> data;  // raw samples, or the packed bytes
    bool packed = false;
    i32 length = -1;          // samples; -1: data.size() (raw) or 2 x data.size() (packed)
    i64 chunk_length = -1;    // -1: 48 + the data
    std::string signature{};  // "": the image's raw or packed signature
};
std::string sample_chunk(const sample_spec& s);

struct block_spec {
    std::string name;
    i32 count;
    std::string rest;       // bytes after the 1108-byte header
    i64 chunk_length = -1;  // -1: 1108 + rest
};
std::string block_chunk(const block_spec& b);

struct speaker_spec {
    std::string name;
    i32 scale;
    i32 step_count;
    i32 loop_index;
    std::vector<u32> steps{};  // empty: step_count steps of 0x10000 x (i + 1)
    i64 chunk_length = -1;     // -1: 52 + the steps
};
std::string speaker_chunk(const speaker_spec& s);

// Any chunk: the signature, the length field and the bytes after them.
std::string raw_chunk(const std::string& signature, i32 length, const std::string& rest);

std::vector<u8> raw_samples(u32 n, u8 first = 0x10);  // first, first + 3, ...
