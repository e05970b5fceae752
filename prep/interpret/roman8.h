// HP Roman-8, the symbol set HP-GL/2 labels are written in when SD selects
// it (SD1,277), read as the ISO 8859-1 the rest of the preparer works in.
#ifndef HPGL_PREP_INTERPRET_ROMAN8_H
#define HPGL_PREP_INTERPRET_ROMAN8_H

#include <string>
#include <string_view>

namespace prep {

// Each byte of the upper half becomes its ISO 8859-1 character, or the first
// character of its nearest spelling there (the long dash, which drivers
// write for a minus sign, becomes '-'); one with none becomes '?'. The lower
// half is the same in both.
std::string roman8_to_latin1(std::string_view text);

}  // namespace prep

#endif
