/*
 * Builds the game-service screens in code, each as a layer of its own over whatever scene is
 * running. MakeLayer creates the canvas, dimmed backdrop and panel, records the layer in the
 * Open() list and registers it with Popups; the screen then fills the panel. Closing goes through
 * Close, or through Dismiss when the player gives no answer, and Dismiss also runs the layer's
 * onClose. Sign-in prompts pass through a queue first, so they can wait out a hold or a scene
 * transition. Service answers arrive in callbacks, which test their Refs because the screen may be
 * gone by then.
 */
#include "shell/game_service_screens.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/render/button.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/text.h"
#include "shell/font_manager.h"
#include "shell/local_game_service.h"
#include "shell/online_game_service.h"
#include "shell/google_play_games_controller.h"
#include "engine/render/input_field.h"
#include "shell/localization.h"
#include "shell/localization_settings.h"
#include "shell/master_sfx_player.h"
#include "shell/popups.h"
#include "shell/scene_loader_manager.h"
#include "shell/ui_kit.h"

namespace {

using engine::Color;
using engine::Vec2;

// The base of the sorting order: MakeLayer adds the number of layers already listed, so the first
// gets 2000 and one opened over it 2001.
constexpr int kScreensOrder = 2000;  // over the doors: a prompt may come up mid-transition
// Every layer stands on the dark panel: light texts, a lilac grey for the secondary ones.
const Color kPanelText = ui::kMint;
const Color kSecondText = Color::Hex("#c9c2d6");
const Color kShelfColor = Color::Hex("#8a5a2b");
const Color kLockedTitle = Color::Hex("#c9c2d6");

// One entry for each open layer. onClose is empty for screens that ask nothing.
struct OpenScreen {
  engine::Ref<engine::GameObject> root;
  std::function<void()> onClose;  ///< what closing without an answer means
};
// Layers in the order they were opened, the topmost last. The references handed out are to one
// static vector, so an iterator or entry must not be used after a call that adds or erases.
std::vector<OpenScreen>& Open() {
  static std::vector<OpenScreen> open;
  return open;
}

// Prompts asked for at a bad moment wait here as their answer callbacks alone; the layer is built
// when they are shown.
struct PromptQueue {
  bool held = false;
  std::vector<std::function<void(bool)>> waiting;
};
PromptQueue& Prompts() {
  static PromptQueue q;
  return q;
}
// Two separate things can block a prompt: an explicit hold, and a scene transition under way.
bool PromptsMayShow() { return !Prompts().held && !SceneLoaderManager::transitionInProgress; }

// Declared ahead because the public functions call it before its body, which stands after them.
void OpenSignInPrompt(std::function<void(bool)> answer);

// Looks the key up in the game services' table. The arguments are handed on as strings, so numbers
// are converted by the caller.
std::string T(const std::string& key, const std::vector<LocalizationArgument>& args = {}) {
  return LocalizationSettings::GetLocalizedString(Localization::tables::GameServices::tableName, key, args);
}

// Silent when no effects player exists, so the screens work without one.
void Click() {
  if (MasterSFXPlayer::_player) MasterSFXPlayer::_player->UISFX();
}

// Takes the layer off the list, tells Popups, then destroys the object. It does not run onClose:
// buttons that carry an answer call this and reply themselves, while the way out without an answer
// is Dismiss. The loop must stop after erase, which invalidates the iterator.
void Close(engine::GameObject* root) {
  auto& open = Open();
  for (auto it = open.begin(); it != open.end(); ++it) {
    if (it->root.get() == root) {
      open.erase(it);
      break;
    }
  }
  Popups::Closed(root);
  if (root) engine::Destroy(root);
}

/// Closed without an answer (the back key): a prompt counts as declined.
void Dismiss(engine::Ref<engine::GameObject> root) {
  // Copied out first, because Close erases the entry that holds it.
  std::function<void()> onClose;
  for (auto& s : Open())
    if (s.root.get() == root.get()) onClose = s.onClose;
  // The layer is gone before the callback runs, so a callback that opens another screen does not
  // stack it on this one.
  Close(root.get());
  if (onClose) onClose();
}

/// A full-screen layer that dims the scene, swallows its taps and holds a panel.
engine::RectTransform* MakeLayer(const std::string& name, Vec2 panelSize, std::function<void()> onClose) {
  // The order is taken before the layer is added to the list, so the count is that of the layers
  // beneath it.
  auto* canvas = ui::Canvas(name, kScreensOrder + static_cast<int>(Open().size()));
  canvas->gameObject()->tag = "Untagged";
  // The layer outlives a scene change, so it has to be closed explicitly; loading another scene
  // does not remove it.
  engine::DontDestroyOnLoad(canvas->gameObject());
  auto* dim = ui::Stretch(ui::Image(canvas->transform(), "Backdrop", "", {0.5f, 0.5f}, {0, 0}, {1920, 1080},
                                    Color(0, 0, 0, 0.72f)));
  dim->GetComponent<engine::RectTransform>()->Stretch(-20);
  auto* panel = ui::Panel(canvas->transform(), "Panel", {0.5f, 0.5f}, {0, 0}, panelSize, true);
  // The handler given to Popups below keeps this Ref, not the bare pointer, as it may be called
  // much later.
  engine::Ref<engine::GameObject> root(canvas->gameObject());
  Open().push_back({root, std::move(onClose)});
  Popups::Opened(canvas->gameObject(), [root] { Dismiss(root); });
  // Callers get the panel, and reach the layer's root as the panel's parent; putting anything
  // between the two would break that.
  return panel->GetComponent<engine::RectTransform>();
}

// The font is chosen for the selected language when the text is made, and is not looked up again
// while the screen is open.
engine::Text* Heading(engine::Transform* parent, const std::string& text, Vec2 anchor, Vec2 pos, Vec2 size,
                      float fontSize, Color color = kPanelText) {
  auto* t = ui::PlainText(parent, "Heading", text, fontSize, anchor, pos, size, color);
  t->font = FontManager::GetCPFont();
  return t;
}

// Like Heading but in the plain font, with an object name and an alignment of its own.
engine::Text* Plain(engine::Transform* parent, const std::string& name, const std::string& text, Vec2 anchor,
                    Vec2 pos, Vec2 size, float fontSize, Color color = kPanelText,
                    engine::TextAnchor align = engine::TextAnchor::MiddleLeft) {
  auto* t = ui::PlainText(parent, name, text, fontSize, anchor, pos, size, color);
  t->font = FontManager::GetCPFontPlain();
  t->alignment = align;
  return t;
}

/// Places an element by its centre.
void Centre(engine::RectTransform* r, Vec2 at) {
  // The pivot is set first, so that the position given next is that of the element's middle.
  r->pivot = {0.5f, 0.5f};
  r->SetAnchoredPosition(at);
}

// Closes through Close and so skips onClose. That suits the screens using it, which all pass a
// null onClose; a layer that waits for an answer needs its own buttons, as the sign-in prompt has.
engine::Button* CloseButton(engine::RectTransform* panel, engine::GameObject* root) {
  engine::Ref<engine::GameObject> r(root);
  auto* b = ui::Stretch(ui::Button(panel->transform(), "CloseGameServiceScreen", "assets/art/ui/button_wide.svg",
                                   {0.5f, 0}, {0, 30}, {360, 110}, [r] { Click(); Close(r.get()); }));
  ui::Caption(b, T("Close"), 48)->font = FontManager::GetCPFont();
  return b;
}

}  // namespace

