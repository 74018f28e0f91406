// String-table names and entry keys. Keys name entries in the tables of assets/strings; they are
// not texts to be shown as they stand.
#pragma once

struct Localization {
  struct tables {
    /// Texts of the match scenes. The referee's announcements ("Triple", "Trust") are keys of this
    /// table too, given by their callers.
    struct InGame {
      static constexpr const char* tableName = "InGame";
      struct Keys {
        static constexpr const char* harder = "Harder";
        static constexpr const char* easier = "Easier";
        static constexpr const char* resume = "Resume";
        static constexpr const char* options = "Options";
        static constexpr const char* back = "Back";
        static constexpr const char* floor = "Floor";
        static constexpr const char* victories = "Victories";
        static constexpr const char* defeats = "Defeats";
        static constexpr const char* ties = "Ties";
        static constexpr const char* coins = "Coins";
        static constexpr const char* score = "Score";
        static constexpr const char* maxCombo = "Max Combo";
        static constexpr const char* newChallenger = "A new challenger";
        static constexpr const char* play = "Play";
        static constexpr const char* retry = "Retry";
        static constexpr const char* home = "Home";
        static constexpr const char* newRecord = "New record";
        // The climb's last beats: the game-over ribbon and the results' title.
        static constexpr const char* gameOver = "Game over";
        static constexpr const char* results = "Results";
        // The earned-power notices over the fighter.
        static constexpr const char* timeMasterEarned = "TimeMasterEarned";
        static constexpr const char* magicWandEarned = "MagicWandEarned";
        static constexpr const char* zandokaEarned = "ZandokaEarned";
      };
    };
    /// Texts of the online screens; the online messages and error messages are keys here too.
    struct Online {
      static constexpr const char* tableName = "Online";
      struct Keys {
        static constexpr const char* yourName = "Your name";
        static constexpr const char* publicSession = "Public";
        static constexpr const char* privateSession = "Private";
        static constexpr const char* hostGame = "Host Game";
        static constexpr const char* code = "Code";
        static constexpr const char* codeLabel = "CodeLabel";
        static constexpr const char* joinGame = "Join Game";
        static constexpr const char* kos = "Knockouts";
        static constexpr const char* players = "Players";
        /// Named argument {Players}; counted (plural forms per language, see LocalizationSettings).
        static constexpr const char* playersOnline = "Players online";
        static constexpr const char* champion = "The champion is";
        static constexpr const char* ranking = "Ranking";
        static constexpr const char* exit = "Exit";
        static constexpr const char* yes = "Yes";
        static constexpr const char* no = "No";
        static constexpr const char* turns = "Turns";
        static constexpr const char* type = "Type";
        static constexpr const char* tournament = "Tournament";
        static constexpr const char* deathmatch = "Deathmatch";
        static constexpr const char* ok = "OK";
        static constexpr const char* start = "Start";
        static constexpr const char* copyInvitation = "Copy invitation link";
        static constexpr const char* invitationCopied = "Invitation link copied";
        static constexpr const char* invitationNotCopied = "Invitation link not copied";
      };
    };
    struct Credits {
      static constexpr const char* tableName = "Credits";
      struct Keys {
        static constexpr const char* gameDesign = "Game Design";
        static constexpr const char* artDesign = "Art and Design";
        static constexpr const char* programmer = "Programmer";
        static constexpr const char* music = "Music";
        static constexpr const char* sounds = "Sounds";
        static constexpr const char* voices = "Voices";
        static constexpr const char* specialThanks = "Special thanks";
        static constexpr const char* team = "Team";
        /// The special thanks, one entry a line.
        static constexpr const char* thanks[] = {"ThanksPlayers", "ThanksSDL",  "ThanksBox2D",    "ThanksMplus",
                                                 "ThanksEspeak",  "ThanksSocketIO", "ThanksJson", "ThanksFamilies"};
      };
    };
    /// Keyed by character identifier: how to unlock that character.
    struct Achievements {
      static constexpr const char* tableName = "Achievements";
    };
    /// The lessons of the tutorial floors (0, 5, 6, 7, 9, 10): per floor the referee's short line
    /// and the long explanation. The panels of the single-mode scene name these keys.
    struct Tutorial {
      static constexpr const char* tableName = "Tutorial";
      struct Keys {
        static constexpr const char* level0Text = "Level_0_Text";
        static constexpr const char* level0LongText = "Level_0_LongText";
        static constexpr const char* level5Text = "Level_5_Text";
        static constexpr const char* level5LongText = "Level_5_LongText";
        static constexpr const char* level6Text = "Level_6_Text";
        static constexpr const char* level6LongText = "Level_6_LongText";
        static constexpr const char* level7Text = "Level_7_Text";
        static constexpr const char* level7LongText = "Level_7_LongText";
        static constexpr const char* level9Text = "Level_9_Text";
        static constexpr const char* level9LongText = "Level_9_LongText";
        static constexpr const char* level10Text = "Level_10_Text";
        static constexpr const char* level10LongText = "Level_10_LongText";
      };
    };
    /// The menu's buttons.
    struct Menu {
      static constexpr const char* tableName = "Menu";
      struct Keys {
        static constexpr const char* singlePlayer = "Single Player";
        static constexpr const char* online = "Online";
        static constexpr const char* options = "Options";
        static constexpr const char* credits = "Credits";
        static constexpr const char* achievements = "Achievements";
        static constexpr const char* leaderboards = "Leaderboards";
        static constexpr const char* readOnlyDataFolder = "The data folder is read-only: progress will not be saved";
      };
    };
    /// The options screen's headings and captions.
    struct Options {
      static constexpr const char* tableName = "Options";
      struct Keys {
        static constexpr const char* music = "Music";
        static constexpr const char* sfx = "Sound Effects";
        static constexpr const char* controls = "Controls";
        static constexpr const char* left = "Left";
        static constexpr const char* right = "Right";
        static constexpr const char* vibration = "Vibration";
        static constexpr const char* yes = "Yes";
        static constexpr const char* no = "No";
        static constexpr const char* language = "Language";
        static constexpr const char* title = "Options";
      };
    };
    /// The game service's own screens: sign-in prompt, achievements and leaderboards (their
    /// titles and descriptions are keyed "<identifier>.title" and "<identifier>.description").
    struct GameServices {
      static constexpr const char* tableName = "GameServices";
    };
    /// The community and survey pop-ups.
    struct Invitations {
      static constexpr const char* tableName = "Invitations";
    };
  };
};
