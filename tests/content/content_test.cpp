// The shipped content: every clip the fight staging, the referee and the shell name exists and
// loads with a sane length, the in-game music follows its intro without a seam, the roster
// behaves at its edges, and the look book draws every character.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/app.h"
#include "engine/audio/audio_clip.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/render/draw_list.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "rules/characters.h"
#include "rules/unlocked_characters.h"
#include "staging/roster/character_configuration.h"
#include "staging/roster/character_pool.h"
#include "staging/roster/fighter_rig.h"
#include "staging/roster/lookbook.h"

namespace {

namespace fs = std::filesystem;
using engine::AudioClip;

const std::vector<std::string> kFighters = {"boylee",   "boymask",    "girlsan",  "girltwo",    "youngman", "youngwoman",
                                            "adultman", "adultwoman", "oldman",   "oldwoman",   "referee"};
const char* kStates[] = {"Stand", "Charge", "Attack", "Wait", "Win", "Lose", "Draw"};

std::string TempDir(const std::string& what) {
  static std::atomic<int> n{0};
  auto p = fs::temp_directory_path() / ("janken-content-" + what + "-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(n++));
  fs::remove_all(p);
  return p.string();
}

class ContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetLogQuiet(true);
    engine::Platform::SetDataPath(TempDir("data"));
    engine::Random::InitState(7);
    UnlockedCharacters::ForgetForTests();
  }
  void TearDown() override {
    engine::World::Get().Clear();
    UnlockedCharacters::ForgetForTests();
  }
};

std::set<std::string> Events(const engine::AnimationClip& clip) {
  std::set<std::string> out;
  for (auto& e : clip.events) out.insert(e.function);
  return out;
}

TEST_F(ContentTest, EveryFighterHasAClipPerStateWithTheEventsTheFighterAnswers) {
  const std::set<std::string> answered = {"PlaySFX", "ShowHandAttack", "HideHandAttack", "ShowAttackDisplayer"};
  for (const auto& id : kFighters) {
    SCOPED_TRACE(id);
    auto controller = engine::AnimatorController::Load("assets/anim/" + id + "/controller.json");
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->parameter, "State");
    for (int s = 0; s < 7; ++s) {
      SCOPED_TRACE(kStates[s]);
      auto clip = controller->ClipFor(s);
      ASSERT_TRUE(clip);
      EXPECT_GT(clip->length, 0.1f);
      EXPECT_LE(clip->length, 3.f);
      for (auto& e : clip->events) {
        EXPECT_TRUE(answered.count(e.function)) << e.function;
        EXPECT_GE(e.time, 0.f);
        EXPECT_LE(e.time, clip->length);
      }
    }
    // The hand and its voice come with the thrust; the winner's and loser's voices with their clips.
    auto attack = Events(*controller->ClipFor(2));
    EXPECT_TRUE(attack.count("ShowHandAttack") && attack.count("PlaySFX"));
    EXPECT_TRUE(Events(*controller->ClipFor(4)).count("PlaySFX"));
    EXPECT_TRUE(Events(*controller->ClipFor(5)).count("PlaySFX"));
    EXPECT_TRUE(Events(*controller->ClipFor(0)).count("HideHandAttack"));
    // Only the Attack clip throws a hand copy through the state change; no clip of the exchange
    // adds a second one.
    for (int s : {0, 1, 2, 3}) EXPECT_FALSE(Events(*controller->ClipFor(s)).count("ShowAttackDisplayer"));
  }
}

TEST_F(ContentTest, TheJudgeCallsPlaySfxExactlyWhereTheRefereePlaysASound) {
  auto controller = engine::AnimatorController::Load("assets/anim/referee/judge_controller.json");
  ASSERT_TRUE(controller);
  for (int s = 0; s < 7; ++s) {
    SCOPED_TRACE(kStates[s]);
    auto clip = controller->ClipFor(s);
    ASSERT_TRUE(clip);
    EXPECT_GT(clip->length, 0.1f);
    auto ev = Events(*clip);
    for (auto& f : ev) EXPECT_EQ(f, "PlaySFX");
    // Stand ticks only when the countdown asks: a looping Stand with PlaySFX would tick on its own.
    bool sounds = s == 2 || s >= 4;
    EXPECT_EQ(ev.count("PlaySFX") == 1, sounds);
  }
}

