/*
 * Turns a hex colour string into float channels, with white for a wrong prefix or length.
 */
#include "engine/math.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace engine {

Color Color::Hex(const char* hex) {
  if (!hex || hex[0] != '#') return White();
  size_t n = std::strlen(hex + 1);
  if (n != 6 && n != 8) return White();
  unsigned long v = std::strtoul(hex + 1, nullptr, 16);
  // Six digits get an opaque alpha: ff8000 becomes ff8000ff.
  if (n == 6) v = (v << 8) | 0xff;
  return {((v >> 24) & 0xff) / 255.f, ((v >> 16) & 0xff) / 255.f, ((v >> 8) & 0xff) / 255.f, (v & 0xff) / 255.f};
}

}  // namespace engine
