#pragma once
// DOS paths onto host folders and the virtual roots. Drive C: is the game
// folder (or "<built-in>") and drive D: the CD image, each overlaid by the save
// folder; any other drive X is the save folder's subfolder X alone:
//
//   drive   overlay root          base root
//   C:      save folder           game folder or "<built-in>"
//   D:      save folder + "/CD"   "<cd>"
//   X:      save folder + "/X"    none
//
// A name is looked up first in the overlay and then in the base; every file the
// guest creates lands in the overlay, and a base file is copied into the
// overlay on its first write, so the game folder and the CD are never changed.
//
// Every guest path passes one gate before any host name is formed from it
// (check_path_component). Each component is first read as DOS reads it, less
// its trailing dots and blanks ("README." is README); then a component holding
// a character below 20h or one of < > : " | ? *, still ending in "." or a
// blank (one of nothing but dots and blanks, other than "." and ".."), or
// naming a device (AUX, CON, NUL, PRN, COM0-COM9, LPT0-LPT9, CONIN$, CONOUT$,
// with or without an extension) never reaches the host. NUL and CON keep their
// DOS meaning as devices in the int 21h layer, which recognises them before it
// resolves anything.
// Game thread only.
#include <cstddef>

#include "host/core/types.h"
#include "host/dos/dos_state.h"

// DOS error codes a refused path is answered with.
constexpr u32 dos_error_file_not_found = 2;
constexpr u32 dos_error_path_not_found = 3;
constexpr u32 dos_error_invalid_drive = 15;

// Normalises a DOS path against the current drive and directories: the drive
// letter, ":" and each component after a "\" (upper case, trailing dots and
// blanks dropped, "." and ".." taken out, never above the root, at most 32
// components); "X:\" for a root. A drive character outside A-Z is kept as it
// is (and refused by check_dos_path).
// When the result does not fit `out`, out is empty.
void dos_normalize(const char* path, char* out, std::size_t size);

// 1 when one path component (length bytes), as it will stand in a host path,
// may become part of it.
int check_path_component(const char* name, std::size_t length);
// 1 when a search pattern holds nothing a host name could not: its wildcards,
// trailing dots and the like are only ever matched against listed names.
int check_search_pattern(const char* pattern);
// 0 when a normalised DOS path may reach the host, else the DOS error code
// that refuses it: 15 for a drive outside A-Z, 3 for a refused folder
// component, 2 for a refused last component (a search pattern, when
// last_is_pattern is set, passes check_search_pattern instead).
u32 check_normalized_path(const char* normalized, int last_is_pattern);
// The same for any DOS path (normalised first).
u32 check_dos_path(const char* dos_path);

// The overlay root of drive 0-25 (0 when the save folder is not set or the
// root does not fit), and the base root (null when the drive has none or its
// virtual root is not registered).
int dos_overlay_root(int drive, char* out, std::size_t size);
const char* dos_base_root(int drive);

// 1 when the file or folder exists: out = its host or virtual path (the
// overlay's when both hold it). 0 when it exists nowhere or is refused.
int dos_resolve(const char* path, char* out, std::size_t size);
// The overlay path of a DOS path (found components keep their spelling on
// disk, the rest stays as given); nothing is created. 0 (out empty) when refused.
int dos_overlay_path(const char* path, char* out, std::size_t size);
// The overlay path with the folders of its parent below the save folder
// created, outermost first; 0 when refused (nothing is created then).
int dos_resolve_write(const char* path, char* out, std::size_t size);
// Walks a relative DOS path under a root: 1 when every component exists. out
// receives the path either way (found components spelled as on disk), or is
// empty when a component is refused or the result does not fit.
int resolve_under_root(const char* root, const char* relative, char* out, std::size_t size);
// 0 when the host folder was created or already exists, -1 otherwise.
// Copies the whole source, from its start, into a new host file; false, with
// nothing left behind, unless every byte arrived and was written out.
bool copy_file_whole(file_object* source, const char* target);
int create_host_dir(const char* path);

// Opens a file (never a folder) for a DOS handle. Its host stream holds no
// buffer of its own, so that, as under DOS, every handle on one file reads
// what any of them wrote. Null when it cannot be opened.
file_object* open_handle_file(const char* path, const char* mode);

// Called before every write through a handle: when the handle keeps a DOS name
// (a base file opened for writing), copies the file into the overlay and lets
// the handle, and every other handle keeping the same name (read-only ones
// too), use the copy, each at its own position. A read-only handle copies
// nothing. When the overlay meanwhile holds that name (the guest
// created it), the handle uses that file instead; it is never overwritten.
// Tried once per handle; when it fails the handle keeps the read-only base
// file and no partial copy is left behind.
void copy_on_write(dos_handle* handle);
