// Kranx64.exe: the Windows program.
#include <windows.h>

#include "host/core/programs.h"
#include "host/shell/platform.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    init_platform();
    return static_cast<int>(exec_command("C:\\BIN\\KRNX.EXE"));
}
