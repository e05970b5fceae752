// PNG images written row by row through libpng.

#include "png_stream.h"

#include <png.h>

#include <csetjmp>

namespace {

void write_data(png_structp png, png_bytep data, png_size_t length)
{
    auto *out = static_cast<files::OutputFile *>(png_get_io_ptr(png));
    // png_error() doesn't return: it goes through on_error() back to the setjmp of the method that
    // called libpng.
    if (!out->write(data, length))
        png_error(png, "write failed");
}

// Given to libpng because without a flush function it would use its own, which takes the io
// pointer for a FILE.
void flush_data(png_structp) {}

// libpng's messages are the program's to give: errors come back through
// longjmp, warnings are dropped.
void on_error(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

}  // namespace

PngStream::~PngStream()
{
    if (png_)
        png_destroy_write_struct(&png_, &info_);
}

bool PngStream::fail(const std::string &text)
{
    // The first failure is kept. The output file's own message comes before text, as a failed
    // write reaches here only as a jump.
    if (error_.empty())
        error_ = out_ && !out_->ok() ? out_->error() : text;
    return false;
}

bool PngStream::start(files::OutputFile *out, int width, int height)
{
    out_ = out;
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
    if (!png_)
        return fail("cannot start the PNG image of " + out->path());
    info_ = png_create_info_struct(png_);
    if (!info_)
        return fail("cannot start the PNG image of " + out->path());
    // Each method that writes sets its own jump target, since one is valid only while the function
    // that set it is running.
    if (setjmp(png_jmpbuf(png_)))
        return fail("cannot write " + out->path() + ": the PNG image of " + std::to_string(width) + "x" +
                    std::to_string(height) + " pixels can't be made");
    png_set_write_fn(png_, out, write_data, flush_data);
    // Lifts libpng's default limit on width and height to the format's own; it must come before
    // png_set_IHDR(), which checks the size.
    png_set_user_limits(png_, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_IHDR(png_, info_, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png_, info_);
    rows_left_ = height;
    return true;
}

bool PngStream::write_row(const std::uint8_t *rgb)
{
    // Once error_ is set, libpng isn't called again after a jump out of it. rgb holds three bytes
    // for each pixel of the width.
    if (!png_ || !error_.empty() || rows_left_ <= 0)
        return fail("cannot write " + (out_ ? out_->path() : std::string("the PNG image")));
    if (setjmp(png_jmpbuf(png_)))
        return fail("cannot write " + out_->path());
    png_write_row(png_, const_cast<png_bytep>(rgb));
    --rows_left_;
    return true;
}

bool PngStream::finish()
{
    // The image ends only when exactly height rows were written: with 99 of 100, rows_left_ is 1
    // and this fails.
    if (!png_ || !error_.empty() || rows_left_ != 0)
        return fail("cannot write " + (out_ ? out_->path() : std::string("the PNG image")));
    if (setjmp(png_jmpbuf(png_)))
        return fail("cannot write " + out_->path());
    png_write_end(png_, info_);
    return true;
}
