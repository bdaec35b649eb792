// init_globals and clear_team_crate_flags: every start value of the play-state
// tables, written here again from the table of start values, over poisoned
// memory; the words it must not write keep their poison.
#include "game/main/entries.h"
#include "tests/game/main/main_doubles.h"

namespace {

using startup_globals_test = game_fixture;

// One word that init_globals must store. The width is 2 or 4 bytes and sets both how the word is
// read back and how many bytes the write check allows there.
struct start_value {
    u32 address;
    u32 width;
    u32 value;
};

// frame_globals_block, 0x6254c8-0x625518.
constexpr start_value frame_start_values[] = {
    {0x6254cc, 4, 0},   {0x6254d0, 4, 0},   {0x6254d8, 4, 0},   {0x6254dc, 4, 0}, {0x6254e0, 4, 0},
    {0x6254e8, 4, 0},   {0x6254f0, 4, 512}, {0x6254f4, 4, 512}, {0x625500, 4, 0}, {0x625504, 4, 512},
    {0x625508, 4, 512}, {0x625510, 4, 0},   {0x625514, 4, 0},
};
// The dwords of the frame block that have no row above. They must still hold the poison after the
// call, so a new start value for one of them has to move from this list to the table.
constexpr u32 frame_not_written[] = {0x6254c8, 0x6254d4, 0x6254e4, 0x6254ec, 0x6254f8, 0x6254fc, 0x62550c, 0x625518};

// turn_state_block, 0x6288c2-0x628bb8.
constexpr start_value turn_start_values[] = {
    {0x6288c2, 4, 0},   {0x6288c6, 4, 0},    {0x6288ca, 4, 0},    {0x6288ce, 2, 0xFFFF},      {0x6288d0, 4, 0},
    {0x6288d4, 4, 0},   {0x6288d8, 4, 0},    {0x6288dc, 4, 4950}, {0x6288e0, 4, 0},           {0x6288e4, 4, 0},
    {0x6288e8, 4, 150}, {0x6288ec, 4, 0},    {0x6288f0, 4, 0},    {0x6288f4, 4, 16},          {0x6288f8, 4, 0},
    {0x6288fc, 4, 0},   {0x628900, 4, 0},    {0x628904, 4, 150},  {0x628908, 4, 500},         {0x62890c, 4, 0},
    {0x628910, 4, 0},   {0x628914, 4, 0},    {0x628918, 4, 0},    {0x62891c, 4, 0},           {0x628920, 4, 16},
    {0x628924, 4, 16},  {0x628928, 4, 0},    {0x62892c, 4, 0},    {0x628930, 4, 16},          {0x628934, 4, 16},
    {0x628938, 4, 0},   {0x62893c, 4, 1299}, {0x628940, 4, 1},    {0x628944, 4, 0},           {0x628948, 4, 0},
    {0x62894c, 4, 0},   {0x628950, 4, 0},    {0x628954, 4, 0},    {0x628958, 4, 0},           {0x62895c, 4, 0},
    {0x628960, 4, 0},   {0x628964, 4, 0},    {0x628968, 4, 0},    {0x62896c, 4, 0},           {0x628970, 4, 0},
    {0x628974, 4, 0},   {0x628978, 4, 0},    {0x62897c, 4, 0},    {0x628980, 4, 0},           {0x628984, 4, 0},
    {0x628988, 4, 0},   {0x62898c, 4, 0},    {0x628990, 4, 0},    {0x628994, 4, 0},           {0x628998, 4, 0},
    {0x62899c, 4, 0},   {0x6289a0, 4, 150},  {0x6289a4, 4, 0},    {0x6289a8, 4, 0},           {0x6289ac, 4, 0},
    {0x6289b0, 4, 4},   {0x6289b4, 4, 64},   {0x6289b8, 4, 0},    {0x6289bc, 4, 61},          {0x6289c0, 4, 230},
    {0x6289c4, 4, 16},  {0x6289c8, 4, 0},    {0x6289cc, 4, 0},    {0x6289d0, 4, 0},           {0x6289d4, 4, 0},
    {0x6289d8, 4, 0},   {0x6289dc, 4, 0},    {0x6289e0, 4, 0},    {0x6289e4, 4, 0},           {0x6289e8, 4, 0},
    {0x6289ec, 4, 0},   {0x6289f0, 4, 0},    {0x6289f4, 4, 0},    {0x6289f8, 4, 0},           {0x6289fc, 4, 0},
    {0x628a00, 4, 0},   {0x628a04, 4, 0},    {0x628a08, 4, 0},    {0x628a0c, 4, 0},           {0x628a10, 4, 0},
    {0x628a14, 4, 0},   {0x628a18, 4, 0},    {0x628a1c, 4, 0},    {0x628a20, 4, 0},           {0x628a24, 4, 0},
    {0x628a28, 4, 0},   {0x628a2c, 4, 0},    {0x628a30, 4, 0},    {0x628a34, 4, 0},           {0x628a38, 4, 0},
    {0x628a3c, 4, 0},   {0x628a40, 4, 0},    {0x628a44, 4, 0},    {0x628a48, 4, 0},           {0x628a4c, 4, 3},
    {0x628a50, 4, 3},   {0x628a54, 4, 3},    {0x628a58, 4, 3},    {0x628a5c, 4, 0},           {0x628a60, 4, 0},
    {0x628a64, 4, 0},   {0x628a68, 4, 0},    {0x628a6c, 4, 1},    {0x628a70, 4, 0},           {0x628a74, 4, 0},
    {0x628a78, 4, 0},   {0x628a7c, 4, 0},    {0x628a80, 4, 0},    {0x628a84, 4, 0},           {0x628a88, 4, 0},
    {0x628a8c, 4, 0},   {0x628a90, 4, 0},    {0x628a94, 4, 0},    {0x628a98, 4, 0},           {0x628a9c, 4, 0},
    {0x628aa0, 4, 0},   {0x628aa4, 4, 0},    {0x628aa8, 4, 0},    {0x628aac, 4, 0},           {0x628ab0, 4, 0},
    {0x628ab4, 4, 0},   {0x628ab8, 4, 0},    {0x628abc, 4, 0},    {0x628ac0, 4, 0},           {0x628ac4, 4, 0},
    {0x628ac8, 4, 0},   {0x628acc, 4, 0},    {0x628ad0, 4, 0},    {0x628ad4, 4, 0},           {0x628ad8, 4, 0},
    {0x628adc, 4, 0},   {0x628ae0, 4, 0},    {0x628ae4, 4, 0},    {0x628ae8, 4, 0},           {0x628aec, 4, 0},
    {0x628af0, 4, 0},   {0x628af4, 4, 0},    {0x628af8, 4, 0},    {0x628afc, 4, 0},           {0x628b00, 4, 0},
    {0x628b04, 4, 0},   {0x628b08, 4, 0},    {0x628b0c, 4, 0},    {0x628b10, 4, 0xFFFFFFFFu}, {0x628b14, 4, 0},
    {0x628b18, 4, 0},   {0x628b1c, 4, 0},    {0x628b20, 4, 0},    {0x628b24, 4, 0},           {0x628b28, 4, 0},
    {0x628b2c, 4, 0},   {0x628b30, 4, 0},    {0x628b34, 4, 0},    {0x628b38, 4, 0},           {0x628b3c, 4, 0},
    {0x628b40, 4, 0},   {0x628b44, 4, 16},   {0x628b48, 4, 0},    {0x628b5c, 4, 0},           {0x628b60, 4, 0},
    {0x628b64, 4, 0},   {0x628b68, 4, 0},    {0x628b6c, 4, 0},    {0x628b70, 4, 0},           {0x628b74, 4, 0},
    {0x628b78, 4, 0},   {0x628b7c, 4, 0},    {0x628b80, 4, 0},    {0x628b84, 4, 0},           {0x628b88, 4, 0x10000},
    {0x628b8c, 4, 0},   {0x628b90, 4, 0},    {0x628b94, 4, 0},    {0x628b98, 4, 0},           {0x628b9c, 4, 0},
    {0x628ba0, 4, 0},   {0x628ba4, 4, 0},    {0x628ba8, 4, 0},    {0x628bac, 4, 0},           {0x628bb0, 4, 0},
    {0x628bb4, 4, 0},
};
// The one gap in the turn table: four dwords between the rows 0x628b48 and 0x628b5c.
constexpr u32 turn_not_written[] = {0x628b4c, 0x628b50, 0x628b54, 0x628b58};

// Four of the 0xC5 fill bytes read as one dword. It has to change together with the fill byte used
// in the test below.
constexpr u32 poison = 0xC5C5C5C5;

TEST_F(startup_globals_test, init_globals_writes_every_start_value_and_nothing_else) {
    // The three fills cover all that the test reads back: the frame block, then the crate flags
    // together with the turn block that follows them, and the single dword at 0x45dd6f. With
    // poison in place, a start value of 0 passes only if it was really stored.
    fill_guest_memory(0xC5, 0x6254c8, 0x625520 - 0x6254c8);
    fill_guest_memory(0xC5, 0x628002, 0x628bb8 - 0x628002);
    fill_guest_memory(0xC5, 0x45dd6f, 4);
    // Taken after the fills, so that the poison is part of the state compared against and does not
    // count as a write.
    guest_memory_snapshot snapshot(0x400000, 0x700000);
    call_trace trace;
    trace.watch(krnx::clear_team_crate_flags,
                "clear_team_crate_flags");  // tested on its own below
    ASSERT_TRUE(call_guest(krnx::init_globals));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    // The whole list is compared, so the crate flag routine must be called exactly once.
    EXPECT_EQ(trace.names(), std::vector<std::string>{"clear_team_crate_flags"});

    for (const start_value& row : frame_start_values)
        EXPECT_EQ(mem_read32(row.address), row.value) << std::hex << row.address;
    // Only the row at 0x6288ce is 2 bytes wide. Its value 0xFFFF is compared with a 16-bit read,
    // so the result does not depend on the dword that follows it.
    for (const start_value& row : turn_start_values)
        EXPECT_EQ(row.width == 2 ? mem_read16(row.address) : mem_read32(row.address), row.value)
            << std::hex << row.address;
    // These checks name the exact address that was overwritten, which makes a failure easier to
    // place than the range check further down.
    for (u32 address : frame_not_written) EXPECT_EQ(mem_read32(address), poison) << std::hex << address;
    for (u32 address : turn_not_written) EXPECT_EQ(mem_read32(address), poison) << std::hex << address;
    EXPECT_EQ(mem_read32(0x45dd6f), 0u);
    // The own-bit mask is a 16-bit store: the dword at 0x6288d0 is written on its
    // own.
    EXPECT_EQ(mem_read32(0x6288ce), 0x0000FFFFu);

    // Every write lies in a row of the tables (the double leaves the crate flags
    // poisoned).
    std::vector<guest_range> rows;
    // The allowed ranges are built from the same rows as the value checks, so a row added to a
    // table widens both at once.
    for (const start_value& row : frame_start_values) rows.push_back({row.address, row.width});
    for (const start_value& row : turn_start_values) rows.push_back({row.address, row.width});
    rows.push_back({0x45dd6f, 4});
    rows.push_back({regs.esp - 64, 64});  // return addresses
    // An empty string means that no changed byte was found outside the allowed ranges.
    EXPECT_EQ(snapshot.writes_outside(rows), "");
    // The first crate flag is still poisoned, which shows that init_globals leaves the flags to
    // the routine it calls and does not clear them itself.
    EXPECT_EQ(mem_read32(0x628002), poison);
}

TEST_F(startup_globals_test, clear_team_crate_flags_clears_the_twelve_flags_only) {
    // The fill runs from 0x627ff0 to 0x62806f and the flags from 0x628002 to 0x628031. That leaves
    // 18 poisoned bytes before them and 62 after them, where a loop that starts early or runs on
    // would show.
    fill_guest_memory(0xC5, 0x627ff0, 0x80);
    guest_memory_snapshot snapshot(0x400000, 0x700000);
    ASSERT_TRUE(call_guest(krnx::clear_team_crate_flags));
    // EDX is the one register this test requires to be kept.
    EXPECT_TRUE(preserved({reg_edx}));
    // The flags are dwords at an address that is not a multiple of 4. The last one, for i = 11, is
    // at 0x62802e, so the twelve take the 48 bytes allowed below.
    for (u32 i = 0; i < 12; ++i) EXPECT_EQ(mem_read32(0x628002 + 4 * i), 0u) << i;
    EXPECT_EQ(snapshot.writes_outside({{0x628002, 48}, {regs.esp - 64, 64}}), "");
}

}  // namespace
