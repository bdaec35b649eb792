#pragma once
// One file and folder layer over host files, the game-file pack (virtual root
// "<built-in>") and the files inside the CD image (virtual root "<cd>").
// Everything above opens, reads, seeks and lists through it without asking
// which storage lies beneath. The virtual roots are read-only. Game thread only.
#include <cstddef>
#include <cstdio>

#include "host/core/types.h"
#include "host/shell/platform_files.h"

// One open file; owned by whoever opened it, freed by file_close.
struct file_object {
    std::FILE* host;      // host stream; null for a virtual file
    const u8* pack_data;  // first byte of a pack file inside the pack
    u32 cd;               // 1 for a file inside the CD image
    u32 start_sector;     // CD files: logical sector of the first byte
    u64 size;             // virtual files
    u64 position;         // virtual files
};

// One file of a virtual root.
struct virtual_root_entry {
    const char* path;  // upper case, "\" separators, relative to the root, no leading "\"
    u16 path_length;   // bytes; pack names are not terminated
    u16 fat_time;
    u16 fat_date;
    u32 data;  // pack: offset from the start of the pack; CD: start sector
    u32 size;
};

// The index of a root's list (file_objects.cpp): its files ordered by path
// and each folder's children in the order they first appear in the list.
struct virtual_index;

struct virtual_root {
    const char* name;  // "<built-in>" or "<cd>"
    virtual_root_entry* entries;
    u32 count;
    u32 capacity;
    const u8* pack_data;   // pack root only
    virtual_index* index;  // built over the finished list by index_virtual_root
};

// The two roots; an unregistered root is never matched.
extern virtual_root pack_root;
extern u32 pack_root_registered;
extern virtual_root cd_root;
extern u32 cd_root_registered;

// Builds the index of a root over its list as it stands, in place of any
// index before (listings open on that one then end); lookups and listings go
// through it, so none of them scans the list. 0 when memory runs out.
int index_virtual_root(virtual_root* root);
// Frees the index; called before the list changes or is freed.
void drop_virtual_index(virtual_root* root);

// The root a path lies on (null for a host path) and, in `out`, the path
// relative to it: upper case, "\" separators, no leading or trailing "\",
// at most size - 1 characters. An empty relative path names the root itself.
virtual_root* split_virtual_path(const char* path, char* out, std::size_t size);

// ---- files -----------------------------------------------------------------

// Mode "rb", "r+b", "wb" or "w+b"; virtual files open only for reading.
file_object* file_open(const char* path, const char* mode);
// Closes and frees (null allowed); -1 when a host stream failed to write out.
int file_close(file_object* file);
std::size_t file_read(file_object* file, void* buffer, std::size_t count);
// Writes nothing on a virtual file.
std::size_t file_write(file_object* file, const void* data, std::size_t count);
// Lets a host file's stream go without a buffer of its own, so that every
// write reaches the file at once and every read sees what the file holds now;
// called before the first read or write. Nothing on a virtual file.
void file_unbuffered(file_object* file);
// Whence 0 start, 1 current, 2 end; the new position.
i32 file_seek(file_object* file, i32 offset, int whence);
// The same with a 64-bit offset from the start; the new position, -1 on failure.
i64 file_seek_to(file_object* file, i64 position);
i32 file_size(file_object* file);
i64 file_size64(file_object* file);
// Next byte 0-255, or -1 at the end.
int file_getc(file_object* file);

// How read_whole_file ended.
constexpr int whole_file_read = 0;
constexpr int whole_file_not_opened = 1;
constexpr int whole_file_too_large = 2;  // above the limit, or its size unknown
constexpr int whole_file_no_memory = 3;
constexpr int whole_file_short = 4;  // fewer bytes arrived than its size

// Reads a whole file of at most `limit` bytes into a buffer from std::malloc,
// one spare byte beyond its end (the caller frees it with std::free). Null
// unless `result` is whole_file_read; `length` receives the size read.
u8* read_whole_file(const char* path, i64 limit, u64& length, int& result);

// ---- folders ---------------------------------------------------------------

struct dir_listing {
    host_listing* host;        // a host enumeration, or null for a virtual listing
    const virtual_root* root;  // virtual listing: the folder's children are
    u32 generation;            // the index's children next to end, as long as
    u32 next;                  // the root keeps the index of that generation
    u32 end;
};

// Null when the folder does not exist (or memory runs out).
dir_listing* dir_open(const char* folder);
int dir_next(dir_listing* listing, dir_entry_info* out);
void dir_close(dir_listing* listing);

// Finds one name (file or folder) in a folder ignoring case: 1 and the name as
// stored, else 0 (also when the stored name does not fit `out`).
int lookup_dir_entry(const char* folder, const char* name, char* out, std::size_t size);
// 1 for an existing folder or a root.
int is_directory(const char* path);
