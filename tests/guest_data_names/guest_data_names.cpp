/*
 * Finds the guest addresses that C++ header text gives to names, and reports an address written by
 * two or more headers. scan_tree walks the folders and passes the text of a header to scan_header,
 * which works on the tokens from tokenize and follows the braces to know the namespace and to
 * leave tables out. A literal in the address range becomes a named_address that carries its
 * header, line and program mask. find_conflicts then groups the gathered names by address, one
 * program at a time, and describe turns a result into text. The functions share no state, so what
 * they hand on is in their arguments and results.
 */
#include "tests/guest_data_names/guest_data_names.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace guest_data_names {

namespace {

// line is the line on which the token starts, counted from 1.
struct token {
    enum kind_t { identifier, number, punctuation } kind;
    std::string text;
    int line;
};

// The cast is needed because isalnum is undefined for a negative char, which a byte above 0x7F can
// be.
bool identifier_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Tokens of the text without comments, string and character literals and
// preprocessor lines.
std::vector<token> tokenize(const std::string& s) {
    std::vector<token> out;
    int line = 1;
    // Stays true through leading spaces and comments, so an indented '#' still starts a directive.
    // Once something else stands on the line, '#' is ordinary punctuation.
    bool line_start = true;
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        const char c = s[i];
        if (c == '\n') {
            ++line;
            line_start = true;
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        // The loop stops on the newline and leaves it for the branch above, which counts the line
        // and sets line_start again.
        if (c == '/' && i + 1 < n && s[i + 1] == '/') {
            while (i < n && s[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            i += 2;
            while (i < n && !(s[i] == '*' && i + 1 < n && s[i + 1] == '/')) {
                if (s[i] == '\n') ++line;
                ++i;
            }
            // An unterminated comment leaves i past n here, which the i < n test of the outer loop
            // accepts as the end.
            i += 2;
            continue;
        }
        if (c == '#' && line_start) {
            // A directive, with its continuation lines.
            while (i < n && s[i] != '\n') {
                // Steps over the backslash and its newline together, so the loop does not end
                // there and the line number stays right.
                if (s[i] == '\\' && i + 1 < n && s[i + 1] == '\n') {
                    ++line;
                    ++i;
                }
                ++i;
            }
            continue;
        }
        line_start = false;
        if (c == '"' || c == '\'') {
            // A literal ends at the quote that opened it or at the end of the line. A backslash
            // skips the next character too, so \" does not end a string.
            ++i;
            while (i < n && s[i] != c && s[i] != '\n') i += s[i] == '\\' ? 2 : 1;
            ++i;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            // Taking the quote and the dot into the number keeps 0x62'706a one token, where the
            // quote would otherwise open a character literal. 1.5 also stays whole, and
            // literal_value refuses it.
            std::size_t j = i;
            while (j < n && (identifier_char(s[j]) || s[j] == '\'' || s[j] == '.')) ++j;
            out.push_back({token::number, s.substr(i, j - i), line});
            i = j;
            continue;
        }
        if (identifier_char(c)) {
            std::size_t j = i;
            while (j < n && identifier_char(s[j])) ++j;
            out.push_back({token::identifier, s.substr(i, j - i), line});
            i = j;
            continue;
        }
        // '=' only alone counts as an initialiser: keep ==, <=, >=, != and ::
        // as one token each.
        if (i + 1 < n && ((s[i + 1] == '=' && std::string("=<>!+-*/%&|^").find(c) != std::string::npos) ||
                          (c == ':' && s[i + 1] == ':'))) {
            out.push_back({token::punctuation, s.substr(i, 2), line});
            i += 2;
            continue;
        }
        out.push_back({token::punctuation, std::string(1, c), line});
        ++i;
    }
    return out;
}

// The value of an integer literal (decimal, hexadecimal, octal or binary, with
// digit separators and u/l suffixes); false for anything else.
bool literal_value(std::string text, std::uint64_t& value) {
    // Separators and suffixes go first, so 0x46292Au is read as 0x46292A. F is not a suffix here,
    // as it is a hexadecimal digit.
    text.erase(std::remove(text.begin(), text.end(), '\''), text.end());
    while (!text.empty() && std::string("uUlLzZ").find(text.back()) != std::string::npos) text.pop_back();
    // The prefix picks the base and the first digit to read: 0x1F gives 16 and 2, 0b101 gives 2
    // and 2, 017 gives 8 and 1. A lone 0 stays decimal.
    int base = 10;
    std::size_t start = 0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        start = 2;
    } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'b' || text[1] == 'B')) {
        base = 2;
        start = 2;
    } else if (text.size() > 1 && text[0] == '0') {
        base = 8;
        start = 1;
    }
    if (start >= text.size()) return text == "0" ? (value = 0, true) : false;
    std::uint64_t v = 0;
    for (std::size_t k = start; k < text.size(); ++k) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[k])));
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = 10 + c - 'a';
        } else {
            return false;
        }
        // Refuses 8 in an octal number, and also 1e5, since e counts as digit 14 in base 10.
        if (digit >= base) return false;
        // Tests for overflow before it can happen. In base 10 with v = 1844674407370955161, the
        // digit 5 still fits and gives UINT64_MAX, while 6 makes the limit 1844674407370955160 and
        // is refused.
        if (v > (UINT64_MAX - digit) / base) return false;
        v = v * base + digit;
    }
    // The caller's value is written only on success.
    value = v;
    return true;
}

