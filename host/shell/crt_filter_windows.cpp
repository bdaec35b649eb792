// The CRT filter's painting: the frame is taken in linear light under the
// shared frame lock, the lock is released, and the bands (their source rows
// resampled and their output rows rendered) are shared by the UI thread and up
// to 15 workers of the Windows thread pool, then drawn in one call.
#include "host/shell/crt_filter_windows.h"

#include "host/shell/crt_filter.h"
#include "host/shell/presentation.h"

namespace {

PTP_WORK crt_work = nullptr;  // created at the first paint, then kept

VOID CALLBACK crt_band_worker(PTP_CALLBACK_INSTANCE, PVOID, PTP_WORK) { run_crt_bands(); }

}  // namespace

int crt_paint(HDC device_context, const RECT& picture) {
    const i64 w = static_cast<i64>(picture.right) - picture.left;
    const i64 h = static_cast<i64>(picture.bottom) - picture.top;
    if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return 0;
    const i32 width = static_cast<i32>(w);
    const i32 height = static_cast<i32>(h);
    if (!start_crt_paint(presentation_frame.pixels, presentation_frame.width, presentation_frame.height, width, height))
        return 0;
    // The rest works on the filter's own buffers only.
    frame_unlock_shared();

    if (!crt_work) crt_work = CreateThreadpoolWork(crt_band_worker, nullptr, nullptr);
    // Without a work item the UI thread renders every band itself.
    const u32 threads = crt_work ? crt_thread_count(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS)) : 1;
    for (u32 i = 1; i < threads; ++i) SubmitThreadpoolWork(crt_work);
    run_crt_bands();
    if (threads > 1) WaitForThreadpoolWorkCallbacks(crt_work, FALSE);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(device_context, picture.left, picture.top, static_cast<DWORD>(width), static_cast<DWORD>(height),
                      0, 0, 0, static_cast<UINT>(height), crt_state.output.get(), &info, DIB_RGB_COLORS);
    return 1;
}
