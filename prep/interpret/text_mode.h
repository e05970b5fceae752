// How labels are written: as text in the module's screen font, as strokes
// of a stroke font, or as text where the screen font has about the label's
// size and the label is level, strokes elsewhere.
#ifndef HPGL_PREP_INTERPRET_TEXT_MODE_H
#define HPGL_PREP_INTERPRET_TEXT_MODE_H

namespace prep {

enum class TextMode { Labels, Strokes, Auto };

}  // namespace prep

#endif