// Empty scopes add nothing: {"krnx", "", "a::b"} with the name w gives krnx::a::b::w.
std::string joined(const std::vector<std::string>& scopes, const std::string& name) {
    std::string out;
    for (const std::string& s : scopes) {
        if (s.empty()) continue;
        out += s + "::";
    }
    return out + name;
}

}  // namespace

// One pass over the tokens: braces keep the scope stacks up to date, and a number is judged by the
// two or three tokens before it and the one after it.
std::vector<named_address> scan_header(const std::string& text, const std::string& header, unsigned programs) {
    std::vector<named_address> out;
    const std::vector<token> t = tokenize(text);
    // Scopes opened by braces: a namespace's name, or "" for any other brace
    // (a function body, a class, an initialiser list).
    std::vector<std::string> scopes;
    int braced_lists = 0;  // open braces that follow '=' or another list's '{' or ','
    // Runs in step with scopes, one entry per open brace, so a closing brace knows whether to
    // lower braced_lists.
    std::vector<bool> brace_is_list;
    for (std::size_t k = 0; k < t.size(); ++k) {
        const token& tok = t[k];
        if (tok.kind == token::punctuation && tok.text == "{") {
            std::string scope;
            // Walks back from the brace over name and :: pairs. For "namespace a::b {" it collects
            // b, then a, meets the keyword and sets the scope to a::b. If the walk ends without
            // the keyword, the scope stays empty.
            std::size_t j = k;
            // namespace a::b::c {
            std::vector<std::string> parts;
            while (j >= 2 && t[j - 1].kind == token::identifier &&
                   (t[j - 2].text == "::" || t[j - 2].text == "namespace")) {
                parts.insert(parts.begin(), t[j - 1].text);
                if (t[j - 2].text == "namespace") {
                    scope = "";
                    for (std::size_t p = 0; p < parts.size(); ++p) scope += (p ? "::" : "") + parts[p];
                    break;
                }
                j -= 2;
            }
            // In rows[] = {{1, 2}, {3, 4}} the outer brace follows '=', and the inner ones follow
            // '{' and ',' inside a list. The brace of u32 w{...} follows a name, so it is no list
            // and its literal is still read.
            const bool list =
                k > 0 && (t[k - 1].text == "=" || (braced_lists > 0 && (t[k - 1].text == "{" || t[k - 1].text == ",")));
            brace_is_list.push_back(list);
            if (list) ++braced_lists;
            scopes.push_back(scope);
            continue;
        }
        if (tok.kind == token::punctuation && tok.text == "}") {
            // A closing brace without an opening one is ignored, not popped from an empty stack.
            if (!scopes.empty()) scopes.pop_back();
            if (!brace_is_list.empty()) {
                if (brace_is_list.back()) --braced_lists;
                brace_is_list.pop_back();
            }
            continue;
        }
        if (braced_lists > 0) continue;
        // name = literal followed by ',' or ';' (or the '}' that ends an
        // enum), or type name{literal}.
        if (tok.kind != token::number || k < 2 || k + 1 >= t.size()) continue;
        // An element assignment such as x[2] = 0x400000 has ']' before the '=', so it gives no
        // name.
        if (t[k - 2].kind != token::identifier) continue;
        if (t[k - 1].text == "=") {
            if (k >= 3 && (t[k - 3].text == "." || t[k - 3].text == "->")) continue;
            // The token after the literal shows whether it is the whole value: in 0x454322 + 41 it
            // is '+', so the literal is part of an expression.
            const std::string& next = t[k + 1].text;
            if (next != "," && next != ";" && next != "}") continue;
        } else if (t[k - 1].text == "{") {
            // A declaration: a type before the name, not a keyword before a
            // temporary (return u32{...}).
            if (k < 3 || t[k - 3].kind != token::identifier || t[k + 1].text != "}") continue;
            // The tokenizer does not tell keywords from names, so in return u32{0x45dcc3} the word
            // return would pass for a type and u32 for the name.
            static const std::set<std::string> keywords = {"return", "case", "throw", "else", "do", "co_return"};
            if (keywords.count(t[k - 3].text)) continue;
        } else {
            continue;
        }
        std::uint64_t value;
        if (!literal_value(tok.text, value)) continue;
        if (value < image_base || value >= guest_memory_end) continue;
        // For w{literal} the brace just opened is on the stack as an empty scope, which joined
        // leaves out.
        const std::string name = joined(scopes, t[k - 2].text);
        // The line is that of the name, not of a literal that follows on a later line. The name is
        // tested with its namespaces, so a namespace can narrow the programs too.
        out.push_back({header, t[k - 2].line, name, value, programs_of_name(name, programs)});
    }
    return out;
}

