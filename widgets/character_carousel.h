// The character carousel of the selection screens (single player and online): the browser with
// its sound, and the three tap areas that turn it left, pick the middle and turn it right.
#pragma once

class PJDisplayer;

namespace widgets {

/// Builds the carousel into the current scene on the shared roster and returns its browser.
PJDisplayer* BuildCharacterCarousel();

}  // namespace widgets
