#pragma once
// The About box as an in-memory dialog template (standard form: a header, then
// items each aligned to 4 bytes), built over a buffer of 512 16-bit words, and
// the texts the box shows.
#include "host/core/types.h"

constexpr u32 dialog_template_words = 512;

struct dialog_template {
    alignas(4) u16 words[dialog_template_words];
    u32 count;       // words written
    u32 item_count;  // items written (the header's count follows it)
};

// Class atoms of the predefined controls.
constexpr u16 dialog_class_button = 0x80;
constexpr u16 dialog_class_edit = 0x81;
constexpr u16 dialog_class_static = 0x82;

// Starts the template: style, no extended style, no items yet, position,
// size, no menu, the default class, the caption and the font (the style
// should hold DS_SETFONT).
void begin_dialog_template(dialog_template& t, u32 style, i16 x, i16 y, i16 cx, i16 cy, const char16_t* caption,
                           u16 point_size, const char16_t* font);
// Pads to 4 bytes, then the item: style, extended style 0, x, y, cx, cy, id,
// FFFFh and the class atom, the text and its terminator, no creation data.
// No word is written at or beyond word 512: an item that does not fit whole
// is left out, so the template stays well formed.
void add_dialog_item(dialog_template& t, u32 style, i16 x, i16 y, i16 cx, i16 cy, u16 id, u16 class_atom,
                     const char16_t* text);

// Ids of the About box's items.
constexpr u16 about_icon_id = 201;
constexpr u16 about_link_id = 202;
constexpr u16 about_licence_id = 203;
constexpr u16 about_ok_id = 1;

// The About box: caption, icon, two credit lines, the link, "Licenses:", the
// licence text and the OK button.
void build_about_template(dialog_template& t);

extern const char16_t about_first_credit[];
extern const char16_t about_second_credit[];
extern const char16_t about_project_address[];
extern const char16_t about_licence_text[];

// 1 when the text of a WM_SETTINGCHANGE (may be null) is "ImmersiveColorSet":
// the user switched the app theme.
int is_color_set_change(const char16_t* text);
