// A mirror match dresses the rival in the character's second outfit, drawn by the art generator:
// the two same fighters read apart, and the outfit follows who stands on the right.
#include "engine/render/sprite_renderer.h"
#include "fixture.h"
#include "staging/fighter_setup.h"
#include "staging/mirror_match_colours.h"
#include "staging/roster/fighter_rig.h"

namespace st {
namespace {

std::string TorsoPicture(GameObject* fighter) {
  auto* t = fighter->transform.Find("Torso");
  return t ? t->gameObject()->GetComponent<SpriteRenderer>()->sprite.name : "";
}

bool WearsRivalOutfit(GameObject* fighter) { return TorsoPicture(fighter).find("/rival/") != std::string::npos; }

// The share of the figure's pixels that change when it changes outfit: its clothes, not a trim.
float ChangedShare(GameObject* fighter, const std::string& id) {
  auto shot = [&] {
    App::Frame(kDt);
    Renderer::Get().DrawFrame();
    Vec3 p = Camera::main()->WorldToScreenPoint(fighter->transform.position());
    std::vector<Color> px;
    Vec2 screen = Renderer::Get().ScreenSize();
    for (int y = 0; y < static_cast<int>(screen.y); ++y)
      for (int x = static_cast<int>(p.x) - 70; x < static_cast<int>(p.x) + 70; ++x)
        if (x >= 0 && x < static_cast<int>(screen.x)) px.push_back(Renderer::Get().ReadPixel(x, y));
    return px;
  };
  auto differ = [](const std::vector<Color>& a, const std::vector<Color>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
      if (std::fabs(a[i].r - b[i].r) + std::fabs(a[i].g - b[i].g) + std::fabs(a[i].b - b[i].b) > 0.2f) ++n;
    return n;
  };
  // The stage stands still meanwhile: only the fighter changes between the pictures.
  Time::timeScale = 0;
  auto own = shot();
  auto* body = fighter->GetComponent<SpriteRenderer>();
  body->color.a = 0;
  auto without = shot();
  body->color.a = 1;
  roster::WearOutfit(fighter, id, true);
  auto rival = shot();
  roster::WearOutfit(fighter, id, false);
  Time::timeScale = 1;
  size_t figure = differ(own, without);
  return figure ? static_cast<float>(differ(own, rival)) / static_cast<float>(figure) : 0;
}

TEST_F(StagingTest, InAMirrorMatchTheRivalOnTheRightWearsTheSecondOutfit) {
  staging::StageOptions o;
  o.leftFighter = o.rightFighter = "girlsan";
  auto h = staging::BuildStage(o);
  Frames(2);
  EXPECT_FALSE(WearsRivalOutfit(h.left->gameObject())) << TorsoPicture(h.left->gameObject());
  EXPECT_TRUE(WearsRivalOutfit(h.right->gameObject())) << TorsoPicture(h.right->gameObject());

  // Another rival comes in: both wear their own colours again.
  Destroy(h.right->gameObject());
  auto* other = staging::BuildEquippedFighter("oldman", &h.root->transform);
  other->transform.localPosition = {staging::kFighterX, 0, 0};
  Frames(2);
  EXPECT_FALSE(WearsRivalOutfit(h.left->gameObject()));
  EXPECT_FALSE(WearsRivalOutfit(other));
}

TEST_F(StagingTest, EveryFighterButTheRefereeHasASecondOutfitThatChangesItsClothes) {
  for (const std::string& id : roster::CharacterIds()) {
    SCOPED_TRACE(id);
    if (id == "referee") {
      EXPECT_FALSE(roster::HasRivalOutfit(id));
      continue;
    }
    ASSERT_TRUE(roster::HasRivalOutfit(id));
    staging::StageOptions o;
    o.leftFighter = id;
    o.rightFighter = "";
    auto h = staging::BuildStage(o);
    // Dressed by hand here: alone on the stage, the fighter would be given its own colours back.
    h.root->GetComponent<MirrorMatchColours>()->enabled = false;
    Frames(20);
    // A sixth of the figure at least: whole garments, not a trim.
    float share = ChangedShare(h.left->gameObject(), id);
    EXPECT_GT(share, 1.f / 6);
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace st
