// The CD image reader against images made by genisoimage and xorriso, their
// raw 2352-byte forms, and tool-made images patched into malformed ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "host/dos/cd_image.h"
#include "host/dos/dos_search.h"
#include "host/dos/drive_mapping.h"
#include "host/dos/file_objects.h"
#include "host/dos/game_pack.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/iso_bytes.h"
#include "tests/support/iso_fixtures.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/sanitizers.h"

#if KRANX_ADDRESS_SANITIZER
// AddressSanitizer's run-time calls these hooks on every allocation.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*));
#endif

namespace {

// The disc's files: DOS path to bytes.
std::map<std::string, std::string> sample_files() {
    std::string movie;
    // The term i * 7 repeats after 2048 bytes, but i / 256 has then grown by 8, so neighbouring
    // sectors differ at each offset. Reading the wrong sector therefore shows up in the
    // comparison. The 9000 bytes fill four sectors and 808 bytes of a fifth.
    for (int i = 0; i < 9000; ++i) movie += static_cast<char>((i * 7 + i / 256) & 0xFF);
    return {
        {"FMV\\LOGO1.AVI", movie},
        {"FMV\\LOGO2.AVI", std::string(2048, 'b')},
        {"README.TXT", "read me\r\n"},
        {"NOEXT", "no extension"},
        {"A\\B\\C\\D\\E\\F\\G\\H\\EIGHT.TXT", "eight levels down"},
        {"DATA\\EMPTY.DAT", ""},
    };
}

std::string host_form(const std::string& dos_path) {
    std::string out = dos_path;
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

void write_tree(const std::string& folder, const std::map<std::string, std::string>& files) {
    for (const auto& [path, bytes] : files) {
        const std::string full = folder + "/" + host_form(path);
        make_folders(full.substr(0, full.rfind('/')));
        write_file(full, bytes);
    }
}

// Sorting goes by path alone, while equality compares size, sector and date as well, so a wrong
// extent or date fails the comparison of two lists.
struct cd_listed {
    std::string path;
    u32 size;
    u32 sector;
    u16 fat_date;
    bool operator<(const cd_listed& o) const { return path < o.path; }
    bool operator==(const cd_listed& o) const = default;
};

std::vector<cd_listed> cd_root_list() {
    std::vector<cd_listed> out;
    for (u32 i = 0; i < cd_root.count; ++i) {
        const virtual_root_entry& e = cd_root.entries[i];
        out.push_back({std::string(e.path, e.path_length), e.size, e.data, e.fat_date});
    }
    // Sorted because isoinfo may report the files in another order. The recorded order is
    // therefore not checked by comparisons of these lists.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<cd_listed> isoinfo_list(const std::string& image) {
    std::vector<cd_listed> out;
    for (const isoinfo_file& f : isoinfo_files(image)) {
        // Builds a DOS date as the years since 1980 shifted by 9, the month by 5, and the day. 31
        // December 1999 is 19 * 512 + 12 * 32 + 31 = 10143. Earlier years count as 1980 with their
        // month and day kept.
        const int year = f.year < 1980 ? 0 : f.year - 1980;
        out.push_back({dos_form(f.path), f.size, f.extent, static_cast<u16>((year << 9) | (f.month << 5) | f.day)});
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A failed open returns a text that matches none of the sample files, so the caller's comparison
// reports it. The 1000-byte buffer does not divide 2048, so reads of longer files cross sector
// boundaries at changing offsets.
std::string read_cd_file(const std::string& dos_path) {
    file_object* f = file_open(("<cd>/" + host_form(dos_path)).c_str(), "rb");
    if (!f) return "<cannot open>";
    std::string out;
    char buffer[1000];
    std::size_t n;
    while ((n = file_read(f, buffer, sizeof buffer)) > 0) out.append(buffer, n);
    file_close(f);
    return out;
}

// Bytes the C heap handed out while `work` ran (every malloc and realloc
// counted, none taken back), or -1 when the build has no sanitizer to tell.
#if KRANX_ADDRESS_SANITIZER
std::atomic<bool> counting_bytes{false};
// Atomic because the hook can run on whichever thread allocates.
std::atomic<u64> bytes_counted{0};
#endif

template <typename F>
long long bytes_allocated_during(F work) {
#if KRANX_ADDRESS_SANITIZER
    // The hooks are installed on the first call and stay installed; counting_bytes decides whether
    // they count. If installing them fails, the work still runs and the result is -1.
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks(
                                   [](const volatile void*, std::size_t size) {
                                       if (counting_bytes.load(std::memory_order_relaxed))
                                           bytes_counted.fetch_add(size, std::memory_order_relaxed);
                                   },
                                   [](const volatile void*) {}) != 0;
    // The counter is cleared before counting starts and read after it ends, so it holds just the
    // bytes handed out in between.
    bytes_counted = 0;
    counting_bytes = hooked;
    work();
    counting_bytes = false;
    return hooked ? static_cast<long long>(bytes_counted.load()) : -1;
#else
    work();
    return -1;
#endif
}

u32 read_u32(const std::vector<u8>& image, std::size_t at) {
    // Little-endian. The top byte is widened before the shift, since a value of 0x80 or more
    // shifted by 24 would not fit a signed int.
    return image[at] | (image[at + 1] << 8) | (image[at + 2] << 16) | (static_cast<u32>(image[at + 3]) << 24);
}

constexpr u32 dta_address = 0x2000;
constexpr u32 pattern_address = 0x3000;

// Int 21h 4Eh for a pattern (guest memory allocated, no attributes).
void begin_search(const std::string& pattern) {
    dos.dta = dta_address;
    // The bound includes pattern.size(), so the terminating zero is copied too.
    for (u32 i = 0; i <= pattern.size(); ++i) mem_write8(pattern_address + i, static_cast<u8>(pattern.c_str()[i]));
    regs.edx = pattern_address;
    regs.ecx = 0;
    dos_findfirst();
}

// Every name a search returns, in order, each with "/" and its size when asked.
std::vector<std::string> search_names(const std::string& pattern, bool with_sizes) {
    std::vector<std::string> names;
    // The carry flag reports the outcome of both calls: clear means that a found file lies in the
    // DTA, set ends the search. The DTA holds the size at offset 26 and the name, ending in a
    // zero, at 30.
    for (begin_search(pattern); regs.cf == 0; dos_findnext()) {
        std::string name;
        for (u32 i = 0; mem_read8(dta_address + 30 + i); ++i)
            name += static_cast<char>(mem_read8(dta_address + 30 + i));
        names.push_back(with_sizes ? name + "/" + std::to_string(mem_read32(dta_address + 26)) : name);
    }
    return names;
}

// SetUp writes the sample tree but no image; each test makes its own, since the tool and its
// options are part of what is tested. Both SetUp and TearDown unmap the drives so that an open
// disc does not carry over between tests.
class cd_image_test : public ::testing::Test {
protected:
    void SetUp() override {
        unmap_drives();
        tree = folders.root + "/disc";
        write_tree(tree, sample_files());
        iso = folders.root + "/kranx.iso";
        raw = folders.root + "/kranx.bin";
    }
    void TearDown() override { unmap_drives(); }

    // The listing equals isoinfo's and every file reads back as in the tree.
    void expect_disc_as_recorded(const std::string& recorded_by) {
        // The argument is the 2048-byte image that isoinfo can read. It need not be the opened
        // one: after a raw image is opened, the tests still pass the image it was converted from.
        EXPECT_EQ(cd_root_list(), isoinfo_list(recorded_by));
        std::set<std::string> listed;
        for (u32 i = 0; i < cd_root.count; ++i) listed.insert(cd_root.entries[i].path);
        std::set<std::string> expected;
        for (const auto& [path, bytes] : sample_files()) {
            expected.insert(path);
            EXPECT_EQ(read_cd_file(path), bytes) << path;
        }
        EXPECT_EQ(listed, expected);
    }

    temp_folders folders;
    std::string tree, iso, raw;
};

TEST_F(cd_image_test, genisoimage_disc_lists_as_isoinfo_reports_in_both_sector_formats) {
    make_iso_genisoimage(tree, iso);
    // genisoimage records "NOEXT.;1" and "README.TXT;1": version and trailing dot go.
    const std::vector<std::string> recorded = isoinfo_paths(iso);
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), "/NOEXT.;1"), recorded.end());
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), "/README.TXT;1"), recorded.end());
    std::set<std::string> isoinfo_dos_paths, our_paths;
    for (const std::string& p : recorded) isoinfo_dos_paths.insert(dos_form(p));
    ASSERT_EQ(cd_image_open(iso.c_str()), 1);
    EXPECT_EQ(cd_image.sector_size, 2048u);
    EXPECT_EQ(cd_image.user_data_offset, 0u);
    expect_disc_as_recorded(iso);
    for (u32 i = 0; i < cd_root.count; ++i) our_paths.insert(cd_root.entries[i].path);
    for (const std::string& p : our_paths) EXPECT_TRUE(isoinfo_dos_paths.count(p)) << p;
    const std::vector<cd_listed> plain = cd_root_list();
    EXPECT_EQ(cd_sector_count(), std::filesystem::file_size(iso) / 2048);

    convert_to_raw(iso, raw);
    ASSERT_EQ(cd_image_open(raw.c_str()), 1);
    EXPECT_EQ(cd_image.sector_size, 2352u);
    // In a raw sector the user data follows 12 sync bytes and a 4-byte header, so byte n of sector
    // s lies at s * 2352 + 16 + n.
    EXPECT_EQ(cd_image.user_data_offset, 16u);
    // The files' sectors are part of this comparison, so it also shows that extents count sectors
    // and not bytes of the raw image.
    EXPECT_EQ(cd_root_list(), plain);
    expect_disc_as_recorded(iso);
    EXPECT_EQ(cd_sector_count(), std::filesystem::file_size(iso) / 2048);
}

