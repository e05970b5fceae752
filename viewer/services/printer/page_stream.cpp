// The byte stream of printed pages: buffered, optionally deflated.

#include "page_stream.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The decimals of k/64 for k = 0..63, without trailing zeros: "", ".015625", ..., ".5", ...
struct Fractions {
    std::array<char[8], 64> text{};
    // Counts the point too, so 0 marks a whole number, after which nothing is written.
    std::array<unsigned char, 64> length{};
    constexpr Fractions()
    {
        for (int k = 0; k < 64; ++k) {
            long millionths = k * 15625L;  // k/64 in millionths, exactly
            char digits[6];
            // All six places are filled, as leading zeros count: k = 1 gives 015625, so .015625; k
            // = 32 gives 500000, which the next loop cuts to .5.
            for (int i = 5; i >= 0; --i) {
                digits[i] = static_cast<char>('0' + millionths % 10);
                millionths /= 10;
            }
            int n = 6;
            while (n > 0 && digits[n - 1] == '0')
                --n;
            if (n == 0)
                continue;
            text[k][0] = '.';
            for (int i = 0; i < n; ++i)
                text[k][i + 1] = digits[i];
            length[k] = static_cast<unsigned char>(n + 1);
        }
    }
};
constexpr Fractions kFractions;

}  // namespace

PageStream::~PageStream()
{
    if (worker_.joinable()) {
        {
            // stop_ changes under the mutex so that the thread can't miss it between testing its
            // condition and going to sleep. A job already handed over is still done before the
            // thread ends, so the output must still be there.
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        cv_.notify_all();
        worker_.join();
    }
    // Only after the join, as the thread works in zs_.
    if (deflate_ready_)
        deflateEnd(&zs_);
}

void PageStream::attach(files::OutputFile *out)
{
    // The thread uses out_ and counts in written_, so it must be idle before they change. What is
    // still buffered is dropped, not written: flush() first to keep it.
    wait_idle();
    out_ = out;
    spool_ = nullptr;
    at_ = buffers_[current_].get();
    written_ = 0;
}

void PageStream::attach(std::FILE *spool, files::OutputFile *out)
{
    wait_idle();
    out_ = out;
    spool_ = spool;
    at_ = buffers_[current_].get();
    written_ = 0;
}

void PageStream::make_room(std::size_t n)
{
    flush();
    // Nothing appended at once is longer than the buffer.
    (void)n;
}

PageStream &PageStream::integer(long long v)
{
    if (end_ - at_ < 24)
        make_room(24);
    // Negating as unsigned also covers the lowest long long, whose magnitude no long long can
    // hold.
    unsigned long long u = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    if (v < 0)
        *at_++ = '-';
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    while (n)
        *at_++ = digits[--n];
    return *this;
}

PageStream &PageStream::number(double v)
{
    // The negated test catches NaN as well as large values; below 1e15, v * 64 fits a long long.
    if (!(std::fabs(v) < 1e15))
        v = 0;
    const long long q = std::llround(v * 64);
    // The sign is put apart from the whole part, which would lose it at 0: -0.5 gives q = -32,
    // whole part 0 and .5. For -12.25, u is 784 = 12 * 64 + 16, so 12 and .25. A value that rounds
    // to 0 gets no sign.
    if (q < 0)
        put('-');
    const unsigned long long u = q < 0 ? 0ULL - static_cast<unsigned long long>(q) : static_cast<unsigned long long>(q);
    integer(static_cast<long long>(u >> 6));
    const unsigned k = static_cast<unsigned>(u & 63);
    if (kFractions.length[k])
        put(std::string_view(kFractions.text[k], kFractions.length[k]));
    return *this;
}

PageStream &PageStream::real(double v)
{
    char text[48];
    int n = std::snprintf(text, sizeof text, "%.6f", std::fabs(v) < 1e15 ? v : 0.0);
    // The point stops the loop, so a whole number keeps its own zeros: 100.000000 ends as 100.
    while (n > 1 && text[n - 1] == '0')
        --n;
    if (n > 1 && text[n - 1] == '.')
        --n;
    // A tiny negative value prints as -0.000000 and has been cut to -0 here.
    if (n == 2 && text[0] == '-' && text[1] == '0')
        return put('0');
    return put(std::string_view(text, static_cast<std::size_t>(n)));
}

bool PageStream::emit(const char *data, std::size_t size)
{
    if (spool_) {
        if (std::fwrite(data, 1, size, spool_) != size) {
            if (out_)
                out_->fail(errno);
            return false;
        }
        written_ += size;
        return true;
    }
    if (!out_ || !out_->write(data, size))
        return false;
    written_ += size;
    return true;
}

void PageStream::compress(const char *data, std::size_t size, bool finish)
{
    char out[1 << 16];
    zs_.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    zs_.avail_in = static_cast<uInt>(size);
    int status = Z_OK;
    // Without finish, zlib may hold output back for a later call; with it, the loop goes on until
    // the stream's end is out, even when no input is left.
    do {
        zs_.next_out = reinterpret_cast<Bytef *>(out);
        zs_.avail_out = sizeof out;
        status = deflate(&zs_, finish ? Z_FINISH : Z_NO_FLUSH);
        if (status == Z_STREAM_ERROR) {
            worker_error_ = "cannot compress the page";
            return;
        }
        const std::size_t made = sizeof out - zs_.avail_out;
        deflated_ += made;
        if (made && !emit(out, made))
            return;
    } while (zs_.avail_in > 0 || (finish && status != Z_STREAM_END));
}

void PageStream::compressing_thread()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        cv_.wait(lock, [this] { return stop_ || job_; });
        if (!job_)
            return;
        const char *data = job_;
        const std::size_t size = job_size_;
        const bool finish = job_finish_;
        lock.unlock();
        // After a failure, jobs are still taken and marked done without work, so that wait_idle()
        // doesn't wait forever.
        if (worker_error_.empty() && (!out_ || out_->ok()))
            compress(data, size, finish);
        lock.lock();
        job_ = nullptr;
        busy_ = false;
        cv_.notify_all();
    }
}

