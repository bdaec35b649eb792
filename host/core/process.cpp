#include "host/core/process.h"

process_record* current_process = nullptr;
u32 exit_code = 0;
