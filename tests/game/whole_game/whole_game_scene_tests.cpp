// The whole game from its test image: the host starts KRNX.EXE on the fake
// clock over a game folder of test-made files.
#include <gtest/gtest.h>

#include "host/core/process.h"
#include "tests/game/whole_game/game_image.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tests/support/game_fixture.h"
#include "runtime/entries.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_b/entries.h"
#include <map>
#include <memory>

namespace {

struct pending_slot {
    const char* name;
    recompiled_fn* slot;
};
#define GUEST_ENTRY(address, name)
#define PENDING_ENTRY(address, name) {#name, &krnx::name},
const pending_slot pending_slots[] = {
#include "game/menu_pages_a/entries.inc"
#include "game/menu_pages_b/entries.inc"
    {nullptr, nullptr}};
#undef GUEST_ENTRY
#undef PENDING_ENTRY

class whole_game_scene_test : public ::testing::Test {
protected:
    void SetUp() override {
        write_game_folder(folders.game);
        map_drives(folders.game, folders.save);
        install_fake_clock(1000000);
        reset_host_state();
    }
    void TearDown() override {
        remove_fake_clock();
        unmap_drives();
    }
    temp_folders folders;
};

TEST_F(whole_game_scene_test, scratch) {
    fake_clock_read_step = 20;
    log_capture log;
    std::map<std::string, u32> reached;
    std::vector<std::unique_ptr<recording_double>> stand_ins;
    for (const pending_slot& p : pending_slots)
        if (p.slot) stand_ins.push_back(std::make_unique<recording_double>(*p.slot, 0, [&reached, name = p.name](const recorded_call&) { ++reached[name]; }));
    recording_double printf_double(rt_printf, 0, [](const recorded_call& c) {
        printf("rt_printf from %06x args %08x %08x\n", c.return_address, c.arguments[0], c.arguments[1]);
    });
    const u32 status = run_program(&game_image_record(), "C:\\BIN\\KRNX.EXE", "");
    for (const std::string& line : log.lines()) printf("%s\n", line.c_str());
    printf("status %u\n", status);
    for (const auto& [name, count] : reached) printf("pending %s x %u\n", name.c_str(), count);
}

}  // namespace
