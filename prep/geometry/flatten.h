// Curves turned into chords no farther from the curve than a tolerance.
#ifndef HPGL_PREP_GEOMETRY_FLATTEN_H
#define HPGL_PREP_GEOMETRY_FLATTEN_H

#include <vector>

#include "geometry.h"

namespace prep {

// The most chords any one curve is cut into.
constexpr int kMaxChords = 4096;

// How many chords an arc of `sweep` radians and radius `radius` needs so
// that none is farther than `tolerance` from it (both in the same units;
// a tolerance of 0 stands for a thousandth of the radius).
int arc_chords(double sweep, double radius, double tolerance);

// The points of an arc in user units after its start: centre, radius, start
// angle and sweep in radians, cut into `chords` chords.
void arc_points(Vec centre, double radius, double start, double sweep, int chords, std::vector<Vec> &out);

// The points of an arc after its start in chords of `step` radians, the
// last one taking what is left of the sweep (at most kMaxChords chords).
void arc_points_stepped(Vec centre, double radius, double start, double sweep, double step, std::vector<Vec> &out);

// How many chords a cubic Bezier curve needs for the tolerance, its control
// points given in the units the tolerance is in.
int bezier_chords(const Vec (&control)[4], double tolerance);
// The points of a cubic Bezier curve after its start.
void bezier_points(const Vec (&control)[4], int chords, std::vector<Vec> &out);

}  // namespace prep

#endif
