// Ownership of a system handle: closed once, when its owner goes, on every path.
#pragma once

#include <utility>

namespace platform {

template <typename Handle, Handle kNone, void (*Close)(Handle)> class UniqueHandle {
  public:
    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : handle_(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, kNone)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other)
            Reset(std::exchange(other.handle_, kNone));
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { Reset(kNone); }

    Handle Get() const { return handle_; }
    explicit operator bool() const { return handle_ != kNone; }

    // Keeps the handle open for good (a library the process goes on using).
    Handle Release() { return std::exchange(handle_, kNone); }

  private:
    void Reset(Handle handle) {
        if (handle_ != kNone)
            Close(handle_);
        handle_ = handle;
    }

    Handle handle_ = kNone;
};

} // namespace platform