// Opens the prompt at once when allowed; otherwise the answer callback is queued and stays
// uncalled until ShowWaitingPrompts opens its prompt and the player replies.
void GameServiceScreens::ShowSignInPrompt(std::function<void(bool)> answer) {
  if (!PromptsMayShow()) {
    Prompts().waiting.push_back(std::move(answer));
    return;
  }
  OpenSignInPrompt(std::move(answer));
}

// Lifting the hold shows nothing by itself: ShowWaitingPrompts has to be called afterwards.
void GameServiceScreens::HoldPrompts(bool hold) { Prompts().held = hold; }

// Does nothing while prompts are still blocked, so it can be called repeatedly until the moment is
// right.
void GameServiceScreens::ShowWaitingPrompts() {
  if (Prompts().waiting.empty() || !PromptsMayShow()) return;
  // The queue is emptied into a local before any prompt opens, so the loop does not walk a list
  // that others can change.
  auto waiting = std::move(Prompts().waiting);
  Prompts().waiting.clear();
  // All waiting prompts open together, stacked. Three of them with nothing else open get the
  // orders 2000, 2001 and 2002, so the one asked for last is answered first.
  for (auto& answer : waiting) OpenSignInPrompt(std::move(answer));
}

int GameServiceScreens::WaitingPrompts() { return static_cast<int>(Prompts().waiting.size()); }

