/*
 * Turns a Save into an MS-NRBF stream and back. Encode writes a fixed run of records: header,
 * library, the Save class with its values, the list object, its string array and the end mark,
 * with ids handed out as it goes. Decode lets nrbf::Read build the object graph, then looks
 * members up by name and follows references by id, so it does not depend on the order Encode uses.
 * The helpers Int, Text and List check each value's kind before using it and throw
 * nrbf::DecodeError on a mismatch.
 */
#include "rules/save_codec.h"

#include <bit>

namespace SaveCodec {

namespace {

using nrbf::BinaryType;
using nrbf::PrimitiveType;
using nrbf::RecordType;

constexpr int32_t kRootId = 1;
constexpr int32_t kLibraryId = 2;

// Encode writes these names in this order, and its type table and value writes must follow the
// same order, because the stream matches them by position.
const char* const kMembers[] = {"coins",       "name",        "difficultyLevel", "levelRecord",
                                "comboRecord", "scoreRecord", "characterIndex",  "unlockedCharacters"};

[[noreturn]] void Fail(const std::string& what) {
  throw nrbf::DecodeError(what);
}

// Words a value for error messages. A reference is followed to its object, and an id absent from
// the graph reads as "a missing object".
std::string Describe(const nrbf::Graph& g, const nrbf::Value& v) {
  switch (v.kind) {
    case nrbf::Value::Kind::Null:
      return "null";
    case nrbf::Value::Kind::Primitive:
      return std::string("a ") + nrbf::PrimitiveTypeName(v.type);
    case nrbf::Value::Kind::Reference:
      break;
  }
  const nrbf::Object* o = g.Find(v.id);
  if (!o) return "a missing object";
  switch (o->kind) {
    case nrbf::Object::Kind::String:
      return "a text";
    case nrbf::Object::Kind::Array:
      return "an array";
    case nrbf::Object::Kind::Class:
      return "an object of class " + o->className;
  }
  return "something else";
}

// Accepts an Int32 primitive and nothing else: an Int16 or Int64 is refused rather than converted,
// so the cast below narrows a value declared as 32 bits.
int32_t Int(const nrbf::Graph& g, const nrbf::Value& v, const std::string& what) {
  if (v.kind != nrbf::Value::Kind::Primitive || v.type != PrimitiveType::Int32)
    Fail(what + " is " + Describe(g, v) + ", not an Int32");
  return static_cast<int32_t>(v.integer);
}

/// A text, or "" for null.
std::string Text(const nrbf::Graph& g, const nrbf::Value& v, const std::string& what) {
  if (v.kind == nrbf::Value::Kind::Null) return "";
  // A primitive leaves `o` null, so it fails in the same branch as a dangling reference.
  const nrbf::Object* o = v.kind == nrbf::Value::Kind::Reference ? g.Find(v.id) : nullptr;
  if (!o || o->kind != nrbf::Object::Kind::String) Fail(what + " is " + Describe(g, v) + ", not a text");
  return o->text;
}

// Unwraps the list object to its _items array and takes the first _size entries. A _size of 2 over
// an array of 4 slots gives two names, and the spare slots are never looked at.
std::vector<std::string> List(const nrbf::Graph& g, const nrbf::Value& v) {
  const std::string what = "unlockedCharacters";
  if (v.kind == nrbf::Value::Kind::Null) return {};
  const nrbf::Object* list = v.kind == nrbf::Value::Kind::Reference ? g.Find(v.id) : nullptr;
  if (!list || list->kind != nrbf::Object::Kind::Class) Fail(what + " is " + Describe(g, v) + ", not a list");
  const nrbf::Value* items = list->Member("_items");
  const nrbf::Value* size = list->Member("_size");
  if (!items || !size)
    Fail(what + " (class " + list->className + ") has no _items and _size, so it is not a list");
  int32_t n = Int(g, *size, what + "._size");
  // The sign must be checked before `n` is cast to size_t below, where -1 would turn into a huge
  // count.
  if (n < 0) Fail(what + "._size is negative (" + std::to_string(n) + ")");
  if (items->kind == nrbf::Value::Kind::Null) {
    if (n != 0) Fail(what + " holds " + std::to_string(n) + " entries but has no _items array");
    return {};
  }
  const nrbf::Object* array = items->kind == nrbf::Value::Kind::Reference ? g.Find(items->id) : nullptr;
  if (!array || array->kind != nrbf::Object::Kind::Array)
    Fail(what + "._items is " + Describe(g, *items) + ", not an array");
  // This bound keeps the loop's indexing inside `values`.
  if (static_cast<size_t>(n) > array->values.size())
    Fail(what + " holds " + std::to_string(n) + " entries but its _items array has only " +
         std::to_string(array->values.size()) + " slots");
  std::vector<std::string> out;
  out.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i)
    out.push_back(Text(g, array->values[i], what + " entry " + std::to_string(i)));
  return out;
}

// "Game.Save" passes, while "MySave" lacks the dot and a bare ".Save" fails the length test.
bool IsSaveClass(const std::string& name) {
  // A writer may qualify the class with a namespace.
  return name == "Save" || (name.size() > 5 && name.ends_with(".Save"));
}

/// .NET's growth of a list built by adding one entry at a time.
int32_t Capacity(size_t size) {
  if (size == 0) return 0;
  return static_cast<int32_t>(std::max<size_t>(4, std::bit_ceil(size)));
}

}  // namespace

