// Windows side of the host file layer: UTF-8 paths become UTF-16 with "\"
// separators for the wide-character calls.
#include <windows.h>

#include <cstring>
#include <cwchar>
#include <new>

#include "host/shell/platform_files.h"

// An enumeration in progress. FindFirstFileW opens it and delivers its first entry in the same
// call, so that entry waits in `data` until host_dir_next hands it out.
struct host_listing {
    HANDLE find;
    WIN32_FIND_DATAW data;
    int first_pending;  // the entry found when the enumeration started is still to be returned
};

namespace {

// Size of the wide path buffers in UTF-16 units, terminator included, so a path has at most 1023.
constexpr int path_units = 1024;

// UTF-8 to UTF-16 with "/" turned into "\"; a path that is not valid UTF-8 or
// does not fit gives the empty path (never a shortened one).
void to_wide_path(const char* path, wchar_t* out) {
    out[0] = 0;
    if (!path || !*path) return;
    // The length -1 converts the terminator as well, so a successful result is always terminated.
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, out, path_units);
    if (n <= 0) {
        // A failed conversion may have written part of the path; clearing the first unit keeps
        // callers, which test only that unit, from using it.
        out[0] = 0;
        return;
    }
    for (wchar_t* p = out; *p; ++p)
        if (*p == L'/') *p = L'\\';
}

// UTF-16 to UTF-8 into `size` bytes; false when it does not convert or fit.
bool to_utf8(const wchar_t* text, char* out, int size) {
    // WC_ERR_INVALID_CHARS makes an unpaired surrogate fail instead of turning into a replacement
    // character, which would spell a different name.
    const int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, out, size, nullptr, nullptr);
    if (n <= 0) {
        if (size > 0) out[0] = 0;
        return false;
    }
    return true;
}

// FindFirstFileW would take wildcards as a pattern and return some other file, and a separator
// would lead out of the folder searched.
bool is_unfindable_name(const char* name) {
    if (!*name) return true;
    return std::strpbrk(name, "*?<>\"/\\") != nullptr;
}

void fill_entry(const WIN32_FIND_DATAW& data, dir_entry_info* out) {
    to_utf8(data.cFileName, out->name, sizeof out->name);
    out->folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
    out->size = out->folder ? 0 : static_cast<u32>(data.nFileSizeLow);
    // Zeros stand when either time conversion below fails.
    out->fat_time = 0;
    out->fat_date = 0;
    FILETIME local;
    SYSTEMTIME st;
    if (FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) && FileTimeToSystemTime(&local, &st))
        pack_fat_date_time(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, &out->fat_time,
                           &out->fat_date);
}

}  // namespace

std::FILE* host_file_open(const char* path, const char* mode) {
    wchar_t wide[path_units];
    to_wide_path(path, wide);
    if (!wide[0]) return nullptr;
    wchar_t wide_mode[8];
    int i = 0;
    // Takes at most 7 characters, leaving room for the terminator; the modes in use, such as
    // "w+b", are shorter.
    for (; mode[i] && i < 7; ++i) wide_mode[i] = static_cast<wchar_t>(static_cast<unsigned char>(mode[i]));
    wide_mode[i] = 0;
    return _wfopen(wide, wide_mode);
}

i64 host_file_seek(std::FILE* file, i64 offset, int whence) {
    const int origin = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : SEEK_END;
    if (_fseeki64(file, offset, origin) != 0) return -1;
    return _ftelli64(file);
}

i64 host_file_tell(std::FILE* file) { return _ftelli64(file); }

int host_file_close(std::FILE* file) { return std::fclose(file) == 0 ? 0 : -1; }

host_listing* host_dir_open(const char* folder) {
    wchar_t wide[path_units];
    to_wide_path(folder, wide);
    const std::size_t length = std::wcslen(wide);
    // Leaves room for a separator, the "*" and the terminator: the longest folder path accepted is
    // 1021 units.
    if (length == 0 || length + 3 > path_units) return nullptr;
    // A path such as "C:\" already ends in a separator and gets no second one.
    if (wide[length - 1] != L'\\') wide[length] = L'\\', wide[length + 1] = 0;
    std::wcscat(wide, L"*");
    auto* listing = new (std::nothrow) host_listing{};
    if (!listing) return nullptr;
    listing->find = FindFirstFileW(wide, &listing->data);
    if (listing->find == INVALID_HANDLE_VALUE) {
        // No handle was opened, so only the memory is released; host_dir_close is for listings
        // that were handed out.
        delete listing;
        return nullptr;
    }
    listing->first_pending = 1;
    return listing;
}

