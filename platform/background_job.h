// A program run in the background after this process has done its work: detached from the
// user's session and streams, at low priority, and followed by a step that publishes its output
// file whole. Used for work that only later launches profit from.
#pragma once

#include "platform/cache_files.h"

#include <string>
#include <vector>

namespace platform {

// Whether this system can run such a job (the Windows build does not yet).
extern const bool kBackgroundJobsAvailable;

struct BackgroundJob {
    std::string program;                // an absolute path, run directly
    std::vector<std::string> arguments; // the arguments after the program's name
    Folder folder;                      // where the output and its inputs lie (stays open)
    std::string output;                 // the file the program writes in folder
    // When the program ended with 0 and its output is a regular file of this user that nobody
    // else may write, it is renamed to publishedPrefix + its size + publishedSuffix.
    std::string publishedPrefix;
    std::string publishedSuffix;
    std::vector<std::string> removeAfter; // names in folder removed once the program has ended
    std::string failureMark; // an empty file made in folder when no output was published
    OwnedFile keepOpen;      // held until the program has ended (a writer's lock)
};

// Starts the job and returns at once; the job takes over keepOpen, which this process lets go
// of. False when it could not be started (keepOpen is then still held in job). Nothing of the
// job reaches this process's standard streams.
[[nodiscard]] bool StartBackgroundJob(BackgroundJob& job);

} // namespace platform
