// Leaving an online match scene whose doors may never have opened.
//
// The navigation guard counts the transition into a scene as running until the doors open on
// it. A match scene keeps its doors shut until the server opens a game, so a player who leaves
// before that (the server is unreachable, or no game came yet) would be refused by the guard
// and stuck behind the doors. By the time the scene runs and the doors are at rest that
// transition is over in fact, so the scene releases the guard itself before it navigates.
#pragma once
#include "engine/sequence.h"

namespace online_leave {

/// Waits until the doors neither open nor close; then, when they never opened on this scene,
/// releases the navigation guard still held by the arrival here.
engine::Sequence WaitForDoorsAtRest(bool doorsEverOpened);

}  // namespace online_leave
