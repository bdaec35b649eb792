#pragma once
// Collects the log lines written while it lives.
#include <string>
#include <vector>

class log_capture {
public:
    log_capture();
    ~log_capture();
    const std::vector<std::string>& lines() const;
    bool contains(const std::string& line) const;
};

// The text as a regular expression that matches it and nothing else (for
// death tests that look for a logged or printed line).
std::string regex_literal(const std::string& text);
