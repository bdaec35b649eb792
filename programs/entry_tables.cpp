// The entry tables of KRNX.EXE and ZUZI.EXE, built from every folder's entry
// list and sorted at compile time. The build stops when an address repeats.
#include "programs/entry_tables.h"

#include "runtime/entries.h"
#include "game/system/entries.h"
#include "game/main/entries.h"
#include "game/video_primitives/entries.h"
#include "game/compositors/entries.h"
#include "game/renderer/entries.h"
#include "game/creatures_text/entries.h"
#include "game/landscape/entries.h"
#include "game/physics/entries.h"
#include "game/turn/entries.h"
#include "game/explosions/entries.h"
#include "game/projectiles/entries.h"
#include "game/objects/entries.h"
#include "game/ai/entries.h"
#include "game/sound/entries.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_b/entries.h"
#include "game/link/entries.h"
#include "player/main/entries.h"
#include "player/codec/entries.h"
#include "player/codec_fast/entries.h"
#include "player/screen/entries.h"
#include "player/sound/entries.h"
#include "player/sound_cards/entries.h"

namespace {

// ---- KRNX.EXE: the game's folders, the shared rows and the run-time library --

constexpr entry_record krnx_rows[] = {
#define GUEST_ENTRY(address, name) {address, &krnx::name},
#define ENTRY_ALIAS(address, name) {address, &krnx::name},
#define SHARED_ENTRY(krnx_address, zuzi_address, name) {krnx_address, &krnx::name},
#define RUNTIME_ENTRY(krnx_address, zuzi_address, name) {krnx_address, &name},
#include "game/system/entries.inc"
#include "game/main/entries.inc"
#include "game/video_primitives/entries.inc"
#include "game/compositors/entries.inc"
#include "game/renderer/entries.inc"
#include "game/creatures_text/entries.inc"
#include "game/landscape/entries.inc"
#include "game/physics/entries.inc"
#include "game/turn/entries.inc"
#include "game/explosions/entries.inc"
#include "game/projectiles/entries.inc"
#include "game/objects/entries.inc"
#include "game/ai/entries.inc"
#include "game/sound/entries.inc"
#include "game/menu_pages_a/entries.inc"
#include "game/menu_pages_b/entries.inc"
#include "game/link/entries.inc"
#include "runtime/entries.inc"
#undef GUEST_ENTRY
#undef ENTRY_ALIAS
#undef SHARED_ENTRY
#undef RUNTIME_ENTRY
    {0, nullptr},
};

// ---- ZUZI.EXE: the player's folders, the game's shared rows, the run-time library

constexpr entry_record zuzi_rows[] = {
#define GUEST_ENTRY(address, name)
#define ENTRY_ALIAS(address, name)
#define SHARED_ENTRY(krnx_address, zuzi_address, name) {zuzi_address, &krnx::name},
#define RUNTIME_ENTRY(krnx_address, zuzi_address, name) {zuzi_address, &name},
#include "game/system/entries.inc"
#include "game/main/entries.inc"
#include "game/video_primitives/entries.inc"
#include "game/compositors/entries.inc"
#include "game/renderer/entries.inc"
#include "game/creatures_text/entries.inc"
#include "game/landscape/entries.inc"
#include "game/physics/entries.inc"
#include "game/turn/entries.inc"
#include "game/explosions/entries.inc"
#include "game/projectiles/entries.inc"
#include "game/objects/entries.inc"
#include "game/ai/entries.inc"
#include "game/sound/entries.inc"
#include "game/menu_pages_a/entries.inc"
#include "game/menu_pages_b/entries.inc"
#include "game/link/entries.inc"
#include "runtime/entries.inc"
#undef GUEST_ENTRY
#undef ENTRY_ALIAS
#undef SHARED_ENTRY
#undef RUNTIME_ENTRY
#define GUEST_ENTRY(address, name) {address, &zuzi::name},
#define ENTRY_ALIAS(address, name) {address, &zuzi::name},
#include "player/main/entries.inc"
#include "player/codec/entries.inc"
#include "player/codec_fast/entries.inc"
#include "player/screen/entries.inc"
#include "player/sound/entries.inc"
#include "player/sound_cards/entries.inc"
#undef GUEST_ENTRY
#undef ENTRY_ALIAS
    {0, nullptr},
};

// The row count is a template argument, so it has to be known at compile time, and each .inc list
// may therefore hold nothing but constant rows. Sorting happens after all lists are joined, so the
// order of the folders above, and of the rows inside a list, is free.
constexpr auto krnx_table = sort_entry_table<count_table_rows(krnx_rows)>(krnx_rows);
// A game function gets in here only through a SHARED_ENTRY row: SHARED_ENTRY(a, b, f) becomes {a,
// &krnx::f} in the first table and {b, &krnx::f} in this one, so both programs run the same
// function. The player's lists can use only GUEST_ENTRY and ENTRY_ALIAS, since the other two
// macros are undefined again before they are included.
constexpr auto zuzi_table = sort_entry_table<count_table_rows(zuzi_rows)>(zuzi_rows);
// An alias is a row like any other, so it needs an address of its own; giving it the address of
// the function it stands beside stops the build.
static_assert(repeated_entry_address(krnx_table) == 0, "an address repeats in the entry lists of KRNX.EXE");
// Each program is checked by itself, so one address may stand in both tables. A shared or run-time
// row must be free of clashes twice: its first address among the game's rows, its second among the
// player's.
static_assert(repeated_entry_address(zuzi_table) == 0, "an address repeats in the entry lists of ZUZI.EXE");

}  // namespace

// The table has static storage, so the pointer stays good for the whole run. These four values
// have constant initializers and are thus set before any dynamic initialization. The records in
// programs/program_tables.cpp depend on that, as the order of dynamic initialization between
// source files is not fixed.
const entry_record* const krnx_entries = krnx_table.rows;
const u32 krnx_entry_count = krnx_table.count;
const entry_record* const zuzi_entries = zuzi_table.rows;
const u32 zuzi_entry_count = zuzi_table.count;
