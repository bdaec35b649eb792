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
