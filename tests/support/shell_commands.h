#pragma once
// Real tools run from the tests through the shell (ImageMagick, genisoimage,
// isoinfo, sha1sum), with TZ=UTC so that their dates do not depend on the machine.
#include <string>

// The text in single quotes, safe as one shell word.
std::string shell_quote(const std::string& text);
// Runs a command line; its exit status, or -1 when it did not exit normally.
int run_command(const std::string& command);
// Runs a command line and returns what it printed on standard output.
std::string command_output(const std::string& command);
