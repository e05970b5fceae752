/*
 * Caps the list of malformed places, so badly broken input can't grow it without end.
 */
#include "tally.h"

namespace prep {

void Tally::malformed(std::uint64_t offset, const std::string &what)
{
    if (places_.size() < kMaxPlaces)
        places_.emplace_back(offset, what);
    else
        ++unlisted_;
}

}  // namespace prep
