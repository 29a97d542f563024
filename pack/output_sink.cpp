#include "pack/output_sink.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <thread>

namespace {

constexpr std::size_t kWindow = 4u << 20;

// One's-complement addition: a carry out of the top goes back in at the bottom.
std::uint64_t AddWithCarry(std::uint64_t sum, std::uint64_t value) {
    sum += value;
    return sum + (sum < value ? 1 : 0);
}

} // namespace

void OutputSink::Append(const unsigned char* bytes, std::size_t size) {
    if (size == 0)
        return;
    if (observer_)
        observer_->See(size_, bytes, size);
    Put(bytes, size);
    size_ += size;
}

void OutputSink::AppendZeros(std::uint64_t count) {
    const Bytes zeros(static_cast<std::size_t>(std::min<std::uint64_t>(count, 64 * 1024)), 0);
    while (count > 0) {
        const std::size_t part =
            static_cast<std::size_t>(std::min<std::uint64_t>(count, zeros.size()));
        Append(zeros.data(), part);
        count -= part;
    }
}

void OutputSink::AppendSpan(const FileSpan& span, ByteObserver* alsoSee) {
    if (span.size == 0)
        return;
    const bool seen = observer_ || alsoSee;
    if (!seen || !CopiesInKernel()) {
        if (seen || !PutCopyOf(span))
            PassWindows(span, alsoSee, seen, true);
        size_ += span.size;
        return;
    }
    // The kernel copies the span while another thread reads it for those who must see it (a
    // digest, a checksum), so that the copy costs no time beside the hashing. Until both have
    // ended, only that thread calls the observers.
    std::exception_ptr seeing;
    bool copied = false;
    {
        std::jthread seer([&] {
            try {
                PassWindows(span, alsoSee, true, false);
            } catch (...) {
                seeing = std::current_exception();
            }
        });
        copied = PutCopyOf(span);
    }
    if (seeing)
        std::rethrow_exception(seeing);
    if (!copied)
        PassWindows(span, nullptr, false, true);
    size_ += span.size;
}

// Reads the span window by window; each is shown to the observers as the bytes from Size() on
// and/or written.
void OutputSink::PassWindows(const FileSpan& span, ByteObserver* alsoSee, bool show, bool put) {
    Bytes window(static_cast<std::size_t>(std::min<std::uint64_t>(span.size, kWindow)));
    for (std::uint64_t done = 0; done < span.size;) {
        const std::size_t part =
            static_cast<std::size_t>(std::min<std::uint64_t>(span.size - done, window.size()));
        span.file->ReadAt(span.offset + done, window.data(), part);
        if (show && alsoSee)
            alsoSee->See(size_ + done, window.data(), part);
        if (show && observer_)
            observer_->See(size_ + done, window.data(), part);
        if (put)
            Put(window.data(), part);
        done += part;
    }
}

void OutputSink::Overwrite(std::uint64_t at, const unsigned char* bytes, std::size_t size,
                           bool observed) {
    if (observed && observer_)
        observer_->See(at, bytes, size);
    PutAt(at, bytes, size);
}

void MemorySink::Put(const unsigned char* bytes, std::size_t size) {
    bytes_.insert(bytes_.end(), bytes, bytes + size);
}

void MemorySink::PutAt(std::uint64_t at, const unsigned char* bytes, std::size_t size) {
    RequireRange(bytes_, at, size, "a field written again");
    std::memcpy(bytes_.data() + at, bytes, size);
}

void PeChecksum::See(std::uint64_t at, const unsigned char* bytes, std::size_t size) {
    // A byte at an odd offset is the high half of its 16-bit word.
    if (size > 0 && (at & 1)) {
        sum_ = AddWithCarry(sum_, std::uint64_t{bytes[0]} << 8);
        ++bytes;
        --size;
    }
    // Eight bytes at a time: 2^16 leaves 1 mod 0xFFFF, so the sum of 64-bit little-endian words
    // with end-around carry is congruent to the sum of their 16-bit words.
    for (; size >= 8; bytes += 8, size -= 8)
        sum_ = AddWithCarry(sum_, ReadLittleEndian(bytes, 8));
    for (std::size_t i = 0; i < size; ++i)
        sum_ = AddWithCarry(sum_, std::uint64_t{bytes[i]} << (8 * (i & 1)));
}

std::uint32_t PeChecksum::Value(std::uint64_t fileSize) const {
    std::uint64_t sum = sum_;
    while (sum > 0xFFFF)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint32_t>(sum + fileSize);
}
