// scatter_scenery_objects: the candidate columns and the advance after an
// attempt, the chance draw, the tests that refuse an object, and the pastes
// with their mirroring, over a recording fill_shape and the real random
// stream.
#include <vector>

#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/landscape_tables.h"
#include "game/landscape/surface_heights.h"
#include "game/system/entries.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;

struct draw {
    i32 low, high, result;
};

class scenery_objects_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        regs.eax = 0x2468ace1;
        ASSERT_TRUE(call_guest(set_random_seed));
        fill_guest_memory(0x80, landscape_map::first, landscape_map::size);
        object(0, 128, 136, 12, 20);
    }

    static void object(u32 t, u32 x, u32 y, i32 w, i32 h) {
        const u32 record = scenery_object_table::at(t);
        mem_write32(record + scenery_object_table::sheet_x, x);
        mem_write32(record + scenery_object_table::sheet_y, y);
        mem_write32(record + scenery_object_table::width, static_cast<u32>(w));
        mem_write32(record + scenery_object_table::height, static_cast<u32>(h));
    }

    // Ground from row top down in columns first..last, with that surface.
    static void ground(u32 first, u32 last, i32 top) {
        for (u32 x = first; x <= last; ++x) {
            mem_write32(surface_heights::at(x), static_cast<u32>(top));
            for (i32 y = top; y < 400; ++y) mem_write8(landscape_map::at(x, static_cast<u32>(y)), 0x01);
        }
    }

    void scatter(u32 step, u32 chance, u32 range, u32 first) {
        draws.clear();
        pass_through stream(random_range, {}, [this](const recorded_call& call) {
            draws.push_back({static_cast<i32>(call.registers.eax), static_cast<i32>(call.registers.edx),
                             static_cast<i32>(regs.eax)});
        });
        recording_double fill(fill_shape, 32);
        regs.eax = step;
        regs.edx = chance;
        regs.ebx = range;
        regs.ecx = first;
        ASSERT_TRUE(call_guest(scatter_scenery_objects));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        pastes = fill.calls();
    }

    std::vector<u32> pasted_columns() const {
        std::vector<u32> xs;
        for (const recorded_call& c : pastes) xs.push_back(c.arguments[2]);
        return xs;
    }

    std::vector<draw> draws;
    std::vector<recorded_call> pastes;
};

