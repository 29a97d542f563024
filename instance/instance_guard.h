// One instance per application: the first holds the name, later ones hand their arguments over.
#pragma once

#include "platform/instance_channel.h"

#include <cstddef>
#include <vector>

int IsFirstInstance(const char* name);
int InitializeFirstInstance(const char* name);
int NotifyFirstInstance(const char* name, int argc, char** argv);

// The first instance's receiver: its window class, its thread and one hand-off.
void RegisterInstanceWindowClass();
unsigned InstanceWindowThread(void* parameter);
void OnInstanceArguments(const platform::InstanceMessage* copyData);

// The texts of a received block of size bytes (pointers into it); false for a block that does
// not hold what it claims.
bool ParseArgs(const void* block, std::size_t size, std::vector<const char*>* args);

// The first top-level window of a process running an executable of the same file name, or 0.
platform::InstanceWindow FindAppWindow(const char* exePath);
