// Stand-ins for the two single-mode scene objects the rules talk to (their real classes live
// in the single-mode subsystem): they record what the rules asked of them.
#pragma once
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/sequence.h"
#include "rules/single_mode_links.h"

class FakeController : public engine::Component, public SingleModeControllerLink {
 public:
  bool IsIlluminati() const override { return illuminati; }
  bool IsShowingTuto() const override { return showingTuto; }
  int CountTurns() const override { return turns; }
  std::string GetCPUIdentifier() const override { return cpu; }
  LevelType::Type GetLevelType() const override { return levelType; }
  void ShowGetSuperPower(SuperPowers sp) override { shown.push_back(sp); }

  bool illuminati = false;
  bool showingTuto = false;
  int turns = 1;
  std::string cpu = "boylee";
  LevelType::Type levelType = LevelType::Type::Normal;
  std::vector<SuperPowers> shown;
};

class FakeLives : public engine::Component, public LivesDisplayerLink {
 public:
  void SetCharge(int full, int charge) override { charges.push_back({full, charge}); }
  engine::Sequence LifeUp(int newLife) override {
    lifeUps.push_back(newLife);
    co_await engine::NextFrame();
    ++finished;
  }
  engine::Sequence FullCharge() override {
    ++fullCharges;
    co_await engine::NextFrame();
    ++finished;
  }

  std::vector<std::pair<int, int>> charges;
  std::vector<int> lifeUps;
  int fullCharges = 0;
  int finished = 0;
};
