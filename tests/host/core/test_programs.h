#pragma once
// The programs the core tests link in place of the game's and the player's.
#include <string>
#include <vector>

#include "host/core/programs.h"

extern const program_record test_program;
extern const program_record test_child_program;

DECLARE_GUEST_FUNCTION(test_add_one);   // 0x401000: EAX += 1, then calls test_leaf
DECLARE_GUEST_FUNCTION(test_leaf);      // 0x401100: EBX = the dword at ESP (its return address)
DECLARE_GUEST_FUNCTION(test_shared);    // 0x402000 in the test program, 0x400001 in the child

// What the run_program stand-in was called with.
struct run_request {
    const program_record* program;
    std::string dos_path;
    std::string tail;
};
extern std::vector<run_request> run_requests;

// Interrupts raised through the soft_int stand-in.
extern std::vector<u8> soft_int_numbers;
