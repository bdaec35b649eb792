#pragma once
// TEST.EXE and CHILD.EXE as real LE files: TEST.EXE in the game folder's BIN,
// CHILD.EXE in FMV on a CD image made with genisoimage, their digests written
// into the test records, the drives mapped and the devices reset, on the fake
// clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/types.h"
#include "tests/support/dos_fixtures.h"

// A code object at 0x400000 whose dword at 0x400100 is fixed up to point into
// the data object at 0x410000.
std::vector<u8> build_test_exe();
std::vector<u8> build_child_exe();

class program_files_test : public ::testing::Test {
protected:
    temp_folders folders;
    std::string test_exe, iso;

    void SetUp() override;
    void TearDown() override;
};
