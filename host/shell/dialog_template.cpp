/*
 * Builds a dialog template word by word in a caller's buffer. begin_dialog_template must come
 * first: it resets both counters and writes the header, whose item count add_dialog_item then
 * raises with each item it appends. put and put_text only advance the shared word count and check
 * no limit, so add_dialog_item measures a whole item before writing its first word.
 * build_about_template runs this sequence for the About box, while is_color_set_change stands
 * apart and compares a settings text.
 */
#include "host/shell/dialog_template.h"

const char16_t about_first_credit[] = u"Kranx Medley 64bit: the 1995 DOS game on 64-bit Windows.";
const char16_t about_second_credit[] = u"Recompiled code and host runtime by the Kranx Medley 64bit developers.";
// The project's page; a placeholder until the project has one of its own.
const char16_t about_project_address[] = u"https://kranx64.example.org/";
// The lines end in \r\n because a multi-line edit control needs both characters to break a line.
// The text is far longer than the 512 words of a template, so build_about_template gives its edit
// item an empty text.
const char16_t about_licence_text[] =
    u"Kranx Medley 64bit\r\n"
    u"Copyright (c) 2026 the Kranx Medley 64bit developers\r\n"
    u"\r\n"
    u"Permission is hereby granted, free of charge, to any person obtaining a copy of this "
    u"software and associated documentation files (the \"Software\"), to deal in the Software "
    u"without restriction, including without limitation the rights to use, copy, modify, merge, "
    u"publish, distribute, sublicense, and/or sell copies of the Software, and to permit persons "
    u"to whom the Software is furnished to do so, subject to the following conditions:\r\n"
    u"\r\n"
    u"The above copyright notice and this permission notice shall be included in all copies or "
    u"substantial portions of the Software.\r\n"
    u"\r\n"
    u"THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, "
    u"INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR "
    u"PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE "
    u"FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR "
    u"OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER "
    u"DEALINGS IN THE SOFTWARE.\r\n"
    u"\r\n"
    u"The game itself is not part of this program: you supply your own copy.\r\n"
    u"\r\n"
    u"----------------------------------------------------------------\r\n"
    u"stb_vorbis (Ogg Vorbis decoder of the CD music)\r\n"
    u"by Sean Barrett and contributors, http://nothings.org/stb_vorbis/\r\n"
    u"\r\n"
    u"This software is available under 2 licenses -- choose whichever you prefer.\r\n"
    u"ALTERNATIVE A - MIT License. Copyright (c) 2017 Sean Barrett. Permission is hereby "
    u"granted, free of charge, to any person obtaining a copy of this software, to deal in the "
    u"Software without restriction, subject to the above copyright notice and this permission "
    u"notice being included in all copies or substantial portions of the Software. THE SOFTWARE "
    u"IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND.\r\n"
    u"ALTERNATIVE B - Public Domain (www.unlicense.org). This is free and unencumbered software "
    u"released into the public domain. Anyone is free to copy, modify, publish, use, compile, "
    u"sell, or distribute this software, either in source code form or as a compiled binary, "
    u"for any purpose, commercial or non-commercial, and by any means.\r\n";

namespace {
// Counts the terminator too, as it takes a word in the template: u"OK" gives 3 and an empty text
// 1.
u32 text_words(const char16_t* text) {
    u32 n = 0;
    while (text[n]) ++n;
    return n + 1;
}

// Keeps the low 16 bits of the word and does not check the limit; the caller must have made sure
// that there is room.
void put(dialog_template& t, u32 word) { t.words[t.count++] = static_cast<u16>(word); }

void put_text(dialog_template& t, const char16_t* text) {
    for (; *text; ++text) put(t, *text);
    put(t, 0);
}
}  // namespace

