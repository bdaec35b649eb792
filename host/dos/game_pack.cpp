/*
 * Turns a block of pack bytes into the entry list of the shared pack_root and registers it.
 * pack_open builds the new list apart from pack_root, checks each entry against the block, and
 * only then lets close_pack drop the previous root before it installs and indexes the new one.
 */
#include "host/dos/game_pack.h"

#include <cstdlib>
#include <cstring>

#include "host/dos/file_objects.h"

namespace {

constexpr std::size_t header_size = 12;
constexpr std::size_t entry_fixed_size = 14;  // name length, offset, size, time, date

u16 read16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
u32 read32(const u8* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24); }

}  // namespace

int pack_open(const u8* data, std::size_t length) {
    if (!data || length < header_size || std::memcmp(data, "KRXPAK01", 8) != 0) return 0;
    const u32 count = read32(data + 8);
    // Every entry takes at least 14 bytes: a count that cannot fit is refused
    // before anything is allocated for it.
    if (count > (length - header_size) / entry_fixed_size) return 0;
    // An empty pack still gets one slot, because calloc of zero bytes may return null and would
    // then look like a failed allocation.
    auto* entries = static_cast<virtual_root_entry*>(std::calloc(count ? count : 1, sizeof(virtual_root_entry)));
    if (!entries) return 0;
    std::size_t at = header_size;
    for (u32 i = 0; i < count; ++i) {
        bool valid = length - at >= 2;
        const std::size_t name_length = valid ? read16(data + at) : 0;
        valid = valid && length - at >= entry_fixed_size + name_length;
        if (valid) {
            const u8* e = data + at;
            const u32 offset = read32(e + 2 + name_length);
            const u32 size = read32(e + 6 + name_length);
            // The sum is made in 64 bits: offset 0xFFFFFFFF with size 2 would wrap to 1 in 32 bits
            // and pass.
            valid = static_cast<u64>(offset) + size <= length;
            // The name points into the pack bytes and has no terminator, so its length must go
            // with it.
            entries[i] = {reinterpret_cast<const char*>(e + 2),
                          static_cast<u16>(name_length),
                          read16(e + 10 + name_length),
                          read16(e + 12 + name_length),
                          offset,
                          size};
        }
        if (!valid) {
            std::free(entries);
            return 0;
        }
        at += entry_fixed_size + name_length;
    }
    close_pack();
    pack_root.entries = entries;
    pack_root.count = count;
    pack_root.capacity = count ? count : 1;
    pack_root.pack_data = data;
    if (!index_virtual_root(&pack_root)) {
        close_pack();
        return 0;
    }
    pack_root_registered = 1;
    return 1;
}

void close_pack() {
    pack_root_registered = 0;
    drop_virtual_index(&pack_root);
    std::free(pack_root.entries);
    pack_root.entries = nullptr;
    pack_root.count = 0;
    pack_root.capacity = 0;
    pack_root.pack_data = nullptr;
}
