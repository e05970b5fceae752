// What the interpreter could not keep, counted by kind, and the malformed
// places; the report is made from it.
#ifndef HPGL_PREP_INTERPRET_TALLY_H
#define HPGL_PREP_INTERPRET_TALLY_H

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "prep/read/command.h"

namespace prep {

class Tally : public Diagnostics {
public:
    // The first malformed places are kept with their offsets; the others only counted.
    static constexpr std::size_t kMaxPlaces = 1000;

    void drop(const std::string &kind, long count = 1) { dropped_[kind] += count; }
    void malformed(std::uint64_t offset, const std::string &what) override;

    const std::map<std::string, long> &dropped() const { return dropped_; }
    const std::vector<std::pair<std::uint64_t, std::string>> &places() const { return places_; }
    long unlisted_places() const { return unlisted_; }

private:
    std::map<std::string, long> dropped_;
    std::vector<std::pair<std::uint64_t, std::string>> places_;
    long unlisted_ = 0;
};

}  // namespace prep

#endif
