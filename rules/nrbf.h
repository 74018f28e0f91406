// MS-NRBF (the .NET binary object-graph format): a reader that turns any well-formed stream
// into a graph of objects by id, and the pieces to write one.
//
// The reader takes untrusted bytes. Its work and memory are bounded by the input size and by
// Limits whatever lengths and counts the stream claims; nesting is bounded by a depth limit;
// every problem is a DecodeError that says what is wrong and at which byte.
#pragma once
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace nrbf {

enum class RecordType : uint8_t {
  SerializedStreamHeader = 0,
  ClassWithId = 1,
  SystemClassWithMembers = 2,
  ClassWithMembers = 3,
  SystemClassWithMembersAndTypes = 4,
  ClassWithMembersAndTypes = 5,
  BinaryObjectString = 6,
  BinaryArray = 7,
  MemberPrimitiveTyped = 8,
  MemberReference = 9,
  ObjectNull = 10,
  MessageEnd = 11,
  BinaryLibrary = 12,
  ObjectNullMultiple256 = 13,
  ObjectNullMultiple = 14,
  ArraySinglePrimitive = 15,
  ArraySingleObject = 16,
  ArraySingleString = 17,
  MethodCall = 21,
  MethodReturn = 22,
};

enum class BinaryType : uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7,
};

enum class PrimitiveType : uint8_t {
  Boolean = 1,
  Byte = 2,
  Char = 3,
  Decimal = 5,
  Double = 6,
  Int16 = 7,
  Int32 = 8,
  Int64 = 9,
  SByte = 10,
  Single = 11,
  TimeSpan = 12,
  DateTime = 13,
  UInt16 = 14,
  UInt32 = 15,
  UInt64 = 16,
  Null = 17,
  String = 18,
};

/// A stream that is not a well-formed graph (or exceeds the limits).
class DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Bounds on what a stream may claim. The defaults are generous for a saved game.
struct Limits {
  size_t maxSlots = 1 << 16;         ///< array elements in all, null runs included
  size_t maxMembers = 4096;          ///< members of one class
  size_t maxTotalMembers = 1 << 16;  ///< members of all class objects together
  int maxDepth = 32;                 ///< objects nested inline in one another
};

/// A member value or an array element. Objects given inline (strings, nested classes,
/// arrays) are entered in the graph by id and appear here as references to that id.
struct Value {
  enum class Kind : uint8_t { Null, Primitive, Reference };
  Kind kind = Kind::Null;
  PrimitiveType type = PrimitiveType::Null;  ///< for Primitive
  int64_t integer = 0;                       ///< integer and boolean primitives, Char as its code point
  double real = 0;                           ///< Single and Double
  std::string text;                          ///< Decimal, as written
  int32_t id = 0;                            ///< for Reference: the object it names
};

struct Object {
  enum class Kind : uint8_t { Class, Array, String };
  Kind kind = Kind::String;
  int32_t id = 0;
  size_t offset = 0;  ///< where its record starts in the stream, for messages
  // Class
  std::string className;
  int32_t libraryId = 0;  ///< 0 for system classes
  std::vector<std::string> memberNames;
  std::vector<Value> values;  ///< one per member, or the elements of an array
  // String
  std::string text;

  /// The value of the member called `name`, or null when there is none.
  const Value* Member(std::string_view name) const;
};

struct Graph {
  int32_t rootId = 0;
  std::map<int32_t, Object> objects;
  std::map<int32_t, std::string> libraries;
  /// The object with this id, or null.
  const Object* Find(int32_t id) const;
};

/// Reads one complete stream (header to message end). Throws DecodeError.
Graph Read(std::string_view bytes, const Limits& limits = {});

const char* RecordTypeName(uint8_t type);
const char* PrimitiveTypeName(PrimitiveType type);

/// Little-endian output with the format's length-prefixed strings.
class Writer {
 public:
  void Byte(uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void Record(RecordType t) { Byte(static_cast<uint8_t>(t)); }
  void Int32(int32_t v);
  /// A length-prefixed UTF-8 string (7-bit encoded length).
  void String(std::string_view s);
  const std::string& bytes() const { return out_; }

 private:
  std::string out_;
};

}  // namespace nrbf
