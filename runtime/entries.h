#pragma once
// Slots and guest addresses of the recompiled functions of the guest C run-time library of both programs.
#include "host/core/entry_lists.h"

#define ENTRY_LIST "runtime/entries.inc"
#include "host/core/declare_entries.h"
