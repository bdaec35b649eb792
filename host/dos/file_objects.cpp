/*
 * Serves files and folders from three storages behind one handle type: host streams, byte ranges
 * of a pack in memory, and runs of sectors in an open CD image. A path is first split into a
 * virtual root and an upper-case relative part; a path on no registered root goes to the host
 * functions as it came. Lookups below a root binary-search its index, so index_virtual_root has to
 * run over the finished entry list first; without an index a root looks like an empty folder. A
 * listing keeps a range of node numbers plus the index's generation, so dropping or rebuilding the
 * index ends it instead of leaving it on stale memory.
 */
#include "host/dos/file_objects.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/dos/cd_image.h"

virtual_root pack_root{"<built-in>", nullptr, 0, 0, nullptr, nullptr};
u32 pack_root_registered = 0;
virtual_root cd_root{"<cd>", nullptr, 0, 0, nullptr, nullptr};
u32 cd_root_registered = 0;

// One file or folder name below a folder of a root: its path is the first
// `length` bytes of an entry's path, the first entry (in list order) at or
// beneath it, whose attributes a listing shows for it.
struct virtual_node {
    u32 entry;
    // With an entry "DATA\MAPS\A.BIN", length 4 names DATA, 9 names DATA\MAPS (parent 4) and 15
    // names the file itself (parent 9). The bytes stay in the entry, so a node is valid only as
    // long as the root's list is.
    u16 length;
    u16 parent;  // length of its folder's path; 0 below the root
    u32 folder;  // while the index is built: 1 + the rank of its folder's path, 0 below the root
};

struct virtual_index {
    u32 generation;
    u32* files;           // entry numbers ordered by path, equal paths by number
    virtual_node* nodes;  // ordered by their folder's path, then by first entry
    u32 node_count;
};