TEST_F(cd_image_test, xorriso_disc_without_versions_or_dots_lists_the_same_names) {
    make_iso_xorriso(tree, iso, "deep_paths:long_paths:no_force_dots:omit_version");
    const std::vector<std::string> recorded = isoinfo_paths(iso);
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), "/NOEXT"), recorded.end());
    ASSERT_EQ(cd_image_open(iso.c_str()), 1);
    expect_disc_as_recorded(iso);
    // A second image with the version suffixes left in, so that both naming styles are covered,
    // here in the raw format.
    make_iso_xorriso(tree, raw + ".iso", "deep_paths:long_paths");
    convert_to_raw(raw + ".iso", raw);
    ASSERT_EQ(cd_image_open(raw.c_str()), 1);
    expect_disc_as_recorded(raw + ".iso");
}

TEST_F(cd_image_test, names_recorded_in_lower_case_or_with_several_dots_are_listed_upper_case) {
    const std::string relaxed = folders.root + "/relaxed";
    write_tree(relaxed, {{"lower.txt", "lower"}, {"two.dots.txt", "dots"}, {"sub\\Mixed.Dat", "mixed"}});
    ASSERT_EQ(run_command("genisoimage -quiet -D -allow-lowercase -relaxed-filenames -allow-multidot -o " +
                          shell_quote(iso) + " " + shell_quote(relaxed) + " 2>/dev/null"),
              0);
    const std::vector<std::string> recorded = isoinfo_paths(iso);
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), "/lower.txt;1"), recorded.end());
    ASSERT_EQ(cd_image_open(iso.c_str()), 1);
    EXPECT_EQ(cd_root_list(), isoinfo_list(iso));
    EXPECT_EQ(read_cd_file("LOWER.TXT"), "lower");
    EXPECT_EQ(read_cd_file("TWO.DOTS.TXT"), "dots");
    // The lookup ignores case: the request is in lower case, the record in mixed case and the
    // listing in upper case.
    EXPECT_EQ(read_cd_file("sub\\mixed.dat"), "mixed");
}

