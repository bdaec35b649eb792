#pragma once
// The tool slot table as the scenes and the benchmarks plant it: slot k holds
// the selector of tool k (0-13), the alternatives 24-29 the two selectors of
// each of the slots 3, 5 and 9 (tools 20, 18 and 19 for a creature with the
// option flag, else tools 3, 5 and 9). No GoogleTest in here.
#include "game/main/tool_slot_table.h"
#include "game/turn/entries.h"
#include "host/core/guest.h"

namespace turn_fixtures {

struct slot_selector {
    u32 entry, address;
};
constexpr slot_selector slot_selectors[] = {
    {0, krnx::select_tool_0_address},   {1, krnx::select_tool_1_address},   {2, krnx::select_tool_2_address},
    {3, krnx::select_tool_3_address},   {4, krnx::select_tool_4_address},   {5, krnx::select_tool_5_address},
    {6, krnx::select_tool_6_address},   {7, krnx::select_tool_7_address},   {8, krnx::select_tool_8_address},
    {9, krnx::select_tool_9_address},   {10, krnx::select_tool_10_address}, {11, krnx::select_tool_11_address},
    {12, krnx::select_tool_12_address}, {13, krnx::select_tool_13_address}, {24, krnx::select_tool_20_address},
    {25, krnx::select_tool_18_address}, {26, krnx::select_tool_19_address}, {27, krnx::select_tool_3_address},
    {28, krnx::select_tool_5_address},  {29, krnx::select_tool_9_address},
};

inline void plant_tool_slot_selectors() {
    for (const slot_selector& s : slot_selectors)
        mem_write32(tool_slot_entry::at(s.entry) + tool_slot_entry::selector, s.address);
}

}  // namespace turn_fixtures
