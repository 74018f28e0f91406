// The saved game in MS-NRBF: the record layout the game writes, and a reader that accepts the
// same record as any other MS-NRBF writer lays it out (any library name, any list type name,
// spare list capacity as null slots, strings given inline or by reference, members in the
// class record's own order).
#pragma once
#include <string>
#include <string_view>

#include "rules/nrbf.h"
#include "rules/save.h"

namespace SaveCodec {

/// The code library named in our files.
inline constexpr const char* kLibraryName =
    "JankenArena, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
/// The generic list of strings, as .NET names it.
inline constexpr const char* kListTypeName =
    "System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";

/// The whole file content for `save`.
std::string Encode(const Save& save);
/// The record in `bytes`; throws nrbf::DecodeError naming what is wrong.
/// All eight members must be there (others are ignored); a null name reads as "", a null
/// list as an empty list, a null list entry as "".
Save Decode(std::string_view bytes);

}  // namespace SaveCodec
