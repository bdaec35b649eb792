#include "host/core/log.h"
#include "host/core/process.h"
#include "host/core/programs.h"

u32 exec_command(const char* command_line) {
    parsed_command command;
    parse_command(command_line, command);
    const dos_program_row* row = find_program_row(command.dos_path);
    if (!row) {
        log_line("no recompiled program %s", command.dos_path);
        return 1;
    }
    // A command that leaves out the extension still runs the program's own file.
    return run_program(row->program, row->dos_path, command.tail);
}
