/*
 * Sets up and resets the ledger of a run: Awake settles which session stays, and the spending
 * methods check the balance before they take anything.
 */
#include "rules/janken_session.h"

#include "rules/game_controller.h"

void JankenSession::Awake() {
  // Every kind of session counts: a single-mode session must not live beside an online one.
  auto sessions = engine::FindObjectsOfType<JankenSession>(true);
  if (sessions.size() <= 1) {
    engine::DontDestroyOnLoad(gameObject());
  } else {
    duplicate_ = true;
    engine::Destroy(gameObject());
  }
  // A duplicate is reset too, so its members hold sensible values until its object is gone.
  Reset();
}

bool JankenSession::SpendCoins(int32_t price) {
  if (coins < price) return false;
  coins -= price;
  return true;
}

void JankenSession::Reset() {
  victories = defeats = ties = 0;
  coins = initialCoins = GameController::Load().coins;
  attackSequence.clear();
  resultsSequence.clear();
  parcialResultsSequence.clear();
}

bool JankenSession::SpendCharge(int32_t& stock) {
  if (stock <= 0) return false;
  --stock;
  return true;
}
