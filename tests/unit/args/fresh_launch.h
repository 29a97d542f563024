// What a launch has before the first argument pass: no switches, an empty option list and the
// fresh 260-byte class path. Tests of the argument code derive from it.
#pragma once

#include "args/command_line.h"
#include "args/option_list.h"
#include "core/diagnostics.h"

#include <gtest/gtest.h>

class FreshLaunch : public ::testing::Test {
  protected:
    void SetUp() override {
        EnableTrace(false);
        EnableDebugTrace(false);
    }

    OptionList options;
    LaunchSwitches switches;
};
