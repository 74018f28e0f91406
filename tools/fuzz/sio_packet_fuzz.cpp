// libFuzzer target: the Socket.IO side of the client's wire formats, fed whatever a hostile
// server could send: a polling body split into packets, each read as a handshake and as a
// Socket.IO packet. Refusals are fine; crashes, hangs and deep recursion are not. What parses is
// dumped and copied, as the client's handlers do with payloads.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/net/sio_codec.h"

namespace wire = engine::net::wire;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  for (std::string_view packet : wire::SplitPayload(body)) {
    std::string error;
    if (!packet.empty() && packet[0] == '0') (void)wire::ParseHandshake(packet.substr(1), error);
    if (!packet.empty() && packet[0] == '4') {
      if (auto parsed = wire::ParseSioPacket(packet.substr(1), error)) {
        nlohmann::ordered_json copy = parsed->data;
        (void)copy.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
      }
    }
    (void)wire::Excerpt(packet);
  }
  return 0;
}
