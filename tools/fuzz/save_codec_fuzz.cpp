// libFuzzer target: the saved-game decoder, fed whatever a damaged or edited file could hold. A
// record that decodes must encode and decode again to the same record; anything else must end in
// nrbf::DecodeError, never in a crash, a hang or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rules/save_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The game refuses larger files before decoding.
  if (size > 256 * 1024) return -1;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Save save;
  try {
    save = SaveCodec::Decode(bytes);
  } catch (const nrbf::DecodeError&) {
    return 0;
  }
  if (!(SaveCodec::Decode(SaveCodec::Encode(save)) == save)) std::abort();
  return 0;
}