TEST_F(ContentTest, EveryNamedSoundLoadsWithASaneLength) {
  std::vector<std::string> files = {
      // referee, fight sequence
      "sfx/referee_tick.ogg", "voices/referee_janken.ogg", "sfx/referee_call.ogg", "sfx/referee_verdict.ogg",
      "sfx/toing.ogg",
      // single mode, strong hits, difficulty, reveal, super powers
      "sfx/strong_punch.ogg", "sfx/destiny_hit.ogg", "sfx/harder.ogg", "sfx/easier.ogg", "sfx/illuminati.ogg",
      "sfx/coins_spent.ogg", "sfx/coins_refused.ogg", "sfx/power_refused.ogg", "sfx/attack_selected.ogg",
      "voices/super_shout_1.ogg", "voices/super_shout_2.ogg", "voices/super_shout_3.ogg",
      // doors, shared effects player, arena, menu
      "sfx/doors.ogg", "sfx/bell.ogg", "sfx/ui_click.ogg", "sfx/gong.ogg", "sfx/life_up.ogg",
      "sfx/super_power_won.ogg", "sfx/party_horn_1.ogg", "sfx/party_horn_2.ogg", "sfx/party_horn_3.ogg",
      "sfx/confetti.ogg", "logo/intro_1.ogg", "logo/intro_2.ogg", "logo/intro_3.ogg",
      // music
      "music/menu_loop.ogg", "music/drum_roll.ogg", "music/ingame_intro.ogg", "music/ingame_loop_1.ogg",
      "music/ingame_loop_2.ogg"};
  for (const char* instrument : {"marimba", "chiptune", "piano"})
    for (int piece = 1; piece <= 3; ++piece)
      files.push_back(std::string("logo/") + instrument + "_" + std::to_string(piece) + ".ogg");
  for (const auto& f : files) {
    SCOPED_TRACE(f);
    auto clip = AudioClip::Load("assets/audio/" + f);
    ASSERT_TRUE(clip->IsValid());
    EXPECT_GT(clip->length(), 0.03f);
    EXPECT_LT(clip->length(), f.rfind("music/", 0) == 0 ? 20.f : 4.f);
  }
}

TEST_F(ContentTest, EveryCharacterSpeaksItsHandsWinsAndLosses) {
  for (const auto& id : kFighters) {
    SCOPED_TRACE(id);
    CharacterConfiguration c;
    ASSERT_TRUE(c.LoadShipped(id));
    EXPECT_FALSE(c.GetName().empty());
    EXPECT_EQ(c.GetIdentifier(), id);
    ASSERT_TRUE(c.GetAnimator());
    EXPECT_TRUE(c.GetAvatar());
    for (auto& clip : {c.SFXRock(), c.SFXPaper(), c.SFXScissors()}) {
      ASSERT_TRUE(clip);
      EXPECT_TRUE(clip->IsValid());
      EXPECT_GT(clip->length(), 0.1f);
      EXPECT_LT(clip->length(), 2.f);
    }
    EXPECT_GE(c.win.size(), 2u);
    EXPECT_GE(c.lose.size(), 2u);
    for (auto& clip : c.win) EXPECT_TRUE(clip && clip->IsValid());
    for (auto& clip : c.lose) EXPECT_TRUE(clip && clip->IsValid());
  }
}

// The intro and the loops are made on one tempo, so the loop that starts right after the intro
// must meet it without a gap or a jump.
TEST_F(ContentTest, TheInGameLoopsFollowTheIntroWithoutASeam) {
  auto intro = AudioClip::Load("assets/audio/music/ingame_intro.ogg");
  const double bar = 4 * 60.0 / 140.0;
  auto wholeBars = [&](const std::shared_ptr<const AudioClip>& c) {
    double bars = c->length() / bar;
    return std::abs(bars - std::round(bars)) < 1e-3 && bars >= 1;
  };
  ASSERT_TRUE(intro->IsValid());
  EXPECT_TRUE(wholeBars(intro)) << intro->length();
  const float* a = intro->samples();
  float lastIntro = a[2 * (intro->frames() - 1)];
  for (const char* f : {"assets/audio/music/ingame_loop_1.ogg", "assets/audio/music/ingame_loop_2.ogg"}) {
    SCOPED_TRACE(f);
    auto loop = AudioClip::Load(f);
    ASSERT_TRUE(loop->IsValid());
    EXPECT_TRUE(wholeBars(loop)) << loop->length();
    const float* b = loop->samples();
    // The seam is no bigger a step than the music takes anyway from one sample to the next.
    EXPECT_LT(std::abs(b[0] - lastIntro), 0.12f);
    EXPECT_LT(std::abs(b[0] - b[2 * (loop->frames() - 1)]), 0.12f);  // loops onto itself
  }
}

class RosterTest : public ContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    host = engine::GameObject::Create("Roster");
    pool = roster::BuildShippedPool(host);
  }
  engine::GameObject* host = nullptr;
  CharacterPool* pool = nullptr;
};

TEST_F(RosterTest, TheRefereeIsGivenByNameButNeverDrawnUntilAdded) {
  ASSERT_EQ(pool->Length(), 10);
  ASSERT_TRUE(pool->secretCharacter);
  EXPECT_FALSE(UnlockedCharacters::IsUnlocked(Characters::REFEREE));
  EXPECT_EQ(pool->Get(Characters::REFEREE), pool->secretCharacter.get());
  EXPECT_TRUE(pool->GetAvatar(Characters::REFEREE));
  for (int i = 0; i < 300; ++i) EXPECT_NE(pool->Surprise(), pool->secretCharacter.get());

  // Locked: adding does nothing.
  pool->AddSecretCharacter();
  EXPECT_EQ(pool->Length(), 10);

  UnlockedCharacters::Unlock(Characters::REFEREE);
  pool->AddSecretCharacter();
  pool->AddSecretCharacter();
  EXPECT_EQ(pool->Length(), 11);
  EXPECT_EQ(pool->Get(10), pool->secretCharacter.get());
  bool drawn = false;
  for (int i = 0; i < 400 && !drawn; ++i) drawn = pool->Surprise() == pool->secretCharacter.get();
  EXPECT_TRUE(drawn);
}

