#pragma once
// A guest machine with C: mapped onto temporary game and save folders and a
// fresh DOS, for tests that issue int 21h functions and look at the
// registers they return.
#include <string>

#include "host/core/guest.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/guest_memory.h"

// Where the helpers put the strings they pass.
constexpr u32 first_path_address = 0x3000;
constexpr u32 second_path_address = 0x3400;
constexpr u32 buffer_address = 0x100000;

class dos_call_test : public guest_fixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // int 21h with this EAX; the other registers as they are.
    void call(u32 eax);
    // AX when CF = 0, else -(AX): the DOS error as a negative number.
    int result() const;

    // The file functions with the path at first_path_address.
    int create(const std::string& path);
    int open(const std::string& path, u32 access);
    int close(u32 handle);  // 0 or -(error)
    // EAX after 3Fh and 40h (or -(error)).
    long read(u32 handle, u32 address, u32 count);
    long write(u32 handle, u32 address, u32 count);
    long write_text(u32 handle, const std::string& text);
    // The position DX:AX after 42h (or -(error)).
    long seek(u32 handle, u8 whence, i32 offset);
    // Any function taking a path in EDX.
    int call_with_path(u32 eax, const std::string& path);

    temp_folders folders;
};
