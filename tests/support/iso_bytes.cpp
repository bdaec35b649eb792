/*
 * Lays out a small ISO 9660 image in two passes. The first pass counts the sectors of each
 * directory and so fixes every extent; the second writes the records, which can then point at
 * directories not yet written. The count and the writer share one rule for moving to the next
 * sector, and they must stay in step, or records would run past the sectors reserved for them.
 */
#include "tests/support/iso_bytes.h"

#include <cstring>

namespace {

constexpr std::size_t sector = 2048;

// Fills 8 bytes: 0x11 becomes 11 00 00 00, then 00 00 00 11.
void put_u32_both_endian(u8* at, u32 value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<u8>(value >> (8 * i));
        at[7 - i] = static_cast<u8>(value >> (8 * i));
    }
}

// 33 fixed bytes and the name, padded to an even total: a 7-byte name gives 40, an 8-byte name 33
// + 8 + 1 = 42.
std::size_t record_length(const std::string& name) { return 33 + name.size() + (name.size() % 2 == 0 ? 1 : 0); }

// A directory record: extent, data length, 2 January 1995 12:00:00, flags, name.
void put_record(u8* at, const std::string& name, u32 extent, u32 length, bool folder) {
    at[0] = static_cast<u8>(record_length(name));
    put_u32_both_endian(at + 2, extent);
    put_u32_both_endian(at + 10, length);
    const u8 when[6] = {95, 1, 2, 12, 0, 0};
    std::memcpy(at + 18, when, sizeof when);
    at[25] = folder ? 2 : 0;
    at[28] = 1;  // volume sequence number
    at[32] = static_cast<u8>(name.size());
    std::memcpy(at + 33, name.data(), name.size());
}

// The sectors a directory needs: "." and "..", its folders, then its files,
// no record crossing a sector boundary.
u32 directory_sectors(const std::vector<iso_folder>& folders, const std::vector<std::string>& files) {
    // "." and ".." have one-byte names, so they take 2 * 34 = 68 bytes.
    std::size_t used = 2 * record_length(std::string(1, '\0'));
    u32 sectors = 1;
    auto add = [&](const std::string& name) {
        // A record that ends exactly on the sector boundary still fits.
        if (used + record_length(name) > sector) {
            ++sectors;
            used = 0;
        }
        used += record_length(name);
    };
    for (const iso_folder& f : folders) add(f.name);
    for (const std::string& name : files) add(name);
    return sectors;
}

// Writes the records of one directory from sector `extent` on.
class directory_writer {
public:
    directory_writer(std::vector<u8>& image, u32 extent)
        : image(image), at(static_cast<std::size_t>(extent) * sector) {}
    void place(const std::string& name, u32 record_extent, u32 length, bool folder) {
        if (used + record_length(name) > sector) {
            // The skipped tail stays zero from the image's construction; a zero length byte tells
            // a reader that the sector holds no more records.
            at += sector - used;
            used = 0;
        }
        put_record(image.data() + at, name, record_extent, length, folder);
        at += record_length(name);
        used += record_length(name);
    }

private:
    std::vector<u8>& image;
    std::size_t at;
    std::size_t used = 0;
};

}  // namespace

std::vector<u8> build_iso_bytes(const std::vector<std::string>& root_files, const std::vector<iso_folder>& folders) {
    const u32 root_extent = 17;
    const u32 root_sectors = directory_sectors(folders, root_files);
    const u32 root_length = root_sectors * static_cast<u32>(sector);
    std::vector<u32> extents, lengths;
    u32 next = root_extent + root_sectors;
    for (const iso_folder& f : folders) {
        const u32 sectors = directory_sectors({}, f.files);
        // Folders follow the root back to back: with a one-sector root at 17, the first folder
        // starts at 18.
        extents.push_back(next);
        lengths.push_back(sectors * static_cast<u32>(sector));
        next += sectors;
    }
    std::vector<u8> image(static_cast<std::size_t>(next) * sector);
    u8* descriptor = image.data() + 16 * sector;
    descriptor[0] = 1;
    std::memcpy(descriptor + 1, "CD001", 5);
    descriptor[6] = 1;
    put_u32_both_endian(descriptor + 80, next);  // volume space size
    const std::string self(1, '\0'), parent(1, '\1');
    // The descriptor carries its own copy of the root's record, from which a reader finds the root
    // directory.
    put_record(descriptor + 156, self, root_extent, root_length, true);

    directory_writer root(image, root_extent);
    root.place(self, root_extent, root_length, true);
    root.place(parent, root_extent, root_length, true);
    for (std::size_t i = 0; i < folders.size(); ++i) root.place(folders[i].name, extents[i], lengths[i], true);
    for (const std::string& name : root_files) root.place(name, 0, 0, false);
    for (std::size_t i = 0; i < folders.size(); ++i) {
        directory_writer folder(image, extents[i]);
        folder.place(self, extents[i], lengths[i], true);
        folder.place(parent, root_extent, root_length, true);
        for (const std::string& name : folders[i].files) folder.place(name, 0, 0, false);
    }
    return image;
}
