#include "tests/player/main/avi_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

void put16(std::vector<u8>& out, u32 v) {
    out.push_back(static_cast<u8>(v));
    out.push_back(static_cast<u8>(v >> 8));
}

void put32(std::vector<u8>& out, u32 v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void put_code(std::vector<u8>& out, const std::string& code) {
    for (u32 i = 0; i < 4; ++i) out.push_back(i < code.size() ? static_cast<u8>(code[i]) : ' ');
}

void append(std::vector<u8>& out, const std::vector<u8>& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

// A list: id, size, type, then the contents.
std::vector<u8> list_bytes(const std::string& id, const std::string& type, const std::vector<u8>& contents) {
    std::vector<u8> out;
    put_code(out, id);
    put32(out, static_cast<u32>(contents.size() + 4));
    put_code(out, type);
    append(out, contents);
    return out;
}

std::vector<u8> stream_header(const std::string& type, const std::string& handler, u32 scale, u32 rate, u32 length,
                              u32 buffer_size, u32 sample_size, u32 width, u32 height) {
    std::vector<u8> h;
    put_code(h, type);
    if (handler.empty())
        put32(h, 0);
    else
        put_code(h, handler);
    put32(h, 0);  // dwFlags
    put16(h, 0);  // wPriority
    put16(h, 0);  // wLanguage
    put32(h, 0);  // dwInitialFrames
    put32(h, scale);
    put32(h, rate);
    put32(h, 0);  // dwStart
    put32(h, length);
    put32(h, buffer_size);
    put32(h, 0xFFFFFFFF);  // dwQuality
    put32(h, sample_size);
    put16(h, 0);  // rcFrame
    put16(h, 0);
    put16(h, width);
    put16(h, height);
    return h;
}

std::vector<u8> name_chunk() { return chunk_bytes("strn", {'K', 'r', 'a', 'n', 'x', 0}); }

}  // namespace

std::string stream_chunk_id(u32 stream, const char* suffix) {
    char id[5];
    std::snprintf(id, sizeof id, "%02u%.2s", stream % 100, suffix);
    return id;
}

std::vector<u8> chunk_bytes(const std::string& id, const std::vector<u8>& data) {
    std::vector<u8> out;
    put_code(out, id);
    put32(out, static_cast<u32>(data.size()));
    append(out, data);
    if (data.size() & 1) out.push_back(0);
    return out;
}

avi_file write_avi(const avi_movie& movie) {
    avi_file file;
    const bool leading = !movie.leading_stream_type.empty();
    file.video_stream = leading ? 1 : 0;
    file.sound_stream = file.video_stream + 1;
    const u32 frames = static_cast<u32>(movie.frames.size());
    const u32 streams = file.video_stream + 1 + (movie.with_sound ? 1 : 0);
    const u32 block_align = std::max(1u, movie.channels * movie.bits_per_sample / 8u);

    // The records' chunks, without the padding.
    struct chunk_place {
        std::string id;
        u32 offset, size;  // within the record: the chunk header, its data size
    };
    std::vector<std::vector<u8>> contents(frames);
    std::vector<std::vector<chunk_place>> places(frames);
    u32 largest_frame = 0, largest_sound = 0, sound_bytes = 0;
    for (u32 n = 0; n < frames; ++n) {
        std::vector<avi_chunk> chunks{{stream_chunk_id(file.video_stream, "dc"), movie.frames[n]}};
        largest_frame = std::max(largest_frame, static_cast<u32>(movie.frames[n].size()));
        if (movie.with_sound && !movie.records_without_sound.count(n)) {
            const std::vector<u8> samples = n < movie.sound.size() ? movie.sound[n] : std::vector<u8>{};
            chunks.push_back({stream_chunk_id(file.sound_stream, "wb"), samples});
            largest_sound = std::max(largest_sound, static_cast<u32>(samples.size()));
            sound_bytes += static_cast<u32>(samples.size());
        }
        for (const avi_chunk& extra : movie.extra_chunks) chunks.push_back(extra);
        for (const avi_chunk& c : chunks) {
            places[n].push_back({c.id, static_cast<u32>(12 + contents[n].size()), static_cast<u32>(c.data.size())});
            append(contents[n], chunk_bytes(c.id, c.data));
        }
    }
    u32 record_size = movie.record_size;
    if (record_size == 0) {
        for (const std::vector<u8>& c : contents) record_size = std::max(record_size, static_cast<u32>(12 + c.size()));
        for (const std::vector<u8>& c : contents) {
            const u32 left = record_size - static_cast<u32>(12 + c.size());
            if (left > 0 && left < 8) {
                record_size += 8;
                break;
            }
        }
    }
    file.record_size = record_size;
    const u32 total_frames = movie.total_frames == ~0u ? frames : movie.total_frames;

    // The header list.
    std::vector<u8> main_header;
    put32(main_header, movie.frame_rate ? static_cast<u32>(1000000ull * movie.frame_scale / movie.frame_rate) : 0);
    put32(main_header, movie.frame_scale ? record_size * movie.frame_rate / movie.frame_scale : 0);
    put32(main_header, 0);                                 // dwPaddingGranularity
    put32(main_header, (movie.index ? 0x10 : 0) | 0x100);  // has an index, interleaved
    put32(main_header, total_frames);
    put32(main_header, 0);  // dwInitialFrames
    put32(main_header, streams);
    put32(main_header, record_size);
    put32(main_header, movie.width);
    put32(main_header, movie.height);
    for (int i = 0; i < 4; ++i) put32(main_header, 0);

    std::vector<u8> header_contents = chunk_bytes("avih", main_header);
    if (leading) {
        std::vector<u8> s = chunk_bytes("strh", stream_header(movie.leading_stream_type, "", 1, 1, 0, 0, 0, 0, 0));
        append(s, chunk_bytes("strf", {}));
        append(header_contents, list_bytes("LIST", "strl", s));
    }
    {
        std::vector<u8> format;
        put32(format, 40);
        put32(format, movie.width);
        put32(format, movie.height);
        put16(format, 1);  // biPlanes
        put16(format, 8);  // biBitCount
        put_code(format, movie.compression);
        put32(format, movie.width * movie.height);
        for (int i = 0; i < 4; ++i) put32(format, 0);
        put32(format, movie.skipped_word);
        for (u16 word : movie.codec_header) put16(format, word);
        std::vector<u8> s =
            chunk_bytes("strh", stream_header("vids", movie.handler, movie.frame_scale, movie.frame_rate, frames,
                                              largest_frame, 0, movie.width, movie.height));
        append(s, chunk_bytes("strf", format));
        if (movie.stream_names) append(s, name_chunk());
        file.video_stream_list = 12 + static_cast<u32>(header_contents.size());
        file.video_format = file.video_stream_list + 12 + 64 + 8;
        append(header_contents, list_bytes("LIST", "strl", s));
    }
    if (movie.with_sound) {
        std::vector<u8> format;
        put16(format, movie.format_tag);
        put16(format, movie.channels);
        put32(format, movie.sample_rate);
        put32(format, movie.sample_rate * block_align);
        put16(format, block_align);
        put16(format, movie.bits_per_sample);
        put16(format, 0);  // cbSize
        std::vector<u8> s =
            chunk_bytes("strh", stream_header("auds", "", movie.sound_scale, movie.sample_rate,
                                              sound_bytes / block_align, largest_sound, block_align, 0, 0));
        append(s, chunk_bytes("strf", format));
        if (movie.stream_names) append(s, name_chunk());
        file.sound_stream_list = 12 + static_cast<u32>(header_contents.size());
        file.sound_format = file.sound_stream_list + 12 + 64 + 8;
        append(header_contents, list_bytes("LIST", "strl", s));
    }
    for (u32* part : {&file.video_stream_list, &file.video_format, &file.sound_stream_list, &file.sound_format})
        if (*part) *part += 12;  // behind the RIFF header
    file.header_list = 12;
    file.main_header = file.header_list + 12 + 8;

    // The movie list: the records, each padded to the record size.
    std::vector<u8> movie_contents;
    for (u32 n = 0; n < frames; ++n) {
        std::vector<u8> record = contents[n];
        const u32 used = static_cast<u32>(12 + record.size());
        if (record_size >= used + 8)
            append(record, chunk_bytes("JUNK", std::vector<u8>(record_size - used - 8, 0)));
        else
            record.resize(record_size - 12, 0);
        append(movie_contents, list_bytes("LIST", "rec ", record));
    }

    std::vector<u8>& out = file.bytes;
    put_code(out, "RIFF");
    put32(out, 0);
    put_code(out, "AVI ");
    append(out, list_bytes("LIST", "hdrl", header_contents));
    file.movie_list = static_cast<u32>(out.size());
    file.first_record = file.movie_list + 12;
    append(out, list_bytes("LIST", "movi", movie_contents));
    if (movie.index) {
        // Offsets from the movie list's type, as the AVI format counts them.
        std::vector<u8> index;
        for (u32 n = 0; n < frames; ++n) {
            for (const chunk_place& p : places[n]) {
                if (p.id.size() < 2 || p.id[0] < '0' || p.id[0] > '9') continue;
                put_code(index, p.id);
                put32(index, 0x10);  // a key frame
                put32(index, 4 + n * record_size + p.offset);
                put32(index, p.size);
            }
        }
        append(out, chunk_bytes("idx1", index));
    }
    patch32(out, 4, static_cast<u32>(out.size() - 8));
    return file;
}

void patch16(std::vector<u8>& bytes, u32 offset, u32 value) {
    bytes.at(offset) = static_cast<u8>(value);
    bytes.at(offset + 1) = static_cast<u8>(value >> 8);
}

void patch32(std::vector<u8>& bytes, u32 offset, u32 value) {
    patch16(bytes, offset, value & 0xFFFF);
    patch16(bytes, offset + 2, value >> 16);
}

void patch_code(std::vector<u8>& bytes, u32 offset, const std::string& code) {
    for (u32 i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<u8>(code.at(i));
}

u32 read32(const std::vector<u8>& bytes, u32 offset) {
    return static_cast<u32>(bytes.at(offset)) | static_cast<u32>(bytes.at(offset + 1)) << 8 |
           static_cast<u32>(bytes.at(offset + 2)) << 16 | static_cast<u32>(bytes.at(offset + 3)) << 24;
}

void insert_bytes(std::vector<u8>& bytes, u32 offset, const std::vector<u8>& inserted,
                  std::initializer_list<u32> containing_lists) {
    bytes.insert(bytes.begin() + offset, inserted.begin(), inserted.end());
    const u32 grown = static_cast<u32>(inserted.size());
    patch32(bytes, 4, read32(bytes, 4) + grown);
    for (u32 list : containing_lists) patch32(bytes, list + 4, read32(bytes, list + 4) + grown);
}
