/*
 * Registers one log observer while a log_capture lives and gathers the lines in a list shared by
 * the whole process. A new capture empties that list and the destructor detaches the observer, so
 * two captures must not overlap.
 */
#include "tests/support/log_capture.h"

#include <algorithm>
#include <cstring>

#include "host/shell/platform.h"

namespace {
std::vector<std::string> captured;
void observe(const char* line) { captured.emplace_back(line); }
}  // namespace

log_capture::log_capture() {
    captured.clear();
    set_log_observer(observe);
}

log_capture::~log_capture() { set_log_observer(nullptr); }

const std::vector<std::string>& log_capture::lines() const { return captured; }

bool log_capture::contains(const std::string& line) const {
    return std::find(captured.begin(), captured.end(), line) != captured.end();
}

std::string regex_literal(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (std::strchr("\\.[]()*+?{}|^$", c)) out += '\\';
        out += c;
    }
    return out;
}