namespace {

// Counts indexes built for either root. It is raised before use, so the first index gets 1, and 0
// in a listing can stand for "no index".
u32 index_generation = 0;

// Includes the terminator: the longest relative path that can be looked up has 1023 characters.
constexpr std::size_t relative_capacity = 1024;
// File bytes carried by one CD sector; the distance between sectors in the image is
// cd_image.sector_size, which may be larger.
constexpr u32 cd_block = 2048;

// Changes a-z alone; other bytes, those above 7Fh included, must match an entry exactly.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool starts_with(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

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
    // With size 0 there is no room even for the terminator, so the root is returned and out stays
    // untouched.
    if (!root || size == 0) return root;
    const char* p = path + std::strlen(root->name);
    while (*p == '/' || *p == '\\') ++p;
    std::size_t n = 0;
    for (; *p; ++p) {
        // Keeps one byte for the terminator: with size 4, "ABCD" is stored as "ABC" and fits turns
        // false. Trailing separators are trimmed only afterwards, so one that overflows also
        // counts as a cut.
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

// Takes lengths because pack names have no terminator. A path sorts before any longer path it
// begins, so a folder precedes its contents; the sorts and the binary searches must share this
// order.
int compare_bytes(const char* a, std::size_t a_length, const char* b, std::size_t b_length) {
    const int order = std::memcmp(a, b, a_length < b_length ? a_length : b_length);
    if (order) return order;
    return a_length < b_length ? -1 : a_length > b_length ? 1 : 0;
}

// The children of the folder named by `relative` (at most `length` bytes):
// [*first, *last) of the index's nodes; an empty range when it has none.
void folder_children(const virtual_root& root, const char* relative, std::size_t length, u32* first, u32* last) {
    *first = *last = 0;
    const virtual_index* index = root.index;
    if (!index) return;
    // Nodes are grouped by folder in path order, so their parent prefixes ascend and the range can
    // be bisected. The key is captured by the lambdas; the 0 handed to the searches is a dummy.
    // For the root, length 0 matches the nodes whose parent is 0.
    auto below = [&](const virtual_node& node, int) {
        return compare_bytes(root.entries[node.entry].path, node.parent, relative, length) < 0;
    };
    auto above = [&](int, const virtual_node& node) {
        return compare_bytes(relative, length, root.entries[node.entry].path, node.parent) < 0;
    };
    const virtual_node* begin = index->nodes;
    const virtual_node* end = index->nodes + index->node_count;
    const virtual_node* low = std::lower_bound(begin, end, 0, below);
    const virtual_node* high = std::upper_bound(low, end, 0, above);
    *first = static_cast<u32>(low - begin);
    *last = static_cast<u32>(high - begin);
}

// A folder exists when some entry's path begins with its path and a "\".
bool virtual_folder_exists(const virtual_root& root, const char* relative, std::size_t length) {
    // The root itself exists even with an empty list or no index.
    if (length == 0) return true;
    u32 first, last;
    folder_children(root, relative, length, &first, &last);
    return first < last;
}

bool virtual_folder_exists(const virtual_root& root, const char* relative) {
    return virtual_folder_exists(root, relative, std::strlen(relative));
}

// The first entry of the list whose path is exactly `relative`.
const virtual_root_entry* find_virtual_file(const virtual_root& root, const char* relative, std::size_t length) {
    if (length == 0 || !root.index) return nullptr;
    const u32* begin = root.index->files;
    const u32* end = begin + root.count;
    // Equal paths are ordered by entry number, so the lower bound lands on the earliest of several
    // duplicates.
    const u32* found = std::lower_bound(begin, end, 0, [&](u32 entry, int) {
        return compare_bytes(root.entries[entry].path, root.entries[entry].path_length, relative, length) < 0;
    });
    if (found == end) return nullptr;
    const virtual_root_entry& e = root.entries[*found];
    // The search may stop at the next greater path: looking for B.TXT among A.TXT and C.TXT finds
    // C.TXT, which this test turns down.
    return compare_bytes(e.path, e.path_length, relative, length) == 0 ? &e : nullptr;
}

const virtual_root_entry* find_virtual_file(const virtual_root& root, const char* relative) {
    return find_virtual_file(root, relative, std::strlen(relative));
}

// Expects count already limited to what is left of the file, as file_read does; nothing here
// checks the size.
std::size_t read_cd_file(file_object* file, u8* buffer, std::size_t count) {
    std::size_t delivered = 0;
    while (delivered < count) {
        if (!cd_image.image) break;
        const u64 position = file->position;
        const u64 within = position % cd_block;
        // A piece ends at the block boundary, because the file's bytes are not contiguous in the
        // image when sectors carry more than their 2048 bytes. Reading 100 bytes at position 2000
        // takes 48 from the first block and 52 from the next.
        const std::size_t piece =
            static_cast<std::size_t>(count - delivered < cd_block - within ? count - delivered : cd_block - within);
        // With a sector_size of 2352, a user_data_offset of 16 and start sector 20, position 2100
        // lies at 2352 * 21 + 16 + 52 = 49460. The cast keeps the product in 64 bits.
        const u64 offset = static_cast<u64>(cd_image.sector_size) * (file->start_sector + position / cd_block) +
                           cd_image.user_data_offset + within;
        // All CD files share the one image stream, so every piece seeks anew and never relies on
        // where the last read left it.
        if (file_seek_to(cd_image.image, static_cast<i64>(offset)) != static_cast<i64>(offset)) break;
        // A piece that arrives short is not counted and does not move the position, though part of
        // it may already be in the buffer.
        if (file_read(cd_image.image, buffer + delivered, piece) != piece) break;
        delivered += piece;
        file->position += piece;
    }
    return delivered;
}

}  // namespace

// Does not report a cut path; the lookups below call split_path directly because they need to
// know.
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
        // Refuses writing modes, "r+b" among them, and a path that was cut, which could otherwise
        // match a different, shorter name.
        if (mode[0] != 'r' || std::strchr(mode, '+') || !fits) return nullptr;
        const virtual_root_entry* e = find_virtual_file(*root, relative);
        if (!e) return nullptr;
        // The zeroed host pointer is what marks the file as virtual in every function below; the
        // position starts at 0 the same way.
        auto* file = static_cast<file_object*>(std::calloc(1, sizeof(file_object)));
        if (!file) return nullptr;
        if (root == &cd_root) {
            file->cd = 1;
            file->start_sector = e->data;
        } else {
            // Points into the pack without copying, so the pack must stay in memory while the file
            // is open.
            file->pack_data = root->pack_data + e->data;
        }
        file->size = e->size;
        return file;
    }
    std::FILE* stream = host_file_open(path, mode);
    if (!stream) return nullptr;
    auto* file = static_cast<file_object*>(std::calloc(1, sizeof(file_object)));
    if (!file) {
        // No file_object owns the stream yet, so it has to be closed here or it would leak.
        host_file_close(stream);
        return nullptr;
    }
    file->host = stream;
    return file;
}

