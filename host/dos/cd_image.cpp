#include "host/dos/cd_image.h"

#include <cstdlib>
#include <cstring>

#include "host/core/log.h"

cd_image_info cd_image{nullptr, 2048, 0};

namespace {

constexpr u8 sync_pattern[12] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr u32 sector_bytes = 2048;
constexpr u32 descriptor_sector = 16;
constexpr u32 deepest_level = 8;
constexpr u64 largest_directory_sectors = 4096;
constexpr u32 first_capacity = 256;
constexpr std::size_t longest_name = 63;
constexpr std::size_t longest_path = 511;
constexpr u32 smallest_record = 34;  // the fixed part and one name byte
constexpr u32 refusals_logged = 8;

// The walk of one image. Every directory sector listed (or being listed) is
// marked, one bit per sector of the image: a folder record that points back
// at a folder above it, or at sectors listed before, is refused, so that each
// sector is read as a directory at most once however the records point.
struct cd_walk {
    u64* listed;   // the marks; null outside cd_image_open
    u64 sectors;   // sectors of the image the marks cover
    u32 refused;   // folder records refused so far
    u32 overflow;  // 1 once the disc named more files than cd_most_files
};
cd_walk walk{nullptr, 0, 0, 0};

// 1 when a sector in [first, end) is marked; a word of marks at a time.
bool any_listed(u64 first, u64 end) {
    for (u64 s = first; s < end;) {
        const u64 word = walk.listed[s / 64] >> (s % 64);
        const u64 span = 64 - s % 64 < end - s ? 64 - s % 64 : end - s;
        if (span < 64 ? word & ((u64{1} << span) - 1) : word) return true;
        s += span;
    }
    return false;
}

// 1 when none of the directory's sectors (those inside the image) was marked
// before; then all of them are marked.
bool claim_directory(u64 extent, u64 sectors, const char* path) {
    if (!walk.listed) return true;
    const u64 end = extent + sectors < walk.sectors ? extent + sectors : walk.sectors;
    if (any_listed(extent, end)) {
        if (walk.refused++ < refusals_logged)
            log_line("cd image: folder \\%s at sector %llu lies on a folder listed before; skipped", path,
                     static_cast<unsigned long long>(extent));
        return false;
    }
    for (u64 s = extent; s < end; ++s) walk.listed[s / 64] |= u64{1} << (s % 64);
    return true;
}

u32 read32(const u8* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24); }

char upper(u8 c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); }

// The 2048 user bytes of a logical sector (64-bit, so no extent wraps around).
bool read_sector(u64 sector, u8* buffer) {
    if (!cd_image.image) return false;
    const u64 offset = sector * cd_image.sector_size + cd_image.user_data_offset;
    if (file_seek_to(cd_image.image, static_cast<i64>(offset)) != static_cast<i64>(offset)) return false;
    return file_read(cd_image.image, buffer, sector_bytes) == sector_bytes;
}

void free_cd_entries() {
    for (u32 i = 0; i < cd_root.count; ++i) std::free(const_cast<char*>(cd_root.entries[i].path));
    std::free(cd_root.entries);
    cd_root.entries = nullptr;
    cd_root.count = 0;
    cd_root.capacity = 0;
}

bool add_cd_entry(const char* path, std::size_t length, u32 sector, u32 size, u16 fat_time, u16 fat_date) {
    if (cd_root.count >= cd_most_files) {
        walk.overflow = 1;
        return false;
    }
    if (cd_root.count == cd_root.capacity) {
        const u32 capacity = cd_root.capacity ? cd_root.capacity * 2 : first_capacity;
        if (capacity < cd_root.capacity) return false;
        auto* grown =
            static_cast<virtual_root_entry*>(std::realloc(cd_root.entries, sizeof(virtual_root_entry) * capacity));
        if (!grown) return false;
        cd_root.entries = grown;
        cd_root.capacity = capacity;
    }
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy) return false;
    std::memcpy(copy, path, length);
    copy[length] = 0;
    cd_root.entries[cd_root.count++] = {copy, static_cast<u16>(length), fat_time, fat_date, sector, size};
    return true;
}

// Recording time of a directory record (bytes 18-23) as DOS time and date.
void record_date_time(const u8* record, u16* fat_time, u16* fat_date) {
    const u32 year = record[18] < 80 ? 0 : (record[18] - 80u > 127 ? 127 : record[18] - 80u);
    *fat_date = static_cast<u16>((year << 9) | ((record[19] & 15u) << 5) | (record[20] & 31u));
    *fat_time = static_cast<u16>(((record[21] & 31u) << 11) | ((record[22] & 63u) << 5) | ((record[23] / 2u) & 31u));
}