TEST_F(RosterTest, IdentifiersFindTheirTemplatesAndUnknownOnesNothing) {
  for (int i = 0; i < pool->Length(); ++i) {
    auto* c = pool->Get(i)->GetComponent<CharacterConfiguration>();
    ASSERT_TRUE(c);
    EXPECT_EQ(pool->Get(c->identifier), pool->Get(i));
  }
  EXPECT_EQ(pool->Get("nobody"), nullptr);
  EXPECT_FALSE(pool->GetAvatar("nobody"));
  EXPECT_EQ(pool->Get(-1), nullptr);
  EXPECT_EQ(pool->Get(pool->Length()), nullptr);
  // What an online caller does with an unknown identifier: a random regular character.
  auto* fallback = pool->Get("nobody") ? pool->Get("nobody") : pool->Surprise();
  EXPECT_NE(fallback, nullptr);
}

TEST_F(RosterTest, WinAndLoseVoicesAreDrawnAgainEachTimeAndMayRepeat) {
  auto* c = pool->Get(0)->GetComponent<CharacterConfiguration>();
  std::set<const AudioClip*> seen;
  bool repeated = false;
  const AudioClip* last = nullptr;
  for (int i = 0; i < 60; ++i) {
    auto clip = c->SFXWin();
    repeated = repeated || clip.get() == last;
    last = clip.get();
    seen.insert(clip.get());
  }
  EXPECT_EQ(seen.size(), c->win.size());
  EXPECT_TRUE(repeated);
  CharacterConfiguration empty;
  EXPECT_EQ(empty.SFXLose(), nullptr);
}

TEST_F(RosterTest, AFighterHasThePartsTheFighterCodeLooksFor) {
  auto* f = roster::BuildFighter("oldman");
  ASSERT_TRUE(f);
  for (const char* child : {"Attack", "PreAttack", "ChangeAttackFillBar", "ChangeAttackFillBar/Fill",
                            "Torso/ArmFront/HandRock", "Torso/ArmFront/HandPaper", "Torso/ArmFront/HandScissors",
                            "Torso/Head"})
    EXPECT_TRUE(f->transform.Find(child)) << child;
  EXPECT_EQ(roster::BuildFighter("nobody"), nullptr);
}

// Disappearing makes the body sprite transparent; the whole figure must go with it, and lifting
// the body's order (the super attack) must lift every part.
TEST_F(RosterTest, TheFigureFollowsTheBodySpritesColourAndOrder) {
  auto* f = roster::BuildFighter("boylee");
  auto* body = f->GetComponent<engine::SpriteRenderer>();
  auto* rig = f->GetComponent<roster::FighterRig>();
  engine::DrawList list;
  rig->CollectDraws(list);
  ASSERT_FALSE(list.empty());
  size_t parts = list.commands().size();
  body->sortingOrder = 25;
  list.Clear();
  rig->CollectDraws(list);
  for (auto& c : list.commands()) EXPECT_GT(c.key.order, 25 - 5);
  body->color = engine::Color::White().WithAlpha(0);
  list.Clear();
  rig->CollectDraws(list);
  EXPECT_TRUE(list.empty());
  // The parts keep their own colours for the animations.
  auto* head = f->transform.Find("Torso/Head")->gameObject()->GetComponent<engine::SpriteRenderer>();
  EXPECT_EQ(head->color.a, 1.f);
  EXPECT_GE(parts, 6u);  // torso, back arm, head, idle face, front arm, idle hand
}

TEST(Lookbook, WritesEveryCharacterInEveryStateAndTheMainPictures) {
  engine::SetLogQuiet(true);
  engine::AppOptions options;
  options.headless = true;
  options.width = 480;
  options.height = 270;
  options.fixedDt = 0.016f;
  ASSERT_TRUE(engine::App::Init(options));
  std::string dir = TempDir("lookbook");
  EXPECT_EQ(RunLookbook(dir), 0);
  engine::App::Shutdown();
  for (const auto& id : kFighters)
    for (const char* s : kStates) EXPECT_TRUE(fs::exists(fs::path(dir) / (id + "-" + s + ".png"))) << id << s;
  for (const char* name : {"arena", "roster", "rivals", "logo", "doors", "icon-rock", "flag-ja", "referee-judge-Win"})
    EXPECT_TRUE(fs::exists(fs::path(dir) / (std::string(name) + ".png"))) << name;
  fs::remove_all(dir);
}

}  // namespace
