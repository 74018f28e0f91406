// Percent-encoding of a URL's query values: every byte but the unreserved ASCII letters, digits
// and "-._~" written as "%XX" (upper-case hexadecimal), so a value cannot end its parameter or
// start another one.
#pragma once
#include <string>
#include <string_view>

namespace engine::net {

std::string PercentEncode(std::string_view text);

}  // namespace engine::net
