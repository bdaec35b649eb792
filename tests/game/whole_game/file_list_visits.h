#pragma once
// The pages that fill the game's one file list with their own folder's names,
// as a user reaches them from the first page and comes back to it, and a
// watch on the demonstrations' level picture picks that follow: for the
// scenes in which the first page is then left alone until a demonstration
// round takes a level picture.
//
//   user_script user;
//   visit_file_list_page(user, file_list_visit::sound_page);
//   level_pick_watch picks;
//   wait_for_a_demonstration_round_that_takes_a_level_picture(user, picks);
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/landscape_name.h"
#include "game/system/directory_names.h"
#include "game/system/entries.h"
#include "host/core/guest.h"
#include "host/devices/keyboard.h"
#include "tests/game/menu_pages_b/menu_scene_fixture.h"
#include "tests/game/system/directory_entry.h"
#include "tests/game/whole_game/game_image.h"
#include "tests/game/whole_game/user_script.h"
#include "tests/support/game_fixture.h"
#include "tests/support/guest_memory.h"

enum class file_list_visit {
    sound_page,        // the options' sound page opened and left
    team_editor_bank,  // the team editor's sound bank item stepped once
    file_list_banks,   // the settings-file page's file list switched to the banks
};

inline const char* visit_name(file_list_visit v) {
    switch (v) {
        case file_list_visit::sound_page: return "the_sound_page";
        case file_list_visit::team_editor_bank: return "a_bank_stepped_in_the_team_editor";
        case file_list_visit::file_list_banks: return "the_file_list_on_the_banks";
    }
    return "";
}

// From the first page to the page, its files listed (then `listed` runs), and
// back to the first page. The items clicked: the first page's, the options
// hub's, the sound page's, the settings-file page's, the file list page's,
// the team editor's.
inline void visit_file_list_page(
    user_script& user, file_list_visit v, std::function<void()> listed = [] {}) {
    constexpr u32 team_editor_item = 2, options_item = 4;
    constexpr u32 settings_file_item = 3, sound_item = 4, options_back_item = 6;
    constexpr u32 sound_back_item = 8;
    constexpr u32 file_list_item = 5, settings_file_back_item = 6;
    constexpr u32 file_list_back_item = 3, file_kind_item = 4;
    constexpr u32 editor_back_item = 9, bank_item = 13;
    user.wait_for_page(1);
    switch (v) {
        case file_list_visit::sound_page:
            user.click_on(options_item);
            user.wait_for_page(4);
            user.click_on(sound_item);
            user.wait_for_page(7);
            user.then_do(listed);
            user.click_on(sound_back_item);
            user.wait_for_page(4);
            user.click_on(options_back_item);
            break;
        case file_list_visit::team_editor_bank:
            user.click_on(team_editor_item);
            user.wait_for_page(3);
            user.click_on(bank_item);
            user.wait_ticks(2);
            user.then_do(listed);
            user.click_on(editor_back_item);
            break;
        case file_list_visit::file_list_banks:
            user.click_on(options_item);
            user.wait_for_page(4);
            user.click_on(settings_file_item);
            user.wait_for_page(12);
            user.click_on(file_list_item);
            user.wait_for_page(40);
            user.click_on(file_kind_item);
            user.wait_ticks(2);
            user.then_do(listed);
            user.click_on(file_list_back_item);
            user.wait_for_page(12);
            user.click_on(settings_file_back_item);
            user.wait_for_page(4);
            user.click_on(options_back_item);
            break;
    }
    user.wait_for_page(1);
}

// The file list's names, each up to its first space, sorted (the scan keeps
// the order the DOS search gives).
inline std::vector<std::string> file_list_names() {
    std::vector<std::string> names;
    const u32 count = mem_read32(krnx::directory_names::directory_count);
    for (u32 n = 0; n < count && n < krnx::directory_names::count; ++n) names.push_back(directory_entry_name(n));
    std::sort(names.begin(), names.end());
    return names;
}

// Every call of the level picture pick: the list before it, whether it drew
// the one time in four that takes a picture, the patterns it scanned, and
// the picture it named (empty when the flag stayed clear).
struct level_pick_watch {
    struct pick {
        std::vector<std::string> list_before, list_after;
        bool takes_a_picture = false;
        std::vector<u32> scanned;
        std::string picture;
    };
    std::vector<pick> picks;
    // The first pick that took a picture, nullptr before one did.
    const pick* taking() const {
        for (const pick& p : picks)
            if (p.takes_a_picture) return &p;
        return nullptr;
    }

private:
    std::size_t draws_before_ = 0, scans_before_ = 0;
    pass_through draws_{krnx::random_range};
    pass_through scans_{krnx::scan_directory};
    pass_through on_pick_{krnx::pick_random_level_file,
                          [this](const recorded_call&) {
                              draws_before_ = draws_.count();
                              scans_before_ = scans_.count();
                              picks.emplace_back();
                              picks.back().list_before = file_list_names();
                          },
                          [this](const recorded_call&) {
                              pick& p = picks.back();
                              p.takes_a_picture = draws_.count() - draws_before_ == 2;
                              for (std::size_t i = scans_before_; i < scans_.count(); ++i)
                                  p.scanned.push_back(scans_.calls()[i].registers.eax);
                              p.list_after = file_list_names();
                              if (mem_read32(game_options_block::level_file_flag) != 0)
                                  p.picture = read_guest_string(level_file::name);
                          }};
};

// The first page left alone, demonstration after demonstration, until one
// round's set-up draws the pick that takes a level picture: each
// demonstration before it is ended with Esc held once its round is in play
// (which leaves the first page's wait as it stood). The step ends with that
// round in play.
inline void wait_for_a_demonstration_round_that_takes_a_level_picture(user_script& user,
                                                                      const level_pick_watch& picks) {
    constexpr u32 key_esc = 0x01, esc_held_ticks = 10;
    struct ending {
        u32 esc_ticks = 0;  // ticks Esc has been down, 0 while it is up
        bool page_left = false;
    };
    auto state = std::make_shared<ending>();
    user.then("a demonstration round that takes a level picture", [&picks, state] {
        if (state->esc_ticks != 0) {
            if (++state->esc_ticks > esc_held_ticks) {
                queue_key_event(key_esc, 0);
                state->esc_ticks = 0;
                state->page_left = true;
            }
            return false;
        }
        if (state->page_left) {
            state->page_left = !menu_scene::page_in_place(1);
            return false;
        }
        if (!demonstration_round_in_play()) return false;
        if (picks.taking()) return true;
        queue_key_event(key_esc, 1);
        state->esc_ticks = 1;
        return false;
    });
}
