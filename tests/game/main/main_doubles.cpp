/*
 * Wraps slots of the game's functions in doubles that note each call in one shared trace, so tests
 * can check call order across different callees. Some doubles replace the function with a small
 * model, others let the real one run and copy its results into a model afterwards. The hooks keep
 * references to the trace, the models and the load list, so these must outlive the doubles. The
 * fixture at the end supplies the mapped folder that the load_file double reads from.
 */
#include "tests/game/main/main_doubles.h"

#include <algorithm>
#include <cstdio>

#include "game/link/entries.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "game/system/timer_state.h"
#include "host/core/memory_pools.h"
#include "host/dos/cd_audio.h"
#include "host/dos/dos_int21.h"

recording_double& call_trace::watch(recompiled_fn& slot, const std::string& name, u32 stack_argument_bytes,
                                    recording_double::behaviour run) {
    // The doubles are held by pointer, so the returned reference stays valid when the vector
    // grows. The hook captures this trace by address, so the trace must not be moved while it is
    // in use.
    doubles_.push_back(
        std::make_unique<recording_double>(slot, stack_argument_bytes, [this, name, run](const recorded_call& call) {
            names_.push_back(name);
            if (run) run(call);
        }));
    return *doubles_.back();
}

pass_through& call_trace::pass(recompiled_fn& slot, const std::string& name, recording_double::behaviour after) {
    passes_.push_back(std::make_unique<pass_through>(
        slot, [this, name](const recorded_call&) { names_.push_back(name); }, std::move(after)));
    return *passes_.back();
}

std::vector<std::string> call_trace::names_from(std::size_t first) const {
    // A start beyond the end is clamped and gives an empty list.
    return {names_.begin() + static_cast<std::ptrdiff_t>(std::min(first, names_.size())), names_.end()};
}

u32 call_trace::count(const std::string& name) const {
    return static_cast<u32>(std::count(names_.begin(), names_.end(), name));
}

void watch_clock_freeze(call_trace& trace, clock_freeze_model& model) {
    trace.watch(krnx::freeze_game_clock, "freeze_game_clock", 0, [&model](const recorded_call&) {
        // Freezes may nest: each one pushes the clock, and resumes undo them in reverse order.
        model.stack.push_back(mem_read32(timer_state::game_clock));
        model.deepest = std::max(model.deepest, static_cast<u32>(model.stack.size()));
    });
    trace.watch(krnx::resume_game_clock, "resume_game_clock", 0, [&model](const recorded_call&) {
        // A resume without a freeze is only counted. It leaves the clock and EAX alone, so a test
        // can check the balance at its end.
        if (model.stack.empty()) {
            ++model.unbalanced_resumes;
            return;
        }
        mem_write32(timer_state::game_clock, model.stack.back());
        regs.eax = model.stack.back();
        model.stack.pop_back();
    });
}

namespace {
constexpr u32 cd_playing_flag = 0x66bd94, cd_paused_flag = 0x66bd98;
}

void watch_real_cd_player(call_trace& trace, cd_player_model& model) {
    model.volume = cd_audio.cd_volume_levels[0];
    // The hooks copy this lambda, but it holds the model by reference, so all of them update the
    // same one.
    auto state = [&model] {
        model.playing = cd_audio_busy();
        model.paused = mem_read32(cd_paused_flag) != 0;
    };
    trace.pass(krnx::cd_set_volume, "cd_set_volume", [&model](const recorded_call&) {
        model.volume = cd_audio.cd_volume_levels[0];
        model.volumes_set.push_back(model.volume);
    });
    trace.pass(krnx::cd_get_volume, "cd_get_volume");
    trace.pass(krnx::cd_play_track, "cd_play_track", [&model, state](const recorded_call& call) {
        // A track is noted only if the call returned 1 and the playing flag is set. Its number
        // comes from the recorded registers, since EAX now holds the result.
        if (regs.eax == 1 && mem_read32(cd_playing_flag) == 1) model.tracks_played.push_back(call.registers.eax);
        state();
    });
    for (auto [slot, name] : {std::pair{&krnx::cd_halt, "cd_halt"}, std::pair{&krnx::cd_pause, "cd_pause"},
                              std::pair{&krnx::cd_resume, "cd_resume"}})
        trace.pass(*slot, name, [state](const recorded_call&) { state(); });
}

void start_real_cd_player() {
    reset_cd_audio();
    dpmi_memory_init();
    ASSERT_TRUE(call_guest(krnx::cd_init));
    ASSERT_EQ(regs.eax, 1u) << "the player finds no CD drive";
}

void set_drive_volume(cd_player_model& model, u32 volume) {
    cd_audio.cd_volume_levels[0] = cd_audio.cd_volume_levels[1] = static_cast<u8>(volume);
    // The levels are written directly, without cd_set_volume, so no hook runs and the model has to
    // be updated here.
    model.volume = volume;
}

void watch_load_file(call_trace& trace, std::vector<file_load>& loads) {
    trace.watch(krnx::load_file, "load_file", 0, [&loads](const recorded_call& call) {
        loads.push_back({call.registers.eax, call.registers.edx});
        // The DOS calls below overwrite the registers, so they are saved first. After the close
        // the caller gets them all back except EAX, which reports success as 1.
        const guest_registers saved = regs;
        regs.eax = 0x3D00;
        regs.edx = call.registers.eax;
        dos_int21();
        ASSERT_EQ(regs.cf, 0) << "load_file: " << read_guest_string(call.registers.eax) << " does not open";
        const u32 handle = lo16(regs.eax);
        regs.ebx = handle;
        regs.eax = 0x3F00;
        // The single read asks for up to 1 MiB; DOS stops at the end of a shorter file.
        regs.ecx = 0x100000;
        regs.edx = call.registers.edx;
        dos_int21();
        EXPECT_EQ(regs.cf, 0);
        regs.eax = 0x3E00;
        regs.ebx = handle;
        dos_int21();
        regs = saved;
        regs.eax = 1;
    });
}

void game_folder_test::SetUp() {
    game_fixture::SetUp();
    // The drives are mapped after the base fixture is up and unmapped before it is torn down.
    map_drives(folders.game, folders.save);
    reset_dos();
}

void game_folder_test::TearDown() {
    unmap_drives();
    game_fixture::TearDown();
}

std::string game_folder_test::file_name(u32 name_address) {
    // Short enough for the gaps between the game's own names.
    char name[16];
    // Only the low 16 bits of the address go into the name: 0x623456 gives "F3456.D". Addresses
    // that differ only above those bits would share a file.
    std::snprintf(name, sizeof name, "F%04X.D", name_address & 0xFFFF);
    return name;
}

void game_folder_test::add_file(u32 name_address, const std::string& bytes) {
    write_guest_string(name_address, file_name(name_address));
    write_file(folders.game + "/" + file_name(name_address), bytes);
}