void begin_dialog_template(dialog_template& t, u32 style, i16 x, i16 y, i16 cx, i16 cy, const char16_t* caption,
                           u16 point_size, const char16_t* font) {
    t.count = 0;
    t.item_count = 0;
    // The header (13 words and two texts) always fits: callers pass short texts.
    put(t, style & 0xFFFF);
    // A 32-bit value is stored low word first, the little-endian order in which the dialog manager
    // reads it.
    put(t, style >> 16);
    put(t, 0);  // extended style
    put(t, 0);
    // This is word 4, after two words each of style and extended style; add_dialog_item overwrites
    // it by that index.
    put(t, 0);  // item count, set as items are added
    put(t, static_cast<u16>(x));
    put(t, static_cast<u16>(y));
    put(t, static_cast<u16>(cx));
    put(t, static_cast<u16>(cy));
    put(t, 0);  // no menu
    put(t, 0);  // the default class
    put_text(t, caption);
    // The point size and font name belong to the header only when the style holds DS_SETFONT.
    // Without that bit they would be read as the start of the first item.
    put(t, point_size);
    put_text(t, font);
}

void add_dialog_item(dialog_template& t, u32 style, i16 x, i16 y, i16 cx, i16 cy, u16 id, u16 class_atom,
                     const char16_t* text) {
    // The buffer is 4-byte aligned, so an item is aligned when it starts at an even word. The
    // About header takes 53 words, so one word of padding puts the first item at word 54, byte
    // 216.
    const u32 padding = t.count & 1;
    // Eleven words, the text, and the word of the creation data.
    if (t.count + padding + 11 + text_words(text) + 1 > dialog_template_words) return;
    if (padding) put(t, 0);
    put(t, style & 0xFFFF);
    put(t, style >> 16);
    put(t, 0);  // extended style
    put(t, 0);
    put(t, static_cast<u16>(x));
    put(t, static_cast<u16>(y));
    put(t, static_cast<u16>(cx));
    put(t, static_cast<u16>(cy));
    put(t, id);
    // FFFFh says that the class follows as an atom instead of as a name.
    put(t, 0xFFFF);
    put(t, class_atom);
    put_text(t, text);
    put(t, 0);  // no creation data
    // The header's count is updated after each complete item, so the template can be used after
    // any call and an item left out is not counted.
    t.words[4] = static_cast<u16>(++t.item_count);
}

void build_about_template(dialog_template& t) {
    // Positions and sizes are in dialog units, which scale with the font given here. The text rows
    // and the button end at x = 250, which leaves a margin of 10 in the width of 260.
    begin_dialog_template(t, 0x80C808C0u, 0, 0, 260, 196, u"About Kranx Medley 64bit v1.0.0", 9, u"Segoe UI");
    add_dialog_item(t, 0x50000003u, 10, 10, 21, 20, about_icon_id, dialog_class_static, u"");
    add_dialog_item(t, 0x50000000u, 42, 10, 208, 9, 0xFFFF, dialog_class_static, about_first_credit);
    add_dialog_item(t, 0x50000000u, 42, 21, 208, 9, 0xFFFF, dialog_class_static, about_second_credit);
    add_dialog_item(t, 0x50010100u, 42, 32, 208, 9, about_link_id, dialog_class_static, about_project_address);
    add_dialog_item(t, 0x50000000u, 10, 48, 240, 9, 0xFFFF, dialog_class_static, u"Licenses:");
    add_dialog_item(t, 0x50A00844u, 10, 59, 240, 108, about_licence_id, dialog_class_edit, u"");
    add_dialog_item(t, 0x5001000Bu, 200, 174, 50, 15, about_ok_id, dialog_class_button, u"OK");
}

int is_color_set_change(const char16_t* text) {
    if (!text) return 0;
    const char16_t expected[] = u"ImmersiveColorSet";
    for (u32 i = 0;; ++i) {
        // The mismatch test comes before the terminator test, so a shorter text stops at its own
        // terminator and neither string is read past its end. A longer text fails at index 17,
        // where the expected one ends.
        if (text[i] != expected[i]) return 0;
        if (!text[i]) return 1;
    }
}
