#include "platform/background_job.h"

namespace platform {

// Not yet: a detached process here would need its own way to publish its output, and the
// launcher keeps the Windows launch as it was.
const bool kBackgroundJobsAvailable = false;

bool StartBackgroundJob(BackgroundJob&) {
    return false;
}

} // namespace platform
