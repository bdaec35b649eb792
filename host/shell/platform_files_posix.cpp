// POSIX side of the host file layer: UTF-8 paths used as they are.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "host/shell/platform_files.h"

// An open folder with its path: readdir yields bare names, and host_dir_next needs the path to
// stat each one.
struct host_listing {
    DIR* dir;
    std::string folder;
};

namespace {

// Names that host_find_name refuses outright. The name must not be null; the backslash counts as a
// separator here too, so both hosts refuse the same names.
bool is_unfindable_name(const char* name) {
    if (!*name) return true;
    return std::strpbrk(name, "*?<>\"/\\") != nullptr;
}

// Folds ASCII letters only ('a' 97 becomes 'A' 65); the bytes of other UTF-8 characters have to
// match exactly.
int fold(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

bool equal_ignoring_case(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (fold(static_cast<unsigned char>(*a)) != fold(static_cast<unsigned char>(*b))) return false;
    // The loop ends at the first terminator, so this holds only when both strings end together:
    // "AB" and "abc" differ.
    return *a == *b;
}

// Fills both fields from the last write in local time, or with zeros when that time has no
// calendar form.
void fill_times(const struct stat& st, dir_entry_info* out) {
    std::tm local{};
    const std::time_t when = st.st_mtime;
    if (!localtime_r(&when, &local)) {
        out->fat_time = 0;
        out->fat_date = 0;
        return;
    }
    pack_fat_date_time(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                       &out->fat_time, &out->fat_date);
}

}  // namespace

std::FILE* host_file_open(const char* path, const char* mode) {
    if (!path || !*path) return nullptr;
    return std::fopen(path, mode);
}

i64 host_file_seek(std::FILE* file, i64 offset, int whence) {
    const int origin = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : SEEK_END;
    if (fseeko(file, static_cast<off_t>(offset), origin) != 0) return -1;
    return static_cast<i64>(ftello(file));
}

i64 host_file_tell(std::FILE* file) { return static_cast<i64>(ftello(file)); }

int host_file_close(std::FILE* file) { return std::fclose(file) == 0 ? 0 : -1; }

// The caller owns the listing and ends it with host_dir_close.
host_listing* host_dir_open(const char* folder) {
    if (!folder || !*folder) return nullptr;
    DIR* dir = opendir(folder);
    if (!dir) return nullptr;
    auto* listing = new (std::nothrow) host_listing{dir, folder};
    // Without a listing nobody else could close the folder stream.
    if (!listing) closedir(dir);
    return listing;
}

int host_dir_next(host_listing* listing, dir_entry_info* out) {
    while (dirent* e = readdir(listing->dir)) {
        const std::size_t length = std::strlen(e->d_name);
        // A name of 260 bytes or more does not fit with its terminator; it is passed over, since a
        // shortened name would refer to another file or to none.
        if (length >= sizeof out->name) continue;
        struct stat st {};
        const std::string path = listing->folder + "/" + e->d_name;
        // stat follows links, so a link to a folder is listed as a folder.
        if (stat(path.c_str(), &st) != 0) continue;  // a dangling link names nothing usable
        std::memcpy(out->name, e->d_name, length + 1);
        out->folder = S_ISDIR(st.st_mode) ? 1 : 0;
        // Only the low 32 bits are kept: a file of 4294967301 bytes reports 5.
        out->size = out->folder ? 0 : static_cast<u32>(st.st_size);
        fill_times(st, out);
        return 1;
    }
    return 0;
}

void host_dir_close(host_listing* listing) {
    if (!listing) return;
    closedir(listing->dir);
    delete listing;
}

// Reads the whole folder unless an exact match ends the search early. `out` is written only on
// success; a spelling that does not fit with its terminator counts as not found.
int host_find_name(const char* folder, const char* name, char* out, std::size_t size) {
    if (is_unfindable_name(name) || !folder || !*folder) return 0;
    DIR* dir = opendir(folder);
    if (!dir) return 0;
    // An exact spelling wins; otherwise the smallest of the names that differ
    // only in case, so that the answer does not depend on the listing order.
    std::string found;
    while (dirent* e = readdir(dir)) {
        if (!equal_ignoring_case(e->d_name, name)) continue;
        if (std::strcmp(e->d_name, name) == 0) {
            found = e->d_name;
            break;
        }
        // The comparison is by bytes: for "save.dat", with "Save.dat" and "SAVE.DAT" on disk, the
        // answer is "SAVE.DAT", because 'A' (65) sorts before 'a' (97).
        if (found.empty() || std::strcmp(e->d_name, found.c_str()) < 0) found = e->d_name;
    }
    closedir(dir);
    if (found.empty() || found.size() + 1 > size) return 0;
    std::memcpy(out, found.c_str(), found.size() + 1);
    return 1;
}

int host_is_dir(const char* path) {
    if (!path || !*path) return 0;
    struct stat st {};
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

int host_create_dir(const char* path) {
    if (!path || !*path) return -1;
    if (mkdir(path, 0777) == 0) return 0;
    // EEXIST is also the error when a plain file has the name, so the path must prove to be a
    // folder. errno is tested first because host_is_dir may change it.
    return errno == EEXIST && host_is_dir(path) ? 0 : -1;
}

int host_delete_file(const char* path) {
    if (!path || !*path) return -1;
    return unlink(path) == 0 ? 0 : -1;
}

int host_rename_file(const char* from, const char* to) {
    if (!from || !*from || !to || !*to) return -1;
#if defined(RENAME_NOREPLACE)
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    // EINVAL and ENOSYS mean that the flag or the call is not supported, and lead to the check
    // below. Other errors, such as EEXIST for a taken name, are final.
    if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
    // A file system without the no-replace rename: look first.
    struct stat st {};
    // lstat does not follow links, so a dangling link still counts as a taken name. Errors other
    // than ENOENT leave the question open, and the rename is refused.
    if (lstat(to, &st) == 0 || errno != ENOENT) return -1;
    return rename(from, to) == 0 ? 0 : -1;
}

int host_replace_file(const char* from, const char* to) {
    if (!from || !*from || !to || !*to) return -1;
    // rename puts the file in place of an existing one in a single step, so the name `to` never
    // goes missing in between.
    return rename(from, to) == 0 ? 0 : -1;
}

const u8* load_pack_resource(u32* size) {
    if (size) *size = 0;
    return nullptr;
}
