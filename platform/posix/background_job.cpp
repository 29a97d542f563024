#include "platform/background_job.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

const bool kBackgroundJobsAvailable = true;

namespace {

// Nice value of the job: it competes with nothing the user waits for.
constexpr int kJobNiceness = 10;

int Fd(const Folder& folder) {
    return static_cast<int>(folder.handle);
}

// Closes every descriptor from first on (close_range where the kernel has it).
void CloseDescriptorsFrom(int first) {
#ifdef SYS_close_range
    if (syscall(SYS_close_range, static_cast<unsigned>(first), ~0U, 0) == 0)
        return;
#endif
    const long limit = sysconf(_SC_OPEN_MAX);
    for (int fd = first; fd < (limit > 0 ? limit : 1024); ++fd)
        close(fd);
}

// Everything below runs in a child of a process that may have other threads: only calls that
// are safe there (no allocation, no locks), on texts made before the fork.
void AppendDecimal(char* text, std::size_t capacity, unsigned long long value) {
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    std::size_t length = std::strlen(text);
    while (count > 0 && length + 1 < capacity)
        text[length++] = digits[--count];
    text[length] = '\0';
}

// The output, made by this user's own program in a folder of the user's own, is closed to
// others on the open descriptor whatever the umask made it.
bool IsOwnWholeFile(int fd, struct stat* status) {
    return fstat(fd, status) == 0 && S_ISREG(status->st_mode) && status->st_uid == geteuid() &&
           status->st_nlink == 1 && status->st_size > 0 && fchmod(fd, 0400) == 0;
}

struct PreparedJob {
    std::vector<char*> argv;
    int folder = -1;
    const char* output = nullptr;
    std::vector<char> published; // room for the prefix, the size and the suffix
    const char* suffix = nullptr;
    std::vector<const char*> removeAfter;
    const char* failureMark = nullptr;
};

[[noreturn]] void RunJob(const PreparedJob& job, int lock) {
    setsid();
    setpriority(PRIO_PROCESS, 0, kJobNiceness);
    const int null = open("/dev/null", O_RDWR);
    for (int stream = 0; stream <= 2; ++stream)
        if (null >= 0 && null != stream)
            dup2(null, stream);
    // Keep only the streams, the folder and the lock: descriptors of the application (its pipes
    // above all) must not be held open by the job.
    int keep = 3;
    if (dup2(job.folder, keep) < 0)
        _exit(1);
    const int folder = keep++;
    if (lock >= 0 && dup2(lock, keep) >= 0)
        ++keep;
    CloseDescriptorsFrom(keep);

    const pid_t worker = fork();
    if (worker == 0) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int signal : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD})
            std::signal(signal, SIG_DFL);
        CloseDescriptorsFrom(3);
        execve(job.argv[0], job.argv.data(), environ);
        _exit(127);
    }
    int status = 0;
    bool succeeded = false;
    if (worker > 0) {
        pid_t waited;
        do {
            waited = waitpid(worker, &status, 0);
        } while (waited < 0 && errno == EINTR);
        succeeded = waited == worker && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    const int made = openat(folder, job.output, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat madeStatus {};
    if (succeeded && made >= 0 && IsOwnWholeFile(made, &madeStatus)) {
        char* published = const_cast<char*>(job.published.data());
        AppendDecimal(published, job.published.size(),
                      static_cast<unsigned long long>(madeStatus.st_size));
        std::strncat(published, job.suffix, job.published.size() - std::strlen(published) - 1);
        succeeded = renameat(folder, job.output, folder, published) == 0;
    } else {
        succeeded = false;
    }
    if (!succeeded) {
        unlinkat(folder, job.output, 0);
        if (job.failureMark != nullptr && job.failureMark[0] != '\0') {
            const int mark = openat(folder, job.failureMark,
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (mark >= 0)
                close(mark);
        }
    }
    if (made >= 0)
        close(made);
    for (const char* name : job.removeAfter)
        unlinkat(folder, name, 0);
    _exit(0);
}

} // namespace

bool StartBackgroundJob(BackgroundJob& job) {
    if (job.folder.handle < 0 || job.program.empty() || job.program[0] != '/')
        return false;
    std::vector<std::string> words;
    words.reserve(job.arguments.size() + 1);
    words.push_back(job.program);
    words.insert(words.end(), job.arguments.begin(), job.arguments.end());
    PreparedJob prepared;
    for (std::string& word : words)
        prepared.argv.push_back(word.data());
    prepared.argv.push_back(nullptr);
    prepared.folder = Fd(job.folder);
    prepared.output = job.output.c_str();
    prepared.published.assign(job.publishedPrefix.begin(), job.publishedPrefix.end());
    prepared.published.resize(job.publishedPrefix.size() + 24 + job.publishedSuffix.size() + 1);
    prepared.suffix = job.publishedSuffix.c_str();
    for (const std::string& name : job.removeAfter)
        prepared.removeAfter.push_back(name.c_str());
    prepared.failureMark = job.failureMark.c_str();

    const pid_t job_process = fork();
    if (job_process < 0)
        return false;
    if (job_process == 0)
        RunJob(prepared, static_cast<int>(job.keepOpen.Get()));
    // The job holds its own copy of the lock; this process lets go of its one.
    job.keepOpen = OwnedFile();
    return true;
}

} // namespace platform