namespace {
// Puts up the question with three ways to answer: the two buttons, and the back key, which counts
// as a no.
void OpenSignInPrompt(std::function<void(bool)> answer) {
  // The three ways share one callback through this pointer. Plain copies of the function would
  // each keep their own, and clearing one would not silence the others.
  auto shared = std::make_shared<std::function<void(bool)>>(std::move(answer));
  auto reply = [shared](bool accepted) {
    // Moved out and cleared before the call, so the answer is given at most once, even if the
    // callback itself leads back here.
    auto fn = std::move(*shared);
    *shared = nullptr;
    if (fn) fn(accepted);
  };
  auto* panel = MakeLayer("GameServiceSignIn", {1100, 640}, [reply] { reply(false); });
  engine::Ref<engine::GameObject> root(panel->transform()->parent()->gameObject());
  Heading(panel->transform(), T("SignInTitle"), {0.5f, 1}, {0, -60}, {1000, 110}, 64);
  Plain(panel->transform(), "Message", T("SignInMessage"), {0.5f, 1}, {0, -200}, {960, 150}, 40, kPanelText,
        engine::TextAnchor::MiddleCenter);
  Plain(panel->transform(), "Profile", T("Profile", {LocalGameService::PlayerName()}), {0.5f, 1}, {0, -320},
        {960, 70}, 40, kSecondText, engine::TextAnchor::MiddleCenter);
  // Closes first and replies second, so the callback runs with the prompt already gone. Close
  // leaves onClose alone; through Dismiss the answer would be used up as false before the true
  // arrived.
  auto* yes = ui::Stretch(ui::Button(panel->transform(), "SignIn", ui::ButtonArt(ui::ButtonStyle::Primary), {0.5f, 0},
                                     {-230, 50}, {400, 120},
                                     [root, reply] { Click(); Close(root.get()); reply(true); }));
  ui::Caption(yes, T("Sign in"), 48)->font = FontManager::GetCPFont();
  auto* no = ui::Stretch(ui::Button(panel->transform(), "NotNow", ui::ButtonArt(ui::ButtonStyle::Secondary), {0.5f, 0},
                                    {230, 50}, {400, 120},
                                    [root, reply] { Click(); Close(root.get()); reply(false); }));
  ui::Caption(no, T("Not now"), 48)->font = FontManager::GetCPFont();
}
}  // namespace

