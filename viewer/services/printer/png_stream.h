// A PNG image written row by row into an output file, so that an image of
// any height (up to what PNG allows) needs memory for one row only.
#ifndef HPGL_VIEWER_SERVICES_PRINTER_PNG_STREAM_H
#define HPGL_VIEWER_SERVICES_PRINTER_PNG_STREAM_H

#include <cstdint>
#include <string>

#include "files/output_file.h"

struct png_struct_def;
struct png_info_def;

class PngStream {
public:
    PngStream() = default;
    ~PngStream();
    PngStream(const PngStream &) = delete;
    PngStream &operator=(const PngStream &) = delete;

    // Starts an 8-bit RGB image of width x height pixels in out, which
    // must outlive the stream; false, with error() set, when it can't be
    // started.
    bool start(files::OutputFile *out, int width, int height);
    // Appends the next row: width pixels of 3 bytes (red, green, blue).
    bool write_row(const std::uint8_t *rgb);
    // Ends the image once every row is written.
    bool finish();

    const std::string &error() const { return error_; }

private:
    bool fail(const std::string &text);

    files::OutputFile *out_ = nullptr;
    png_struct_def *png_ = nullptr;
    png_info_def *info_ = nullptr;
    int rows_left_ = 0;
    std::string error_;
};

#endif
