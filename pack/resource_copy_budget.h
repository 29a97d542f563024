// The readers copy every resource out of the image. In a damaged or hostile image many entries
// may name the same bytes, and copying each of them would take many times the file's size; the
// copies together may therefore hold no more bytes than the file itself.
#pragma once

#include <cstdint>

class ResourceCopyBudget {
  public:
    explicit ResourceCopyBudget(std::uint64_t fileSize) : left_(fileSize) {}

    // False when a copy of that size would exceed what the file can hold without sharing.
    bool Take(std::uint64_t size) {
        if (size > left_)
            return false;
        left_ -= size;
        return true;
    }

  private:
    std::uint64_t left_;
};