// Makes the tiles of all pages at once; turning a page only switches tiles on and off. Progress is
// read while building, so a trophy won while the wall is open shows when it is next opened.
void GameServiceScreens::ShowAchievements() {
  // A trophy wall: every achievement a cup on a shelf, gold once won; the one picked (the first,
  // until the player taps another) says below the shelves how it is won. The cups come in pages
  // turned by the arrows beside the close button, so that their names can be large enough to read in
  // small windows (the longest Japanese name is one word of ten letters).
  // Nearly the whole frame: the dimmed menu's corner button must not peek out beside it.
  const Vec2 wallSize{1900, 1064};
  auto* panel = MakeLayer("GameServiceAchievements", wallSize, nullptr);
  engine::GameObject* root = panel->transform()->parent()->gameObject();
  const auto& list = LocalGameService::AchievementCatalog();
  // Progress is a percentage here: 100 or more counts as won, the same test that picks each cup's
  // picture below.
  int unlocked = 0;
  for (auto& a : list)
    if (LocalGameService::AchievementProgress(a.id) >= 100) ++unlocked;
  Heading(panel->transform(), T("Achievements"), {0.5f, 1}, {0, -22}, {1100, 90}, 60, ui::kGold);
  Plain(panel->transform(), "Summary",
        T("AchievementsSummary", {std::to_string(unlocked), std::to_string(list.size())}), {1, 1}, {-60, -34},
        {420, 64}, 34, ui::kMint, engine::TextAnchor::MiddleRight);

  auto* detail = ui::Box(panel->transform(), "Detail", Color(0, 0, 0, 0.28f), {0.5f, 0}, {0, 134}, {1640, 70});
  detail->raycastTarget = false;
  auto* detailText = Plain(detail->transform(), "Description", "", {0.5f, 0.5f}, {0, 0}, {1600, 66}, 32, ui::kMint,
                           engine::TextAnchor::MiddleCenter);

  // Fifteen cups to a page. perPage must stay a multiple of perRow, because the column is worked
  // out from the overall index.
  constexpr int perRow = 5, rowsPerPage = 3, perPage = perRow * rowsPerPage;
  // Division rounded up: 15 achievements give (15 + 14) / 15 = 1 page, 16 give 30 / 15 = 2.
  const int pages = (static_cast<int>(list.size()) + perPage - 1) / perPage;
  // The five columns take 5 * 340 = 1700 of the 1900, leaving a margin of 100 on either side.
  // Three rows of 240 from -112 end at -832, above the description and the close button.
  const float tileW = 340, tileH = 240, left = (wallSize.x - tileW * perRow) / 2, top = -112;
  // Cup, shelf and title share a tile's height: 108 + 14 + 98 = 220 of 240. Raising one means
  // taking from the others or from the gaps.
  const float cupH = 108, shelfH = 14, titleH = 98;
  auto* highlight =
      ui::Box(panel->transform(), "Picked", Color(1, 1, 1, 0.14f), {0, 1}, {0, 0}, {tileW - 8, tileH - 4});
  highlight->raycastTarget = false;
  // Centred, so that pick can move it by passing a tile's centre unchanged.
  Centre(highlight->GetComponent<engine::RectTransform>(), {0, 0});
  // The shelves belong to the panel, not to a page, so they stay when pages turn and a short last
  // page still shows three. The first is placed at -112 - 4 - 108 - 2 = -226, the next at -466.
  for (int row = 0; row < rowsPerPage; ++row) {
    // Under the cups' feet; the names stand below it.
    auto* shelf = ui::Box(panel->transform(), "Shelf", kShelfColor, {0.5f, 1},
                          {0, top - tileH * static_cast<float>(row) - 4 - cupH - 2}, {tileW * perRow, shelfH});
    shelf->raycastTarget = false;
  }

  // What a page turn changes: which tiles show, which cup is picked (the page's first, unless
  // the picked one is on it), which arrows lead somewhere.
  struct Cup {
    std::string description;
    Vec2 at;  ///< the tile's centre, where the highlight goes
  };
  // The state that the tiles and arrows work on together. tiles and cups run in step with the
  // catalogue: the same index means the same achievement in all three.
  struct Wall {
    std::vector<engine::Ref<engine::GameObject>> tiles;
    std::vector<Cup> cups;
    engine::Ref<engine::GameObject> highlight, previous, next;
    engine::Ref<engine::RectTransform> highlightRect;
    engine::Ref<engine::Text> detail;
    // picked counts through the whole catalogue, not within the page: index 17 lies on page 17 /
    // 15 = 1.
    int page = 0, picked = 0;
  };
  // Shared, since the button handlers need it long after this function has returned; they keep it
  // alive.
  auto wall = std::make_shared<Wall>();
  wall->highlight = engine::Ref<engine::GameObject>(highlight->gameObject());
  wall->highlightRect = engine::Ref<engine::RectTransform>(highlight->GetComponent<engine::RectTransform>());
  wall->detail = engine::Ref<engine::Text>(detailText);
  // Shows one cup's description and moves the highlight to it. An index outside the list is
  // ignored, and the highlight is lit only if the cup is on the page being shown.
  auto pick = [](Wall& w, int index) {
    if (index < 0 || index >= static_cast<int>(w.cups.size())) return;
    const Cup& cup = w.cups[static_cast<size_t>(index)];
    w.picked = index;
    if (w.detail) w.detail->text = cup.description;
    if (w.highlightRect) w.highlightRect->SetAnchoredPosition(cup.at);
    if (w.highlight) w.highlight->SetActive(index / perPage == w.page);
  };
  // Turns to a page. The number is clamped, so the arrows can ask for one page less or more
  // without checking.
  auto show = [wall, pages, pick](int page) {
    // Set before pick is called, since pick compares the cup's page with this one.
    wall->page = std::clamp(page, 0, pages - 1);
    for (size_t i = 0; i < wall->tiles.size(); ++i)
      if (wall->tiles[i]) wall->tiles[i]->SetActive(static_cast<int>(i) / perPage == wall->page);
    // With cup 4 picked, going to page 1 finds 4 / 15 = 0, not 1, and picks cup 15, the first
    // there. Showing the same page again keeps the player's choice.
    if (wall->picked / perPage != wall->page) pick(*wall, wall->page * perPage);
    if (wall->previous) wall->previous->SetActive(wall->page > 0);
    if (wall->next) wall->next->SetActive(wall->page < pages - 1);
  };

  for (size_t i = 0; i < list.size(); ++i) {
    // Index 17 is place 17 % 15 = 2 on its page, so row 2 / 5 = 0, and column 17 % 5 = 2. Its
    // centre is x = 100 + 680 + 170 = 950, y = -112 - 120 = -232.
    int index = static_cast<int>(i), row = index % perPage / perRow, column = index % perRow;
    bool done = LocalGameService::AchievementProgress(list[i].id) >= 100;
    Vec2 at{left + tileW * static_cast<float>(column) + tileW / 2, top - tileH * static_cast<float>(row) - tileH / 2};
    // Added before the tile's button exists and before the first pick, which reads the description
    // and centre from here.
    wall->cups.push_back({T(list[i].gameId + ".description"), at});
    // An invisible button the size of the tile, so a tap on the name or the space around the cup
    // picks it too.
    auto* tile = ui::Stretch(ui::Button(panel->transform(), "Achievement:" + list[i].gameId, "", {0, 1}, at,
                                        {tileW - 10, tileH - 6}, [wall, pick, index] { Click(); pick(*wall, index); },
                                        Color::Clear()));
    Centre(tile->GetComponent<engine::RectTransform>(), at);
    // The width follows from cupH in the ratio 86 to 98, so changing the height alone keeps the
    // cup's shape.
    auto* cup = ui::Image(tile->transform(), "Trophy",
                          done ? "assets/art/ui/trophy_won.svg" : "assets/art/ui/trophy_locked.svg", {0.5f, 1},
                          {0, -1}, {cupH * 86 / 98, cupH});
    cup->raycastTarget = false;
    if (!done) cup->color = Color(1, 1, 1, 0.55f);  // still to win: a faint outline of the cup
    // Two lines at most, never smaller than 12 px in a 720 px wide window (the smallest frame).
    auto* title = Plain(tile->transform(), "Title", T(list[i].gameId + ".title"), {0.5f, 0}, {0, 4},
                        {tileW - 4, titleH}, 32, done ? ui::kGold : kLockedTitle, engine::TextAnchor::MiddleCenter);
    // The smallest size equals the full one, which leaves no room for shrinking. 32 on the 1920
    // wide layout is 32 * 720 / 1920 = 12 px in the smallest window.
    title->minSize = title->fontSize;
    title->lineSpacing = 0.9f;
    wall->tiles.emplace_back(tile->gameObject());
    // The first pick has to be made here: show(0) would skip it, because picked starts at 0 and so
    // already counts as on page 0.
    if (i == 0) pick(*wall, 0);
  }

  // With a single page there are no arrows; their Refs in the wall stay empty and show passes over
  // them.
  if (pages > 1) {
    // Either side of the close button.
    const Vec2 arrow{300, 71};
    auto* previous = ui::Button(panel->transform(), "PreviousTrophies", ui::kArrowArt, {0.5f, 0},
                                {-arrow.x, arrow.y}, {110, 110}, [show, wall] { Click(); show(wall->page - 1); });
    Centre(previous->GetComponent<engine::RectTransform>(), {-arrow.x, arrow.y});
    auto* next = ui::Button(panel->transform(), "NextTrophies", ui::kArrowArt, {0.5f, 0}, arrow,
                            {110, 110}, [show, wall] { Click(); show(wall->page + 1); });
    Centre(next->GetComponent<engine::RectTransform>(), arrow);
    next->transform()->localScale = {-1, 1, 1};  // mirrored about its centre: it points the other way
    wall->previous = engine::Ref<engine::GameObject>(previous->gameObject());
    wall->next = engine::Ref<engine::GameObject>(next->gameObject());
  }
  // Comes after all tiles and arrows are registered, since this call is what hides the later pages
  // and the arrow that leads nowhere.
  show(0);
  CloseButton(panel, root)->GetComponent<engine::RectTransform>()->SetAnchoredPosition({0, 16});
}

