// The staging and shell classes the match screens and their widgets stand on, in one place.
#pragma once

#include "shell/font_manager.h"
#include "shell/google_play_games_controller.h"
#include "shell/localization.h"
#include "shell/localization_helper.h"
#include "shell/master_audio_player.h"
#include "shell/master_sfx_player.h"
#include "shell/scene_controller.h"
#include "shell/scene_loader_manager.h"
#include "shell/transition_doors.h"
#include "staging/arena_controller.h"
#include "staging/audio_source_sfx.h"
#include "staging/character_in_game_controller.h"
#include "staging/in_game_sequence.h"
#include "staging/janken_colors.h"
#include "staging/referee.h"
#include "staging/shake.h"
#include "staging/staging_hooks.h"
#include "staging/super_zandoka.h"

/// The table and key names of the texts these screens show.
using InGameKeys = Localization::tables::InGame::Keys;
using TutorialKeys = Localization::tables::Tutorial::Keys;