TEST_F(cd_image_test, recording_dates_become_dos_dates_and_years_before_1980_become_1980) {
    ASSERT_EQ(run_command("touch -d '1975-06-15 12:34:56' " + shell_quote(tree + "/README.TXT")), 0);
    ASSERT_EQ(run_command("touch -d '1999-12-31 23:59:58' " + shell_quote(tree + "/NOEXT")), 0);
    make_iso_genisoimage(tree, iso);
    ASSERT_EQ(cd_image_open(iso.c_str()), 1);
    for (u32 i = 0; i < cd_root.count; ++i) {
        const virtual_root_entry& e = cd_root.entries[i];
        if (std::strcmp(e.path, "README.TXT") == 0) {
            // The year 1975 becomes 0, which stands for 1980, while month and day are kept. DOS
            // times count two-second steps, so 56 seconds are stored as 28.
            EXPECT_EQ(e.fat_date, (0 << 9) | (6 << 5) | 15);
            EXPECT_EQ(e.fat_time, (12 << 11) | (34 << 5) | 28);
        }
        if (std::strcmp(e.path, "NOEXT") == 0) {
            EXPECT_EQ(e.fat_date, (19 << 9) | (12 << 5) | 31);
            EXPECT_EQ(e.fat_time, (23 << 11) | (59 << 5) | 29);
        }
    }
    expect_disc_as_recorded(iso);
}