// The board opened by a tap is stacked over this list, which stays open beneath, so closing the
// board returns here. Scores are read once, while the rows are built.
void GameServiceScreens::ShowLeaderboards() {
  // Every board with the best of this device; a tap opens the board of the whole world.
  auto* panel = MakeLayer("GameServiceLeaderboards", {1500, 1000}, nullptr);
  engine::GameObject* root = panel->transform()->parent()->gameObject();
  Heading(panel->transform(), T("Leaderboards"), {0.5f, 1}, {0, -30}, {1200, 100}, 64);
  const auto& list = LocalGameService::LeaderboardCatalog();
  std::string player = LocalGameService::PlayerName();
  for (size_t i = 0; i < list.size(); ++i) {
    // Rows are 115 apart and 105 high, leaving 10 between them; the fourth stands at -170 - 345 =
    // -515.
    float y = -170.f - 115.f * static_cast<float>(i);
    // Both names go along because they serve different lookups: gameId for texts and the online
    // board, id for the score kept on this device.
    std::string gameId = list[i].gameId, id = list[i].id;
    auto* button = ui::Button(panel->transform(), "Leaderboard:" + gameId, "", {0.5f, 1}, {0, y}, {1360, 105},
                              [gameId, id] {
                                Click();
                                ShowBoard(gameId, id);
                              });
    auto* row = button->GetComponent<engine::RectTransform>();
    auto* bg = button->GetComponent<engine::Image>();
    bg->color = i % 2 ? Color(1, 1, 1, 0.08f) : Color(0.56f, 0.83f, 1.f, 0.14f);
    Plain(row->transform(), "Title", T(list[i].gameId + ".title"), {0, 0.5f}, {40, 18}, {760, 50}, 38);
    Plain(row->transform(), "Description", T(list[i].gameId + ".description"), {0, 0.5f}, {40, -26}, {760, 36},
          24, kSecondText);
    // Asked separately, so that a board without a score is told apart from one whose best is 0.
    // Without a score the player's name is left out and the note is set smaller.
    bool has = LocalGameService::HasScore(list[i].id);
    std::string score = has ? std::to_string(LocalGameService::BestScore(list[i].id)) : T("No score yet");
    Plain(row->transform(), "Player", has ? player : "", {1, 0.5f}, {-320, 0}, {260, 50}, 34, kPanelText,
          engine::TextAnchor::MiddleRight);
    Plain(row->transform(), "Score", score, {1, 0.5f}, {-40, 0}, {260, 60}, has ? 48 : 28, kPanelText,
          engine::TextAnchor::MiddleRight);
  }
  CloseButton(panel, root);
}

