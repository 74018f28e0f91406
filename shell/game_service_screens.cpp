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
#include "shell/localization.h"
#include "shell/localization_settings.h"
#include "shell/master_sfx_player.h"
#include "shell/popups.h"
#include "shell/scene_loader_manager.h"
#include "shell/ui_kit.h"

namespace {

using engine::Color;
using engine::Vec2;

constexpr int kScreensOrder = 2000;  // over the doors: a prompt may come up mid-transition
const Color kWallColor = Color::Hex("#3a2a4f");     // the trophy wall
const Color kShelfColor = Color::Hex("#8a5a2b");
const Color kLockedTitle = Color::Hex("#c9c2d6");

struct OpenScreen {
  engine::Ref<engine::GameObject> root;
  std::function<void()> onClose;  ///< what closing without an answer means
};
std::vector<OpenScreen>& Open() {
  static std::vector<OpenScreen> open;
  return open;
}

struct PromptQueue {
  bool held = false;
  std::vector<std::function<void(bool)>> waiting;
};
PromptQueue& Prompts() {
  static PromptQueue q;
  return q;
}
bool PromptsMayShow() { return !Prompts().held && !SceneLoaderManager::transitionInProgress; }

void OpenSignInPrompt(std::function<void(bool)> answer);

std::string T(const std::string& key, const std::vector<LocalizationArgument>& args = {}) {
  return LocalizationSettings::GetLocalizedString(Localization::tables::GameServices::tableName, key, args);
}

void Click() {
  if (MasterSFXPlayer::_player) MasterSFXPlayer::_player->UISFX();
}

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
  std::function<void()> onClose;
  for (auto& s : Open())
    if (s.root.get() == root.get()) onClose = s.onClose;
  Close(root.get());
  if (onClose) onClose();
}

/// A full-screen layer that dims the scene, swallows its taps and holds a panel.
engine::RectTransform* MakeLayer(const std::string& name, Vec2 panelSize, std::function<void()> onClose) {
  auto* canvas = ui::Canvas(name, kScreensOrder + static_cast<int>(Open().size()));
  canvas->gameObject()->tag = "Untagged";
  engine::DontDestroyOnLoad(canvas->gameObject());
  auto* dim = ui::Stretch(ui::Image(canvas->transform(), "Backdrop", "", {0.5f, 0.5f}, {0, 0}, {1920, 1080},
                                    Color(0, 0, 0, 0.72f)));
  dim->GetComponent<engine::RectTransform>()->Stretch(-20);
  auto* panel = ui::Stretch(ui::Image(canvas->transform(), "Panel", "assets/art/ui/panel.svg", {0.5f, 0.5f}, {0, 0},
                                      panelSize));
  panel->type = engine::ImageType::Sliced;
  panel->border = {40, 40, 40, 40};
  engine::Ref<engine::GameObject> root(canvas->gameObject());
  Open().push_back({root, std::move(onClose)});
  Popups::Opened(canvas->gameObject(), [root] { Dismiss(root); });
  return panel->GetComponent<engine::RectTransform>();
}

engine::Text* Heading(engine::Transform* parent, const std::string& text, Vec2 anchor, Vec2 pos, Vec2 size,
                      float fontSize, Color color = ui::kInk) {
  auto* t = ui::PlainText(parent, "Heading", text, fontSize, anchor, pos, size, color);
  t->font = FontManager::GetCPFont();
  return t;
}

engine::Text* Plain(engine::Transform* parent, const std::string& name, const std::string& text, Vec2 anchor,
                    Vec2 pos, Vec2 size, float fontSize, Color color = ui::kInk,
                    engine::TextAnchor align = engine::TextAnchor::MiddleLeft) {
  auto* t = ui::PlainText(parent, name, text, fontSize, anchor, pos, size, color);
  t->font = FontManager::GetCPFontPlain();
  t->alignment = align;
  return t;
}

