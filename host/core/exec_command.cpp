#include "host/core/log.h"
#include "host/core/process.h"
#include "host/core/programs.h"

u32 exec_command(const char* command_line) {
    parsed_command command;
    parse_command(command_line, command);
    const program_record* program = find_program_record(command.dos_path);
    if (!program) {
        log_line("no recompiled program %s", command.dos_path);
        return 1;
    }
    return run_program(program, command.dos_path, command.tail);
}