TEST_F(cd_image_test, reads_cross_sector_boundaries_in_pieces_and_stop_at_a_short_image) {
    make_iso_genisoimage(tree, iso);
    convert_to_raw(iso, raw);
    ASSERT_EQ(cd_image_open(raw.c_str()), 1);
    // The expected bytes come from the source data and not from a second read of the image, so a
    // consistent addressing error cannot hide.
    const std::string movie = sample_files()["FMV\\LOGO1.AVI"];
    file_object* f = file_open("<cd>/fmv/logo1.avi", "rb");
    ASSERT_NE(f, nullptr);
    // 1000 + 5000 spans three sectors of the file: pieces of 1048, 2048 and 1904 bytes.
    EXPECT_EQ(file_seek(f, 1000, 0), 1000);
    std::string buffer(5000, '\0');
    ASSERT_EQ(file_read(f, buffer.data(), 5000), 5000u);
    EXPECT_EQ(buffer, movie.substr(1000, 5000));
    // Seeking by 0 from the current position reports where the read ended, 1000 + 5000.
    EXPECT_EQ(file_seek(f, 0, 1), 6000);
    // A target before the start is held at 0, while the next call may go past the end of 9000
    // bytes; a read from there returns nothing.
    EXPECT_EQ(file_seek(f, -10, 0), 0);
    EXPECT_EQ(file_seek(f, 100, 2), 9100);
    EXPECT_EQ(file_read(f, buffer.data(), 10), 0u);
    // The disc cannot be opened for writing, and in the next check a folder cannot be opened as a
    // file.
    EXPECT_EQ(file_open("<cd>/fmv/logo1.avi", "r+b"), nullptr);
    EXPECT_EQ(file_open("<cd>/FMV", "rb"), nullptr);

    // Cut the image inside the file's third sector: a read delivers the whole
    // pieces before the cut and no more.
    u32 start = 0;
    for (u32 i = 0; i < cd_root.count; ++i)
        if (std::strcmp(cd_root.entries[i].path, "FMV\\LOGO1.AVI") == 0) start = cd_root.entries[i].data;
    file_close(f);
    close_cd_image();
    // Keeps two whole sectors of the file and the first 100 user bytes of the third: two raw
    // sectors, then the 16 bytes before the data, then 100.
    std::filesystem::resize_file(raw, static_cast<std::uintmax_t>(start + 2) * 2352 + 16 + 100);
    ASSERT_EQ(cd_image_open(raw.c_str()), 1);
    f = file_open("<cd>/FMV/LOGO1.AVI", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(file_seek(f, 1000, 0), 1000);
    // From offset 1000 the first sector yields 1048 bytes and the second 2048. The 100 bytes left
    // of the third are not delivered, because its piece is incomplete.
    EXPECT_EQ(file_read(f, buffer.data(), 5000), 1048u + 2048u);
    EXPECT_EQ(buffer.substr(0, 3096), movie.substr(1000, 3096));
    // The position moves by the bytes delivered, to 1000 + 3096, and not by the 5000 asked for.
    EXPECT_EQ(file_seek(f, 0, 1), 4096);
    file_close(f);
}

TEST_F(cd_image_test, a_file_eight_levels_down_is_listed_and_nine_levels_fail_the_image) {
    make_iso_genisoimage(tree, iso);
    ASSERT_EQ(cd_image_open(iso.c_str()), 1);
    EXPECT_EQ(read_cd_file("A\\B\\C\\D\\E\\F\\G\\H\\EIGHT.TXT"), "eight levels down");
    write_tree(tree, {{"A\\B\\C\\D\\E\\F\\G\\H\\I\\NINE.TXT", "nine"}});
    make_iso_genisoimage(tree, iso + "9");
    // isoinfo can read this image, so the refusal below comes from the reader's own depth limit
    // and not from a broken image.
    ASSERT_NE(isoinfo_files(iso + "9").size(), 0u);
    EXPECT_EQ(cd_image_open((iso + "9").c_str()), 0);
    // The good image opened earlier must be gone too: a refused open leaves no disc behind, not
    // the previous one.
    EXPECT_EQ(cd_root_registered, 0u);
    EXPECT_EQ(cd_root.count, 0u);
    EXPECT_EQ(cd_image.image, nullptr);
    EXPECT_EQ(cd_sector_count(), 0u);
    EXPECT_EQ(file_open("<cd>/README.TXT", "rb"), nullptr);
}

TEST_F(cd_image_test, malformed_images_are_refused) {
    make_iso_genisoimage(tree, iso);
    const std::vector<u8> good = load_bytes(iso);
    const u32 root = root_extent(good);
    const long fmv = find_record(good, root, "FMV");
    ASSERT_GT(fmv, 0);
    struct refusal {
        const char* what;
        std::vector<u8> image;
    };
    std::vector<refusal> cases;
    cases.push_back({"fewer than 12 bytes", std::vector<u8>(good.begin(), good.begin() + 11)});
    // Sixteen sectors are numbered 0 to 15, so the file ends exactly where the volume descriptor
    // at sector 16 would begin.
    cases.push_back({"cut before the volume descriptor", std::vector<u8>(good.begin(), good.begin() + 16 * 2048)});
    cases.push_back({"cut before the root directory",
                     std::vector<u8>(good.begin(), good.begin() + static_cast<long>(root) * 2048)});
    std::vector<u8> magic = good;
    // The descriptor has its type in byte 0 and the letters CD001 in bytes 1 to 5, so this changes
    // the final digit.
    magic[16 * 2048 + 5] = '2';
    cases.push_back({"CD002 in place of CD001", magic});
    std::vector<u8> type = good;
    type[16 * 2048] = 2;
    cases.push_back({"a supplementary descriptor at sector 16", type});
    std::vector<u8> root_far = good;
    // The root's directory record starts at byte 156 of the descriptor, with its extent 2 bytes in
    // and its length 10 bytes in, hence 158 here and 166 below. Such numbers are stored in both
    // byte orders, so both copies are changed.
    put_u32_both(root_far, 16 * 2048 + 158, 0x7FFFFFF0u);
    cases.push_back({"root extent beyond the image", root_far});
    std::vector<u8> folder_far = good;
    // Multiplied by 2048 in 32 bits this extent would wrap around, so the bounds check must work
    // in a wider type or in sectors.
    put_u32_both(folder_far, static_cast<std::size_t>(fmv) + 2, 0xFFFFFFFFu);
    cases.push_back({"folder extent beyond the image", folder_far});
    std::vector<u8> huge = good;
    // A length of 8,390,656 bytes. Folders of 4096 sectors pass this check in a later test, so
    // this is one sector over.
    put_u32_both(huge, 16 * 2048 + 166, 4097u * 2048);
    cases.push_back({"root directory of 4097 sectors", huge});
    for (const refusal& r : cases) {
        save_bytes(iso, r.image);
        EXPECT_EQ(cd_image_open(iso.c_str()), 0) << r.what;
        EXPECT_EQ(cd_root_registered, 0u) << r.what;
        EXPECT_EQ(cd_image.image, nullptr) << r.what;
        // Cases that are whole sectors long are tried again as raw images. The 11-byte file has no
        // full sector to convert.
        if (r.image.size() % 2048 == 0) {  // the same damage in the raw format
            convert_to_raw(iso, raw);
            EXPECT_EQ(cd_image_open(raw.c_str()), 0) << r.what;
            EXPECT_EQ(cd_root_registered, 0u) << r.what;
        }
    }
    EXPECT_EQ(cd_image_open((folders.root + "/missing.iso").c_str()), 0);
    // The image cannot itself be named on the disc that it would provide.
    EXPECT_EQ(cd_image_open("<cd>/KRANX.ISO"), 0);
}

// Malformed records end their directory's listing; the image still opens.
TEST_F(cd_image_test, malformed_records_end_their_directory_without_reading_past_it) {
    make_iso_genisoimage(tree, iso);
    const std::vector<u8> good = load_bytes(iso);
    const u32 root = root_extent(good);
    // NOEXT follows A, DATA and FMV in the root and README.TXT comes after it. Damage at this
    // record must therefore lose NOEXT and README.TXT and keep what was listed before.
    const long noext = find_record(good, root, "NOEXT.;1");
    ASSERT_GT(noext, 0);
    const std::set<std::string> before_noext = {"A\\B\\C\\D\\E\\F\\G\\H\\EIGHT.TXT", "DATA\\EMPTY.DAT",
                                                "FMV\\LOGO1.AVI", "FMV\\LOGO2.AVI"};
    auto listed = [] {
        std::set<std::string> out;
        for (u32 i = 0; i < cd_root.count; ++i) out.insert(cd_root.entries[i].path);
        return out;
    };

    std::vector<u8> long_name = good;
    // Byte 32 of a record is its name length. 200 is more than this record has room for.
    long_name[static_cast<std::size_t>(noext) + 32] = 200;  // the name runs past its record
    save_bytes(iso, long_name);
    ASSERT_EQ(cd_image_open(iso.c_str()), 1);
    EXPECT_EQ(listed(), before_noext);

    std::vector<u8> short_record = good;
    // The fixed part takes 33 bytes and a name at least one more, so 34 is the smallest valid
    // length.
    short_record[static_cast<std::size_t>(noext)] = 33;
    save_bytes(iso, short_record);
    ASSERT_EQ(cd_image_open(iso.c_str()), 1);
    EXPECT_EQ(listed(), before_noext);

    // A record of 34 bytes at the very end of the directory sector whose name
    // length claims 255 bytes: filler records (named 00h, skipped as "this
    // folder") carry the walk there. Reading that name would run past the
    // one-sector directory buffer.
    std::vector<u8> at_end = good;
    std::size_t at = static_cast<std::size_t>(noext);
    const std::size_t last = static_cast<std::size_t>(root) * 2048 + 2048 - 34;
    ASSERT_GE(last - at, 34u);
    while (at < last) {
        const std::size_t remaining = last - at;
        // A record length must fit one byte. When more than 255 bytes remain, 200 are taken, which
        // leaves at least 56 and so room for another valid record: 256 splits into 200 and 56.
        const std::size_t length = remaining <= 255 ? remaining : std::min<std::size_t>(200, remaining - 34);
        std::fill(at_end.begin() + static_cast<long>(at), at_end.begin() + static_cast<long>(at + length), 0);
        at_end[at] = static_cast<u8>(length);
        // Only the name length is set; the name byte itself stays 0 from the fill above.
        at_end[at + 32] = 1;
        at += length;
    }
    ASSERT_EQ(at, last);
    std::fill(at_end.begin() + static_cast<long>(last), at_end.begin() + static_cast<long>(last + 34), 'Z');
    at_end[last] = 34;
    at_end[last + 32] = 255;
    save_bytes(iso, at_end);
    ASSERT_EQ(cd_image_open(iso.c_str()), 1);
    EXPECT_EQ(listed(), before_noext);
    at_end[last + 32] = 1;  // a proper one-character name is listed
    // The fill left 'Z', 0x5A, in the flags byte, which has the folder bit 0x02 set. Clearing it
    // makes the record a plain file.
    at_end[last + 25] = 0;
    save_bytes(iso, at_end);
    ASSERT_EQ(cd_image_open(iso.c_str()), 1);
    std::set<std::string> with_z = before_noext;
    with_z.insert("Z");
    EXPECT_EQ(listed(), with_z);
}

// A name holding a zero byte or a separator would read as a path of several
// names (or as a shorter one): such a record is not listed.
TEST_F(cd_image_test, names_holding_a_zero_byte_or_a_separator_are_not_listed) {
    make_iso_genisoimage(tree, iso);
    const std::vector<u8> good = load_bytes(iso);
    const long readme = find_record(good, root_extent(good), "README.TXT;1");
    const long fmv = find_record(good, root_extent(good), "FMV");
    ASSERT_GT(readme, 0);
    ASSERT_GT(fmv, 0);
    for (const u8 bad : {u8{0}, u8{'\\'}, u8{'/'}}) {
        std::vector<u8> image = good;
        image[static_cast<std::size_t>(readme) + 33 + 3] = bad;  // REA?ME.TXT
        // A name starts at byte 33 of its record. Spoiling a folder's name must drop the files
        // below it as well.
        image[static_cast<std::size_t>(fmv) + 33 + 1] = bad;     // F?V, a folder
        save_bytes(iso, image);
        ASSERT_EQ(cd_image_open(iso.c_str()), 1) << int{bad};
        std::set<std::string> listed;
        for (u32 i = 0; i < cd_root.count; ++i) listed.insert(cd_root.entries[i].path);
        // NOEXT comes after the spoiled FMV record and is still listed: a bad name skips one
        // record, whereas a malformed length ends the whole directory.
        EXPECT_EQ(listed, (std::set<std::string>{"A\\B\\C\\D\\E\\F\\G\\H\\EIGHT.TXT", "DATA\\EMPTY.DAT", "NOEXT"}))
            << int{bad};
    }
}

TEST_F(cd_image_test, a_file_recorded_beyond_the_image_lists_but_reads_nothing) {
    make_iso_genisoimage(tree, iso);
    std::vector<u8> image = load_bytes(iso);
    const long readme = find_record(image, root_extent(image), "README.TXT;1");
    ASSERT_GT(readme, 0);
    // Moves the file far beyond the end of the image. For a folder this fails the open, because
    // its records are needed for the listing, but a file's data is first needed when it is read.
    put_u32_both(image, static_cast<std::size_t>(readme) + 2, 0x00FFFFFFu);
    save_bytes(iso, image);
    ASSERT_EQ(cd_image_open(iso.c_str()), 1);
    file_object* f = file_open("<cd>/README.TXT", "rb");
    ASSERT_NE(f, nullptr);
    // The size comes from the directory record and is still the 9 bytes of the text, though none
    // can be read.
    EXPECT_EQ(file_size(f), 9);
    char buffer[16];
    EXPECT_EQ(file_read(f, buffer, sizeof buffer), 0u);
    file_close(f);
}

TEST_F(cd_image_test, sector_count_of_a_200_mb_raw_image_rounds_down) {
    make_iso_genisoimage(tree, iso);
    convert_to_raw(iso, raw);
    std::filesystem::resize_file(raw, 200000000);  // sparse: nothing is written
    ASSERT_EQ(cd_image_open(raw.c_str()), 1);
    // 85034 whole sectors take 199,999,968 bytes; the 32 bytes left over are not counted as a
    // sector.
    EXPECT_EQ(cd_sector_count(), 200000000u / 2352);
}

TEST_F(cd_image_test, an_image_inside_the_pack_is_read_from_memory) {
    make_iso_genisoimage(tree, iso);
    convert_to_raw(iso, raw);
    const std::vector<u8> pack = build_pack({{"BIN\\KRNX.EXE", "exe", 0, 0}, {"KRANX.QDV", read_file(raw), 0, 0}});
    ASSERT_EQ(pack_open(pack.data(), pack.size()), 1);
    // With the file deleted, the contents checked below can come from nowhere but the pack.
    std::filesystem::remove(raw);
    ASSERT_EQ(cd_image_open("<built-in>/KRANX.QDV"), 1);
    EXPECT_EQ(cd_image.sector_size, 2352u);
    expect_disc_as_recorded(iso);
    EXPECT_EQ(cd_sector_count(), std::filesystem::file_size(iso) / 2048);
}

TEST_F(cd_image_test, drive_d_serves_the_disc_under_its_overlay) {
    make_iso_genisoimage(tree, iso);
    map_drives(folders.game, folders.save);
    ASSERT_EQ(cd_image_open(iso.c_str()), 1);
    char out[1024];
    ASSERT_EQ(dos_resolve("d:\\fmv\\logo2.avi", out, sizeof out), 1);
    // The result carries the names as the disc lists them, in upper case, and not as the caller
    // typed them.
    EXPECT_STREQ(out, "<cd>/FMV/LOGO2.AVI");
    EXPECT_EQ(dos_resolve("D:\\FMV\\LOGO3.AVI", out, sizeof out), 0);
    // The overlay folder uses mixed case, so finding it for FMV depends on a lookup that ignores
    // case. Its copy then takes the place of the disc's file.
    make_folders(folders.save + "/CD/Fmv");
    write_file(folders.save + "/CD/Fmv/Logo2.avi", "patched");
    ASSERT_EQ(dos_resolve("D:\\FMV\\LOGO2.AVI", out, sizeof out), 1);
    EXPECT_EQ(std::string(out), folders.save + "/CD/Fmv/Logo2.avi");

    allocate_guest_memory();
    // The overlay's files come first, with the 7 bytes of the patched copy. The disc's LOGO2.AVI
    // is not returned a second time, and LOGO1.AVI follows with its 9000.
    EXPECT_EQ(search_names("D:\\FMV\\*.AVI", true), (std::vector<std::string>{"LOGO2.AVI/7", "LOGO1.AVI/9000"}));
    free_guest_memory();
}

// Folder records that point back at their own folder, at the root above it,
// or at a folder listed before: 40 records of one folder pointing at itself
// would name 40^8 paths. Each directory is listed once and the records that
// point back are skipped with a log line.
TEST_F(cd_image_test, folders_pointing_back_at_listed_folders_are_listed_once) {
    const std::string looped = folders.root + "/looped";
    std::map<std::string, std::string> files = {{"README.TXT", "r"}, {"A\\A.TXT", "a"}, {"B\\B.TXT", "b"}};
    write_tree(looped, files);
    for (int i = 0; i < 40; ++i) make_folders(looped + "/A/S" + std::to_string(10 + i));
    // Leaving out the padding keeps the image small, within the size checked below.
    make_iso_genisoimage(looped, iso, "-no-pad");
    std::vector<u8> image = load_bytes(iso);
    const u32 root = root_extent(image);
    const u32 root_length = read_u32(image, 16 * 2048 + 166);
    const long a = find_record(image, root, "A"), b = find_record(image, root, "B");
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    const u32 a_extent = read_u32(image, static_cast<std::size_t>(a) + 2);
    const u32 a_length = read_u32(image, static_cast<std::size_t>(a) + 10);
    // The records of S10 to S49 are looked up in the sector at a_extent, so the folder may not
    // spill into a second one.
    ASSERT_LE(a_length, 2048u);  // every record of A in its first sector
    for (int i = 0; i < 40; ++i) {
        const long s = find_record(image, a_extent, "S" + std::to_string(10 + i));
        ASSERT_GT(s, 0) << i;
        const bool to_root = i == 39;
        // S49 points at the root and the other 39 at A. Extent and length are changed together, so
        // each record describes a real directory that could be walked again.
        put_u32_both(image, static_cast<std::size_t>(s) + 2, to_root ? root : a_extent);
        put_u32_both(image, static_cast<std::size_t>(s) + 10, to_root ? root_length : a_length);
    }
    // B now names A's directory. A is listed first, so B is refused and neither B\A.TXT nor
    // B\B.TXT appears.
    put_u32_both(image, static_cast<std::size_t>(b) + 2, a_extent);
    put_u32_both(image, static_cast<std::size_t>(b) + 10, a_length);
    ASSERT_LE(image.size(), 160u * 1024);
    save_bytes(iso, image);

    log_capture log;
    int opened = 0;
    const long long bytes = bytes_allocated_during([&] { opened = cd_image_open(iso.c_str()); });
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(cd_root.count, 2u);
    std::set<std::string> listed;
    for (u32 i = 0; i < cd_root.count; ++i) listed.insert(cd_root.entries[i].path);
    EXPECT_EQ(listed, (std::set<std::string>{"README.TXT", "A\\A.TXT"}));
    EXPECT_EQ(read_cd_file("A\\A.TXT"), "a");
    // -1 means that this build cannot count allocations. Otherwise the limit shows that the
    // repeated folders did not multiply the listing's memory.
    if (bytes >= 0) {
        EXPECT_LT(bytes, 256 * 1024);
    }
    const std::string first =
        "cd image: folder \\A\\S10 at sector " + std::to_string(a_extent) + " lies on a folder listed before; skipped";
    EXPECT_TRUE(log.contains(first));
    // The 40 records inside A and the one for B.
    EXPECT_TRUE(log.contains("cd image: 41 folders in all skipped for lying on folders listed before"));
    EXPECT_EQ(log.lines().size(), 9u);  // eight of the refusals and the count
}

// A disc whose two folders of 4096 sectors and a third hold 531,516 files in
// all, more than cd_most_files; refused whole.
TEST_F(cd_image_test, a_disc_naming_more_files_than_any_real_disc_is_refused) {
    // Sixty records of 34 bytes fill 2040 bytes of a sector, and the two records for the folder
    // itself and its parent take two of the places. That gives 245,758 files in 4096 sectors.
    std::vector<iso_folder> disc = {
        {"A", std::vector<std::string>(4096 * 60 - 2, "F")},  // 34-byte records, 60 to a sector
        {"B", {}},
        {"C", std::vector<std::string>(40000, "F")}};
    disc[1].files = disc[0].files;
    // 2 * 245,758 + 40,000 = 531,516. If the limit is ever raised above this, the check fails here
    // and not in a puzzling way at the open below.
    ASSERT_GT(2 * disc[0].files.size() + disc[2].files.size(), cd_most_files);
    save_bytes(iso, build_iso_bytes({}, disc));
    log_capture log;
    EXPECT_EQ(cd_image_open(iso.c_str()), 0);
    EXPECT_EQ(cd_root_registered, 0u);
    EXPECT_EQ(cd_root.count, 0u);
    EXPECT_TRUE(
        log.contains("cd image: more than " + std::to_string(cd_most_files) + " files on the disc; image refused"));
}

// A folder of 3000 files, as the benchmark builds it: isoinfo reads the same
// disc, and a search over D: returns every file once, in recorded order.
TEST_F(cd_image_test, a_folder_of_thousands_of_files_lists_in_recorded_order) {
    iso_folder data{"DATA", {}};
    // Starting at 10000 gives each number five digits, F10000 to F12999, so the order of the names
    // is also the order of the numbers.
    for (int i = 0; i < 3000; ++i) data.files.push_back("F" + std::to_string(10000 + i) + ".DAT;1");
    save_bytes(iso, build_iso_bytes({"README.TXT;1"}, {data}));
    ASSERT_EQ(isoinfo_files(iso).size(), 3001u);
    map_drives(folders.game, folders.save);
    ASSERT_EQ(cd_image_open(iso.c_str()), 1);
    // Both lists are sorted first, so this compares the contents; the recorded order is checked by
    // the search below.
    EXPECT_EQ(cd_root_list(), isoinfo_list(iso));
    allocate_guest_memory();
    std::vector<std::string> expected;
    for (int i = 0; i < 3000; ++i) expected.push_back("F" + std::to_string(10000 + i) + ".DAT");
    EXPECT_EQ(search_names("D:\\DATA\\*.*", false), expected);
    free_guest_memory();
}

// A search running over the disc when the image is closed ends there.
TEST_F(cd_image_test, a_search_over_a_closed_disc_finds_no_more_files) {
    make_iso_genisoimage(tree, iso);
    map_drives(folders.game, folders.save);
    ASSERT_EQ(cd_image_open(iso.c_str()), 1);
    allocate_guest_memory();
    // The first match is already delivered when the image closes, so the search holds a place in a
    // listing that is then gone.
    begin_search("D:\\FMV\\*.AVI");
    EXPECT_EQ(regs.cf, 0);
    close_cd_image();
    dos_findnext();
    EXPECT_EQ(regs.cf, 1);
    // DOS error 18 means no more files. It is returned in AX, so the upper half of EAX is masked
    // off.
    EXPECT_EQ(regs.eax & 0xFFFF, 18u);
    free_guest_memory();
}

}  // namespace