/// Places an element by its centre.
void Centre(engine::RectTransform* r, Vec2 at) {
  r->pivot = {0.5f, 0.5f};
  r->SetAnchoredPosition(at);
}

engine::Button* CloseButton(engine::RectTransform* panel, engine::GameObject* root) {
  engine::Ref<engine::GameObject> r(root);
  auto* b = ui::Stretch(ui::Button(panel->transform(), "CloseGameServiceScreen", "assets/art/ui/button_wide.svg",
                                   {0.5f, 0}, {0, 30}, {360, 110}, [r] { Click(); Close(r.get()); }));
  ui::Caption(b, T("Close"), 48)->font = FontManager::GetCPFont();
  return b;
}

}  // namespace

void GameServiceScreens::ShowSignInPrompt(std::function<void(bool)> answer) {
  if (!PromptsMayShow()) {
    Prompts().waiting.push_back(std::move(answer));
    return;
  }
  OpenSignInPrompt(std::move(answer));
}

void GameServiceScreens::HoldPrompts(bool hold) { Prompts().held = hold; }

void GameServiceScreens::ShowWaitingPrompts() {
  if (Prompts().waiting.empty() || !PromptsMayShow()) return;
  auto waiting = std::move(Prompts().waiting);
  Prompts().waiting.clear();
  for (auto& answer : waiting) OpenSignInPrompt(std::move(answer));
}

int GameServiceScreens::WaitingPrompts() { return static_cast<int>(Prompts().waiting.size()); }

namespace {
void OpenSignInPrompt(std::function<void(bool)> answer) {
  auto shared = std::make_shared<std::function<void(bool)>>(std::move(answer));
  auto reply = [shared](bool accepted) {
    auto fn = std::move(*shared);
    *shared = nullptr;
    if (fn) fn(accepted);
  };
  auto* panel = MakeLayer("GameServiceSignIn", {1100, 640}, [reply] { reply(false); });
  engine::Ref<engine::GameObject> root(panel->transform()->parent()->gameObject());
  Heading(panel->transform(), T("SignInTitle"), {0.5f, 1}, {0, -60}, {1000, 110}, 64);
  Plain(panel->transform(), "Message", T("SignInMessage"), {0.5f, 1}, {0, -200}, {960, 150}, 40, ui::kInk,
        engine::TextAnchor::MiddleCenter);
  Plain(panel->transform(), "Profile", T("Profile", {LocalGameService::PlayerName()}), {0.5f, 1}, {0, -320},
        {960, 70}, 40, Color::Hex("#5a4a6a"), engine::TextAnchor::MiddleCenter);
  auto* yes = ui::Stretch(ui::Button(panel->transform(), "SignIn", "assets/art/ui/button_wide.svg", {0.5f, 0},
                                     {-230, 50}, {400, 120},
                                     [root, reply] { Click(); Close(root.get()); reply(true); },
                                     Color(0.22f, 0.89f, 0.5f)));
  ui::Caption(yes, T("Sign in"), 48)->font = FontManager::GetCPFont();
  auto* no = ui::Stretch(ui::Button(panel->transform(), "NotNow", "assets/art/ui/button_wide.svg", {0.5f, 0},
                                    {230, 50}, {400, 120},
                                    [root, reply] { Click(); Close(root.get()); reply(false); },
                                    Color(1, 0.33f, 0.13f)));
  ui::Caption(no, T("Not now"), 48)->font = FontManager::GetCPFont();
}
}  // namespace