// For a virtual file only the object is freed; the pack's bytes and the shared CD image stream
// stay as they are.
int file_close(file_object* file) {
    if (!file) return 0;
    int result = 0;
    if (file->host) result = host_file_close(file->host);
    std::free(file);
    return result;
}

std::size_t file_read(file_object* file, void* buffer, std::size_t count) {
    if (file->host) return host_file_read(file->host, buffer, count);
    // A seek may leave the position beyond the end; without this test the subtraction below would
    // wrap to a huge count.
    if (file->position >= file->size) return 0;
    const u64 left = file->size - file->position;
    // With size 10 and position 8, a request for 5 bytes is cut to 2.
    if (count > left) count = static_cast<std::size_t>(left);
    // read_cd_file moves the position itself, piece by piece, so it must not be advanced again
    // here.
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
        // The seek's own result is ignored: after a failed seek the caller is told where the
        // stream really stands.
        return static_cast<i32>(host_file_tell(file->host));
    }
    // Any whence other than 0 or 1 counts from the end: offset -10 in a file of 100 bytes gives
    // 90.
    const i64 base = whence == 0 ? 0 : whence == 1 ? static_cast<i64>(file->position) : static_cast<i64>(file->size);
    const i64 target = base + offset;
    // A target before the start becomes 0, while one past the end is kept and makes later reads
    // return 0.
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
    // A host file is measured by seeking to its end, so the old position is saved and put back for
    // the caller.
    const i64 old = host_file_tell(file->host);
    const i64 end = host_file_seek(file->host, 0, 2);
    host_file_seek(file->host, old, 0);
    return end;
}

i32 file_size(file_object* file) { return static_cast<i32>(file_size64(file)); }

int file_getc(file_object* file) {
    u8 byte;
    // The byte is unsigned, so FFh comes back as 255 and cannot be taken for the -1 of the end.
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
    // Tested before the allocation, so that the cast to size_t and the extra byte work on a size
    // within the limit. The extra byte also gives an empty file a buffer; its value is not set.
    if (size < 0 || size > limit) {
        result = whole_file_too_large;
    } else if (!(buffer = static_cast<u8*>(std::malloc(static_cast<std::size_t>(size) + 1)))) {
        result = whole_file_no_memory;
    } else if (file_read(file, buffer, static_cast<std::size_t>(size)) != static_cast<std::size_t>(size)) {
        result = whole_file_short;
        // A partly filled buffer is never handed out; length is still 0 from the start.
        std::free(buffer);
        buffer = nullptr;
    } else {
        result = whole_file_read;
        length = static_cast<u64>(size);
    }
    file_close(file);
    return buffer;
}

// ---- the index of a virtual root -------------------------------------------

namespace {

// Every path of a component of the list: the prefix before each "\\" and the
// whole path of each entry, with the entry it came from. A folder prefix that
// the entry before also has is left to that one (entries of one folder mostly
// follow each other). Entries whose path begins with "\\" name nothing a
// relative path can reach and are left out. Null when memory runs out.
virtual_node* gather_nodes(const virtual_root& root, std::size_t* count) {
    // The first pass finds an upper limit for the allocation: one node per entry plus one per "\"
    // after its first character, 3 for "DATA\MAPS\A.BIN". The second pass skips the same entries
    // and can only add fewer.
    std::size_t total = 0;
    for (u32 i = 0; i < root.count; ++i) {
        const virtual_root_entry& e = root.entries[i];
        if (e.path_length == 0 || e.path[0] == '\\') continue;
        total += 1 + static_cast<std::size_t>(std::count(e.path + 1, e.path + e.path_length, '\\'));
    }
    // At least one element is asked for, since malloc(0) may return null and an empty list would
    // then look like a lack of memory.
    auto* nodes = static_cast<virtual_node*>(std::malloc((total ? total : 1) * sizeof(virtual_node)));
    if (!nodes) return nullptr;
    std::size_t n = 0;
    const virtual_root_entry* previous = nullptr;
    for (u32 i = 0; i < root.count; ++i) {
        const virtual_root_entry& e = root.entries[i];
        if (e.path_length == 0 || e.path[0] == '\\') continue;
        u16 common = 0;
        if (previous)
            while (common < e.path_length && common < previous->path_length && e.path[common] == previous->path[common])
                ++common;
        // The separator itself must be shared for a prefix to be skipped. After DATA\MAPS\A.BIN,
        // the path DATA\MAPS\B.BIN shares 10 bytes and adds only itself; after a file named DATA,
        // the path DATA\X shares 4 and still adds the folder. Repeats that remain are merged in
        // index_virtual_root.
        for (u16 j = 1; j < e.path_length; ++j)
            if (e.path[j] == '\\' && j + 1 > common) nodes[n++] = {i, j, 0, 0};
        nodes[n++] = {i, e.path_length, 0, 0};
        previous = &e;
    }
    *count = n;
    return nodes;
}

}  // namespace

