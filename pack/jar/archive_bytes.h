// The bytes of a zip archive as the jar reader sees them: a buffer, or the archive's file read
// where the reader looks (its end records, central directory and manifest), so that a large jar
// is never held whole. Every read is bounds-checked as those of byte_view.h, with the same
// messages.
#pragma once

#include "pack/byte_view.h"
#include "pack/input_file.h"

#include <cstdint>
#include <memory>
#include <string>

class ArchiveBytes {
  public:
    explicit ArchiveBytes(const Bytes& bytes) : bytes_(&bytes) {}
    explicit ArchiveBytes(std::shared_ptr<const InputFile> file) : file_(std::move(file)) {}

    std::uint64_t Size() const { return bytes_ ? bytes_->size() : file_->Size(); }
    std::uint16_t U16(std::uint64_t at, const char* what) const;
    std::uint32_t U32(std::uint64_t at, const char* what) const;
    std::uint64_t U64(std::uint64_t at, const char* what) const;
    // The bytes of [at, at + size), which the caller has checked to lie in the archive; from a
    // buffer they are not copied (scratch is then left alone).
    const unsigned char* Range(std::uint64_t at, std::uint64_t size, Bytes& scratch) const;

  private:
    void Copy(std::uint64_t at, std::size_t size, unsigned char* into) const;

    const Bytes* bytes_ = nullptr;
    std::shared_ptr<const InputFile> file_;
    // The last block read from the file: the reader's small reads mostly fall into it.
    mutable Bytes block_;
    mutable std::uint64_t blockAt_ = 0;
};
