#include "online/session_connection.h"

#include <utility>

#include "engine/net/socket_manager.h"
#include "online/away_rival_notice.h"
#include "online/offline_panel.h"
#include "online/online_payload.h"
#include "online/protocol/online_connection.h"
#include "online/protocol/online_constants.h"

using namespace Zandoka::Online;
using Json = nlohmann::ordered_json;

SessionConnection::SessionConnection() : lostMessage_(Messages::General::SESSION_LOST) {}

SessionConnection::~SessionConnection() {
  // The panel may stay a moment longer than the scene's controller: its Retry goes with this.
  if (panel_) panel_->onRetry = nullptr;
}

void SessionConnection::Open(std::string serverUrl, engine::Ref<OfflinePanel> panel,
                             engine::Ref<AwayRivalNotice> awayNotice, Handlers handlers) {
  handlers_ = std::move(handlers);
  panel_ = std::move(panel);
  awayNotice_ = std::move(awayNotice);
  if (serverUrl.empty()) serverUrl = ConfiguredServerUrl();
  manager = OpenSocket(serverUrl);
  // The manager is this connection's and goes with it, so no handler outlives it.
  manager->OnConnect([this] { OnConnect(); });
  manager->OnDisconnect([this](const std::string& reason) { OnDisconnect(reason); });
  manager->OnDropped([this](int) {
    if (panel_) panel_->Notify(Messages::General::NOT_SENT);
  });
  manager->On(Events::General::SESSIONLOST, [this](const Json&) { LoseSession(); });
  manager->On(Events::General::PLAYERAWAY, online_payload::Bounded(Events::General::PLAYERAWAY, [this](const Json& a) {
                if (awayNotice_) awayNotice_->Away(a);
              }));
  manager->On(Events::General::PLAYERBACK, online_payload::Bounded(Events::General::PLAYERBACK, [this](const Json& a) {
                if (awayNotice_) awayNotice_->Back(a);
              }));
  if (panel_) {
    panel_->onRetry = [this] {
      if (manager) manager->ReconnectNow();
    };
    panel_->ShowWaiting(false);
  }
}

void SessionConnection::Leave() {
  leaving_ = true;
  if (manager) manager->Disconnect();
}

void SessionConnection::Close() {
  leaving_ = true;
  manager.reset();
}

void SessionConnection::OnConnect() {
  offline_ = false;
  if (started_) {
    if (!manager->Recovered()) {
      LoseSession();
      return;
    }
    // The same session: the server kept it and sends what was missed.
    if (panel_) panel_->Hide();
    if (handlers_.resumed) handlers_.resumed();
    return;
  }
  started_ = true;
  if (panel_) panel_->Hide();
  if (handlers_.startSession) handlers_.startSession();
}

void SessionConnection::OnDisconnect(const std::string& reason) {
  if (awayNotice_) awayNotice_->Clear();  // offline, this player is the one away
  if (leaving_) return;                   // our own goodbye
  offline_ = true;
  if (reason == "io server disconnect") {  // the server dropped us: no reconnection follows
    LoseSession();
    return;
  }
  if (handlers_.wentOffline) handlers_.wentOffline();
  if (panel_) panel_->ShowWaiting(true);
}

// Rather than start a fresh session unasked, the scene says the session is lost and goes.
void SessionConnection::LoseSession() {
  if (lost_) return;
  lost_ = true;
  leaving_ = true;
  if (manager) manager->Disconnect();
  if (panel_) panel_->ShowLost(lostMessage_);
  if (handlers_.lost) handlers_.lost();
}
