#include "host/dos/file_objects.h"

#include <cstdlib>
#include <cstring>

#include "host/dos/cd_image.h"

virtual_root pack_root{"<built-in>", nullptr, 0, 0, nullptr};
u32 pack_root_registered = 0;
virtual_root cd_root{"<cd>", nullptr, 0, 0, nullptr};
u32 cd_root_registered = 0;

namespace {

constexpr std::size_t relative_capacity = 1024;
constexpr u32 cd_block = 2048;

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool starts_with(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// split_virtual_path, also telling whether the relative path fitted whole; a
// path that was cut must not be matched against anything.
virtual_root* split_path(const char* path, char* out, std::size_t size, bool* fits) {
    *fits = true;
    if (size > 0) out[0] = 0;
    virtual_root* root = nullptr;
    if (pack_root_registered && starts_with(path, pack_root.name))
        root = &pack_root;
    else if (cd_root_registered && starts_with(path, cd_root.name))
        root = &cd_root;
    if (!root || size == 0) return root;
    const char* p = path + std::strlen(root->name);
    while (*p == '/' || *p == '\\') ++p;
    std::size_t n = 0;
    for (; *p; ++p) {
        if (n + 1 >= size) {
            *fits = false;
            break;
        }
        out[n++] = *p == '/' ? '\\' : upper(*p);
    }
    while (n > 0 && out[n - 1] == '\\') --n;
    out[n] = 0;
    return root;
}

bool entry_is_below(const virtual_root_entry& e, const char* folder, std::size_t length) {
    return e.path_length > length && std::memcmp(e.path, folder, length) == 0 && e.path[length] == '\\';
}

bool virtual_folder_exists(const virtual_root& root, const char* relative) {
    const std::size_t length = std::strlen(relative);
    if (length == 0) return true;
    for (u32 i = 0; i < root.count; ++i)
        if (entry_is_below(root.entries[i], relative, length)) return true;
    return false;
}

const virtual_root_entry* find_virtual_file(const virtual_root& root, const char* relative) {
    const std::size_t length = std::strlen(relative);
    if (length == 0) return nullptr;
    for (u32 i = 0; i < root.count; ++i) {
        const virtual_root_entry& e = root.entries[i];
        if (e.path_length == length && std::memcmp(e.path, relative, length) == 0) return &e;
    }
    return nullptr;
}

std::size_t read_cd_file(file_object* file, u8* buffer, std::size_t count) {
    std::size_t delivered = 0;
    while (delivered < count) {
        if (!cd_image.image) break;
        const u64 position = file->position;
        const u64 within = position % cd_block;
        const std::size_t piece =
            static_cast<std::size_t>(count - delivered < cd_block - within ? count - delivered : cd_block - within);
        const u64 offset = static_cast<u64>(cd_image.sector_size) * (file->start_sector + position / cd_block) +
                           cd_image.user_data_offset + within;
        if (file_seek_to(cd_image.image, static_cast<i64>(offset)) != static_cast<i64>(offset)) break;
        if (file_read(cd_image.image, buffer + delivered, piece) != piece) break;
        delivered += piece;
        file->position += piece;
    }
    return delivered;
}

}  // namespace

virtual_root* split_virtual_path(const char* path, char* out, std::size_t size) {
    bool fits;
    return split_path(path, out, size, &fits);
}

// ---- files -----------------------------------------------------------------

file_object* file_open(const char* path, const char* mode) {
    char relative[relative_capacity];
    bool fits;
    virtual_root* root = split_path(path, relative, sizeof relative, &fits);
    if (root) {
        if (mode[0] != 'r' || std::strchr(mode, '+') || !fits) return nullptr;
        const virtual_root_entry* e = find_virtual_file(*root, relative);
        if (!e) return nullptr;
        auto* file = static_cast<file_object*>(std::calloc(1, sizeof(file_object)));
        if (!file) return nullptr;
        if (root == &cd_root) {
            file->cd = 1;
            file->start_sector = e->data;
        } else {
            file->pack_data = root->pack_data + e->data;
        }
        file->size = e->size;
        return file;
    }
    std::FILE* stream = host_file_open(path, mode);
    if (!stream) return nullptr;
    auto* file = static_cast<file_object*>(std::calloc(1, sizeof(file_object)));
    if (!file) {
        host_file_close(stream);
        return nullptr;
    }
    file->host = stream;
    return file;
}

int file_close(file_object* file) {
    if (!file) return 0;
    int result = 0;
    if (file->host) result = host_file_close(file->host);
    std::free(file);
    return result;
}

std::size_t file_read(file_object* file, void* buffer, std::size_t count) {
    if (file->host) return host_file_read(file->host, buffer, count);
    if (file->position >= file->size) return 0;
    const u64 left = file->size - file->position;
    if (count > left) count = static_cast<std::size_t>(left);
    if (file->cd) return read_cd_file(file, static_cast<u8*>(buffer), count);
    std::memcpy(buffer, file->pack_data + file->position, count);
    file->position += count;
    return count;
}

std::size_t file_write(file_object* file, const void* data, std::size_t count) {
    if (!file->host) return 0;
    return host_file_write(file->host, data, count);
}

void file_unbuffered(file_object* file) {
    if (file->host) host_file_unbuffered(file->host);
}

i32 file_seek(file_object* file, i32 offset, int whence) {
    if (file->host) {
        host_file_seek(file->host, offset, whence);
        return static_cast<i32>(host_file_tell(file->host));
    }
    const i64 base = whence == 0 ? 0 : whence == 1 ? static_cast<i64>(file->position) : static_cast<i64>(file->size);
    const i64 target = base + offset;
    file->position = target < 0 ? 0 : static_cast<u64>(target);
    return static_cast<i32>(file->position);
}

i64 file_seek_to(file_object* file, i64 position) {
    if (position < 0) return -1;
    if (file->host) return host_file_seek(file->host, position, 0);
    file->position = static_cast<u64>(position);
    return position;
}

i64 file_size64(file_object* file) {
    if (!file->host) return static_cast<i64>(file->size);
    const i64 old = host_file_tell(file->host);
    const i64 end = host_file_seek(file->host, 0, 2);
    host_file_seek(file->host, old, 0);
    return end;
}

i32 file_size(file_object* file) { return static_cast<i32>(file_size64(file)); }

int file_getc(file_object* file) {
    u8 byte;
    return file_read(file, &byte, 1) == 1 ? byte : -1;
}

u8* read_whole_file(const char* path, i64 limit, u64& length, int& result) {
    length = 0;
    file_object* file = file_open(path, "rb");
    if (!file) {
        result = whole_file_not_opened;
        return nullptr;
    }
    // The size in 64 bits: a file of 4 GiB or more must not pass for a small one.
    const i64 size = file_size64(file);
    file_seek_to(file, 0);
    u8* buffer = nullptr;
    if (size < 0 || size > limit) {
        result = whole_file_too_large;
    } else if (!(buffer = static_cast<u8*>(std::malloc(static_cast<std::size_t>(size) + 1)))) {
        result = whole_file_no_memory;
    } else if (file_read(file, buffer, static_cast<std::size_t>(size)) != static_cast<std::size_t>(size)) {
        result = whole_file_short;
        std::free(buffer);
        buffer = nullptr;
    } else {
        result = whole_file_read;
        length = static_cast<u64>(size);
    }
    file_close(file);
    return buffer;
}

// ---- folders ---------------------------------------------------------------

namespace {

// The children of a virtual folder, in the order they first appear in the list.
dir_listing* build_virtual_listing(const virtual_root& root, const char* relative) {
    const std::size_t prefix = std::strlen(relative);
    auto* listing = static_cast<dir_listing*>(std::calloc(1, sizeof(dir_listing)));
    if (!listing) return nullptr;
    listing->entries = static_cast<dir_entry_info*>(std::calloc(root.count ? root.count : 1, sizeof(dir_entry_info)));
    if (!listing->entries) {
        std::free(listing);
        return nullptr;
    }
    for (u32 i = 0; i < root.count; ++i) {
        const virtual_root_entry& e = root.entries[i];
        std::size_t start = 0;
        if (prefix) {
            if (!entry_is_below(e, relative, prefix)) continue;
            start = prefix + 1;
        }
        std::size_t end = start;
        while (end < e.path_length && e.path[end] != '\\') ++end;
        const std::size_t length = end - start;
        if (length == 0 || length >= sizeof listing->entries[0].name) continue;
        const bool folder = end < e.path_length;
        bool seen = false;
        for (u32 j = 0; j < listing->filled && !seen; ++j)
            seen = std::strlen(listing->entries[j].name) == length &&
                   std::memcmp(listing->entries[j].name, e.path + start, length) == 0;
        if (seen) continue;
        dir_entry_info& child = listing->entries[listing->filled++];
        std::memcpy(child.name, e.path + start, length);
        child.name[length] = 0;
        child.folder = folder ? 1 : 0;
        child.size = folder ? 0 : e.size;
        child.fat_time = e.fat_time;
        child.fat_date = e.fat_date;
    }
    return listing;
}

}  // namespace

dir_listing* dir_open(const char* folder) {
    char relative[relative_capacity];
    bool fits;
    virtual_root* root = split_path(folder, relative, sizeof relative, &fits);
    if (root) {
        if (!fits || !virtual_folder_exists(*root, relative)) return nullptr;
        return build_virtual_listing(*root, relative);
    }
    host_listing* host = host_dir_open(folder);
    if (!host) return nullptr;
    auto* listing = static_cast<dir_listing*>(std::calloc(1, sizeof(dir_listing)));
    if (!listing) {
        host_dir_close(host);
        return nullptr;
    }
    listing->host = host;
    return listing;
}

int dir_next(dir_listing* listing, dir_entry_info* out) {
    if (listing->host) return host_dir_next(listing->host, out);
    if (listing->next >= listing->filled) return 0;
    *out = listing->entries[listing->next++];
    return 1;
}

void dir_close(dir_listing* listing) {
    if (!listing) return;
    if (listing->host) host_dir_close(listing->host);
    std::free(listing->entries);
    std::free(listing);
}

int lookup_dir_entry(const char* folder, const char* name, char* out, std::size_t size) {
    char relative[relative_capacity];
    bool fits;
    virtual_root* root = split_path(folder, relative, sizeof relative, &fits);
    if (!root) return host_find_name(folder, name, out, size);
    if (!fits || std::strpbrk(name, "/\\")) return 0;
    const std::size_t folder_length = std::strlen(relative), name_length = std::strlen(name);
    const std::size_t length = folder_length + (folder_length ? 1 : 0) + name_length;
    if (length + 1 > sizeof relative || name_length + 1 > size) return 0;
    char* p = relative + folder_length;
    if (folder_length) *p++ = '\\';
    for (std::size_t i = 0; i < name_length; ++i) *p++ = upper(name[i]);
    *p = 0;
    bool found = length == 0;
    for (u32 i = 0; i < root->count && !found; ++i) {
        const virtual_root_entry& e = root->entries[i];
        found = (e.path_length == length && std::memcmp(e.path, relative, length) == 0) ||
                entry_is_below(e, relative, length);
    }
    if (!found) return 0;
    std::memcpy(out, relative + length - name_length, name_length + 1);
    return 1;
}

int is_directory(const char* path) {
    char relative[relative_capacity];
    bool fits;
    virtual_root* root = split_path(path, relative, sizeof relative, &fits);
    if (!root) return host_is_dir(path);
    return fits && virtual_folder_exists(*root, relative) ? 1 : 0;
}