// For a fresh Save the ids run: root 1, library 2, name 3, list 4, array 5, and the two unlocked
// characters 6 and 7.
std::string Encode(const Save& save) {
  nrbf::Writer w;
  w.Record(RecordType::SerializedStreamHeader);
  w.Int32(kRootId);
  w.Int32(-1);
  w.Int32(1);
  w.Int32(0);

  w.Record(RecordType::BinaryLibrary);
  w.Int32(kLibraryId);
  w.String(kLibraryName);

  w.Record(RecordType::ClassWithMembersAndTypes);
  w.Int32(kRootId);
  w.String("Save");
  w.Int32(8);
  for (const char* m : kMembers) w.String(m);
  const BinaryType types[] = {BinaryType::Primitive, BinaryType::String,     BinaryType::Primitive,
                              BinaryType::Primitive, BinaryType::Primitive,  BinaryType::Primitive,
                              BinaryType::Primitive, BinaryType::SystemClass};
  for (BinaryType t : types) w.Byte(static_cast<uint8_t>(t));
  // The extra type details follow only after all the type bytes, again in member order. String
  // needs none, so the name member writes nothing here.
  for (BinaryType t : types) {
    if (t == BinaryType::Primitive) w.Byte(static_cast<uint8_t>(PrimitiveType::Int32));
    if (t == BinaryType::SystemClass) w.String(kListTypeName);
  }
  // Ties the class to the library record written above; the list, being a system class, carries no
  // such id.
  w.Int32(kLibraryId);

  int32_t nextId = kRootId + 2;  // 2 is the library
  // Int32 members are written as bare values because the class record already declared their type,
  // whereas the name needs a full string record.
  w.Int32(save.coins);
  w.Record(RecordType::BinaryObjectString);
  w.Int32(nextId++);
  w.String(save.name);
  w.Int32(save.difficultyLevel);
  w.Int32(save.levelRecord);
  w.Int32(save.comboRecord);
  w.Int32(save.scoreRecord);
  w.Int32(save.characterIndex);
  // The list is only referenced here, and its own record follows once the root's values are
  // complete. The same is done for the array inside the list.
  const int32_t listId = nextId++;
  w.Record(RecordType::MemberReference);
  w.Int32(listId);

  // The list of strings: its items array, size and change counter.
  w.Record(RecordType::SystemClassWithMembersAndTypes);
  w.Int32(listId);
  w.String(kListTypeName);
  w.Int32(3);
  w.String("_items");
  w.String("_size");
  w.String("_version");
  w.Byte(static_cast<uint8_t>(BinaryType::StringArray));
  w.Byte(static_cast<uint8_t>(BinaryType::Primitive));
  w.Byte(static_cast<uint8_t>(BinaryType::Primitive));
  w.Byte(static_cast<uint8_t>(PrimitiveType::Int32));
  w.Byte(static_cast<uint8_t>(PrimitiveType::Int32));
  const int32_t arrayId = nextId++;
  const auto size = static_cast<int32_t>(save.unlockedCharacters.size());
  w.Record(RecordType::MemberReference);
  w.Int32(arrayId);
  w.Int32(size);
  w.Int32(size);  // one change per entry added

  const int32_t capacity = Capacity(save.unlockedCharacters.size());
  w.Record(RecordType::ArraySingleString);
  w.Int32(arrayId);
  w.Int32(capacity);
  for (const auto& id : save.unlockedCharacters) {
    w.Record(RecordType::BinaryObjectString);
    w.Int32(nextId++);
    w.String(id);
  }
  // The array declares `capacity` slots, so the unused ones must be filled with nulls. Two names
  // give capacity 4 and a null run of 2; the short run record holds its count in one byte, hence
  // the limit of 255.
  int32_t spare = capacity - size;
  if (spare == 1) {
    w.Record(RecordType::ObjectNull);
  } else if (spare > 1 && spare < 256) {
    w.Record(RecordType::ObjectNullMultiple256);
    w.Byte(static_cast<uint8_t>(spare));
  } else if (spare >= 256) {
    w.Record(RecordType::ObjectNullMultiple);
    w.Int32(spare);
  }
  w.Record(RecordType::MessageEnd);
  return w.bytes();
}

Save Decode(std::string_view bytes) {
  nrbf::Graph g = nrbf::Read(bytes);
  const nrbf::Object* root = g.Find(g.rootId);
  if (root->kind != nrbf::Object::Kind::Class || !IsSaveClass(root->className)) {
    // Wraps the root id in a reference so that Describe can name what the stream holds instead.
    nrbf::Value v;
    v.kind = nrbf::Value::Kind::Reference;
    v.id = g.rootId;
    Fail("the stream holds " + Describe(g, v) + ", not a Save record");
  }
  // Returns a reference into the graph, valid as long as `g` lives. A member that is absent fails
  // here, while one that is present but null is left to Int, Text or List to judge.
  auto member = [&](const char* name) -> const nrbf::Value& {
    const nrbf::Value* v = root->Member(name);
    if (!v) Fail("the Save record has no member " + std::string(name));
    return *v;
  };
  Save save;
  save.coins = Int(g, member("coins"), "coins");
  save.name = Text(g, member("name"), "name");
  save.difficultyLevel = Int(g, member("difficultyLevel"), "difficultyLevel");
  save.levelRecord = Int(g, member("levelRecord"), "levelRecord");
  save.comboRecord = Int(g, member("comboRecord"), "comboRecord");
  save.scoreRecord = Int(g, member("scoreRecord"), "scoreRecord");
  save.characterIndex = Int(g, member("characterIndex"), "characterIndex");
  save.unlockedCharacters = List(g, member("unlockedCharacters"));
  return save;
}

}  // namespace SaveCodec
