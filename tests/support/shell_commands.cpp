/*
 * Runs command lines through the platform's shell, each with the environment prefix in front;
 * shell_quote prepares single arguments for them.
 */
#include "tests/support/shell_commands.h"

#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#define kranx_popen _popen
#define kranx_pclose _pclose
constexpr const char* environment = "";
#else
#include <sys/wait.h>
#define kranx_popen popen
#define kranx_pclose pclose
// The trailing space separates the assignment from the command; it covers only the first command
// of a line.
constexpr const char* environment = "TZ=UTC ";
#endif

std::string shell_quote(const std::string& text) {
    std::string quoted = "'";
    // A single quote cannot stand inside single quotes, so each one closes the string, adds an
    // escaped quote and reopens it: it's becomes 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

int run_command(const std::string& command) {
    const int status = std::system((environment + command).c_str());
#if defined(_WIN32)
    return status;
#else
    // system returns a wait status, not the exit code itself; a command ended by a signal gives
    // -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

std::string command_output(const std::string& command) {
    std::string output;
    FILE* pipe = kranx_popen((environment + command).c_str(), "r");
    // A pipe that cannot be opened looks the same to the caller as a command that printed nothing.
    if (!pipe) return output;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    kranx_pclose(pipe);
    return output;
}