namespace {

/// One board of the whole world: all time or this week, the top or the rows around the player
/// (whose own row is marked), with this device's best when the server cannot be reached.
struct BoardView {
  // gameId is what the online service is asked for; id finds this device's own best when that
  // fails.
  std::string gameId, id;
  OnlineGameService::Period period = OnlineGameService::Period::AllTime;
  bool aroundMe = false;
  engine::Ref<engine::GameObject> list;
  engine::Ref<engine::Text> status;
  // The order matters to LoadBoard: all time then this week, and top then around me.
  std::vector<engine::Ref<engine::Image>> periodButtons, viewButtons;
  int generation = 0;  // answers to an older choice are dropped
};

// Both the number of rows asked for and the most that are drawn; the list's height, 62 * 10 = 620,
// follows from it.
constexpr int kBoardRows = 10;

// Replaces the rows on show with the given entries; an empty list just clears them. Does nothing
// once the screen has closed.
void FillRows(const std::shared_ptr<BoardView>& view, const std::vector<OnlineGameService::BoardEntry>& entries) {
  auto* list = view->list.get();
  if (!list) return;
  auto children = list->transform.children();
  for (auto* child : children) engine::Destroy(child->gameObject());
  // Without an account the id is empty, and the test below then marks no row as the player's own.
  std::string me = OnlineGameService::PlayerId();
  for (size_t i = 0; i < entries.size() && i < kBoardRows; ++i) {
    const auto& e = entries[i];
    bool mine = !me.empty() && e.playerId == me;
    // A step of 62 for rows 58 high: the tenth starts at -558 and ends at -616, inside the list's
    // 620.
    float y = -62.f * static_cast<float>(i);
    std::string name = mine ? "BoardRow:me" : "BoardRow:" + std::to_string(e.rank);
    auto* row = ui::Box(&list->transform, name, mine ? Color(0.949f, 0.820f, 0.420f, 0.85f)
                                                     : (i % 2 ? Color(1, 1, 1, 0.08f) : Color(0.56f, 0.83f, 1.f, 0.14f)),
                        {0.5f, 1}, {0, y}, {1300, 58});
    row->raycastTarget = false;
    auto* r = row->transform();
    // The player's own row is gold: ink on it.
    const Color ink = mine ? ui::kInk : kPanelText;
    Plain(r, "Rank", std::to_string(e.rank), {0, 0.5f}, {30, 0}, {140, 54}, 36, ink, engine::TextAnchor::MiddleRight);
    Plain(r, "Name", mine ? e.name + "  (" + T("You") + ")" : e.name, {0, 0.5f}, {210, 0}, {760, 54}, 36, ink);
    Plain(r, "Score", std::to_string(e.score), {1, 0.5f}, {-30, 0}, {300, 54}, 40, ink,
          engine::TextAnchor::MiddleRight);
  }
}

// Reloads the board for the view's present choice: tints the buttons, clears the rows, shows the
// loading text and asks the service. The answer is drawn only if no newer choice was made
// meanwhile.
void LoadBoard(const std::shared_ptr<BoardView>& view) {
  // Each load takes the next number and its callback remembers it. If load 2 starts while load 1
  // is on its way, answer 1 finds 1 against 2 and is dropped, however late it comes.
  int generation = ++view->generation;
  // A button is bright when its place agrees with the choice. For this week, button 0 compares
  // true with false and is dimmed, button 1 compares false with false and is lit.
  for (size_t i = 0; i < view->periodButtons.size(); ++i)
    if (auto* b = view->periodButtons[i].get())
      b->color = (i == 0) == (view->period == OnlineGameService::Period::AllTime) ? Color(1, 1, 1, 1) : Color(0.55f, 0.55f, 0.65f, 0.55f);
  for (size_t i = 0; i < view->viewButtons.size(); ++i)
    if (auto* b = view->viewButtons[i].get())
      b->color = (i == 1) == view->aroundMe ? Color(1, 1, 1, 1) : Color(0.55f, 0.55f, 0.65f, 0.55f);
  // Cleared before asking, so the rows of the former choice do not stand under the newly lit
  // buttons.
  FillRows(view, {});
  if (auto* s = view->status.get()) s->text = T("Loading");
  OnlineGameService::FetchBoard(
      view->gameId, view->period, view->aroundMe, kBoardRows,
      [view, generation](bool ok, std::vector<OnlineGameService::BoardEntry> entries) {
        if (generation != view->generation || !view->list) return;  // another choice, or closed
        auto* status = view->status.get();
        // Success with no entries is an empty board and says so; only a failed request falls
        // through to this device's score.
        if (ok) {
          FillRows(view, entries);
          if (status) status->text = entries.empty() ? T("No score yet") : "";
          return;
        }
        // Offline: the best of this device, as the service kept it here.
        std::vector<OnlineGameService::BoardEntry> local;
        // The single local row gets rank 1 and the player's own id, so that FillRows can mark it
        // like a row from the server.
        if (LocalGameService::HasScore(view->id))
          local.push_back({1, OnlineGameService::PlayerId(), LocalGameService::PlayerName(), LocalGameService::BestScore(view->id)});
        FillRows(view, local);
        if (status) status->text = T("OfflineBoard");
      });
}

}  // namespace

