// The reader's own buffered input: bytes of a plot file in large blocks,
// with a few bytes of lookahead and the offset of every byte.
#ifndef HPGL_PREP_READ_BYTE_INPUT_H
#define HPGL_PREP_READ_BYTE_INPUT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace prep {

class ByteInput {
public:
    static constexpr int kEnd = -1;
    static constexpr std::size_t kLookahead = 16;  // most bytes peek() sees ahead

    explicit ByteInput(std::FILE *in);

    // The byte `ahead` places after the next one (0: the next), or kEnd.
    int peek(std::size_t ahead = 0)
    {
        if (pos_ + ahead < len_)
            return buf_[pos_ + ahead];
        return fill(ahead + 1) ? buf_[pos_ + ahead] : kEnd;
    }
    int get()
    {
        const int c = peek();
        if (c != kEnd)
            ++pos_;
        return c;
    }
    // Skips up to n bytes without looking at them; returns how many it skipped.
    std::uint64_t skip(std::uint64_t n);

    // Offset from the start of the input of the byte get() returns next.
    std::uint64_t offset() const { return base_ + pos_; }

    // Moves back (or on) to a byte offset already read; only a seekable
    // input can, others return false.
    bool seek(std::uint64_t offset);

    bool failed() const { return failed_; }  // a read error, not the end

private:
    bool fill(std::size_t need);

    std::FILE *in_;
    std::unique_ptr<unsigned char[]> buf_;
    std::size_t pos_ = 0, len_ = 0;
    std::uint64_t base_ = 0;  // offset of buf_[0]
    long long start_ = -1;    // the stream's position at offset 0, -1 if not seekable
    bool at_end_ = false, failed_ = false;
};

}  // namespace prep

#endif
