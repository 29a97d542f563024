// The POSIX stand-in: the socket "<root>/tmp/wendmoor-<uid>/<name>" in a folder only this user
// can open. A short lock beside it makes the decision who is first atomic: under the lock a
// launcher either reaches a listening socket (another instance runs) or binds its own and
// listens before letting go, so a socket left by a launcher that died is taken over and two
// launchers started together never both become first.
//
// On the connection a message is the tag (8 bytes), the size (4 bytes, both little-endian) and
// that many bytes; the receiver answers one byte once its handler has returned.
#include "platform/instance_channel.h"

#include "formats/little_endian.h"
#include "platform/posix/machine_root.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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
constexpr int kReceiveTimeoutSeconds = 10;           // a peer that stalls must not block the rest

int decisionLockFd = -1;   // held while a claim decides who is first
int listeningFd = -1;      // the first instance's socket, kept until the process ends
HandOffReceiver serving{}; // set before the receiver thread starts, never changed after

std::string InstanceFolder() {
    const std::string parent = posix::MachineRoot() + "/tmp";
    // Only for a fresh root (/tmp itself exists): open to every user like /tmp, whatever the
    // umask of the launch that happens to make it.
    if (mkdir(parent.c_str(), 01777) == 0)
        chmod(parent.c_str(), 01777);
    return parent + "/wendmoor-" + std::to_string(geteuid());
}

// The folder, made when missing; empty when it is not a folder of this user that only this user
// can open (someone else may have made it to listen in).
std::string PrivateInstanceFolder() {
    const std::string folder = InstanceFolder();
    mkdir(folder.c_str(), 0700);
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
        (info.st_mode & 077) != 0)
        return {};
    return folder;
}

std::uint64_t Fnv1a(const char* text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (; *text != '\0'; ++text)
        hash = (hash ^ static_cast<unsigned char>(*text)) * 1099511628211ull;
    return hash;
}

// The socket's address; false when even the short form does not fit.
bool SocketAddress(const std::string& folder, const char* name, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    std::string path = folder + "/" + name;
    if (path.size() >= sizeof address->sun_path) {
        char hashed[32];
        std::snprintf(hashed, sizeof hashed, "/%016llx",
                      static_cast<unsigned long long>(Fnv1a(name)));
        path = folder + hashed;
    }
    if (path.empty() || path.size() >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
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

bool SendAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t sent = send(fd, bytes, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

std::size_t ReceiveUpTo(int fd, void* data, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(data);
    std::size_t received = 0;
    while (received < size) {
        const ssize_t got = recv(fd, bytes + received, size - received, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        received += static_cast<std::size_t>(got);
    }
    return received;
}

void ServeConnection(int fd) {
    timeval timeout{kReceiveTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    unsigned char header[kHeaderSize];
    const std::size_t headerBytes = ReceiveUpTo(fd, header, sizeof header);
    if (headerBytes == 0)
        return; // a launcher that only looked whether this instance runs
    if (headerBytes < sizeof header) {
        serving.onHandOff(nullptr);
    } else {
        const std::uint64_t tag = ReadLittleEndian(header, 8);
        const auto size = static_cast<std::uint32_t>(ReadLittleEndian(header + 8, 4));
        std::vector<unsigned char> data;
        bool complete = size <= kLargestMessage;
        if (complete) {
            data.resize(size);
            complete = ReceiveUpTo(fd, data.data(), size) == size;
        }
        const InstanceMessage message{static_cast<std::uintptr_t>(tag), complete ? size : 0,
                                      complete ? data.data() : nullptr};
        serving.onHandOff(&message);
    }
    const unsigned char done = 1;
    SendAll(fd, &done, 1);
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
            serving.onFetchError(static_cast<std::uint32_t>(errno));
            usleep(50 * 1000); // e.g. out of descriptors: give the process time to recover
            continue;
        }
        ServeConnection(connection);
        close(connection);
    }
}

void* InstanceWindowThread(void*) {
    const InstanceWindow receiver = listeningFd > 0 ? listeningFd : 0;
    serving.onReady(receiver);
    if (receiver == 0)
        return nullptr;
    RunAcceptLoop();
    serving.onStopped();
    return nullptr;
}

enum class NameLookup { kFree, kHeld };

// Looks for a running instance under the decision lock; a free name keeps the lock held, so
// that binding the socket (BindReceiver) completes the decision.
NameLookup LookUpName(const char* name) {
    const std::string folder = PrivateInstanceFolder();
    sockaddr_un address;
    if (folder.empty() || !SocketAddress(folder, name, &address))
        return NameLookup::kFree;
    const std::string lockPath = std::string(address.sun_path) + ".lock";
    decisionLockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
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
    const std::string folder = PrivateInstanceFolder();
    sockaddr_un address;
    if (folder.empty() || !SocketAddress(folder, name, &address)) {
        ReleaseDecisionLock();
        return InstanceClaim::kNotClaimable;
    }
    // Nobody answered on the name under the lock, so a socket file there is left over.
    if (decisionLockFd >= 0)
        unlink(address.sun_path);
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

InstanceClaim ClaimInstanceName(const char* name) {
    if (LookUpName(name) == NameLookup::kHeld)
        return InstanceClaim::kHeldByOther;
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
    const std::string folder = PrivateInstanceFolder();
    sockaddr_un address;
    if (folder.empty() || !SocketAddress(folder, name, &address))
        return 0;
    const int fd = ConnectTo(address);
    return fd > 0 ? fd : 0;
}

bool IsInstanceReceiverAlive(InstanceWindow window) {
    return window > 0;
}

void HandOff(InstanceWindow window, const InstanceMessage& message) {
    const int fd = static_cast<int>(window);
    unsigned char header[kHeaderSize];
    StoreLittleEndian(header, message.tag, 8);
    StoreLittleEndian(header + 8, message.size, 4);
    if (SendAll(fd, header, sizeof header) && SendAll(fd, message.data, message.size)) {
        shutdown(fd, SHUT_WR);
        unsigned char done = 0;
        ReceiveUpTo(fd, &done, 1); // returns when the handler is done or the peer has gone
    }
    close(fd);
}

InstanceWindow FindWindowOfExecutable(const char*) {
    return 0;
}

void ActivateWindow(InstanceWindow) {}

} // namespace platform
