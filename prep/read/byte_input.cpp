// The reader's own buffered input.

#include "byte_input.h"

#include <algorithm>
#include <cstring>

namespace prep {

namespace {

// Slides one buffer over the stream, with base_ + pos_ as the offset of the next byte. peek and
// skip call fill when it runs short. seek moves pos_ inside it, or repositions the stream and
// leaves it empty.
constexpr std::size_t kBlock = 64 * 1024;

}  // namespace

ByteInput::ByteInput(std::FILE *in) : in_(in), buf_(new unsigned char[kBlock + ByteInput::kLookahead])
{
    start_ = ftello(in_);
}

// Makes at least `need` bytes available from pos_ on, unless the input ends
// first. Bytes before pos_ are given up.
bool ByteInput::fill(std::size_t need)
{
    if (pos_ + need <= len_)
        return true;
    if (at_end_)
        return false;
    if (pos_ > 0) {
        std::memmove(buf_.get(), buf_.get() + pos_, len_ - pos_);
        base_ += pos_;
        len_ -= pos_;
        pos_ = 0;
    }
    const std::size_t room = kBlock + kLookahead;
    while (len_ < need && !at_end_) {
        // The size stays above zero while need is at most room; a zero-byte read would pass for
        // the end.
        const std::size_t n = std::fread(buf_.get() + len_, 1, room - len_, in_);
        len_ += n;
        if (n == 0) {
            at_end_ = true;
            failed_ = std::ferror(in_) != 0;
        }
    }
    return pos_ + need <= len_;
}

std::uint64_t ByteInput::skip(std::uint64_t n)
{
    std::uint64_t done = 0;
    while (done < n) {
        if (pos_ == len_ && !fill(1))
            break;
        // With 65552 bytes buffered, skip(100000) takes those first, then 34448 after a refill.
        const std::uint64_t step = std::min<std::uint64_t>(n - done, len_ - pos_);
        pos_ += static_cast<std::size_t>(step);
        done += step;
    }
    return done;
}

bool ByteInput::seek(std::uint64_t offset)
{
    if (offset >= base_ && offset <= base_ + len_) {
        pos_ = static_cast<std::size_t>(offset - base_);
        return true;
    }
    if (start_ < 0 || failed_)
        return false;
    if (fseeko(in_, static_cast<off_t>(start_ + static_cast<long long>(offset)), SEEK_SET) != 0)
        return false;
    base_ = offset;
    pos_ = len_ = 0;
    // Otherwise fill would refuse to read after a seek back from the end.
    at_end_ = false;
    return true;
}

}  // namespace prep
