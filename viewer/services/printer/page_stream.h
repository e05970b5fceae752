// The bytes of a printed page as they are made: text and numbers appended
// to a buffer that goes to the output file as it fills, optionally through
// zlib's deflate (a PDF content stream), counting what reached the file
// (a PDF's object offsets).
//
// Compression runs on a thread of its own while the page goes on being
// made in a second buffer, so that a PDF takes about as long as the
// slower of the two, not their sum.
//
// Numbers are written on a grid of 1/64 unit, the finest step any page
// needs (outline glyphs in 26.6 pixels), without trailing zeros: 3, 3.5,
// 0.015625, -12.25.
#ifndef HPGL_VIEWER_SERVICES_PRINTER_PAGE_STREAM_H
#define HPGL_VIEWER_SERVICES_PRINTER_PAGE_STREAM_H

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "files/output_file.h"

class PageStream {
public:
    PageStream() = default;
    ~PageStream();
    PageStream(const PageStream &) = delete;
    PageStream &operator=(const PageStream &) = delete;

    // Writes to out from now on, which must outlive the stream's use of it.
    void attach(files::OutputFile *out);
    // Writes to the open file `spool` from now on (a stretch of the page
    // that must wait for what comes after it), never compressed; a
    // failure to write it is out's.
    void attach(std::FILE *spool, files::OutputFile *out);
    // Compresses what is appended from here to end_deflate(); false, with
    // error() set, when zlib can't start.
    bool begin_deflate();
    // The bytes written compressed since begin_deflate().
    bool end_deflate(std::uint64_t *compressed_size);

    PageStream &put(std::string_view text)
    {
        while (!text.empty()) {
            if (at_ == end_)
                flush();
            const std::size_t n = std::min(text.size(), static_cast<std::size_t>(end_ - at_));
            std::memcpy(at_, text.data(), n);
            at_ += n;
            text.remove_prefix(n);
        }
        return *this;
    }
    PageStream &put(char c)
    {
        if (at_ == end_)
            make_room(1);
        *at_++ = c;
        return *this;
    }
    PageStream &integer(long long v);
    // v rounded to the nearest 1/64.
    PageStream &number(double v);
    // v to six decimals, without trailing zeros: scales and paper sizes.
    PageStream &real(double v);
    // Writes out what is buffered (through deflate when on).
    bool flush();

    // Bytes that reached the output file (after compression), plus what
    // is buffered outside a compressed stretch: the offset of what is
    // appended next, when not compressing.
    std::uint64_t offset() const;
    // While compressing, the output file belongs to the compressing
    // thread: its failures show from end_deflate() on.
    bool ok() const { return error_.empty() && (deflating_ || !out_ || out_->ok()); }
    const std::string &error() const { return error_.empty() && out_ && !deflating_ ? out_->error() : error_; }

private:
    // Flushes: the caller appends at most n < kSize bytes next.
    void make_room(std::size_t n);
    bool emit(const char *data, std::size_t size);
    // Compresses size bytes of data (on the compressing thread), the end
    // of the stream when finish.
    void compress(const char *data, std::size_t size, bool finish);
    // Hands the buffer to the compressing thread and goes on in the other.
    void hand_over(bool finish);
    void wait_idle();
    void compressing_thread();

    static constexpr std::size_t kSize = 1 << 18;
    files::OutputFile *out_ = nullptr;
    std::FILE *spool_ = nullptr;
    std::unique_ptr<char[]> buffers_[2] = {std::make_unique<char[]>(kSize), std::make_unique<char[]>(kSize)};
    int current_ = 0;
    char *at_ = buffers_[0].get();
    char *end_ = at_ + kSize;
    std::uint64_t written_ = 0;
    bool deflating_ = false;
    bool deflate_ready_ = false;
    z_stream zs_{};
    std::uint64_t deflated_ = 0;
    std::string error_;

    // The compressing thread's work: one buffer at a time.
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable cv_;
    const char *job_ = nullptr;
    std::size_t job_size_ = 0;
    bool job_finish_ = false;
    bool busy_ = false;
    bool stop_ = false;
    std::string worker_error_;  // the compressing thread's, taken over when it is idle
};

#endif
