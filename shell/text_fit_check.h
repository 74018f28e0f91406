// A check that every translation fits the element that shows it: once turned on, each table
// entry a text element shows is laid out, after the frame it appeared in, in every language at
// the scales of the common window sizes, in that element's own box, font and size, and that box
// must lie inside the inner box of the picture under it (Image::innerBox). A text no table holds
// (a name, a room code, a number) is checked as it is shown, in each language's font. Used by the
// scripted runs (`--check-text-fit`).
#pragma once
#include <string>
#include <vector>

namespace text_fit_check {

/// Starts checking after every frame.
void Enable();
/// Checks the entries shown since the last call (the frame hook calls it).
void CheckNewEntries();
/// One line per overflow found: where, which entry, which language, at which window size.
const std::vector<std::string>& Overflows();
/// How many distinct element/entry pairs were checked.
int Checked();

}  // namespace text_fit_check
