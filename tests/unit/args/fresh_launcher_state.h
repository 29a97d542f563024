// A launcher state as a launch has it before the first argument pass: no switches, an empty
// option list and the fresh 260-byte class path. Tests of the argument code derive from it.
#pragma once

#include "args/option_list.h"
#include "core/diagnostics.h"
#include "core/launcher_state.h"

#include <gtest/gtest.h>

#include <cstdlib>

class FreshLauncherState : public ::testing::Test {
  protected:
    void SetUp() override {
        launcherState.options = nullptr;
        launcherState.optionCount = 0;
        launcherState.optionCapacity = 0;
        launcherState.classPath = static_cast<char*>(std::calloc(kInitialClassPathCapacity, 1));
        launcherState.classPathCapacity = kInitialClassPathCapacity;
        launcherState.publicJreAllowed = false;
        launcherState.agentMode = false;
        launcherState.dpiAware = false;
        launcherState.requiredJreVersion = nullptr;
        EnableTrace(false);
        EnableDebugTrace(false);
    }

    void TearDown() override {
        std::free(launcherState.options);
        launcherState.options = nullptr;
        std::free(launcherState.classPath);
        launcherState.classPath = nullptr;
    }
};
