// PCL text: each run of printable characters drawn as a label at the
// cursor, in the selected font's size and pitch, and the cursor moved on.
#ifndef HPGL_PREP_INTERPRET_PCL_TEXT_H
#define HPGL_PREP_INTERPRET_PCL_TEXT_H

#include <string>

#include "plotter.h"

namespace prep {

// The symbol sets read here by their ESC(#X numbers (value times 32 plus
// the letter's place from '@').
constexpr int kSymbolSetRoman8 = 8 * 32 + 21;      // 8U
constexpr int kSymbolSetWindows = 19 * 32 + 21;    // 19U, Windows 3.1 Latin 1
constexpr int kSymbolSetLatin1 = 0 * 32 + 14;      // 0N, ISO 8859-1
constexpr int kSymbolSetAscii = 0 * 32 + 21;       // 0U
constexpr int kSymbolSetDesktop = 7 * 32 + 10;     // 7J
constexpr int kSymbolSetPublishing = 6 * 32 + 10;  // 6J, Microsoft Publishing

// Prints PCL text (control bytes included) at the cursor and moves it. The
// last run of characters waits for the text that may go on with it.
void print_pcl_text(Plotter &p, const std::string &bytes);
// Draws the run of text that waits.
void finish_pcl_text(Plotter &p);

}  // namespace prep

#endif
