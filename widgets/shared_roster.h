// The fighter templates are scene objects here, not assets: a session that keeps the chosen
// fighter across scenes needs templates that outlive the selection scene. One roster is built
// on first use and kept for the whole run; every single-mode scene takes its pool from it.
#pragma once

class CharacterPool;

/// The run's kept roster (built on the first call).
CharacterPool* SharedCharacterPool();
