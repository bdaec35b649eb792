// Compiled, never run: two ctest entries compile this file, once as it is,
// with a row of each kind an entry list is built from, which must build, and
// once with KRANX_OTHER_ROW_KIND defined, which adds a row of a kind the lists
// do not know and must not build.
#include "host/core/entry_lists.h"

namespace rows_under_test {
#define ENTRY_LIST "tests/programs/entry_row_kinds.inc"
#include "host/core/declare_entries.h"
}  // namespace rows_under_test
