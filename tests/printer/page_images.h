// Printed pages read back by real readers at a resolution of the test's
// choosing: a PDF page by poppler, PostScript by ghostscript (an EPS page
// cropped to its bounding box), SVG by librsvg on white after an XML
// parser has read it, a PNG page as it is. Each reader must have nothing
// to say about the file.
#ifndef HPGL_TESTS_PRINTER_PAGE_IMAGES_H
#define HPGL_TESTS_PRINTER_PAGE_IMAGES_H

#include <string>

#include "run.h"

// Page n (1-based) of the print written to path in the format (pdf, ps,
// eps, svg or png), at dpi pixels per inch; the pages after the first of
// an EPS, SVG or PNG print are files of their own (path-2.ext, ...).
// An EPS page is cropped to its bounding box, or given a size in points
// (the window's), drawn from the page's corner.
Image page_image(const std::string &format, const std::string &path, int dpi = 96, int n = 1, double eps_width_pt = 0,
                 double eps_height_pt = 0);

// The part of an image at (x, y) of the given size; paper beyond its edges.
Image cut(const Image &page, int x, int y, int w, int h);

#endif
