/*
 * Turns indexed frames into one shared 32-bit picture and works out where that picture goes in a
 * window. hand_off_frame compares a new frame with its own copy of the last one, converts it under
 * the exclusive frame lock and then calls the registered callback. Readers hold the shared lock
 * while they use pixels and size, because the two change together. picture_rect is plain
 * arithmetic on its arguments and needs no lock.
 */
#include "host/shell/presentation.h"

#include <atomic>
#include <cstring>
#include <shared_mutex>

presentation_frame_data presentation_frame{};

namespace {
std::shared_mutex frame_lock;
std::atomic<frame_ready_callback> frame_ready{nullptr};

// What the presentation frame was made from: the last indexed frame and
// palette handed over (its size is the presentation frame's). Game thread only.
u8 presented_indexed[presentation_max_width * presentation_max_height];
u32 presented_palette[256];

// A frame the window shows already: same size, same pixels, same palette.
bool is_presented_already(const u8* indexed, i32 width, i32 height, const u32 palette[256]) {
    // The size is compared first, because the stored bytes describe rows of that width only.
    // Before the first hand-off the width is 0, which no accepted frame has, so the first one
    // always goes through.
    return width == presentation_frame.width && height == presentation_frame.height &&
           std::memcmp(indexed, presented_indexed, static_cast<std::size_t>(width) * height) == 0 &&
           std::memcmp(palette, presented_palette, sizeof presented_palette) == 0;
}
}  // namespace

void frame_lock_exclusive() { frame_lock.lock(); }
void frame_unlock_exclusive() { frame_lock.unlock(); }
void frame_lock_shared() { frame_lock.lock_shared(); }
void frame_unlock_shared() { frame_lock.unlock_shared(); }

void set_frame_ready_callback(frame_ready_callback callback) { frame_ready.store(callback); }

void hand_off_frame(const u8* indexed, i32 width, i32 height, const u32 palette[256]) {
    if (width < 1 || width > presentation_max_width || height < 1 || height > presentation_max_height) return;
    // A still picture is neither converted nor painted again.
    if (is_presented_already(indexed, width, height, palette)) return;
    const i32 n = width * height;
    std::memcpy(presented_indexed, indexed, static_cast<std::size_t>(n));
    std::memcpy(presented_palette, palette, sizeof presented_palette);
    frame_lock_exclusive();
    for (i32 i = 0; i < n; ++i) presentation_frame.pixels[i] = palette[indexed[i]];
    presentation_frame.width = width;
    presentation_frame.height = height;
    frame_unlock_exclusive();
    // Called after the lock is released, so that a callback may take the frame lock itself.
    if (frame_ready_callback callback = frame_ready.load()) callback();
}

picture_rectangle picture_rect(i32 client_width, i32 client_height, bool aspect43, i32 frame_width, i32 frame_height) {
    i64 aw = 4, ah = 3;
    if (!aspect43) {
        if (frame_width > 0 && frame_height > 0) {
            aw = frame_width;
            ah = frame_height;
        } else {
            aw = 320;
            ah = 200;
        }
    }
    const i64 cw = client_width > 0 ? client_width : 0;
    const i64 ch = client_height > 0 ? client_height : 0;
    i64 w, h;
    // Compares cw / aw with ch / ah without dividing, to find the limiting side. For 1920 x 1080
    // at 4:3, 5760 is not below 4320, so the height stays 1080, the width becomes 1440 and left is
    // 240.
    if (cw * ah < aw * ch) {
        w = cw;
        h = cw * ah / aw;
    } else {
        h = ch;
        w = aw * ch / ah;
    }
    picture_rectangle r;
    r.left = static_cast<i32>((cw - w) / 2);
    r.top = static_cast<i32>((ch - h) / 2);
    r.right = r.left + static_cast<i32>(w);
    r.bottom = r.top + static_cast<i32>(h);
    return r;
}
