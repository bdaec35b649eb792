// Stand-in until the CRT filter lands: painting always falls back to stretching.
#include "host/shell/crt_filter_windows.h"

int crt_paint(HDC, const RECT&) { return 0; }
