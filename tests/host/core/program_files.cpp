/*
 * Builds two small LE executables from scratch and lays them out as an installed game before each
 * test: one as a file in the game folder, the other inside a CD image. The digests of those very
 * files then go into the global program records, and only after that is the program run started
 * with both folders and the image.
 */
#include "tests/host/core/program_files.h"

#include <cstdio>

#include "tests/host/core/test_programs.h"
#include "tests/support/iso_fixtures.h"
#include "tests/support/le_builder.h"

std::vector<u8> build_test_exe() {
    le_builder module;
    const u32 code = module.add_object(0x10000, 0x2000, le_object_code);
    const u32 data = module.add_object(0x20000, 0x1000, le_object_data);
    std::vector<u8> code_page(4096, 0x90);
    module.add_page(code, code_page);
    module.add_page(code, std::vector<u8>(4096, 0xC3));
    module.add_page(data, std::vector<u8>(0x80, 0x11));
    // A loaded image holds the address of the data object plus 0x40 at offset 0x100 of its code:
    // 0x410040 once that object sits at 0x410000.
    module.add_fixup_at(
        code, 0x100,
        {.source_type = le_source_offset32, .target_flags = le_target_offset32, .object = data, .target_offset = 0x40});
    return module.build();
}

std::vector<u8> build_child_exe() {
    le_builder module;
    const u32 code = module.add_object(0x10000, 0x1000, le_object_code);
    module.add_page(code, std::vector<u8>(300, 0xCC));
    return module.build();
}

void program_files_test::SetUp() {
    test_exe = folders.game + "/BIN/TEST.EXE";
    make_folders(folders.game + "/BIN");
    save_bytes(test_exe, build_test_exe());
    const std::string tree = folders.root + "/cd";
    make_folders(tree + "/FMV");
    save_bytes(tree + "/FMV/CHILD.EXE", build_child_exe());
    iso = folders.game + "/KRANX.ISO";
    make_iso_genisoimage(tree, iso);
    std::snprintf(test_program_sha1, sizeof test_program_sha1, "%s", sha1_of(test_exe).c_str());
    std::snprintf(test_child_program_sha1, sizeof test_child_program_sha1, "%s",
                  sha1_of(tree + "/FMV/CHILD.EXE").c_str());

    ASSERT_TRUE(start_program_run(folders.game, folders.save, iso));
    observed = run_observation{};
    scenario = run_scenario::full_run;
    child_behaviour = child_scenario::write_and_exit;
}

void program_files_test::TearDown() { end_program_run(); }