void GameServiceScreens::ShowAchievements() {
  // A trophy wall: every achievement a cup on a shelf, gold once won; the one picked (the first,
  // until the player taps another) says below the shelves how it is won. The cups come in pages
  // turned by the arrows beside the close button, so that their names can be large enough to read in
  // small windows (the longest Japanese name is one word of ten letters).
  // Nearly the whole frame: the dimmed menu's corner button must not peek out beside it.
  const Vec2 wallSize{1900, 1064};
  auto* panel = MakeLayer("GameServiceAchievements", wallSize, nullptr);
  engine::GameObject* root = panel->transform()->parent()->gameObject();
  panel->GetComponent<engine::Image>()->color = kWallColor;
  const auto& list = LocalGameService::AchievementCatalog();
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

  constexpr int perRow = 5, rowsPerPage = 3, perPage = perRow * rowsPerPage;
  const int pages = (static_cast<int>(list.size()) + perPage - 1) / perPage;
  const float tileW = 340, tileH = 240, left = (wallSize.x - tileW * perRow) / 2, top = -112;
  const float cupH = 108, shelfH = 14, titleH = 98;
  auto* highlight =
      ui::Box(panel->transform(), "Picked", Color(1, 1, 1, 0.14f), {0, 1}, {0, 0}, {tileW - 8, tileH - 4});
  highlight->raycastTarget = false;
  Centre(highlight->GetComponent<engine::RectTransform>(), {0, 0});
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
  struct Wall {
    std::vector<engine::Ref<engine::GameObject>> tiles;
    std::vector<Cup> cups;
    engine::Ref<engine::GameObject> highlight, previous, next;
    engine::Ref<engine::RectTransform> highlightRect;
    engine::Ref<engine::Text> detail;
    int page = 0, picked = 0;
  };
  auto wall = std::make_shared<Wall>();
  wall->highlight = engine::Ref<engine::GameObject>(highlight->gameObject());
  wall->highlightRect = engine::Ref<engine::RectTransform>(highlight->GetComponent<engine::RectTransform>());
  wall->detail = engine::Ref<engine::Text>(detailText);
  auto pick = [](Wall& w, int index) {
    if (index < 0 || index >= static_cast<int>(w.cups.size())) return;
    const Cup& cup = w.cups[static_cast<size_t>(index)];
    w.picked = index;
    if (w.detail) w.detail->text = cup.description;
    if (w.highlightRect) w.highlightRect->SetAnchoredPosition(cup.at);
    if (w.highlight) w.highlight->SetActive(index / perPage == w.page);
  };
  auto show = [wall, pages, pick](int page) {
    wall->page = std::clamp(page, 0, pages - 1);
    for (size_t i = 0; i < wall->tiles.size(); ++i)
      if (wall->tiles[i]) wall->tiles[i]->SetActive(static_cast<int>(i) / perPage == wall->page);
    if (wall->picked / perPage != wall->page) pick(*wall, wall->page * perPage);
    if (wall->previous) wall->previous->SetActive(wall->page > 0);
    if (wall->next) wall->next->SetActive(wall->page < pages - 1);
  };

  for (size_t i = 0; i < list.size(); ++i) {
    int index = static_cast<int>(i), row = index % perPage / perRow, column = index % perRow;
    bool done = LocalGameService::AchievementProgress(list[i].id) >= 100;
    Vec2 at{left + tileW * static_cast<float>(column) + tileW / 2, top - tileH * static_cast<float>(row) - tileH / 2};
    wall->cups.push_back({T(list[i].gameId + ".description"), at});
    auto* tile = ui::Stretch(ui::Button(panel->transform(), "Achievement:" + list[i].gameId, "", {0, 1}, at,
                                        {tileW - 10, tileH - 6}, [wall, pick, index] { Click(); pick(*wall, index); },
                                        Color::Clear()));
    Centre(tile->GetComponent<engine::RectTransform>(), at);
    auto* cup = ui::Image(tile->transform(), "Trophy",
                          done ? "assets/art/ui/trophy_won.svg" : "assets/art/ui/trophy_locked.svg", {0.5f, 1},
                          {0, -1}, {cupH * 86 / 98, cupH});
    cup->raycastTarget = false;
    if (!done) cup->color = Color(1, 1, 1, 0.55f);  // still to win: a faint outline of the cup
    // Two lines at most, never smaller than 12 px in a 720 px wide window (the smallest frame).
    auto* title = Plain(tile->transform(), "Title", T(list[i].gameId + ".title"), {0.5f, 0}, {0, 4},
                        {tileW - 4, titleH}, 32, done ? ui::kGold : kLockedTitle, engine::TextAnchor::MiddleCenter);
    title->minSize = title->fontSize;
    title->lineSpacing = 0.9f;
    wall->tiles.emplace_back(tile->gameObject());
    if (i == 0) pick(*wall, 0);
  }

  if (pages > 1) {
    // Either side of the close button.
    const Vec2 arrow{300, 71};
    auto* previous = ui::Button(panel->transform(), "PreviousTrophies", "assets/art/ui/button_back.svg", {0.5f, 0},
                                {-arrow.x, arrow.y}, {110, 110}, [show, wall] { Click(); show(wall->page - 1); });
    Centre(previous->GetComponent<engine::RectTransform>(), {-arrow.x, arrow.y});
    auto* next = ui::Button(panel->transform(), "NextTrophies", "assets/art/ui/button_back.svg", {0.5f, 0}, arrow,
                            {110, 110}, [show, wall] { Click(); show(wall->page + 1); });
    Centre(next->GetComponent<engine::RectTransform>(), arrow);
    next->transform()->localScale = {-1, 1, 1};  // mirrored about its centre: it points the other way
    wall->previous = engine::Ref<engine::GameObject>(previous->gameObject());
    wall->next = engine::Ref<engine::GameObject>(next->gameObject());
  }
  show(0);
  CloseButton(panel, root)->GetComponent<engine::RectTransform>()->SetAnchoredPosition({0, 16});
}

