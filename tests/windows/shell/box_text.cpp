// Prints the text of a message box of another program: the first dialog
// window with the given title, its text control as UTF-8 on standard output.
// Exit code 0 when such a box is open, 1 when none is.
//   box_text.exe <title>
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    HWND box = FindWindowW(L"#32770", argv[1]);
    if (!box) return 1;
    wchar_t text[4096] = {};
    // The box's text control; another process's window text is read without a message.
    GetWindowTextW(GetDlgItem(box, 0xFFFF), text, 4096);
    char utf8[16384] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    std::fputs(utf8, stdout);
    std::fputs("\n", stdout);
    return 0;
}
