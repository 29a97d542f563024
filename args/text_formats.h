// The pure text formats of the argument code: the VM-OPTIONS text, its tokens and %XX escapes,
// the CLASS-PATH text, the executable's folder and the class-path option. No resource, no process
// state: the folder, the runtime home and the separators come in as parameters.
#pragma once

#include "core/path_conventions.h"
#include "core/result.h"

#include <cstddef>
#include <string>
#include <vector>

inline constexpr char kOptionDelimiter = '\x01';
inline constexpr std::size_t kVmOptionsSizeLimit = 1024; // texts of at most 1023 bytes

// New string with every %XX decoded; a "%" without two hex digits stays as it is.
char* UnescapeToken(const char* token);
// New string with every non-overlapping occurrence of pattern replaced, scanning only the input
// text; null when text is null. A null or empty pattern or a null replacement gives a copy.
char* ReplaceAll(const char* text, const char* pattern, const char* replacement);

// The VM-OPTIONS bytes prepared for splitting: spaces become the 0x01 delimiter, then every "#"
// becomes the executable's folder (its "%" written as "%25" and its 0x01 as "%01", since the
// tokens are decoded after splitting).
// No text without data (a report without text), for 1024 bytes or more, or for a "#" while the
// folder is unknown (executableDirectory null): the last two with the line for standard error,
// after which the launch goes on without the text.
Result<std::string> PrepareVmOptionsText(const void* data, std::size_t size,
                                         const char* executableDirectory);

// The same preparation of a text read already (up to its first NUL byte), without a size limit.
Result<std::string> PrepareVmOptionsUtf8(const std::string& text, const char* executableDirectory);

// The non-empty pieces of a prepared text between 0x01 delimiters, before decoding.
std::vector<std::string> SplitVmOptionsText(const char* text);

struct ClassPathExpansion {
    std::string text;                        // expanded entries, each followed by the separator
    std::vector<std::string> droppedEntries; // "#" entries while the executable's folder is unknown
    // A folder put in for "#" or "@" that holds the path-list separator itself: the entries
    // would split there, so the text is not usable (empty when no folder does).
    std::string folderWithSeparator;
};

// Whether a class path value among the VM-OPTIONS tokens (the word after "-cp" or "-classpath")
// holds folder while folder holds the path-list separator itself: the VM would split the value
// inside the folder, and the pieces after the split would be relative to the current folder.
bool ClassPathValueSplitsFolder(int count, char* const* tokens, const char* folder,
                                char pathListSeparator);

// Whether an element holds nothing but blanks (spaces, tabs, line breaks): the VM would read it
// as a folder relative to the current one.
bool IsBlankElement(const std::string& element);

// Expands the CLASS-PATH bytes: "#" entries are made relative to executableDirectory (null:
// unknown, the entry is dropped rather than resolved against the current folder), "@" entries
// relative to the runtime home, others stay as they are. Blank entries are left out, so a
// CLASS-PATH of blanks counts as none.
ClassPathExpansion ExpandClassPathText(const void* data, std::size_t size,
                                       const char* executableDirectory, const char* runtimeHome,
                                       const PathConventions& conventions);

// "-Djava.class.path=" and the class path text without its empty and blank elements. The text
// itself starts with a separator and a CLASS-PATH text ends with one; the VM reads an empty element
// as the current folder and searches it first, so classes planted there would shadow the
// application's.
std::string ClassPathOptionText(const char* classPath, char pathListSeparator);
