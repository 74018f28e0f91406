// The look book: every character in every state, and the main pictures, rendered to PNG files
// for review. `janken --headless --lookbook DIR` runs it.
#pragma once
#include <string>

/// Writes one PNG per picture into `dir` (created if missing), named after what it shows
/// ("oldman-Win.png", "icon-rock.png"). Returns 0, or 1 when a file could not be written.
int RunLookbook(const std::string& dir);