int index_virtual_root(virtual_root* root) {
    // Dropped first, so a failure further on leaves the root without an index rather than with one
    // for an older list.
    drop_virtual_index(root);
    auto* index = static_cast<virtual_index*>(std::calloc(1, sizeof(virtual_index)));
    if (!index) return 0;
    const virtual_root_entry* entries = root->entries;
    index->files = static_cast<u32*>(std::malloc((root->count ? root->count : 1) * sizeof(u32)));
    std::size_t count = 0;
    index->nodes = index->files ? gather_nodes(*root, &count) : nullptr;
    u32* folders = index->nodes ? static_cast<u32*>(std::malloc((count ? count : 1) * sizeof(u32))) : nullptr;
    // folders is null if any allocation before it failed, so one test covers them all. Node
    // numbers are kept in 32 bits, hence the limit on count.
    if (!folders || count > 0xFFFFFFFFu) {
        std::free(folders);
        std::free(index->files);
        std::free(index->nodes);
        std::free(index);
        return 0;
    }
    for (u32 i = 0; i < root->count; ++i) index->files[i] = i;
    std::sort(index->files, index->files + root->count, [entries](u32 a, u32 b) {
        const int order =
            compare_bytes(entries[a].path, entries[a].path_length, entries[b].path, entries[b].path_length);
        // std::sort does not keep equal elements in order, so the entry number decides between
        // duplicates; find_virtual_file relies on it.
        return order ? order < 0 : a < b;
    });

    // One node per distinct path, kept with the first entry that holds it.
    virtual_node* nodes = index->nodes;
    std::sort(nodes, nodes + count, [entries](const virtual_node& a, const virtual_node& b) {
        const int order = compare_bytes(entries[a.entry].path, a.length, entries[b.entry].path, b.length);
        return order ? order < 0 : a.entry < b.entry;
    });
    // In path order a node's folder comes before it, and every path between
    // the two begins with the folder's path: the chain of nodes that are
    // prefixes of the current one (`folders`, shortest first) holds it.
    std::size_t kept = 0, depth = 0;
    for (std::size_t i = 0; i < count; ++i) {
        virtual_node node = nodes[i];
        const char* path = entries[node.entry].path;
        // Equal paths are neighbours with the lowest entry first, so dropping the later ones keeps
        // the first entry. Since kept never passes i, the list can be packed in place.
        if (kept > 0 &&
            compare_bytes(entries[nodes[kept - 1].entry].path, nodes[kept - 1].length, path, node.length) == 0)
            continue;
        u16 parent = node.length;
        while (parent > 0 && path[parent - 1] != '\\') --parent;
        node.parent = parent > 0 ? static_cast<u16>(parent - 1) : 0;
        // Compares plain bytes, not whole components. In the order DATA, DATA-1, DATA\X, the node
        // DATA stays on the chain under DATA-1 because it is a prefix of it, and is still there
        // when DATA\X needs it as its folder.
        while (depth > 0) {
            const virtual_node& top = nodes[folders[depth - 1]];
            if (top.length < node.length && std::memcmp(entries[top.entry].path, path, top.length) == 0) break;
            --depth;
        }
        node.folder = 0;
        // The chain can also hold siblings: for D\ABC it is D, D\AB. Only the prefix whose length
        // equals parent is the folder, here D with length 1.
        for (std::size_t d = depth; d > 0 && node.parent > 0; --d)
            if (nodes[folders[d - 1]].length == node.parent) {
                node.folder = folders[d - 1] + 1;
                break;
            }
        // The chain holds kept nodes at most once each, so count slots are enough.
        folders[depth++] = static_cast<u32>(kept);
        nodes[kept++] = node;
    }
    std::free(folders);
    // Grouped by folder in path order; inside a folder, in the order the names
    // first appear.
    std::sort(nodes, nodes + kept, [](const virtual_node& a, const virtual_node& b) {
        // An entry has one component in a given folder, so two nodes of one folder never tie on
        // the entry number.
        return a.folder != b.folder ? a.folder < b.folder : a.entry < b.entry;
    });
    index->node_count = static_cast<u32>(kept);
    index->generation = ++index_generation;
    root->index = index;
    return 1;
}

