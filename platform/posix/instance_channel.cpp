// The POSIX stand-in: the socket "<folder>/<name>" in a per-user folder only this user can open:
// $XDG_RUNTIME_DIR/wendmoor when the session has one, else <root>/tmp/wendmoor-<uid>, and when
// that is not this user's own (someone else made it first) <user cache folder>/wendmoor. The folder
// is opened once and checked on the handle; sockets are named through /proc/self/fd/<folder>/,
// so that a long folder path still fits a socket address and the checked folder is the one used.
// A short lock beside the socket makes the decision who is first atomic: under the lock a
// launcher either reaches a listening socket (another instance runs) or binds its own and
// listens before letting go, so a socket left by a launcher that died is taken over and two
// launchers started together never both become first.
//
// On the connection a message is the tag (8 bytes), the size (4 bytes, both little-endian) and
// that many bytes; the receiver answers one byte once its handler has returned. Only peers of
// this user are served, and a record must arrive whole within one deadline.
#include "platform/instance_channel.h"

#include "platform/app_data.h"
#include "platform/little_endian.h"
#include "platform/posix/machine_root.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

constexpr std::size_t kHeaderSize = 12;
constexpr std::uint32_t kLargestMessage = 16u << 20; // far beyond any command line
// A record must arrive whole within this time, so that a peer that stalls (or sends a byte now
// and then) cannot hold up the hand-offs behind it; the sender keeps the same deadline.
constexpr auto kRecordDeadline = std::chrono::seconds(10);
// How long a sender waits for the answer that the first instance's handler has returned.
constexpr auto kAnswerDeadline = std::chrono::seconds(60);
constexpr std::size_t kLongestPlainSocketName = 64;

using Clock = std::chrono::steady_clock;

int instanceFolderFd = -1;   // the checked per-user folder, opened once
int decisionLockFd = -1;     // held while a claim decides who is first
int listeningFd = -1;        // the first instance's socket, kept until the process ends
HandOffReceiver serving{};   // set before the receiver thread starts, never changed after
InstancePlace instancePlace; // where the folder is, set with instanceFolderFd

std::string MachineTmpPlace() {
    const std::string parent = posix::MachineRoot() + "/tmp";
    // Only for a fresh root (/tmp itself exists): open to every user like /tmp, whatever the
    // umask of the launch that happens to make it.
    if (mkdir(parent.c_str(), 01777) == 0)
        chmod(parent.c_str(), 01777);
    return parent + "/wendmoor-" + std::to_string(geteuid());
}

// The places the folder may be, in order of preference: the session's runtime folder, the
// machine's /tmp, and, where another user holds the name in /tmp first, the user's own cache
// folder, which nobody else can make.
std::vector<std::string> InstanceFolderPlaces() {
    std::vector<std::string> places;
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDir != nullptr && runtimeDir[0] == '/')
        places.push_back(std::string(runtimeDir) + "/wendmoor");
    places.push_back(MachineTmpPlace());
    if (const std::optional<std::string> cache = UserCacheFolder()) {
        mkdir(cache->c_str(), 0700); // $HOME/.cache of a fresh account
        places.push_back(*cache + "/wendmoor");
    }
    return places;
}

// The folder at path, made when missing and checked on its handle: a folder of this user that
// nobody else may enter (one of this user's own that others may enter is closed first). -1 with
// the reason when it is not.
int OpenOwnFolder(const std::string& path, const char** why) {
    mkdir(path.c_str(), 0700);
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *why =
            errno == ELOOP || errno == ENOTDIR ? "is a link or not a folder" : "cannot be opened";
        return -1;
    }
    struct stat info {};
    *why = nullptr;
    if (fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode))
        *why = "cannot be inspected";
    else if (info.st_uid != geteuid())
        *why = "belongs to another user";
    else if ((info.st_mode & 077) != 0 && fchmod(fd, 0700) != 0)
        *why = "cannot be closed to other users";
    if (*why == nullptr)
        return fd;
    close(fd);
    return -1;
}

// The per-user folder, opened once: the first place that serves. -1 when none does (someone
// else made each of them, to listen in or to switch single instance off).
int InstanceFolder() {
    if (instanceFolderFd >= 0)
        return instanceFolderFd;
    std::string passedOver;
    for (const std::string& path : InstanceFolderPlaces()) {
        const char* why = nullptr;
        const int fd = OpenOwnFolder(path, &why);
        if (fd >= 0) {
            instanceFolderFd = fd;
            instancePlace = {path, passedOver};
            return fd;
        }
        if (passedOver.empty())
            passedOver = path + " " + why;
    }
    instancePlace = {"", passedOver};
    return -1;
}

