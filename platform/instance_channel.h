// How launchers of one application find each other. The first launcher claims the
// application's name and serves hand-offs on a thread of its own; a later launcher finds the
// first one's receiver, hands its arguments off and brings the application's window forward.
// Windows: a named mutex, a hidden window of a class named after the application, WM_COPYDATA.
// POSIX: a per-user Unix socket named after the application in a folder only that user can
// open, carrying the same record; there are no application windows to activate.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// A first instance's receiver (or, for activation, an application window) as a plain value;
// 0 is none.
using InstanceWindow = std::intptr_t;

// One received hand-off record: the tag, the size of the data in bytes and the data (valid
// only while the handler runs).
struct InstanceMessage {
    std::uintptr_t tag;
    std::uint32_t size;
    const void* data;
};

// --- Claim -----------------------------------------------------------------------------------

enum class InstanceClaim {
    kClaimed,      // this process holds the name now; on POSIX the receiver already listens
    kHeldByOther,  // a running launcher holds the name (also: one that this user may not open)
    kNotClaimable, // the name could not be made for another reason
    kPlaceNotOwn,  // POSIX: no per-user folder is this user's own (see GetInstancePlace)
};

enum class ClaimPolicy {
    // The first look: a name that exists but that nobody owns (on Windows: a mutex of a launcher
    // that does not own it, or one that is about to make its receiver) counts as held.
    kFirstLook,
    // After hand-offs failed for a while: a name whose holder has ended (an abandoned or
    // released mutex, a socket nobody listens on) is taken over.
    kTakeOverEnded,
};

// Looks whether another launcher holds the name and, when none does, takes it. The decision is
// atomic: of two launchers started together exactly one gets kClaimed. The name stays held
// until the process ends (on Windows by the calling thread, which must live as long as the
// instance runs).
InstanceClaim ClaimInstanceName(const char* name, ClaimPolicy policy);

// Where a claim put the POSIX per-user folder, and the first place passed over on the way with
// the reason ("<path> belongs to another user"); both empty before a claim and on Windows.
struct InstancePlace {
    std::string path;
    std::string passedOver;
};
InstancePlace GetInstancePlace();

// --- Serve -----------------------------------------------------------------------------------

// What the receiver thread reports to its owner. Each is called on the receiver thread with the
// owner's context, which must outlive the serving.
struct HandOffReceiver {
    // The receiver was made (and hidden), or could not be made (receiver 0: the thread ends).
    void (*onReady)(void* context, InstanceWindow receiver);
    // One hand-off arrived; message is null when it came without a readable record. The sender
    // waits until this returns.
    void (*onHandOff)(void* context, const InstanceMessage* message);
    // Fetching the next hand-off failed with this system error code; serving goes on.
    void (*onFetchError)(void* context, std::uint32_t code);
    // Serving ended (the receiver is gone).
    void (*onStopped)(void* context);
    void* context;
};

// Starts a detached thread that makes the hidden receiver for the claimed name and serves
// hand-offs until the process ends. False when the thread cannot start; what the claim
// prepared is then let go, so that no later launcher waits for an answer that never comes.
bool ServeHandOffs(const char* name, const HandOffReceiver& receiver);

// --- Hand off --------------------------------------------------------------------------------

// The first instance's receiver, or 0.
InstanceWindow FindInstanceReceiver(const char* name);
bool IsInstanceReceiverAlive(InstanceWindow receiver);

// Sends one hand-off and returns once the receiver's handler has returned (or the receiver has
// gone). True when the receiver took the record; false when it could not be delivered (the
// receiver went away first), so that the caller may try again.
bool HandOff(InstanceWindow receiver, const InstanceMessage& message);

// --- Activate --------------------------------------------------------------------------------

// Whether a process's executable file name is the one looked for.
using ExecutableNameMatch = bool (*)(const char* executableFileName, const void* context);

// The first top-level window of any process whose executable's file name matches, or 0; POSIX
// has no such windows.
InstanceWindow FindWindowOfExecutable(ExecutableNameMatch matches, const void* context);
void ActivateWindow(InstanceWindow window);

} // namespace platform