void drop_virtual_index(virtual_root* root) {
    if (!root->index) return;
    std::free(root->index->files);
    std::free(root->index->nodes);
    std::free(root->index);
    root->index = nullptr;
}

// ---- folders ---------------------------------------------------------------

dir_listing* dir_open(const char* folder) {
    char relative[relative_capacity];
    bool fits;
    virtual_root* root = split_path(folder, relative, sizeof relative, &fits);
    if (root) {
        if (!fits) return nullptr;
        u32 first, last;
        const std::size_t length = std::strlen(relative);
        folder_children(*root, relative, length, &first, &last);
        // No children means the name is unknown or is a file; the root alone may be opened empty.
        if (length > 0 && first == last) return nullptr;
        auto* listing = static_cast<dir_listing*>(std::calloc(1, sizeof(dir_listing)));
        if (!listing) return nullptr;
        listing->root = root;
        // A listing opened without an index keeps 0, which no later index can match, so it stays
        // empty even if one is built meanwhile.
        listing->generation = root->index ? root->index->generation : 0;
        listing->next = first;
        listing->end = last;
        return listing;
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
    const virtual_index* index = listing->root->index;
    // Must come before any use of next: the node numbers mean nothing in another index.
    if (!index || index->generation != listing->generation) return 0;
    while (listing->next < listing->end) {
        const virtual_node& node = index->nodes[listing->next++];
        const virtual_root_entry& e = listing->root->entries[node.entry];
        // Skips the folder's path and its "\": length 15 and parent 9 give start 10 and the 5
        // bytes "A.BIN".
        const std::size_t start = node.parent ? node.parent + 1u : 0u;
        const std::size_t length = node.length - start;
        // A name that does not fit with its terminator is left out, not shortened, since a cut
        // name could not be opened again.
        if (length == 0 || length >= sizeof out->name) continue;
        std::memcpy(out->name, e.path + start, length);
        out->name[length] = 0;
        // A folder when the first entry at this name lies beneath it.
        out->folder = e.path_length > node.length ? 1 : 0;
        out->size = out->folder ? 0 : e.size;
        // A folder has no record of its own and shows the time and date of its first entry.
        out->fat_time = e.fat_time;
        out->fat_date = e.fat_date;
        return 1;
    }
    return 0;
}

void dir_close(dir_listing* listing) {
    if (!listing) return;
    if (listing->host) host_dir_close(listing->host);
    // A virtual listing only borrows the root and its index, so the listing itself is all there is
    // to free.
    std::free(listing);
}

int lookup_dir_entry(const char* folder, const char* name, char* out, std::size_t size) {
    char relative[relative_capacity];
    bool fits;
    virtual_root* root = split_path(folder, relative, sizeof relative, &fits);
    if (!root) return host_find_name(folder, name, out, size);
    // The name has to be a single component; a separator in it would reach into a deeper folder.
    if (!fits || std::strpbrk(name, "/\\")) return 0;
    const std::size_t folder_length = std::strlen(relative), name_length = std::strlen(name);
    const std::size_t length = folder_length + (folder_length ? 1 : 0) + name_length;
    // Both the joined path and the name alone need room for a terminator. Folder DATA and name
    // "a.txt" give length 4 + 1 + 5 = 10.
    if (length + 1 > sizeof relative || name_length + 1 > size) return 0;
    char* p = relative + folder_length;
    if (folder_length) *p++ = '\\';
    for (std::size_t i = 0; i < name_length; ++i) *p++ = upper(name[i]);
    *p = 0;
    const bool found =
        length == 0 || find_virtual_file(*root, relative, length) || virtual_folder_exists(*root, relative, length);
    if (!found) return 0;
    // Entry paths are upper case, so the upper-cased end of the joined path is the stored
    // spelling.
    std::memcpy(out, relative + length - name_length, name_length + 1);
    return 1;
}

int is_directory(const char* path) {
    char relative[relative_capacity];
    bool fits;
    virtual_root* root = split_path(path, relative, sizeof relative, &fits);
    if (!root) return host_is_dir(path);
    // A path too long for the buffer is reported as no folder, as its cut form might name a real
    // one.
    return fits && virtual_folder_exists(*root, relative) ? 1 : 0;
}
