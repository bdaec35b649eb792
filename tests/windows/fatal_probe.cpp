// Raises a guest divide error as recompiled code would. A watcher thread finds
// the fatal box the program shows, writes its title and text to a file and
// presses OK, so the process then ends as a fatal error does: exit code 3.
//   kranx_fatal_probe <log file> <box text file>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "host/core/guest.h"
#include "host/core/log.h"
#include "host/shell/platform.h"

namespace {
const char* box_text_path;

DWORD WINAPI dismiss_fatal_box(void*) {
    for (int tries = 0; tries < 2000; ++tries) {
        HWND box = FindWindowW(L"#32770", L"Kranx Medley 64bit");
        if (box) {
            wchar_t text[1200] = {};
            GetDlgItemTextW(box, 0xFFFF, text, 1200);
            char utf8[4000] = {};
            WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
            if (FILE* f = std::fopen(box_text_path, "wb")) {
                std::fputs(utf8, f);
                std::fclose(f);
            }
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            return 0;
        }
        Sleep(10);
    }
    ExitProcess(99);  // no box appeared
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    box_text_path = argv[2];
    if (!open_log_file(argv[1])) return 2;
    CreateThread(nullptr, 0, dismiss_fatal_box, nullptr, 0, nullptr);
    regs.eax = 0x10;
    regs.edx = 0x20;
    regs.ebx = 0x0B;
    regs.esp = 0x7FF0;
    divide_error();
}