void GameServiceScreens::ShowLeaderboards() {
  auto* panel = MakeLayer("GameServiceLeaderboards", {1500, 1000}, nullptr);
  engine::GameObject* root = panel->transform()->parent()->gameObject();
  Heading(panel->transform(), T("Leaderboards"), {0.5f, 1}, {0, -30}, {1200, 100}, 64);
  const auto& list = LocalGameService::LeaderboardCatalog();
  std::string player = LocalGameService::PlayerName();
  for (size_t i = 0; i < list.size(); ++i) {
    float y = -170.f - 115.f * static_cast<float>(i);
    auto* row = ui::Rect(panel->transform(), "Leaderboard:" + list[i].gameId, {0.5f, 1}, {0, y}, {1360, 105});
    auto* bg = row->gameObject()->AddComponent<engine::Image>();
    bg->color = i % 2 ? Color(1, 1, 1, 0.25f) : Color(0.56f, 0.83f, 1.f, 0.25f);
    Plain(row->transform(), "Title", T(list[i].gameId + ".title"), {0, 0.5f}, {40, 18}, {760, 50}, 38);
    Plain(row->transform(), "Description", T(list[i].gameId + ".description"), {0, 0.5f}, {40, -26}, {760, 36},
          24, Color::Hex("#5a4a6a"));
    bool has = LocalGameService::HasScore(list[i].id);
    std::string score = has ? std::to_string(LocalGameService::BestScore(list[i].id)) : T("No score yet");
    Plain(row->transform(), "Player", has ? player : "", {1, 0.5f}, {-320, 0}, {260, 50}, 34, ui::kInk,
          engine::TextAnchor::MiddleRight);
    Plain(row->transform(), "Score", score, {1, 0.5f}, {-40, 0}, {260, 60}, has ? 48 : 28, ui::kInk,
          engine::TextAnchor::MiddleRight);
  }
  CloseButton(panel, root);
}

bool GameServiceScreens::CloseTopmost() {
  auto& open = Open();
  while (!open.empty() && !open.back().root) open.pop_back();
  if (open.empty()) return false;
  Dismiss(open.back().root);
  return true;
}

bool GameServiceScreens::AnyOpen() {
  for (auto& s : Open())
    if (s.root) return true;
  return false;
}
