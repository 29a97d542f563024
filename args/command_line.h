// Sorting a word list into launcher switches, VM options, class path entries and leftovers.
#pragma once

// On success count and words are replaced by the leftover words; on failure they are untouched
// and status holds the exit code (1).
bool ParseArguments(int* count, char*** words, int* status);
bool IsKnownVmOption(const char* word);