// Sets up the view with its buttons, row list and status line, then loads it for the first time
// with the defaults: all time, from the top.
void GameServiceScreens::ShowBoard(const std::string& gameId, const std::string& id) {
  auto* panel = MakeLayer("GameServiceBoard", {1500, 1000}, nullptr);
  engine::GameObject* root = panel->transform()->parent()->gameObject();
  auto view = std::make_shared<BoardView>();
  view->gameId = gameId;
  view->id = id;
  Heading(panel->transform(), T(gameId + ".title"), {0.5f, 1}, {0, -24}, {1200, 90}, 60);
  // Returns the button's image, not the button, because tinting is all that LoadBoard does with
  // it.
  auto toggle = [&](const std::string& name, const std::string& caption, float x, std::function<void()> pick) {
    auto* b = ui::Stretch(ui::Button(panel->transform(), name, "assets/art/ui/button_wide.svg", {0.5f, 1}, {x, -150},
                                     {320, 96}, std::move(pick)));
    ui::Caption(b, caption, 36)->font = FontManager::GetCPFont();
    return engine::Ref<engine::Image>(b->GetComponent<engine::Image>());
  };
  // The buttons hold the view; it goes with them when the screen closes.
  auto pick = [view](auto change) {
    // Wraps a small change to the view into a full press: sound, change, reload. Each change
    // touches one field only, so the two pairs combine, as in this week around the player.
    return [view, change] {
      Click();
      change(*view);
      LoadBoard(view);
    };
  };
  view->periodButtons = {
      toggle("BoardAllTime", T("AllTime"), -510, pick([](BoardView& v) { v.period = OnlineGameService::Period::AllTime; })),
      toggle("BoardThisWeek", T("ThisWeek"), -180, pick([](BoardView& v) { v.period = OnlineGameService::Period::Week; }))};
  view->viewButtons = {toggle("BoardTop", T("Top"), 180, pick([](BoardView& v) { v.aroundMe = false; })),
                       toggle("BoardAroundMe", T("AroundMe"), 510, pick([](BoardView& v) { v.aroundMe = true; }))};
  // A container for rows alone: FillRows destroys all its children, which is why the status line
  // hangs from the panel instead.
  auto* list = ui::Rect(panel->transform(), "BoardRows", {0.5f, 1}, {0, -230}, {1300, 62 * kBoardRows});
  view->list = engine::Ref<engine::GameObject>(list->gameObject());
  view->status = engine::Ref<engine::Text>(Plain(panel->transform(), "BoardStatus", "", {0.5f, 0}, {0, 150}, {1300, 60},
                                                 32, kPanelText, engine::TextAnchor::MiddleCenter));
  // Last of the set-up, as it reads the buttons, the list and the status line stored above.
  LoadBoard(view);
  CloseButton(panel, root);
}

