/*
 * Runs either playfield compositor with its arguments on the guest stack and hands back the
 * argument slots as the call left them, so that a test can check what was changed in place. Both
 * public functions share one helper and differ in the routine called and in the extra zoom
 * argument.
 */
#include "tests/game/compositors/compositor_calls.h"

#include "game/compositors/entries.h"
#include "tests/support/game_fixture.h"

namespace {

compositor_slots call_compositor(recompiled_fn compositor, const compositor_call& call, bool scaled) {
    const u32 count = scaled ? 13 : 12;
    std::array<u32, 13> arguments{call.layers[0].row,    call.layers[1].row,    call.layers[2].row,
                                  call.target_row,       call.layers[0].stride, call.layers[1].stride,
                                  call.layers[2].stride, call.target_stride,    static_cast<u32>(call.row_count)};
    u32 n = 9;
    // The zoom step takes slot 9 and moves the three layer x values from slots 9-11 to 10-12.
    if (scaled) arguments[n++] = call.zoom_step;
    for (const compositor_layer& layer : call.layers) arguments[n++] = layer.x;
    // Pushed last to first, so that slot 0 ends up at esp.
    for (u32 i = count; i-- > 0;) push32(arguments[i]);
    EXPECT_TRUE(call_guest(compositor));
    EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    compositor_slots slots{};
    for (u32 i = 0; i < count; ++i) slots.values[i] = mem_read32(regs.esp + 4 * i);
    regs.esp += 4 * count;
    return slots;
}

}  // namespace

compositor_slots call_unscaled_compositor(const compositor_call& call) {
    return call_compositor(krnx::composite_playfield_rows, call, false);
}

compositor_slots call_scaled_compositor(const compositor_call& call) {
    return call_compositor(krnx::composite_playfield_rows_scaled, call, true);
}
