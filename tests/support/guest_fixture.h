#pragma once
// A fresh guest machine for a test: zeroed guest memory made current, cleared
// registers, the cycle budget at its start value, no current process.
#include <gtest/gtest.h>

#include "host/core/guest.h"

class guest_fixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Allocates zeroed guest memory (64 MiB + 16) and makes it current.
void allocate_guest_memory();
void free_guest_memory();
