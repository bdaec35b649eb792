#pragma once
// The ISO 9660 CD image: sector format, primary volume descriptor, and every
// file of the disc listed into the virtual root "<cd>". Game thread only.
#include "host/core/types.h"
#include "host/dos/file_objects.h"

struct cd_image_info {
    file_object* image;    // a host file or a file of the pack; null without an image
    u32 sector_size;       // 2352 (raw) or 2048
    u32 user_data_offset;  // 16 (raw) or 0
};

extern cd_image_info cd_image;

// More files than any real disc holds (an 80-minute disc has 360,000
// sectors): a disc naming more is refused.
constexpr u32 cd_most_files = 1u << 19;

// Opens the image (a host path or a path in the pack), recognises its sector
// format and lists the disc into "<cd>"; 1 when the CD root was registered.
// Any image opened before is closed first.
int cd_image_open(const char* path);
// Unregisters the CD root, frees its list and closes the image.
void close_cd_image();
// 1 when the 2048 user bytes of the logical sector were read.
int read_cd_sector(u32 sector, u8* buffer);
// Lists one directory (and those below it) into the CD root; 0 on failure.
// While an image opens, a directory whose sectors were listed before (a
// folder record pointing back up the tree, or at another folder) is skipped
// with a log line, so that every image is listed in time and memory bounded
// by its size.
int walk_cd_directory(u32 extent, u32 length, const char* prefix, u32 depth);
// Sectors in the image (0 when no image is registered).
u32 cd_sector_count();
