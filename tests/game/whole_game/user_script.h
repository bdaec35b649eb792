#pragma once
// What a user does at the machine, step by step, for the scenes that run the
// whole game: each step is tried after every game tick until it is done, then
// the next. The pointer and the button go through the mouse driver, keys
// through the keyboard controller; the game reads them at its next pass of
// the main loop. Each step has a name, so that a run that stops short says
// what it waited for.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/main/frame_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_state.h"
#include "host/core/guest.h"
#include "host/core/process.h"
#include "host/devices/keyboard.h"
#include "host/devices/mouse.h"
#include "tests/game/menu_pages_b/menu_scene_fixture.h"
#include "tests/support/game_fixture.h"

class user_script {
public:
    using step = std::function<bool()>;
    void then(std::string name, step s) { steps_.push_back({std::move(name), std::move(s)}); }
    // A step under the name of the one before it.
    void then(step s) { then(steps_.empty() ? "start" : steps_.back().name, std::move(s)); }
    void wait_for_page(i32 page) {
        then("page " + std::to_string(page), [page] { return menu_scene::page_in_place(page); });
    }
    void key_down(u32 scancode) {
        then([scancode] {
            queue_key_event(scancode, 1);
            return true;
        });
    }
    void key_up(u32 scancode) {
        then([scancode] {
            queue_key_event(scancode, 0);
            return true;
        });
    }
    // A key pressed and let go at once.
    void press(u32 scancode) {
        then([scancode] {
            queue_key_event(scancode, 1);
            queue_key_event(scancode, 0);
            return true;
        });
    }
    // A key held for a number of ticks.
    void hold(u32 scancode, u32 ticks) {
        key_down(scancode);
        wait_ticks(ticks);
        key_up(scancode);
    }
    void wait_ticks(u32 ticks) {
        auto left = std::make_shared<u32>(ticks);
        then([left] { return (*left)-- == 0; });
    }
    // The pointer moved onto the middle of an item of the page in place, the
    // left button held until the page's handler has seen it down there, then
    // let go.
    void click_on(u32 item) {
        then([item] {
            mouse_move_relative(target_x(item) - read_i32(menu_state_block::pointer_x),
                                target_y(item) - read_i32(menu_state_block::pointer_y));
            return true;
        });
        then([item] {
            if (read_i32(menu_state_block::pointer_x) != target_x(item) ||
                read_i32(menu_state_block::pointer_y) != target_y(item))
                return false;
            mouse_set_buttons(1);
            return true;
        });
        then([] {
            if (read_i32(frame_globals_block::mouse_left_button) == 0) return false;
            mouse_set_buttons(0);
            return true;
        });
    }
    // A step that does `f` and is done.
    void then_do(std::function<void()> f) {
        then([f = std::move(f)] {
            f();
            return true;
        });
    }
    // The last step: the program ends with `status`.
    void end_run(u32 status) {
        then_do([status] { exit_process(status); });
    }
    void tick() {
        if (next_ < steps_.size() && steps_[next_].run()) ++next_;
    }
    bool done() const { return next_ == steps_.size(); }
    std::size_t steps_done() const { return next_; }
    std::string waiting_for() const { return done() ? "nothing" : steps_[next_].name; }

private:
    struct named_step {
        std::string name;
        step run;
    };
    static i32 target_x(u32 item) {
        return read_i32(menu_item_entry::at(item) + menu_item_entry::left) +
               read_i32(menu_item_entry::at(item) + menu_item_entry::width) / 2;
    }
    static i32 target_y(u32 item) { return read_i32(menu_item_entry::at(item) + menu_item_entry::top) + 5; }
    std::vector<named_step> steps_;
    std::size_t next_ = 0;
};

// The script run after every tick of the menu driver (the last step of the
// game's tick) while this lives; past `tick_limit` game ticks the program
// ends with `limit_status`.
class menu_tick_script {
public:
    menu_tick_script(user_script& user, u32 tick_limit, u32 limit_status)
        : on_menu_tick_(krnx::menu_tick, {}, [&user, tick_limit, limit_status](const recorded_call&) {
              user.tick();
              if (mem_read32(turn_state_block::game_tick_count) > tick_limit) exit_process(limit_status);
          }) {}

private:
    pass_through on_menu_tick_;
};
