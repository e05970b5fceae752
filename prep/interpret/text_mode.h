// How labels are written: as text in the module's screen font, as strokes
// of a stroke font, or as text where the screen font has about the label's
// size and the label is level, strokes elsewhere.
#pragma once

namespace prep {

enum class TextMode { Labels, Strokes, Auto };

}  // namespace prep