// The whole first folder is compared, so games/a.h gives 0. Without a slash, find returns npos and
// the whole path is taken.
unsigned programs_of(const std::string& relative_path) {
    const std::string first = relative_path.substr(0, relative_path.find('/'));
    if (first == "game") return krnx;
    if (first == "player") return zuzi;
    if (first == "runtime") return krnx | zuzi;
    return 0;
}

// Only a mask of both programs is narrowed: rt_zuzi_x goes from 3 to 2. A name with both words or
// neither keeps the mask.
unsigned programs_of_name(const std::string& name, unsigned programs) {
    if (programs != (krnx | zuzi)) return programs;
    const bool says_krnx = name.find("krnx") != std::string::npos;
    const bool says_zuzi = name.find("zuzi") != std::string::npos;
    if (says_krnx && !says_zuzi) return krnx;
    if (says_zuzi && !says_krnx) return zuzi;
    return programs;
}

// The programs are grouped apart, so one number in game/ and player/ does not meet. A name of both
// programs enters both groups, and a name with mask 0 enters neither.
std::vector<conflict> find_conflicts(const std::vector<named_address>& names) {
    std::vector<conflict> out;
    for (const unsigned program : {unsigned{krnx}, unsigned{zuzi}}) {
        std::map<std::uint64_t, std::vector<named_address>> by_address;
        for (const named_address& n : names)
            if (n.programs & program) by_address[n.address].push_back(n);
        for (auto& entry : by_address) {
            const std::uint64_t address = entry.first;
            std::vector<named_address>& list = entry.second;
            // Distinct headers are counted, not names: one header may write an address twice.
            std::set<std::string> headers;
            for (const named_address& n : list) headers.insert(n.header);
            if (headers.size() < 2) continue;
            // A runtime name of both programs conflicts once, not per program.
            const bool seen = std::any_of(out.begin(), out.end(), [&](const conflict& c) {
                return c.address == address && c.names.size() == list.size() &&
                       std::equal(c.names.begin(), c.names.end(), list.begin(),
                                  [](const named_address& a, const named_address& b) {
                                      return a.header == b.header && a.line == b.line;
                                  });
            });
            if (!seen) out.push_back({address, list});
        }
    }
    // The krnx results come before the zuzi ones in out, so address order has to be made across
    // the two.
    std::sort(out.begin(), out.end(), [](const conflict& a, const conflict& b) { return a.address < b.address; });
    return out;
}

// Names are appended to what the caller already has. On failure error is set, and names read
// before it stay in the list.
bool scan_tree(const std::filesystem::path& root, const std::vector<std::string>& folders,
               std::vector<named_address>& names, std::string& error) {
    namespace fs = std::filesystem;
    for (const std::string& folder : folders) {
        const fs::path top = root / folder;
        std::error_code ec;
        if (!fs::is_directory(top, ec)) {
            error = "no folder " + top.generic_string();
            return false;
        }
        std::vector<fs::path> headers;
        // A failed step sets ec and ends the loop, so ec is tested after it to tell an error from
        // the end of the folder.
        for (fs::recursive_directory_iterator it(top, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == ".h") headers.push_back(it->path());
        if (ec) {
            error = "cannot read " + top.generic_string() + ": " + ec.message();
            return false;
        }
        // Directory order is unspecified, and sorting makes the order of names in a report
        // repeatable.
        std::sort(headers.begin(), headers.end());
        for (const fs::path& p : headers) {
            std::ifstream in(p, std::ios::binary);
            if (!in) {
                error = "cannot open " + p.generic_string();
                return false;
            }
            std::ostringstream text;
            // An empty file inserts nothing and gives an empty text, hence no names.
            text << in.rdbuf();
            // generic_string gives '/' separators on any platform, which programs_of needs to
            // split off the first folder.
            const std::string relative = fs::relative(p, root).generic_string();
            std::vector<named_address> found = scan_header(text.str(), relative, programs_of(relative));
            names.insert(names.end(), found.begin(), found.end());
        }
    }
    return true;
}

// std::dec is needed after the address, or the line numbers would come out in hexadecimal. The
// text ends without a newline.
std::string describe(const conflict& c) {
    std::ostringstream out;
    out << "0x" << std::hex << c.address << std::dec << " is named in more than one header:";
    for (const named_address& n : c.names) out << "\n    " << n.header << ":" << n.line << " " << n.name;
    return out.str();
}

}  // namespace guest_data_names
