// Where a rebuilt launcher goes, piece by piece: into memory, or into the output file, so that a
// payload that stays in its file passes through a window of a few MiB instead of being held.
#pragma once

#include "pack/byte_view.h"
#include "pack/resource_model.h"

#include <cstddef>
#include <cstdint>

// Sees every byte that goes out (a checksum, a digest), with its offset in the output.
class ByteObserver {
  public:
    virtual ~ByteObserver() = default;
    virtual void See(std::uint64_t at, const unsigned char* bytes, std::size_t size) = 0;
};

class OutputSink {
  public:
    virtual ~OutputSink() = default;

    std::uint64_t Size() const { return size_; }
    void Append(const unsigned char* bytes, std::size_t size);
    void Append(const Bytes& bytes) { Append(bytes.data(), bytes.size()); }
    void AppendZeros(std::uint64_t count);
    // The bytes of a file span; `alsoSee` (when given) sees them besides the sink's observer.
    // Where the sink copies inside the kernel, they are copied so, and the observers see them
    // as another thread reads them meanwhile.
    void AppendSpan(const FileSpan& span, ByteObserver* alsoSee);
    // Writes over bytes that went out as zeros; the observer sees the new bytes, unless the
    // field written is one the observer leaves out (a checksum over the rest).
    void Overwrite(std::uint64_t at, const unsigned char* bytes, std::size_t size,
                   bool observed = true);
    void Observe(ByteObserver* observer) { observer_ = observer; }

  protected:
    virtual void Put(const unsigned char* bytes, std::size_t size) = 0;
    virtual void PutAt(std::uint64_t at, const unsigned char* bytes, std::size_t size) = 0;
    // Copies the span straight from its file where the sink can; false to be given the bytes.
    virtual bool PutCopyOf(const FileSpan&) { return false; }
    // Whether PutCopyOf copies without the process (and so leaves it free to hash meanwhile).
    virtual bool CopiesInKernel() const { return false; }

  private:
    void PassWindows(const FileSpan& span, ByteObserver* alsoSee, bool show, bool put);

    std::uint64_t size_ = 0;
    ByteObserver* observer_ = nullptr;
};

// The output in a buffer: for tools and tests that want the bytes.
class MemorySink : public OutputSink {
  public:
    Bytes Take() { return std::move(bytes_); }

  protected:
    void Put(const unsigned char* bytes, std::size_t size) override;
    void PutAt(std::uint64_t at, const unsigned char* bytes, std::size_t size) override;

  private:
    Bytes bytes_;
};

// The PE checksum of the bytes seen: the 16-bit one's-complement sum of the file's words plus
// its length. The checksum field itself must go out as zeros.
class PeChecksum : public ByteObserver {
  public:
    void See(std::uint64_t at, const unsigned char* bytes, std::size_t size) override;
    std::uint32_t Value(std::uint64_t fileSize) const;

  private:
    std::uint64_t sum_ = 0; // 64-bit words with the carry added back in: congruent mod 0xFFFF
};
