// The options handed to the VM, in the order they were added, and the class path that becomes
// the last of them. The launch sequence owns one list; the VM reads it when it is created.
#pragma once

#include "core/result.h"

#include <jni.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

inline constexpr int kInitialClassPathCapacity = 260;

class OptionList {
  public:
    // The VM reads text until it has been created: the caller keeps it alive and unchanged.
    void AddOption(const char* text, void* extraInfo);
    void AddOptions(int count, char** texts);
    // Adds an option whose text the list keeps itself.
    void AddOwnedOption(std::string text);

    // Appends the path-list separator and the entry to the class path text.
    void AddClassPath(const char* entry);
    // Adds "-Djava.class.path=..." made from the class path text, without its empty elements.
    // When no element is left the VM would take an empty class path for the working folder, so
    // it is given the null device, which it cannot read: the error line that says so (the
    // launch goes on).
    Status AddClassPathOption();

    JavaVMOption* Options() { return options_.data(); }
    const JavaVMOption& operator[](int index) const { return options_[index]; }
    int Count() const { return static_cast<int>(options_.size()); }
    // The room of the option array: 4 at first, doubled whenever it is full.
    int Capacity() const { return capacity_; }

    const std::string& ClassPath() const { return classPath_; }
    // The room the class path text has, as the traces report it: the text and its terminator
    // always fit strictly below it.
    std::int32_t ClassPathCapacity() const { return classPathCapacity_; }

  private:
    std::vector<JavaVMOption> options_;
    int capacity_ = 0;
    std::string classPath_;
    std::int32_t classPathCapacity_ = kInitialClassPathCapacity;
    std::deque<std::string> ownedTexts_; // texts the list made itself (the class-path option)
};
