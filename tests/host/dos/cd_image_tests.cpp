// The CD image reader against images made by genisoimage and xorriso, their
// raw 2352-byte forms, and tool-made images patched into malformed ones.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "tests/support/iso_fixtures.h"
#include "tests/support/guest_fixture.h"

namespace {

// The disc's files: DOS path to bytes.
std::map<std::string, std::string> sample_files() {
    std::string movie;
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
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<cd_listed> isoinfo_list(const std::string& image) {
    std::vector<cd_listed> out;
    for (const isoinfo_file& f : isoinfo_files(image)) {
        const int year = f.year < 1980 ? 0 : f.year - 1980;
        out.push_back({dos_form(f.path), f.size, f.extent, static_cast<u16>((year << 9) | (f.month << 5) | f.day)});
    }
    std::sort(out.begin(), out.end());
    return out;
}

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
    EXPECT_EQ(cd_image.user_data_offset, 16u);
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
    const std::string movie = sample_files()["FMV\\LOGO1.AVI"];
    file_object* f = file_open("<cd>/fmv/logo1.avi", "rb");
    ASSERT_NE(f, nullptr);
    // 1000 + 5000 spans three sectors of the file: pieces of 1048, 2048 and 1904 bytes.
    EXPECT_EQ(file_seek(f, 1000, 0), 1000);
    std::string buffer(5000, '\0');
    ASSERT_EQ(file_read(f, buffer.data(), 5000), 5000u);
    EXPECT_EQ(buffer, movie.substr(1000, 5000));
    EXPECT_EQ(file_seek(f, 0, 1), 6000);
    EXPECT_EQ(file_seek(f, -10, 0), 0);
    EXPECT_EQ(file_seek(f, 100, 2), 9100);
    EXPECT_EQ(file_read(f, buffer.data(), 10), 0u);
    EXPECT_EQ(file_open("<cd>/fmv/logo1.avi", "r+b"), nullptr);
    EXPECT_EQ(file_open("<cd>/FMV", "rb"), nullptr);

    // Cut the image inside the file's third sector: a read delivers the whole
    // pieces before the cut and no more.
    u32 start = 0;
    for (u32 i = 0; i < cd_root.count; ++i)
        if (std::strcmp(cd_root.entries[i].path, "FMV\\LOGO1.AVI") == 0) start = cd_root.entries[i].data;
    file_close(f);
    close_cd_image();
    std::filesystem::resize_file(raw, static_cast<std::uintmax_t>(start + 2) * 2352 + 16 + 100);
    ASSERT_EQ(cd_image_open(raw.c_str()), 1);
    f = file_open("<cd>/FMV/LOGO1.AVI", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(file_seek(f, 1000, 0), 1000);
    EXPECT_EQ(file_read(f, buffer.data(), 5000), 1048u + 2048u);
    EXPECT_EQ(buffer.substr(0, 3096), movie.substr(1000, 3096));
    EXPECT_EQ(file_seek(f, 0, 1), 4096);
    file_close(f);
}

TEST_F(cd_image_test, a_file_eight_levels_down_is_listed_and_nine_levels_fail_the_image) {
    make_iso_genisoimage(tree, iso);
    ASSERT_EQ(cd_image_open(iso.c_str()), 1);
    EXPECT_EQ(read_cd_file("A\\B\\C\\D\\E\\F\\G\\H\\EIGHT.TXT"), "eight levels down");
    write_tree(tree, {{"A\\B\\C\\D\\E\\F\\G\\H\\I\\NINE.TXT", "nine"}});
    make_iso_genisoimage(tree, iso + "9");
    ASSERT_NE(isoinfo_files(iso + "9").size(), 0u);
    EXPECT_EQ(cd_image_open((iso + "9").c_str()), 0);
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
    cases.push_back({"cut before the volume descriptor", std::vector<u8>(good.begin(), good.begin() + 16 * 2048)});
    cases.push_back({"cut before the root directory",
                     std::vector<u8>(good.begin(), good.begin() + static_cast<long>(root) * 2048)});
    std::vector<u8> magic = good;
    magic[16 * 2048 + 5] = '2';
    cases.push_back({"CD002 in place of CD001", magic});
    std::vector<u8> type = good;
    type[16 * 2048] = 2;
    cases.push_back({"a supplementary descriptor at sector 16", type});
    std::vector<u8> root_far = good;
    put_u32_both(root_far, 16 * 2048 + 158, 0x7FFFFFF0u);
    cases.push_back({"root extent beyond the image", root_far});
    std::vector<u8> folder_far = good;
    put_u32_both(folder_far, static_cast<std::size_t>(fmv) + 2, 0xFFFFFFFFu);
    cases.push_back({"folder extent beyond the image", folder_far});
    std::vector<u8> huge = good;
    put_u32_both(huge, 16 * 2048 + 166, 4097u * 2048);
    cases.push_back({"root directory of 4097 sectors", huge});
    for (const refusal& r : cases) {
        save_bytes(iso, r.image);
        EXPECT_EQ(cd_image_open(iso.c_str()), 0) << r.what;
        EXPECT_EQ(cd_root_registered, 0u) << r.what;
        EXPECT_EQ(cd_image.image, nullptr) << r.what;
        if (r.image.size() % 2048 == 0) {  // the same damage in the raw format
            convert_to_raw(iso, raw);
            EXPECT_EQ(cd_image_open(raw.c_str()), 0) << r.what;
            EXPECT_EQ(cd_root_registered, 0u) << r.what;
        }
    }
    EXPECT_EQ(cd_image_open((folders.root + "/missing.iso").c_str()), 0);
    EXPECT_EQ(cd_image_open("<cd>/KRANX.ISO"), 0);
}

// Malformed records end their directory's listing; the image still opens.
TEST_F(cd_image_test, malformed_records_end_their_directory_without_reading_past_it) {
    make_iso_genisoimage(tree, iso);
    const std::vector<u8> good = load_bytes(iso);
    const u32 root = root_extent(good);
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
    long_name[static_cast<std::size_t>(noext) + 32] = 200;  // the name runs past its record
    save_bytes(iso, long_name);
    ASSERT_EQ(cd_image_open(iso.c_str()), 1);
    EXPECT_EQ(listed(), before_noext);

    std::vector<u8> short_record = good;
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
        const std::size_t length = remaining <= 255 ? remaining : std::min<std::size_t>(200, remaining - 34);
        std::fill(at_end.begin() + static_cast<long>(at), at_end.begin() + static_cast<long>(at + length), 0);
        at_end[at] = static_cast<u8>(length);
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
    at_end[last + 25] = 0;
    save_bytes(iso, at_end);
    ASSERT_EQ(cd_image_open(iso.c_str()), 1);
    std::set<std::string> with_z = before_noext;
    with_z.insert("Z");
    EXPECT_EQ(listed(), with_z);
}

TEST_F(cd_image_test, a_file_recorded_beyond_the_image_lists_but_reads_nothing) {
    make_iso_genisoimage(tree, iso);
    std::vector<u8> image = load_bytes(iso);
    const long readme = find_record(image, root_extent(image), "README.TXT;1");
    ASSERT_GT(readme, 0);
    put_u32_both(image, static_cast<std::size_t>(readme) + 2, 0x00FFFFFFu);
    save_bytes(iso, image);
    ASSERT_EQ(cd_image_open(iso.c_str()), 1);
    file_object* f = file_open("<cd>/README.TXT", "rb");
    ASSERT_NE(f, nullptr);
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
    EXPECT_EQ(cd_sector_count(), 200000000u / 2352);
}

TEST_F(cd_image_test, an_image_inside_the_pack_is_read_from_memory) {
    make_iso_genisoimage(tree, iso);
    convert_to_raw(iso, raw);
    const std::vector<u8> pack = build_pack({{"BIN\\KRNX.EXE", "exe", 0, 0}, {"KRANX.QDV", read_file(raw), 0, 0}});
    ASSERT_EQ(pack_open(pack.data(), pack.size()), 1);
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
    EXPECT_STREQ(out, "<cd>/FMV/LOGO2.AVI");
    EXPECT_EQ(dos_resolve("D:\\FMV\\LOGO3.AVI", out, sizeof out), 0);
    make_folders(folders.save + "/CD/Fmv");
    write_file(folders.save + "/CD/Fmv/Logo2.avi", "patched");
    ASSERT_EQ(dos_resolve("D:\\FMV\\LOGO2.AVI", out, sizeof out), 1);
    EXPECT_EQ(std::string(out), folders.save + "/CD/Fmv/Logo2.avi");

    allocate_guest_memory();
    dos.dta = 0x2000;
    const char pattern[] = "D:\\FMV\\*.AVI";
    for (u32 i = 0; i < sizeof pattern; ++i) mem_write8(0x3000 + i, static_cast<u8>(pattern[i]));
    regs.edx = 0x3000;
    regs.ecx = 0;
    std::vector<std::string> names;
    for (dos_findfirst(); regs.cf == 0; dos_findnext()) {
        std::string name;
        for (u32 i = 0; mem_read8(0x2000 + 30 + i); ++i) name += static_cast<char>(mem_read8(0x2000 + 30 + i));
        names.push_back(name + "/" + std::to_string(mem_read32(0x2000 + 26)));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"LOGO2.AVI/7", "LOGO1.AVI/9000"}));
    free_guest_memory();
}

}  // namespace
