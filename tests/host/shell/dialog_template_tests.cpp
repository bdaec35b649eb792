// The About box's in-memory dialog template, read back word by word as
// Windows reads it, and the theme-change test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/shell/dialog_template.h"

namespace {

// A template walked the way DialogBoxIndirect walks it.
struct parsed_item {
    u32 style, extended_style;
    i16 x, y, cx, cy;
    u16 id, class_atom;
    std::u16string text;
    u32 offset;  // word index of the item's start
};
struct parsed_template {
    u32 style;
    u16 item_count;
    i16 x, y, cx, cy;
    std::u16string caption, font;
    u16 point_size;
    std::vector<parsed_item> items;
    u32 end;
};

// Stops at the zero word and steps past it, so an empty string still uses one word and `at` lands
// on the next field.
std::u16string read_text(const dialog_template& t, u32& at) {
    std::u16string text;
    while (t.words[at]) text += static_cast<char16_t>(t.words[at++]);
    ++at;
    return text;
}

// The low word comes first: 0x80C808C0 is read from the words 0x08C0, 0x80C8.
u32 dword(const dialog_template& t, u32& at) {
    const u32 value = t.words[at] | static_cast<u32>(t.words[at + 1]) << 16;
    at += 2;
    return value;
}

// One cursor runs through the whole template, so a single missing or extra word shifts everything
// read after it. The checks in here are EXPECTs: a mismatch fails the calling test but the walk
// goes on.
parsed_template parse(const dialog_template& t) {
    parsed_template p{};
    u32 at = 0;
    p.style = dword(t, at);
    EXPECT_EQ(dword(t, at), 0u);  // extended style
    p.item_count = t.words[at++];
    // The words are unsigned; the cast brings back the sign of a coordinate.
    p.x = static_cast<i16>(t.words[at++]);
    p.y = static_cast<i16>(t.words[at++]);
    p.cx = static_cast<i16>(t.words[at++]);
    p.cy = static_cast<i16>(t.words[at++]);
    // A zero word here stands for the whole field. Anything else would start a name or an ordinal,
    // which this walk does not read.
    EXPECT_EQ(t.words[at++], 0);  // no menu
    EXPECT_EQ(t.words[at++], 0);  // the default class
    p.caption = read_text(t, at);
    p.point_size = t.words[at++];
    p.font = read_text(t, at);
    for (u32 i = 0; i < p.item_count; ++i) {
        // An odd word index is 2 bytes off a 4-byte boundary, counted from the template's start.
        if (at & 1) {
            EXPECT_EQ(t.words[at++], 0);  // padding to 4 bytes
        }
        parsed_item item{};
        item.offset = at;
        item.style = dword(t, at);
        item.extended_style = dword(t, at);
        item.x = static_cast<i16>(t.words[at++]);
        item.y = static_cast<i16>(t.words[at++]);
        item.cx = static_cast<i16>(t.words[at++]);
        item.cy = static_cast<i16>(t.words[at++]);
        item.id = t.words[at++];
        // 0xFFFF says that a class atom follows instead of a class name.
        EXPECT_EQ(t.words[at++], 0xFFFF);
        item.class_atom = t.words[at++];
        item.text = read_text(t, at);
        EXPECT_EQ(t.words[at++], 0);  // no creation data
        p.items.push_back(item);
    }
    p.end = at;
    return p;
}

TEST(dialog_template, the_about_box_template) {
    dialog_template t{};
    build_about_template(t);
    const parsed_template p = parse(t);
    // The 0x40 bit is DS_SETFONT, which tells Windows that a point size and a font name follow the
    // caption. parse reads both without testing it.
    EXPECT_EQ(p.style, 0x80C808C0u);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.cx, 260);
    EXPECT_EQ(p.cy, 196);
    EXPECT_EQ(p.caption, u"About Kranx Medley 64bit v1.0.0");
    EXPECT_EQ(p.point_size, 9);
    EXPECT_EQ(p.font, u"Segoe UI");
    // Has to stop the test on failure, as the loop below indexes seven items.
    ASSERT_EQ(p.item_count, 7);
    // The count ends with the last item's last word, with no padding after it.
    EXPECT_EQ(p.end, t.count);
    EXPECT_LE(t.count, dialog_template_words);