// Lists the records of one directory read whole into `buffer`.
bool walk_records(const u8* buffer, u32 length, std::size_t rounded, const char* prefix, u32 depth) {
    const std::size_t prefix_length = std::strlen(prefix);
    std::size_t offset = 0;
    while (offset < length) {
        const u32 record_length = buffer[offset];
        if (record_length == 0) {
            offset = (offset / sector_bytes + 1) * sector_bytes;
            continue;
        }
        // A malformed record (too short, running past the directory, or with a
        // name longer than the record) ends this directory's listing.
        if (offset + record_length > rounded || record_length < smallest_record) break;
        const u8* record = buffer + offset;
        const u32 name_length = record[32];
        if (33 + name_length > record_length) break;
        offset += record_length;
        if (name_length == 1 && (record[33] == 0 || record[33] == 1)) continue;

        char name[longest_name + 1];
        std::size_t n = 0;
        for (u32 i = 0; i < name_length && n < longest_name && record[33 + i] != ';'; ++i)
            name[n++] = upper(record[33 + i]);
        while (n > 0 && name[n - 1] == '.') --n;
        if (n == 0) continue;  // nothing left that a path could name
        // A zero byte or a separator would make one name read as a path of
        // several (or cut it short); no ISO 9660 name holds them.
        if (std::memchr(name, 0, n) || std::memchr(name, '\\', n) || std::memchr(name, '/', n)) continue;

        char path[longest_path + 1];
        const std::size_t path_length = prefix_length + (prefix_length ? 1 : 0) + n;
        if (path_length > longest_path) continue;  // a shortened path would name another file
        std::memcpy(path, prefix, prefix_length);
        if (prefix_length) path[prefix_length] = '\\';
        std::memcpy(path + path_length - n, name, n);
        path[path_length] = 0;

        if (record[25] & 0x02) {
            if (!walk_cd_directory(read32(record + 2), read32(record + 10), path, depth + 1)) return false;
        } else {
            u16 fat_time, fat_date;
            record_date_time(record, &fat_time, &fat_date);
            if (!add_cd_entry(path, path_length, read32(record + 2), read32(record + 10), fat_time, fat_date))
                return false;
        }
    }
    return true;
}

}  // namespace

int read_cd_sector(u32 sector, u8* buffer) { return read_sector(sector, buffer) ? 1 : 0; }

int walk_cd_directory(u32 extent, u32 length, const char* prefix, u32 depth) {
    if (depth > deepest_level) return 0;
    const u64 sectors = (static_cast<u64>(length) + sector_bytes - 1) / sector_bytes;
    if (sectors > largest_directory_sectors) return 0;
    if (length == 0) return 1;
    if (!claim_directory(extent, sectors, prefix)) return 1;
    const std::size_t rounded = static_cast<std::size_t>(sectors) * sector_bytes;
    auto* buffer = static_cast<u8*>(std::malloc(rounded));
    if (!buffer) return 0;
    for (u64 i = 0; i < sectors; ++i) {
        if (!read_sector(extent + i, buffer + i * sector_bytes)) {
            std::free(buffer);
            return 0;
        }
    }
    const bool walked = walk_records(buffer, length, rounded, prefix, depth);
    std::free(buffer);
    return walked ? 1 : 0;
}

namespace {

// Lists the disc from its root directory with every directory sector marked
// once; false when the walk failed.
bool walk_image(u32 root_extent, u32 root_length) {
    const i64 size = file_size64(cd_image.image);
    walk = {nullptr, size > 0 ? static_cast<u64>(size) / cd_image.sector_size : 0, 0, 0};
    walk.listed = static_cast<u64*>(std::calloc(walk.sectors / 64 + 1, sizeof(u64)));
    bool walked = walk.listed && walk_cd_directory(root_extent, root_length, "", 0);
    if (walk.refused > refusals_logged)
        log_line("cd image: %u folders in all skipped for lying on folders listed before", walk.refused);
    if (walk.overflow) {
        log_line("cd image: more than %u files on the disc; image refused", cd_most_files);
        walked = false;
    }
    std::free(walk.listed);
    walk = {nullptr, 0, 0, 0};
    return walked;
}

}  // namespace

void close_cd_image() {
    cd_root_registered = 0;
    drop_virtual_index(&cd_root);
    free_cd_entries();
    file_close(cd_image.image);
    cd_image.image = nullptr;
    cd_image.sector_size = sector_bytes;
    cd_image.user_data_offset = 0;
}

int cd_image_open(const char* path) {
    close_cd_image();
    // The image cannot lie on the CD it describes.
    if (std::strncmp(path, cd_root.name, std::strlen(cd_root.name)) == 0) return 0;
    cd_image.image = file_open(path, "rb");
    if (!cd_image.image) return 0;
    u8 head[sizeof sync_pattern];
    bool valid = file_read(cd_image.image, head, sizeof head) == sizeof head;
    if (valid && std::memcmp(head, sync_pattern, sizeof head) == 0) {
        cd_image.sector_size = 2352;
        cd_image.user_data_offset = 16;
    }
    u8 descriptor[sector_bytes];
    valid = valid && read_sector(descriptor_sector, descriptor) && descriptor[0] == 1 &&
            std::memcmp(descriptor + 1, "CD001", 5) == 0;
    valid = valid && walk_image(read32(descriptor + 158), read32(descriptor + 166));
    valid = valid && index_virtual_root(&cd_root);
    if (!valid) {
        close_cd_image();
        return 0;
    }
    cd_root_registered = 1;
    return 1;
}

u32 cd_sector_count() {
    if (!cd_root_registered || !cd_image.image || !cd_image.sector_size) return 0;
    const i64 size = file_size64(cd_image.image);
    if (size <= 0) return 0;
    const u64 sectors = static_cast<u64>(size) / cd_image.sector_size;
    return sectors > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(sectors);
}
