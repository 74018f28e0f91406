// How an online scene opens its connection to the game server.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/net/socket_manager.h"
#include "engine/settings.h"

namespace Zandoka::Online {

/// The local game server, for development runs without a settings file.
inline const std::string kLocalServerUrl = "http://127.0.0.1:7355";

/// The deployment's server base URL: "serverUrl" of the settings file or of `--server URL`.
inline std::string ConfiguredServerUrl() { return engine::Settings::Get("serverUrl", kLocalServerUrl); }

/// "{0}/socket.io/" filled with the server base URL. A base written with a trailing slash gives the
/// same endpoint rather than "//socket.io/", which the server would not answer.
inline std::string SocketUrl(std::string_view serverUrl) {
  while (!serverUrl.empty() && serverUrl.back() == '/') serverUrl.remove_suffix(1);
  return std::string(serverUrl) + "/socket.io/";
}

/// A scene's connection to the server at `serverUrl`, on the default namespace, with the client's
/// standard connection and reconnection behaviour. It starts connecting at once; register the
/// handlers right away (they run from the next frame on).
inline std::unique_ptr<engine::net::SocketManager> OpenSocket(std::string_view serverUrl) {
  return std::make_unique<engine::net::SocketManager>(SocketUrl(serverUrl));
}

}  // namespace Zandoka::Online
