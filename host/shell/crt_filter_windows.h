#pragma once
// The CRT scanline filter's painting on Windows (UI thread).
#include <windows.h>

// Called with the frame lock held shared. Returns 1 when the picture was drawn
// (the frame lock is then released), 0 when the caller must stretch the frame
// itself (the lock is still held).
int crt_paint(HDC device_context, const RECT& picture);
