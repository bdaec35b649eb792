#pragma once
// The steered projectile's float constants and target point planted in guest
// memory as the game's data holds them, for the benchmarks that fly steered
// shots (kind 2) toward the point (700, 150).
#include <bit>

#include "game/main/turn_state.h"
#include "game/projectiles/steering_constants.h"
#include "host/core/guest.h"

inline void plant_steering() {
    namespace k = krnx::steering_constants;
    const struct {
        u32 address;
        float value;
    } constants[] = {{k::speed_in_scale, 1.0f / 64}, {k::pull_scale, 200.0f},     {k::near_bound, 20.0f},
                     {k::low_speed_bound, -8.0f},    {k::high_speed_bound, 8.0f}, {k::speed_out_scale, 64.0f}};
    for (const auto& c : constants) mem_write32(c.address, std::bit_cast<u32>(c.value));
    mem_write32(k::distance_mask, 0x7fffffff);
    mem_write32(turn_state_block::target_point_x, 700);
    mem_write32(turn_state_block::target_point_y, 150);
}
