// One instance per application: the first holds the name, later ones hand their arguments over.
#pragma once

#include "platform/instance_channel.h"

#include <cstddef>
#include <vector>

// Claims the application's name: true for the first instance.
bool IsFirstInstance(const char* name);
// The first instance serves later launchers' hand-offs on a thread of its own; false (reported)
// when that thread cannot start.
bool InitializeFirstInstance(const char* name);
// A later instance hands its arguments to the first one and brings the application forward;
// false when no first instance answers.
bool NotifyFirstInstance(const char* name, int argc, char** argv);

// One hand-off received by the first instance: the arguments go to initSingleApplication.
void OnInstanceArguments(const platform::InstanceMessage* copyData);

// The texts of a received block of size bytes (pointers into it); false for a block that does
// not hold what it claims.
bool ParseArgs(const void* block, std::size_t size, std::vector<const char*>* args);

// The first top-level window of a process running an executable of the same file name, or 0.
platform::InstanceWindow FindAppWindow(const char* exePath);
