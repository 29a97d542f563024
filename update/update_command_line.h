// The two command lines the update client is started with. No field is quoted; fields are
// joined by single blanks, exactly as the client expects them.
#pragma once

#include <string>

// The formatted part of a line (everything before the appended text) keeps at most this many
// bytes; a longer one is cut there, or before, at the start of the character the limit splits.
inline constexpr std::size_t kUpdateLineFormattedLimit = 1023;

struct UpdateLineFields {
    const char* clientPath;
    const char* baseName;   // the executable's file name without folder and extension
    const char* updatePath; // as stored, no trimming
    const char* directory;  // the executable's folder, ending with a separator
    char separator;         // the folder separator between directory and base name
};

// "<client> <base> <update> <directory>" then " -check".
std::string BuildUpdateCheckLine(const UpdateLineFields& fields);

// "<client> <base> <update> <directory> <directory><separator><base>" then " <argument>" for
// each application argument.
std::string BuildUpdateApplyLine(const UpdateLineFields& fields, int count,
                                 const char* const* arguments);
