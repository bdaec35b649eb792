/*
 * Writes PNG files without a compression library, compares pictures through ImageMagick's compare,
 * hands out temporary test folders, and builds drawing arguments and PCX parts for test pictures.
 * For a PNG, write_png gathers the rows, store_in_zlib wraps them and put_chunk frames each chunk
 * with its length and CRC. Folders are remembered in a static list whose destructor deletes them
 * at normal program exit.
 */
#include "tests/support/picture_files.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#if defined(_WIN32)
#include <process.h>
#define kranx_getpid _getpid
#define kranx_popen _popen
#define kranx_pclose _pclose
#else
#include <sys/wait.h>
#include <unistd.h>
#define kranx_getpid getpid
#define kranx_popen popen
#define kranx_pclose pclose
#endif

namespace {

// One entry per byte value for the reflected CRC-32 that PNG uses, worked out at compile time.
constexpr std::array<u32, 256> crc_table = [] {
    std::array<u32, 256> t{};
    for (u32 n = 0; n < 256; ++n) {
        u32 c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}();

// Returns the running value without the final inversion, which put_chunk applies.
u32 crc32_of(const u8* data, size_t size, u32 crc = 0xFFFFFFFFu) {
    for (size_t i = 0; i < size; ++i) crc = crc_table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

u32 adler32_of(const std::vector<u8>& data) {
    u32 a = 1, b = 0;
    for (u8 byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

void put_u32_big_endian(std::vector<u8>& out, u32 v) {
    out.push_back(static_cast<u8>(v >> 24));
    out.push_back(static_cast<u8>(v >> 16));
    out.push_back(static_cast<u8>(v >> 8));
    out.push_back(static_cast<u8>(v));
}

void put_chunk(std::vector<u8>& out, const char type[5], const std::vector<u8>& data) {
    // The length counts the data alone, while the CRC covers the type and the data; an empty chunk
    // such as IEND still has a CRC over its four type bytes.
    put_u32_big_endian(out, static_cast<u32>(data.size()));
    const size_t type_at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_u32_big_endian(out, crc32_of(out.data() + type_at, data.size() + 4) ^ 0xFFFFFFFFu);
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::vector<u8> store_in_zlib(const std::vector<u8>& raw) {
    std::vector<u8> out = {0x78, 0x01};
    size_t at = 0;
    // The body runs once even for empty input, because the stream needs a block marked as last.
    // 70000 bytes give two blocks, 65535 and 4465 bytes, and only the second carries the mark.
    do {
        const size_t n = std::min<size_t>(raw.size() - at, 65535);
        const bool last = at + n == raw.size();
        out.push_back(last ? 1 : 0);
        // A stored block gives its 16-bit length low byte first and then the complement of that
        // length, hence the limit of 65535 bytes per block.
        out.push_back(static_cast<u8>(n));
        out.push_back(static_cast<u8>(n >> 8));
        out.push_back(static_cast<u8>(~n));
        out.push_back(static_cast<u8>(~n >> 8));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                   raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    // The checksum is taken over the raw bytes, not the blocks, and is stored high byte first,
    // unlike the block lengths.
    put_u32_big_endian(out, adler32_of(raw));
    return out;
}

}  // namespace

bool write_png(const std::string& path, const u32* pixels, i32 width, i32 height) {
    if (width <= 0 || height <= 0) return false;
    std::vector<u8> raw;
    // Each row is a filter byte and three bytes per pixel, so a 2 by 2 picture takes 14 bytes.
    raw.reserve(static_cast<size_t>(height) * (1 + 3 * static_cast<size_t>(width)));
    for (i32 y = 0; y < height; ++y) {
        raw.push_back(0);  // filter: none
        for (i32 x = 0; x < width; ++x) {
            // Rows follow each other without padding; red is in bits 16-23, and the top byte of a
            // pixel is ignored.
            const u32 p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            raw.push_back(static_cast<u8>(p >> 16));
            raw.push_back(static_cast<u8>(p >> 8));
            raw.push_back(static_cast<u8>(p));
        }
    }
    std::vector<u8> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<u8> header;
    put_u32_big_endian(header, static_cast<u32>(width));
    put_u32_big_endian(header, static_cast<u32>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter choice, no interlace
    put_chunk(file, "IHDR", header);
    put_chunk(file, "IDAT", store_in_zlib(raw));
    put_chunk(file, "IEND", {});
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // fclose comes first so that the file is closed even after a short write; it can also report
    // an error in flushing buffered bytes.
    return std::fclose(f) == 0 && written;
}

long count_differing_pixels(const std::string& picture_a, const std::string& picture_b) {
    // compare writes the metric to standard error and exits with 1 when the
    // pictures differ, 2 when it could not compare them.
    const std::string command = "compare -metric AE '" + picture_a + "' '" + picture_b + "' null: 2>&1";
    FILE* p = kranx_popen(command.c_str(), "r");
    if (!p) return -1;
    char text[256] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, p);
    const int status = kranx_pclose(p);
    text[n] = 0;
    char* end = nullptr;
    // Read as a double so that a count printed with an exponent, such as 1.2e+06, is not cut to 1.
    const double count = std::strtod(text, &end);
    // No leading number means that compare printed something else, such as an error message.
    if (end == text || status == -1) return -1;
#if !defined(_WIN32)
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) return -1;
#endif
    return static_cast<long>(count);
}

namespace {

// Every folder handed out is removed when the test program ends, so runs do not
// pile up pictures and discs in the temporary folder.
struct test_folder_list {
    std::vector<std::filesystem::path> folders;
    ~test_folder_list() {
        std::error_code ignored;
        for (const auto& folder : folders) std::filesystem::remove_all(folder, ignored);
    }
};

}  // namespace

std::string make_test_folder(const std::string& name) {
    // Static, so the folders last until the program ends rather than until this call returns.
    static test_folder_list made;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kranx_" + name + "_" + std::to_string(kranx_getpid()));
    std::error_code error;
    // Asking again for the same name in one run empties the folder, so files from the earlier call
    // are lost; the list still holds it once.
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    if (std::find(made.folders.begin(), made.folders.end(), folder) == made.folders.end())
        made.folders.push_back(folder);
    return folder.generic_string();
}

std::string colour_name(rgb c) {
    // Widens a 6-bit component to 8 bits by repeating its top two bits at the bottom, so that 0
    // stays 0, 32 becomes 130 and 63 becomes 255.
    auto widen = [](u8 v) { return (v << 2) | (v >> 4); };
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", widen(c.red), widen(c.green), widen(c.blue));
    return text;
}

std::string rectangle(rgb c, int x0, int y0, int x1, int y1) {
    return " -fill '" + colour_name(c) + "' -draw 'rectangle " + std::to_string(x0) + "," + std::to_string(y0) + " " +
           std::to_string(x1) + "," + std::to_string(y1) + "'";
}

std::vector<u8> pcx_header_bytes(u32 bytes_per_line, u32 ymax, u8 version) {
    std::vector<u8> header(128, 0);
    header[0] = 10;
    header[1] = version;
    header[2] = 1;
    header[3] = 8;
    // The header holds the last column and row, not the width and height, with the first ones left
    // at 0. For 320 bytes per line this writes 3Fh 01h (319), while the line length at 66 is 40h
    // 01h.
    header[8] = static_cast<u8>(bytes_per_line - 1);
    header[9] = static_cast<u8>((bytes_per_line - 1) >> 8);
    header[10] = static_cast<u8>(ymax);
    header[11] = static_cast<u8>(ymax >> 8);
    header[65] = 1;
    header[66] = static_cast<u8>(bytes_per_line);
    header[67] = static_cast<u8>(bytes_per_line >> 8);
    return header;
}

void append_pcx_palette(std::vector<u8>& file) {
    // The marker byte 12 and 768 colour bytes must end the file, since PCX readers look for the
    // palette 769 bytes before the end.
    file.push_back(12);
    for (u32 i = 0; i < 256; ++i) {
        file.push_back(static_cast<u8>(i));
        file.push_back(static_cast<u8>(255 - i));
        // Blue wraps modulo 256: entry 85 has 255 and entry 86 has 2.
        file.push_back(static_cast<u8>(i * 3));
    }
}
