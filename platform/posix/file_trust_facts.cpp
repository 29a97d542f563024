#include "platform/file_trust_facts.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileTrustFacts ReadFileWithTrustFacts(const char* path, std::size_t maxSize, std::string* bytes) {
    FileTrustFacts facts;
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        facts.symbolicLink = errno == ELOOP;
        facts.opened = facts.symbolicLink;
        return facts;
    }
    facts.opened = true;
    struct stat status;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        facts.regularFile = true;
        facts.ownerIsUser = status.st_uid == geteuid();
        facts.ownerIsAdministrators = status.st_uid == 0;
        facts.othersMayWrite = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        facts.tooLarge = static_cast<std::size_t>(status.st_size) > maxSize;
        if (!facts.tooLarge) {
            // One byte more than the limit shows a file that grew since fstat.
            std::string data(maxSize + 1, '\0');
            std::size_t filled = 0;
            ssize_t count = 0;
            while (filled < data.size() &&
                   (count = read(fd, data.data() + filled, data.size() - filled)) > 0)
                filled += static_cast<std::size_t>(count);
            facts.tooLarge = filled > maxSize;
            if (count < 0)
                facts.opened = false;
            data.resize(filled);
            *bytes = std::move(data);
        }
    }
    close(fd);
    return facts;
}

} // namespace platform
