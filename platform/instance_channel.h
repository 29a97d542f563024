// How launchers of one application find each other: a name that marks the running first
// instance, a receiver owned by a thread of the first instance, and one message per hand-off.
// Windows: a named mutex, a hidden window of a class named after the application and
// WM_COPYDATA. POSIX: a per-user Unix socket named after the application in a folder only that
// user can open, carrying the same record.
#pragma once

#include <cstdint>

namespace platform {

// A window (or, on POSIX, a connection) as a plain value; 0 is none.
using InstanceWindow = std::intptr_t;

// One received hand-off record: the tag, the size of the data in bytes and the data (valid
// only while the handler runs).
struct InstanceMessage {
    std::uintptr_t tag;
    std::uint32_t size;
    const void* data;
};

enum class MutexOpenResult {
    kOpened,       // another launcher holds the name
    kAccessDenied, // the name exists but this process may not open it
    kAbsent,
};

enum class MutexCreateResult {
    kCreated,
    kAlreadyExists, // made by another launcher in the meantime (or not ours to open)
    kFailed,        // could not be made for another reason
};

// Opens an existing name; the handle is kept until the process ends.
MutexOpenResult OpenInstanceMutex(const char* name);

// Creates the name after OpenInstanceMutex found none; the handle is kept until the process
// ends. On POSIX the receiver's socket is bound and listening once this returns kCreated, so a
// launcher that finds the name also finds the receiver.
MutexCreateResult CreateInstanceMutex(const char* name);

// Called on the receiver thread for each message that arrives (message is null when it came
// without a readable record).
using InstanceMessageHandler = void (*)(const InstanceMessage* message);
// Called by the message loop when fetching a message failed, with the system error code.
using InstanceFetchErrorHandler = void (*)(std::uint32_t code);

// Registers the receiver's window class under the name, routing messages to the handler.
void RegisterInstanceWindowClass(const char* name, InstanceMessageHandler handler);

// Starts a detached thread running body through the runtime library's thread start.
bool StartInstanceThread(unsigned (*body)(void*));

// The receiver thread could not be started: let go of what CreateInstanceMutex prepared for it
// so that no later launcher waits for an answer that never comes.
void AbandonInstanceReceiver();

// On the receiver thread: creates the hidden receiver of the registered class; 0 on failure.
InstanceWindow CreateInstanceWindow(const char* name);
void HideInstanceWindow(InstanceWindow window);

// Runs the receiver thread's message loop; returns the quit message's value.
unsigned RunInstanceMessageLoop(InstanceFetchErrorHandler onFetchError);

// The second instance's side: the first instance's receiver, or 0.
InstanceWindow FindInstanceWindow(const char* name);
bool IsInstanceWindow(InstanceWindow window);

// Sends one message and returns once the receiver's handler has returned.
void SendInstanceMessage(InstanceWindow window, const InstanceMessage& message);

// The first top-level window of any process whose executable has this file name (compared
// ignoring ASCII case), or 0; POSIX has no such windows.
InstanceWindow FindWindowOfExecutable(const char* fileName);
void ActivateWindow(InstanceWindow window);

} // namespace platform