TEST_F(scenery_objects_test, attempts_start_at_multiples_of_12_past_the_step) {
    ground(0, 959, 200);
    struct {
        u32 step, stride;
    } const cases[] = {{48, 60}, {12, 24}, {128, 132}, {96, 108}, {0, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        scatter(c.step, 0, 0, 0);
        // Attempts at every stride; one whose object would reach column 960
        // is refused after its object draw.
        std::vector<u32> expected;
        u32 refused = 0;
        for (u32 x = 0; x < 960; x += c.stride) {
            if (x + 12 < 960)
                expected.push_back(x);
            else
                ++refused;
        }
        EXPECT_EQ(pasted_columns(), expected);
        // Per attempt: the chance draw, the object draw, the mirror draw.
        ASSERT_EQ(draws.size(), 3 * expected.size() + 2 * refused);
        for (std::size_t i = 0; i < pastes.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(draws[3 * i].low, 0);
            EXPECT_EQ(draws[3 * i].high, 0);
            EXPECT_EQ(draws[3 * i + 1].high, 0);
            EXPECT_EQ(draws[3 * i + 2].high, 1);
            const recorded_call& p = pastes[i];
            EXPECT_EQ(p.registers.eax, scenery_sheet::first);
            EXPECT_EQ(p.registers.edx, 128u);
            EXPECT_EQ(p.registers.ebx, 136u);
            EXPECT_EQ(p.registers.ecx, 12u);
            // Height, target, x, y (bottom row three rows into the ground),
            // pitches, the unread 400, the mirror draw.
            EXPECT_EQ(p.arguments[0], 20u);
            EXPECT_EQ(p.arguments[1], landscape_map::first);
            EXPECT_EQ(p.arguments[3], 184u);
            EXPECT_EQ(p.arguments[4], 320u);
            EXPECT_EQ(p.arguments[5], 960u);
            EXPECT_EQ(p.arguments[6], 400u);
            EXPECT_EQ(p.arguments[7], static_cast<u32>(draws[3 * i + 2].result));
        }
    }
}

TEST_F(scenery_objects_test, the_chance_draw_decides_each_candidate_and_the_range_the_object) {
    ground(0, 959, 150);
    for (u32 t = 20; t < 24; ++t) object(t, 100 + t, 140 + t, 6 + t % 3, 10 + t);
    scatter(12, 3, 3, 20);
    // Walk the draws: a chance draw at every candidate; one of 0 is followed
    // by the object and mirror draws and a paste at that candidate.
    u32 x = 0, attempts = 0, misses = 0;
    std::size_t d = 0, p = 0;
    while (x < 960) {
        ASSERT_LT(d, draws.size()) << x;
        EXPECT_EQ(draws[d].high, 3);
        if (draws[d++].result != 0) {
            ++misses;
            x += 12;
            continue;
        }
        ++attempts;
        const u32 t = 20 + static_cast<u32>(draws[d].result);
        EXPECT_EQ(draws[d++].high, 3);
        const u32 w = 6 + t % 3;
        if (x + w < 960) {
            EXPECT_EQ(draws[d++].high, 1);
            ASSERT_LT(p, pastes.size());
            EXPECT_EQ(pastes[p].arguments[2], x);
            EXPECT_EQ(pastes[p].registers.ecx, w);
            EXPECT_EQ(pastes[p].registers.edx, 100 + t);
            EXPECT_EQ(pastes[p].arguments[3], 150 + 4 - (10 + t));
            ++p;
        }
        x = (x + 13 + 11) / 12 * 12;
    }
    EXPECT_EQ(d, draws.size());
    EXPECT_EQ(p, pastes.size());
    EXPECT_GT(attempts, 5u);
    EXPECT_GT(misses, 5u);
}

TEST_F(scenery_objects_test, objects_are_refused_off_level_solid_ground_and_near_the_edges) {
    struct {
        const char* name;
        u32 x;
        i32 surface, odd_surface, height;
        bool hole;  // an empty pixel two rows below the lowest surface
        bool placed;
    } const cases[] = {
        {"level ground", 120, 200, 200, 20, false, true},
        {"ground 31 rows uneven", 120, 200, 231, 20, false, true},
        {"ground 32 rows uneven", 120, 200, 232, 20, false, false},
        {"lowest surface row 333", 120, 333, 333, 20, false, true},
        {"lowest surface row 334", 120, 320, 334, 20, false, false},
        {"top row 33", 120, 100, 100, 71, false, true},
        {"top row 32", 120, 100, 100, 72, false, false},
        {"a hole two rows below the lowest surface", 120, 200, 200, 20, true, false},
        {"the right end reaching column 960", 948, 200, 200, 20, false, false},
        {"the right end at column 959", 936, 200, 200, 20, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        object(0, 128, 136, 12, c.height);
        ground(c.x, c.x + 11, c.surface);
        ground(c.x + 7, c.x + 7, c.odd_surface);
        const i32 lowest = c.odd_surface > c.surface ? c.odd_surface : c.surface;
        if (c.hole) mem_write8(landscape_map::at(c.x + 3, static_cast<u32>(lowest + 2)), 0x80);
        scatter(48, 0, 0, 0);
        // A chance draw at every candidate, the object draw only where there
        // is ground, the mirror draw only for a placed object.
        u32 candidates = 0;
        for (u32 x = 0; x < 960; x += 12)
            if (x <= c.x || x > c.x + 48) ++candidates;
        EXPECT_EQ(draws.size(), candidates + 1 + (c.placed ? 1 : 0));
        ASSERT_EQ(pastes.size(), c.placed ? 1u : 0u);
        if (c.placed) {
            EXPECT_EQ(pastes[0].arguments[2], c.x);
            EXPECT_EQ(static_cast<i32>(pastes[0].arguments[3]), lowest + 4 - c.height);
        }
    }
    // A refused attempt still moves on by the step: ground from column 0, an
    // uneven start; the next attempt is at column 60.
    SetUp();
    ground(0, 959, 200);
    ground(5, 5, 240);
    scatter(48, 0, 0, 0);
    ASSERT_FALSE(pastes.empty());
    EXPECT_EQ(pastes[0].arguments[2], 60u);
}

}  // namespace