    struct {
        u16 id, atom;
        u32 style;
        i16 x, y, cx, cy;
        std::u16string text;
    } const expected[] = {
        {201, 0x82, 0x50000003u, 10, 10, 21, 20, u""},
        {0xFFFF, 0x82, 0x50000000u, 42, 10, 208, 9, about_first_credit},
        {0xFFFF, 0x82, 0x50000000u, 42, 21, 208, 9, about_second_credit},
        {202, 0x82, 0x50010100u, 42, 32, 208, 9, about_project_address},
        {0xFFFF, 0x82, 0x50000000u, 10, 48, 240, 9, u"Licenses:"},
        {203, 0x81, 0x50A00844u, 10, 59, 240, 108, u""},
        {1, 0x80, 0x5001000Bu, 200, 174, 50, 15, u"OK"},
    };
    for (u32 i = 0; i < 7; ++i) {
        const parsed_item& item = p.items[i];
        EXPECT_EQ(item.offset % 2, 0u) << i;  // each item on a 4-byte boundary
        EXPECT_EQ(item.id, expected[i].id) << i;
        EXPECT_EQ(item.class_atom, expected[i].atom) << i;
        EXPECT_EQ(item.style, expected[i].style) << i;
        EXPECT_EQ(item.extended_style, 0u) << i;
        EXPECT_EQ(item.x, expected[i].x) << i;
        EXPECT_EQ(item.y, expected[i].y) << i;
        EXPECT_EQ(item.cx, expected[i].cx) << i;
        EXPECT_EQ(item.cy, expected[i].cy) << i;
        EXPECT_EQ(item.text, expected[i].text) << i;
    }
}

TEST(dialog_template, an_item_that_does_not_fit_is_left_out) {
    dialog_template t{};
    // A fill other than zero, so that a stray write of padding or a terminator shows as well.
    for (u16& w : t.words) w = 0xAAAA;
    begin_dialog_template(t, 0x80C808C0u, 0, 0, 100, 100, u"Full", 9, u"Segoe UI");
    // An item is 12 words plus its text and terminator, here 12 + 201 = 213. The header takes 26,
    // so the items end at word 239 and, after one word of padding, at 453.
    const std::u16string long_text(200, u'x');
    u32 added = 0;
    for (;;) {
        const u32 before = t.count;
        add_dialog_item(t, 0x50000000u, 0, 0, 10, 10, 0xFFFF, dialog_class_static, long_text.c_str());
        if (t.count == before) break;  // did not fit: nothing written
        ++added;
    }
    EXPECT_EQ(added, 2u);
    const u32 full = t.count;
    // 453 is odd, so the padding word would be the first thing written for the third item; it must
    // be held back too.
    EXPECT_EQ(t.words[full], 0xAAAA);  // nothing written past the last whole item
    // A short one still fits in what is left.
    add_dialog_item(t, 0x5001000Bu, 0, 0, 10, 10, 1, dialog_class_button, u"OK");
    // One word of padding, 12 fixed words and "OK" with its terminator: 453 + 1 + 12 + 3 = 469.
    EXPECT_EQ(t.count, full + (full & 1) + 12 + 3);
    EXPECT_LE(t.count, dialog_template_words);
    const parsed_template p = parse(t);
    // The header's count must leave out the refused item, or the walk would read on past the end.
    EXPECT_EQ(p.item_count, added + 1);
    EXPECT_EQ(p.items.back().text, u"OK");
    EXPECT_EQ(p.end, t.count);
}

// The whole string has to match, case included: a longer name, a mere prefix and a null pointer
// all count as no change.
TEST(dialog_template, theme_change_is_the_immersive_colour_set) {
    EXPECT_EQ(is_color_set_change(u"ImmersiveColorSet"), 1);
    EXPECT_EQ(is_color_set_change(nullptr), 0);
    EXPECT_EQ(is_color_set_change(u""), 0);
    EXPECT_EQ(is_color_set_change(u"ImmersiveColorSetX"), 0);
    EXPECT_EQ(is_color_set_change(u"immersivecolorset"), 0);
    EXPECT_EQ(is_color_set_change(u"Immersive"), 0);
}

}  // namespace