// The first call returns the entry already in `data`; later calls overwrite `data` with the next
// one. A failure of FindNextFileW, whatever its cause, ends the listing.
int host_dir_next(host_listing* listing, dir_entry_info* out) {
    if (listing->first_pending) {
        listing->first_pending = 0;
    } else if (!FindNextFileW(listing->find, &listing->data)) {
        return 0;
    }
    fill_entry(listing->data, out);
    return 1;
}

void host_dir_close(host_listing* listing) {
    if (!listing) return;
    FindClose(listing->find);
    delete listing;
}

// Leaves the matching to the file system by asking for the joined path, then takes the spelling on
// disk from cFileName. `out` is written only when the whole spelling fits with its terminator.
int host_find_name(const char* folder, const char* name, char* out, std::size_t size) {
    if (!folder || !*folder || is_unfindable_name(name)) return 0;
    const std::size_t folder_length = std::strlen(folder), name_length = std::strlen(name);
    // A UTF-16 unit needs at most 3 bytes in UTF-8, so any path that fits the wide buffer also
    // fits here.
    char joined[path_units * 3];
    if (folder_length + 1 + name_length + 1 > sizeof joined) return 0;
    std::memcpy(joined, folder, folder_length);
    joined[folder_length] = '/';
    std::memcpy(joined + folder_length + 1, name, name_length + 1);
    wchar_t wide[path_units];
    to_wide_path(joined, wide);
    if (!wide[0]) return 0;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(wide, &data);
    if (find == INVALID_HANDLE_VALUE) return 0;
    // Only the first result matters, and `data` stays valid after the handle is closed.
    FindClose(find);
    char spelled[260 * 3];
    if (!to_utf8(data.cFileName, spelled, sizeof spelled)) return 0;
    const std::size_t spelled_length = std::strlen(spelled);
    if (spelled_length + 1 > size) return 0;
    std::memcpy(out, spelled, spelled_length + 1);
    return 1;
}

int host_is_dir(const char* path) {
    wchar_t wide[path_units];
    to_wide_path(path, wide);
    if (!wide[0]) return 0;
    const DWORD attributes = GetFileAttributesW(wide);
    // INVALID_FILE_ATTRIBUTES has all bits set, the folder bit included, so it has to be ruled out
    // first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

int host_create_dir(const char* path) {
    wchar_t wide[path_units];
    to_wide_path(path, wide);
    if (!wide[0]) return -1;
    if (CreateDirectoryW(wide, nullptr)) return 0;
    // A plain file of that name gives the same error, hence the folder check. GetLastError is read
    // before host_is_dir makes calls that could replace it.
    return GetLastError() == ERROR_ALREADY_EXISTS && host_is_dir(path) ? 0 : -1;
}

int host_delete_file(const char* path) {
    wchar_t wide[path_units];
    to_wide_path(path, wide);
    if (!wide[0]) return -1;
    return DeleteFileW(wide) ? 0 : -1;
}

namespace {
// Shared by rename and replace, which differ only in `flags`. Without MOVEFILE_COPY_ALLOWED, a
// file is not moved to another volume: the call fails and gives -1.
int move_file(const char* from, const char* to, DWORD flags) {
    wchar_t wide_from[path_units];
    wchar_t wide_to[path_units];
    to_wide_path(from, wide_from);
    to_wide_path(to, wide_to);
    if (!wide_from[0] || !wide_to[0]) return -1;
    return MoveFileExW(wide_from, wide_to, flags) ? 0 : -1;
}
}  // namespace

// Without MOVEFILE_REPLACE_EXISTING an existing new name makes the move fail.
int host_rename_file(const char* from, const char* to) { return move_file(from, to, 0); }

int host_replace_file(const char* from, const char* to) {
    // Write-through makes the call return only once the move has reached the disk.
    return move_file(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

// The bytes are part of the loaded program image: they stay valid while it runs, and the caller
// must neither free nor change them. `size` may be null; otherwise it is 0 whenever null is
// returned.
const u8* load_pack_resource(u32* size) {
    if (size) *size = 0;
    HRSRC resource = FindResourceW(nullptr, L"GAMEPAK", RT_RCDATA);
    if (!resource) return nullptr;
    HGLOBAL loaded = LoadResource(nullptr, resource);
    if (!loaded) return nullptr;
    const void* bytes = LockResource(loaded);
    if (!bytes) return nullptr;
    if (size) *size = SizeofResource(nullptr, resource);
    return static_cast<const u8*>(bytes);
}