std::uint64_t Fnv1a(const char* text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (; *text != '\0'; ++text)
        hash = (hash ^ static_cast<unsigned char>(*text)) * 1099511628211ull;
    return hash;
}

// The socket's file name in the folder: the application's name, or a short hash of it for a
// name too long (or not a plain file name).
std::string SocketName(const char* name) {
    if (std::strlen(name) <= kLongestPlainSocketName && std::strchr(name, '/') == nullptr &&
        name[0] != '\0' && name[0] != '.')
        return name;
    char hashed[32];
    std::snprintf(hashed, sizeof hashed, "%016llx", static_cast<unsigned long long>(Fnv1a(name)));
    return hashed;
}

// The socket's address, through the open folder; false when the folder is not usable.
bool SocketAddress(const char* name, sockaddr_un* address) {
    const int folder = InstanceFolder();
    if (folder < 0)
        return false;
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    const int length = std::snprintf(address->sun_path, sizeof address->sun_path,
                                     "/proc/self/fd/%d/%s", folder, SocketName(name).c_str());
    return length > 0 && static_cast<std::size_t>(length) < sizeof address->sun_path;
}

bool PeerIsThisUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

// Milliseconds left until the deadline, at least 0.
int MillisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until fd is ready for events or the deadline has passed.
bool WaitReady(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = poll(&entry, 1, MillisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}

// Keeps descriptor 0 free for standard input, so that 0 can mean "no window".
int AwayFromZero(int fd) {
    if (fd != 0)
        return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 1);
    close(fd);
    return moved;
}

int ConnectTo(const sockaddr_un& address) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return AwayFromZero(fd);
}

void ReleaseDecisionLock() {
    if (decisionLockFd >= 0)
        close(decisionLockFd); // also releases the lock
    decisionLockFd = -1;
}

