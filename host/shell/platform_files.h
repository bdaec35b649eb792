#pragma once
// Host files and folders: the thin layer under the file objects. Paths are
// UTF-8 with "/" separators; the Windows side hands them to the wide-character
// calls as UTF-16 with "\" separators (1024 code units; a path that does not
// convert or does not fit becomes the empty path, which names nothing), the
// POSIX side uses them as they are. One implementation per host
// (platform_files_windows.cpp, platform_files_posix.cpp).
#include <cstddef>
#include <cstdio>

#include "host/core/types.h"

// One entry of a folder listing.
struct dir_entry_info {
    char name[260];  // UTF-8, terminated
    u32 size;        // bytes, low 32 bits; 0 for a folder
    u32 folder;      // 1 for a folder
    u16 fat_time;
    u16 fat_date;
};

// DOS date and time of a local calendar time. Years before 1980 give
// 1 January 1980 00:00:00, years after 2107 give 31 December 2107 23:59:58.
inline void pack_fat_date_time(int year, int month, int day, int hour, int minute, int second, u16* fat_time,
                               u16* fat_date) {
    if (year < 1980) {
        year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    } else if (year > 2107) {
        year = 2107, month = 12, day = 31, hour = 23, minute = 59, second = 58;
    }
    *fat_date = static_cast<u16>(((year - 1980) << 9) | ((month & 15) << 5) | (day & 31));
    *fat_time = static_cast<u16>(((hour & 31) << 11) | ((minute & 63) << 5) | ((second / 2) & 31));
}

// ---- files -----------------------------------------------------------------

// Opens with a C-library mode ("rb", "r+b", "wb", "w+b"); null on failure.
std::FILE* host_file_open(const char* path, const char* mode);
std::size_t host_file_read(std::FILE* file, void* buffer, std::size_t count);
// The bytes written; a failure is reported by a short count alone.
std::size_t host_file_write(std::FILE* file, const void* data, std::size_t count);
// 64-bit seek (whence 0 start, 1 current, 2 end); the position after it, or -1
// when the seek failed (the position then stays where it was).
i64 host_file_seek(std::FILE* file, i64 offset, int whence);
i64 host_file_tell(std::FILE* file);
// Takes the stream's buffer away; before its first read or write.
void host_file_unbuffered(std::FILE* file);
// Closes the stream; -1 when buffered data could not be written out.
int host_file_close(std::FILE* file);

// ---- folders ---------------------------------------------------------------

struct host_listing;

// Starts listing a folder; null when it does not exist or cannot be read.
// Listings include the entries "." and "..".
host_listing* host_dir_open(const char* folder);
// 1 and the next entry (time and date: last write, local time), or 0 at the end.
int host_dir_next(host_listing* listing, dir_entry_info* out);
void host_dir_close(host_listing* listing);

// Finds one name in a folder ignoring case; 1 and the name as spelled on disk
// (terminated, when it fits the buffer), else 0. A name holding a wildcard
// character ("*", "?", "<", ">", "\"") or a separator is never found.
int host_find_name(const char* folder, const char* name, char* out, std::size_t size);
// 1 when the path is an existing folder.
int host_is_dir(const char* path);
// 0 when the folder was created or already exists, -1 otherwise.
int host_create_dir(const char* path);
// 0 when the file was deleted, -1 otherwise.
int host_delete_file(const char* path);
// Renames a file or folder; 0 when done, -1 otherwise. An existing new name
// is never replaced: the rename then fails.
int host_rename_file(const char* from, const char* to);
// Puts a file in another's place, replacing it when it exists; 0 when done.
int host_replace_file(const char* from, const char* to);

// ---- the built-in game files -----------------------------------------------

// The bytes of the program's "GAMEPAK" resource (RT_RCDATA) and their count,
// or null when the program carries none (always null on POSIX).
const u8* load_pack_resource(u32* size);
