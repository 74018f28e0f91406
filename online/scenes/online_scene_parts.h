// Pieces shared by the online scene builders: the screens' backdrop, the status lines over the
// doors, the exit dialog template, and the hearts, hand stacks and floor panel of a match.
#pragma once
#include <functional>
#include <string>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {
class Text;
class Transform;
}  // namespace engine
class AttackStack;
class AwayRivalNotice;
class LevelDisplayer;
class LivesDisplayer;
class MatchingWait;
class OfflinePanel;
class RankingDisplayer;

namespace online_parts {

/// Canvas orders: the match display, then the doors (1000), the status lines, the exit dialog.
inline constexpr int kHudOrder = 10;
inline constexpr int kStatusOrder = 1100;
inline constexpr int kMatchingOrder = 1090;  // under the status line it frames
inline constexpr int kAwayOrder = 1120;
inline constexpr int kOfflineOrder = 1150;
inline constexpr int kDialogOrder = 1200;

/// The kept objects (doors, players, fonts) when the game starts on an online screen.
void EnsureKeptObjects();
/// Camera and the arena backdrop behind the online menus.
void MenuBackdrop();
/// The status line and the players line, drawn over the doors.
/// `at` is the status line's place from the centre, `fontSize` its size.
void StatusLines(engine::Ref<engine::Text>& gameMessage, engine::Ref<engine::Text>& playersMessage,
                 engine::Vec2 at = {0, 40}, float fontSize = 110);
/// The offline shade over the doors and the status lines (spinner, wait, Retry and Back) and the
/// connection notices, on their own canvas; hidden until the connection is lost. Its back arrow
/// stands at `backAnchor` and `backPos`, where the scene's own exit button is, so that it covers
/// nothing the scene shows there (the players' names).
OfflinePanel* OfflineShade(engine::Vec2 backAnchor, engine::Vec2 backPos);
/// The search's time, tips and Cancel under the status line, over the doors; hidden until the
/// server looks for a rival.
MatchingWait* MatchingWaitPanel();
/// "Waiting for NAME to reconnect… N s" over the match, on its own canvas; hidden until the server
/// says a player is away.
AwayRivalNotice* AwayRivalLine();
/// The inactive exit dialog on its own canvas, ready to be copied over the scene.
engine::GameObject* ExitDialogTemplate();
/// Hearts and streak dots; `rightSide` lays them out from the right edge.
LivesDisplayer* Lives(engine::Transform* hud, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                      bool rightSide);
/// A row of three hand icons.
AttackStack* Stack(engine::Transform* hud, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos);
/// The floor panel that slides down from the top edge.
LevelDisplayer* FloorPanel(engine::Transform* hud, const std::string& name);
/// The ranking: caption, position and total.
RankingDisplayer* Ranking(engine::Transform* hud);
/// A round button with an icon, named after what it calls.
engine::GameObject* IconButton(engine::Transform* parent, const std::string& name, const std::string& icon,
                               engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size, std::function<void()> onClick);

}  // namespace online_parts