bool SendAll(int fd, const void* data, std::size_t size, Clock::time_point deadline) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        if (!WaitReady(fd, POLLOUT, deadline))
            return false;
        const ssize_t sent = send(fd, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (sent <= 0)
            return false;
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// Receives until size bytes have come, the peer has closed or the deadline has passed.
std::size_t ReceiveUpTo(int fd, void* data, std::size_t size, Clock::time_point deadline) {
    auto* bytes = static_cast<unsigned char*>(data);
    std::size_t received = 0;
    while (received < size) {
        if (!WaitReady(fd, POLLIN, deadline))
            break;
        const ssize_t got = recv(fd, bytes + received, size - received, MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            break;
        received += static_cast<std::size_t>(got);
    }
    return received;
}

void ServeConnection(int fd) {
    if (!PeerIsThisUser(fd))
        return;
    const Clock::time_point deadline = Clock::now() + kRecordDeadline;
    unsigned char header[kHeaderSize];
    const std::size_t headerBytes = ReceiveUpTo(fd, header, sizeof header, deadline);
    if (headerBytes == 0)
        return; // a launcher that only looked whether this instance runs
    if (headerBytes < sizeof header) {
        serving.onHandOff(serving.context, nullptr);
    } else {
        const std::uint64_t tag = ReadLittleEndian(header, 8);
        const auto size = static_cast<std::uint32_t>(ReadLittleEndian(header + 8, 4));
        std::vector<unsigned char> data;
        bool complete = size <= kLargestMessage;
        if (complete) {
            data.resize(size);
            complete = ReceiveUpTo(fd, data.data(), size, deadline) == size;
        }
        const InstanceMessage message{static_cast<std::uintptr_t>(tag), complete ? size : 0,
                                      complete ? data.data() : nullptr};
        serving.onHandOff(serving.context, &message);
    }
    const unsigned char done = 1;
    SendAll(fd, &done, 1, Clock::now() + kRecordDeadline);
}

// Serves one connection after the other until the socket is gone.
void RunAcceptLoop() {
    for (;;) {
        const int connection = accept4(listeningFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EBADF || errno == EINVAL)
                return; // the socket is gone: nothing more can arrive
            serving.onFetchError(serving.context, static_cast<std::uint32_t>(errno));
            usleep(50 * 1000); // e.g. out of descriptors: give the process time to recover
            continue;
        }
        ServeConnection(connection);
        close(connection);
    }
}

void* InstanceWindowThread(void*) {
    const InstanceWindow receiver = listeningFd > 0 ? listeningFd : 0;
    serving.onReady(serving.context, receiver);
    if (receiver == 0)
        return nullptr;
    RunAcceptLoop();
    serving.onStopped(serving.context);
    return nullptr;
}

enum class NameLookup { kFree, kHeld, kUnusable };

// Looks for a running instance under the decision lock; a free name keeps the lock held, so
// that binding the socket (BindReceiver) completes the decision.
NameLookup LookUpName(const char* name) {
    sockaddr_un address;
    if (!SocketAddress(name, &address))
        return NameLookup::kUnusable;
    const std::string lockName = SocketName(name) + ".lock";
    decisionLockFd =
        openat(InstanceFolder(), lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (decisionLockFd >= 0 && flock(decisionLockFd, LOCK_EX) != 0)
        ReleaseDecisionLock();
    const int probe = ConnectTo(address);
    if (probe >= 0)
        close(probe);
    if (probe >= 0 || errno == EACCES || errno == EPERM) {
        ReleaseDecisionLock();
        return NameLookup::kHeld; // a running instance, or a socket this user may not reach
    }
    return NameLookup::kFree; // the lock stays held until the socket listens
}

InstanceClaim BindReceiver(const char* name) {
    sockaddr_un address;
    if (!SocketAddress(name, &address)) {
        ReleaseDecisionLock();
        return InstanceClaim::kNotClaimable;
    }
    // Nobody answered on the name under the lock, so a socket file there is left over.
    if (decisionLockFd >= 0)
        unlinkat(InstanceFolder(), SocketName(name).c_str(), 0);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    InstanceClaim result = InstanceClaim::kNotClaimable;
    if (fd >= 0) {
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            result =
                errno == EADDRINUSE ? InstanceClaim::kHeldByOther : InstanceClaim::kNotClaimable;
        else if (listen(fd, SOMAXCONN) == 0)
            result = InstanceClaim::kClaimed;
    }
    if (result == InstanceClaim::kClaimed) {
        listeningFd = AwayFromZero(fd);
    } else if (fd >= 0) {
        close(fd);
    }
    ReleaseDecisionLock();
    return result;
}

} // namespace

InstancePlace GetInstancePlace() {
    return instancePlace;
}

InstanceClaim ClaimInstanceName(const char* name, ClaimPolicy) {
    switch (LookUpName(name)) {
    case NameLookup::kHeld:
        return InstanceClaim::kHeldByOther;
    case NameLookup::kUnusable:
        return InstanceClaim::kPlaceNotOwn;
    case NameLookup::kFree:
        break;
    }
    return BindReceiver(name);
}

bool ServeHandOffs(const char*, const HandOffReceiver& receiver) {
    serving = receiver;
    pthread_attr_t attributes;
    bool started = pthread_attr_init(&attributes) == 0;
    if (started) {
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        pthread_t thread;
        started = pthread_create(&thread, &attributes, InstanceWindowThread, nullptr) == 0;
        pthread_attr_destroy(&attributes);
    }
    // Connections would wait in the backlog for an accept that never comes.
    if (!started && listeningFd > 0) {
        close(listeningFd);
        listeningFd = -1;
    }
    return started;
}

InstanceWindow FindInstanceReceiver(const char* name) {
    sockaddr_un address;
    if (!SocketAddress(name, &address))
        return 0;
    const int fd = ConnectTo(address);
    if (fd > 0 && PeerIsThisUser(fd))
        return fd;
    if (fd >= 0)
        close(fd);
    return 0;
}

bool IsInstanceReceiverAlive(InstanceWindow window) {
    return window > 0;
}

bool HandOff(InstanceWindow window, const InstanceMessage& message) {
    const int fd = static_cast<int>(window);
    unsigned char header[kHeaderSize];
    StoreLittleEndian(header, message.tag, 8);
    StoreLittleEndian(header + 8, message.size, 4);
    const Clock::time_point deadline = Clock::now() + kRecordDeadline;
    bool delivered = SendAll(fd, header, sizeof header, deadline) &&
                     SendAll(fd, message.data, message.size, deadline);
    if (delivered) {
        shutdown(fd, SHUT_WR);
        // The answer comes once the handler has returned. A receiver that ends before it
        // answers may not have handled the record (it may have been ending already): that
        // counts as not delivered. One that is still busy at the deadline has the record.
        unsigned char done = 0;
        const Clock::time_point answerDeadline = Clock::now() + kAnswerDeadline;
        delivered =
            ReceiveUpTo(fd, &done, 1, answerDeadline) == 1 || MillisecondsLeft(answerDeadline) == 0;
    }
    close(fd);
    return delivered;
}

InstanceWindow FindWindowOfExecutable(ExecutableNameMatch, const void*) {
    return 0;
}

void ActivateWindow(InstanceWindow) {}

} // namespace platform