// Both halves of moving an account between devices: the upper one shows a code for this account,
// the lower one takes a code from elsewhere. They share one status line at the bottom.
void GameServiceScreens::ShowTransfer() {
  auto* panel = MakeLayer("GameServiceTransfer", {1500, 1000}, nullptr);
  engine::GameObject* root = panel->transform()->parent()->gameObject();
  auto* p = panel->transform();
  Heading(p, T("TransferTitle"), {0.5f, 1}, {0, -30}, {1300, 100}, 60);
  auto* explain = Plain(p, "TransferExplain", T("TransferExplain"), {0.5f, 1}, {0, -150}, {1300, 110}, 32, kPanelText,
                        engine::TextAnchor::MiddleCenter);
  explain->bestFit = true;
  explain->minSize = 22;
  engine::Ref<engine::Text> code(Plain(p, "TransferCode", "", {0.5f, 1}, {0, -370}, {1300, 90}, 60, kPanelText,
                                       engine::TextAnchor::MiddleCenter));
  engine::Ref<engine::Text> status(Plain(p, "TransferStatus", "", {0.5f, 0}, {0, 150}, {1300, 60}, 32, kPanelText,
                                         engine::TextAnchor::MiddleCenter));
  // Asks for a code and shows it. The texts are held as Refs and tested, because the answer may
  // come after the screen has closed.
  auto showCode = [code, status] {
    OnlineGameService::RequestTransferCode([code, status](bool ok, std::string c) {
      // Shown in two groups, so ABCD2345 reads ABCD 2345. The code needs at least four characters,
      // since substr(4) throws on a shorter string.
      if (code && ok) code->text = T("YourCode", {c.substr(0, 4) + " " + c.substr(4)});
      if (status) status->text = ok ? "" : T("TransferOffline");
    });
  };
  auto* get = ui::Stretch(ui::Button(p, "GetTransferCode", ui::ButtonArt(ui::ButtonStyle::Primary), {0.5f, 1}, {0, -270},
                                     {420, 100}, [showCode, status] {
                                       Click();
                                       if (status) status->text = T("Loading");
                                       // With an account the code is requested straight away; the
                                       // rest of the handler is for players who have none yet.
                                       if (OnlineGameService::HasAccount()) {
                                         showCode();
                                         return;
                                       }
                                       // A code belongs to an account: signing in makes it first.
                                       if (!GooglePlayGamesController::_this) return;
                                       // Three steps, each started from the callback of the one
                                       // before: sign in, make the account, ask for the code. Run
                                       // side by side, the request could go out before there is an
                                       // account to give a code for.
                                       GooglePlayGamesController::_this->Setup([showCode, status] {
                                         // Read inside the callback, so it is the name as it
                                         // stands after signing in.
                                         std::string name = LocalGameService::PlayerName();
                                         OnlineGameService::EnsureAccount(name, [showCode, status](bool made) {
                                           if (made) showCode();
                                           else if (status) status->text = T("TransferOffline");
                                         });
                                       });
                                     }));
  ui::Caption(get, T("GetCode"), 40)->font = FontManager::GetCPFont();

  Plain(p, "EnterCodeLabel", T("EnterCode"), {0.5f, 1}, {-330, -500}, {560, 80}, 36, kPanelText,
        engine::TextAnchor::MiddleRight);
  auto* field = ui::Stretch(ui::Image(p, "TransferCodeInput", "assets/art/ui/button_wide.svg", {0.5f, 1}, {240, -500},
                                      {480, 110}));
  auto* input = field->gameObject()->AddComponent<engine::InputField>();
  input->characterLimit = 9;  // eight characters, and the space the code is shown with
  input->textComponent = engine::Ref<engine::Text>(
      ui::PlainText(field->transform(), "Text", "", 56, {0.5f, 0.5f}, {0, 4}, {440, 90}, ui::kInk));
  input->textComponent->font = FontManager::GetCPFont();
  engine::Ref<engine::InputField> typed(input);
  // An empty field is ignored before the status changes, so a stray press does not leave the
  // loading text behind.
  auto* use = ui::Stretch(ui::Button(p, "UseTransferCode", ui::ButtonArt(ui::ButtonStyle::Primary), {0.5f, 1}, {0, -640},
                                     {420, 100}, [typed, status, code] {
                                       Click();
                                       if (!typed || typed->text.empty()) return;
                                       if (status) status->text = T("Loading");
                                       // An empty error string means success. Marking the player
                                       // as signed in comes ahead of the status test, so it
                                       // happens even when the screen was closed while waiting.
                                       OnlineGameService::ClaimTransferCode(typed->text, [status, code](std::string error) {
                                         if (error.empty()) LocalGameService::MarkSignedIn();
                                         if (code && error.empty()) code->text = "";
                                         if (!status) return;
                                         // Only an unknown code has a text of its own; errors not
                                         // named here read as being offline, so a new kind needs
                                         // its own branch to be told apart.
                                         status->text = error.empty()                   ? T("TransferDone")
                                                        : error == "OFFLINE"            ? T("TransferOffline")
                                                        : error == "CODE_UNKNOWN"       ? T("TransferCodeUnknown")
                                                                                        : T("TransferOffline");
                                       });
                                     }));
  ui::Caption(use, T("UseCode"), 40)->font = FontManager::GetCPFont();
  CloseButton(panel, root);
}

// Closes the layer on top and returns whether there was one, so a caller can tell if the press was
// used. Entries at the end whose object is already gone are dropped first; otherwise they would
// take the press without closing anything visible.
bool GameServiceScreens::CloseTopmost() {
  auto& open = Open();
  while (!open.empty() && !open.back().root) open.pop_back();
  if (open.empty()) return false;
  // Goes through Dismiss, so a sign-in prompt closed this way still answers, with a no.
  Dismiss(open.back().root);
  return true;
}

// Tests each Ref and not just the length of the list, because an entry can outlast its object
// until CloseTopmost clears it away.
bool GameServiceScreens::AnyOpen() {
  for (auto& s : Open())
    if (s.root) return true;
  return false;
}