void PageStream::wait_idle()
{
    if (!worker_.joinable())
        return;
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return !busy_; });
}

void PageStream::hand_over(bool finish)
{
    char *data = buffers_[current_].get();
    const std::size_t n = static_cast<std::size_t>(at_ - data);
    // The thread may still be reading the other buffer; once it is idle, that one is free to be
    // filled again.
    wait_idle();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = data;
        job_size_ = n;
        job_finish_ = finish;
        busy_ = true;
    }
    cv_.notify_all();
    current_ = 1 - current_;
    at_ = buffers_[current_].get();
    end_ = at_ + kSize;
}

bool PageStream::flush()
{
    if (deflating_) {
        if (at_ != buffers_[current_].get())
            hand_over(false);
        return true;
    }
    char *data = buffers_[current_].get();
    const std::size_t n = static_cast<std::size_t>(at_ - data);
    // Emptied before the check, so that there is room again even after a failure, with the bytes
    // dropped; put() would loop forever on a buffer that stayed full.
    at_ = data;
    if (n == 0 || !ok())
        return ok();
    return emit(data, n);
}

bool PageStream::begin_deflate()
{
    if (!flush())
        return false;
    if (!deflate_ready_) {
        // Level 1: the page's text compresses well at the fastest level,
        // and compression is most of the time a PDF takes.
        if (deflateInit(&zs_, 1) != Z_OK) {
            error_ = "cannot start compressing the page";
            return false;
        }
        deflate_ready_ = true;
    } else if (deflateReset(&zs_) != Z_OK) {
        error_ = "cannot start compressing the page";
        return false;
    }
    if (!worker_.joinable())
        worker_ = std::thread([this] { compressing_thread(); });
    deflating_ = true;
    deflated_ = 0;
    return true;
}

bool PageStream::end_deflate(std::uint64_t *compressed_size)
{
    // Handed over even when empty, since the finishing job is what ends the deflate stream.
    hand_over(true);
    wait_idle();
    // From here ok() looks at the output file again, which the thread has stopped using.
    deflating_ = false;
    if (error_.empty() && !worker_error_.empty())
        error_ = worker_error_;
    *compressed_size = deflated_;
    return ok();
}

std::uint64_t PageStream::offset() const
{
    return written_ + static_cast<std::uint64_t>(at_ - buffers_[current_].get());
}
