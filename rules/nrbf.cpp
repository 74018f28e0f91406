/*
 * Decodes an MS-NRBF byte stream into a graph of objects, and writes two of the format's basic
 * fields. Read runs one Reader: it checks the header, then takes record after record until
 * MessageEnd. ReadRecord passes each record to the code for its kind, and classes and arrays call
 * it again for nested members and elements. Finished objects enter the graph by id, and the place
 * where a record stood keeps a reference. Malformed input throws DecodeError naming a byte offset.
 */
#include "rules/nrbf.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace nrbf {

// Linear search for the first member of that name. Names and values are walked together and the
// shorter list ends the search, so a name without a value counts as absent and gives nullptr.
const Value* Object::Member(std::string_view name) const {
  for (size_t i = 0; i < memberNames.size() && i < values.size(); ++i)
    if (memberNames[i] == name) return &values[i];
  return nullptr;
}

// The pointer leads into the graph, so it must not outlive it; nullptr means no object has that
// id.
const Object* Graph::Find(int32_t id) const {
  auto it = objects.find(id);
  return it == objects.end() ? nullptr : &it->second;
}

// Takes the raw byte so that error messages can also describe bytes that match no record type;
// those fall past the switch to "unknown".
const char* RecordTypeName(uint8_t type) {
  switch (static_cast<RecordType>(type)) {
    case RecordType::SerializedStreamHeader:
      return "SerializedStreamHeader";
    case RecordType::ClassWithId:
      return "ClassWithId";
    case RecordType::SystemClassWithMembers:
      return "SystemClassWithMembers";
    case RecordType::ClassWithMembers:
      return "ClassWithMembers";
    case RecordType::SystemClassWithMembersAndTypes:
      return "SystemClassWithMembersAndTypes";
    case RecordType::ClassWithMembersAndTypes:
      return "ClassWithMembersAndTypes";
    case RecordType::BinaryObjectString:
      return "BinaryObjectString";
    case RecordType::BinaryArray:
      return "BinaryArray";
    case RecordType::MemberPrimitiveTyped:
      return "MemberPrimitiveTyped";
    case RecordType::MemberReference:
      return "MemberReference";
    case RecordType::ObjectNull:
      return "ObjectNull";
    case RecordType::MessageEnd:
      return "MessageEnd";
    case RecordType::BinaryLibrary:
      return "BinaryLibrary";
    case RecordType::ObjectNullMultiple256:
      return "ObjectNullMultiple256";
    case RecordType::ObjectNullMultiple:
      return "ObjectNullMultiple";
    case RecordType::ArraySinglePrimitive:
      return "ArraySinglePrimitive";
    case RecordType::ArraySingleObject:
      return "ArraySingleObject";
    case RecordType::ArraySingleString:
      return "ArraySingleString";
    case RecordType::MethodCall:
      return "MethodCall";
    case RecordType::MethodReturn:
      return "MethodReturn";
  }
  return "unknown";
}

const char* PrimitiveTypeName(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Boolean:
      return "Boolean";
    case PrimitiveType::Byte:
      return "Byte";
    case PrimitiveType::Char:
      return "Char";
    case PrimitiveType::Decimal:
      return "Decimal";
    case PrimitiveType::Double:
      return "Double";
    case PrimitiveType::Int16:
      return "Int16";
    case PrimitiveType::Int32:
      return "Int32";
    case PrimitiveType::Int64:
      return "Int64";
    case PrimitiveType::SByte:
      return "SByte";
    case PrimitiveType::Single:
      return "Single";
    case PrimitiveType::TimeSpan:
      return "TimeSpan";
    case PrimitiveType::DateTime:
      return "DateTime";
    case PrimitiveType::UInt16:
      return "UInt16";
    case PrimitiveType::UInt32:
      return "UInt32";
    case PrimitiveType::UInt64:
      return "UInt64";
    case PrimitiveType::Null:
      return "Null";
    case PrimitiveType::String:
      return "String";
  }
  return "unknown";
}

namespace {

/// Member layout of a class record, kept by object id for later ClassWithId records.
struct ClassMeta {
  std::string name;
  int32_t libraryId = 0;
  std::vector<std::string> memberNames;
  // False for layouts that carry names only; then every member is stored as a full record, and
  // `types` and `primitives` stay empty.
  bool hasTypes = false;
  std::vector<BinaryType> types;
  std::vector<PrimitiveType> primitives;  ///< per member; meaningful for Primitive members
};

// The records that end by registering an object under an id. Run accepts no others at the top
// level, where a bare null or reference would have no owner.
bool DefinesObject(uint8_t t) {
  switch (static_cast<RecordType>(t)) {
    case RecordType::ClassWithId:
    case RecordType::SystemClassWithMembers:
    case RecordType::ClassWithMembers:
    case RecordType::SystemClassWithMembersAndTypes:
    case RecordType::ClassWithMembersAndTypes:
    case RecordType::BinaryObjectString:
    case RecordType::BinaryArray:
    case RecordType::ArraySinglePrimitive:
    case RecordType::ArraySingleObject:
    case RecordType::ArraySingleString:
      return true;
    default:
      return false;
  }
}

/// Fixed byte size of a primitive, 0 for the variable ones (Char, Decimal).
size_t PrimitiveSize(PrimitiveType t) {
  switch (t) {
    case PrimitiveType::Boolean:
    case PrimitiveType::Byte:
    case PrimitiveType::SByte:
      return 1;
    case PrimitiveType::Int16:
    case PrimitiveType::UInt16:
      return 2;
    case PrimitiveType::Int32:
    case PrimitiveType::UInt32:
    case PrimitiveType::Single:
      return 4;
    case PrimitiveType::Int64:
    case PrimitiveType::UInt64:
    case PrimitiveType::Double:
    case PrimitiveType::TimeSpan:
    case PrimitiveType::DateTime:
      return 8;
    default:
      return 0;
  }
}

class Reader {
 public:
  // Views the caller's bytes without copying them, so they must stay alive until Run returns.
  Reader(std::string_view bytes, const Limits& limits) : bytes_(bytes), limits_(limits) {}

  // Good for one call per Reader: position, counters and graph are never reset, and the last line
  // moves the graph out.
  Graph Run() {
    if (bytes_.empty()) Fail(0, "the stream is empty");
    size_t start = pos_;
    uint8_t first = U8("the serialization header");
    if (first != static_cast<uint8_t>(RecordType::SerializedStreamHeader))
      Fail(start, "not an MS-NRBF stream: it starts with record type " + TypeText(first) +
                      ", not a serialization header");
    graph_.rootId = I32("the serialization header");
    I32("the serialization header");  // header id: only remoting gives it a meaning
    int32_t major = I32("the serialization header");
    int32_t minor = I32("the serialization header");
    if (major != 1 || minor != 0)
      Fail(start, "unsupported format version " + std::to_string(major) + "." + std::to_string(minor) +
                      " (only 1.0 exists)");
    for (;;) {
      size_t at = pos_;
      uint8_t t = NextRecordType("the object records");
      if (t == static_cast<uint8_t>(RecordType::MessageEnd)) break;
      // NextRecordType has already taken any library declarations, so what remains must define an
      // object or end the stream.
      if (!DefinesObject(t)) Fail(at, "a " + TypeText(t) + " record cannot stand outside an object");
      ReadRecord(t, at, 0);
    }
    if (Left() > 0) Fail(pos_, std::to_string(Left()) + " bytes follow the end of the stream");
    // Only now are all ids known: a member may refer to an object whose record comes later in the
    // stream.
    CheckReferences();
    if (!graph_.Find(graph_.rootId))
      Fail(0, "the root object " + std::to_string(graph_.rootId) + " is not in the stream");
    return std::move(graph_);
  }

 private:
  [[noreturn]] void Fail(size_t at, const std::string& what) const {
    throw DecodeError("at byte " + std::to_string(at) + ": " + what);
  }
  static std::string TypeText(uint8_t t) {
    return std::string(RecordTypeName(t)) + " (" + std::to_string(t) + ")";
  }
  // Cannot wrap, because pos_ moves forward only after a check against the bytes left.
  size_t Left() const { return bytes_.size() - pos_; }
  // Compares with what is left instead of adding to pos_, so a huge `n` cannot overflow the test.
  void Need(size_t n, const char* what) const {
    if (n > Left())
      Fail(pos_, std::string("the stream ends inside ") + what + " (" + std::to_string(n) +
                     " bytes needed, " + std::to_string(Left()) + " left)");
  }
  uint8_t U8(const char* what) {
    Need(1, what);
    return static_cast<uint8_t>(bytes_[pos_++]);
  }
  // Little-endian: the first byte is the lowest. Bytes 2C 01 give 0x2C | (0x01 << 8) = 300. `size`
  // may be at most 8, the width of the result.
  uint64_t Unsigned(size_t size, const char* what) {
    Need(size, what);
    uint64_t v = 0;
    for (size_t i = 0; i < size; ++i)
      v |= static_cast<uint64_t>(static_cast<uint8_t>(bytes_[pos_ + i])) << (8 * i);
    pos_ += size;
    return v;
  }
  int32_t I32(const char* what) { return static_cast<int32_t>(static_cast<uint32_t>(Unsigned(4, what))); }
  /// A non-negative count, at most `max`.
  size_t Count(const char* what, size_t max) {
    // With SIZE_MAX as `max` only the sign is checked here; the caller must then bound the count
    // itself, as ClaimSlots does for array lengths.
    size_t at = pos_;
    int32_t n = I32(what);
    if (n < 0) Fail(at, std::string(what) + " is negative (" + std::to_string(n) + ")");
    if (static_cast<size_t>(n) > max)
      Fail(at, std::string(what) + " claims " + std::to_string(n) + ", more than the " + std::to_string(max) +
                   " this stream can hold");
    return static_cast<size_t>(n);
  }
  // Reads a text stored after its length. The length comes in groups of 7 bits, lowest first, with
  // the top bit of a byte set while more follow: AC 02 gives 0x2C + (2 << 7) = 300 bytes.
  std::string LPS(const char* what) {
    size_t at = pos_;
    uint32_t length = 0;
    for (int i = 0;; ++i) {
      uint8_t b = U8(what);
      // The fifth byte lands at bit 28, so only its lowest 3 bits may be set. That keeps the
      // length below 2^31 and makes this the last byte the loop can accept.
      if (i == 4 && (b & 0xF8))
        Fail(at, std::string("the length of ") + what + " is not a valid 7-bit encoded length");
      length |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
      if (!(b & 0x80)) break;
      if (i == 4) Fail(at, std::string("the length of ") + what + " is not a valid 7-bit encoded length");
    }
    // Checked before the copy, so a false length cannot ask for more memory than the stream has
    // bytes.
    if (length > Left())
      Fail(at, std::string(what) + " claims " + std::to_string(length) + " bytes, but only " +
                   std::to_string(Left()) + " are left");
    std::string s(bytes_.substr(pos_, length));
    pos_ += length;
    return s;
  }
  /// The next record type, after any library declarations (they may come before any record).
  uint8_t NextRecordType(const char* what) {
    for (;;) {
      size_t at = pos_;
      uint8_t t = U8(what);
      if (t != static_cast<uint8_t>(RecordType::BinaryLibrary)) return t;
      int32_t id = I32("a library record");
      std::string name = LPS("a library name");
      if (!graph_.libraries.emplace(id, std::move(name)).second)
        Fail(at, "library id " + std::to_string(id) + " is declared twice");
    }
  }
  PrimitiveType ReadPrimitiveType(const char* what) {
    size_t at = pos_;
    uint8_t t = U8(what);
    auto p = static_cast<PrimitiveType>(t);
    if (t == 0 || t == 4 || t > 16 || p == PrimitiveType::Null)
      Fail(at,
           std::string(what) + " names primitive type " + std::to_string(t) + ", which is not a value type");
    return p;
  }
  Value ReadPrimitive(PrimitiveType t, const char* what) {
    Value v;
    v.kind = Value::Kind::Primitive;
    v.type = t;
    switch (t) {
      case PrimitiveType::Boolean:
        v.integer = U8(what) != 0;
        break;
      case PrimitiveType::Byte:
        v.integer = U8(what);
        break;
      case PrimitiveType::SByte:
        v.integer = static_cast<int8_t>(U8(what));
        break;
      case PrimitiveType::Int16:
        // Narrowing to the signed type first keeps the sign: bytes FE FF are 65534 unsigned and -2
        // as int16_t.
        v.integer = static_cast<int16_t>(Unsigned(2, what));
        break;
      case PrimitiveType::UInt16:
        v.integer = static_cast<uint16_t>(Unsigned(2, what));
        break;
      case PrimitiveType::Int32:
        v.integer = I32(what);
        break;
      case PrimitiveType::UInt32:
        v.integer = static_cast<uint32_t>(Unsigned(4, what));
        break;
      case PrimitiveType::Int64:
      case PrimitiveType::UInt64:
      case PrimitiveType::TimeSpan:
      case PrimitiveType::DateTime:
        // All four share one signed field. A UInt64 above the int64_t maximum appears negative
        // there, so code that uses it must go by `type` and cast it back.
        v.integer = static_cast<int64_t>(Unsigned(8, what));
        break;
      case PrimitiveType::Single: {
        uint32_t bits = static_cast<uint32_t>(Unsigned(4, what));
        float f;
        // Takes over the bits as they are; a cast would convert the integer's value instead of
        // reading it as a float.
        std::memcpy(&f, &bits, sizeof f);
        v.real = f;
        break;
      }
      case PrimitiveType::Double: {
        uint64_t bits = Unsigned(8, what);
        std::memcpy(&v.real, &bits, sizeof v.real);
        break;
      }
      case PrimitiveType::Char:
        v.integer = ReadUtf8Char(what);
        break;
      case PrimitiveType::Decimal:
        // Decimal is stored as text in the stream and stays text, so no digit is lost to rounding.
        v.text = LPS(what);
        break;
      default:
        Fail(pos_, std::string(what) + " has no value of type " + PrimitiveTypeName(t));
    }
    return v;
  }
  // The lead byte tells how many bytes follow, and 0x3F >> extra masks out its payload bits. For
  // C3 A9 one byte follows: 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9, the letter é.
  int64_t ReadUtf8Char(const char* what) {
    size_t at = pos_;
    uint8_t b = U8(what);
    int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    if (extra < 0) Fail(at, std::string(what) + " is not a UTF-8 character");
    int64_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
      uint8_t c = U8(what);
      if ((c & 0xC0) != 0x80) Fail(at, std::string(what) + " is not a UTF-8 character");
      cp = (cp << 6) | (c & 0x3F);
    }
    return cp;
  }

  void Register(Object&& o) {
    // Id and offset are copied out first, because emplace may have moved from `o` even when it
    // refuses the id.
    int32_t id = o.id;
    size_t at = o.offset;
    if (!graph_.objects.emplace(id, std::move(o)).second)
      Fail(at, "object id " + std::to_string(id) + " is used twice");
  }
  void ClaimSlots(size_t n, size_t at, int32_t id) {
    // slots_ never exceeds maxSlots, so the subtraction cannot wrap. With a limit of 1000 and 900
    // in use, 100 more elements pass and 101 fail.
    if (n > limits_.maxSlots - slots_)
      Fail(at, "array " + std::to_string(id) + " claims " + std::to_string(n) + " elements, more than the " +
                   std::to_string(limits_.maxSlots - slots_) + " this stream can still hold");
    slots_ += n;
  }

  /// Reads the record of type `t` that started at `start`. Objects are entered in the graph;
  /// the result is the value that stands for the record where it appeared.
  Value ReadRecord(uint8_t t, size_t start, int depth) {
    // Nested records come back here through ReadClass and the array readers, one level deeper each
    // time; the limit keeps deep nesting from exhausting the call stack.
    if (depth > limits_.maxDepth)
      Fail(start, "objects are nested deeper than " + std::to_string(limits_.maxDepth) + " levels");
    Value v;
    switch (static_cast<RecordType>(t)) {
      case RecordType::ObjectNull:
        // An untouched Value stands for null.
        return v;
      case RecordType::MemberReference:
        v.kind = Value::Kind::Reference;
        v.id = I32("a member reference");
        return v;
      case RecordType::MemberPrimitiveTyped: {
        PrimitiveType p = ReadPrimitiveType("a typed primitive");
        return ReadPrimitive(p, "a typed primitive");
      }
      case RecordType::BinaryObjectString: {
        Object o;
        o.kind = Object::Kind::String;
        o.offset = start;
        o.id = I32("a string record");
        o.text = LPS("a string");
        // The text becomes an object of its own, and the place where it stood gets a reference to
        // it, so other members can share the string by its id.
        v.id = o.id;
        Register(std::move(o));
        break;
      }
      case RecordType::ClassWithId:
      case RecordType::SystemClassWithMembers:
      case RecordType::ClassWithMembers:
      case RecordType::SystemClassWithMembersAndTypes:
      case RecordType::ClassWithMembersAndTypes:
        v.id = ReadClass(static_cast<RecordType>(t), start, depth);
        break;
      case RecordType::BinaryArray:
        v.id = ReadBinaryArray(start, depth);
        break;
      case RecordType::ArraySinglePrimitive:
      case RecordType::ArraySingleObject:
      case RecordType::ArraySingleString:
        v.id = ReadSingleArray(static_cast<RecordType>(t), start, depth);
        break;
      case RecordType::ObjectNullMultiple:
      case RecordType::ObjectNullMultiple256:
        Fail(start, "a run of nulls (" + TypeText(t) + ") outside an array");
      case RecordType::SerializedStreamHeader:
        Fail(start, "a second serialization header");
      case RecordType::MessageEnd:
        Fail(start, "the stream ends (MessageEnd) inside an object");
      case RecordType::MethodCall:
      case RecordType::MethodReturn:
        Fail(start, "a remoting message (" + TypeText(t) + ") is not an object graph");
      default:
        Fail(start, "unknown record type " + std::to_string(t));
    }
    // Reached only by records that have registered an object, whose id is already in `v`; the
    // other cases return or throw.
    v.kind = Value::Kind::Reference;
    return v;
  }

  int32_t ReadClass(RecordType t, size_t start, int depth) {
    Object o;
    o.kind = Object::Kind::Class;
    o.offset = start;
    ClassMeta meta;
    // The short form: it gives only its own id and that of an earlier class object, whose names
    // and types it takes over.
    if (t == RecordType::ClassWithId) {
      o.id = I32("a class record");
      size_t at = pos_;
      int32_t metadataId = I32("a class record");
      auto it = metas_.find(metadataId);
      if (it == metas_.end())
        Fail(at, "class record " + std::to_string(o.id) + " reuses the layout of object " +
                     std::to_string(metadataId) + ", which is no earlier class");
      meta = it->second;
    } else {
      o.id = I32("a class record");
      meta.name = LPS("a class name");
      // Each member name takes at least its one length byte, so a count above the bytes left must
      // be false. This also bounds the reserve that follows.
      size_t count = Count("the member count", std::min(limits_.maxMembers, Left()));
      meta.memberNames.reserve(count);
      for (size_t i = 0; i < count; ++i) meta.memberNames.push_back(LPS("a member name"));
      meta.hasTypes =
          t == RecordType::SystemClassWithMembersAndTypes || t == RecordType::ClassWithMembersAndTypes;
      if (meta.hasTypes) ReadMemberTypes(meta);
      if (t == RecordType::ClassWithMembers || t == RecordType::ClassWithMembersAndTypes) {
        size_t at = pos_;
        meta.libraryId = I32("a class record");
        if (!graph_.libraries.count(meta.libraryId))
          Fail(at, "class " + meta.name + " names library " + std::to_string(meta.libraryId) +
                       ", which the stream has not declared");
      }
    }
    // Repeated layouts copy their member names: count every member of every class.
    if (meta.memberNames.size() > limits_.maxTotalMembers - members_)
      Fail(start, "class " + meta.name + " brings the members of all classes past " +
                      std::to_string(limits_.maxTotalMembers));
    members_ += meta.memberNames.size();
    // Copied, not moved: the names and types in `meta` are still needed to read the values, and
    // the layout is kept afterwards.
    o.className = meta.name;
    o.libraryId = meta.libraryId;
    o.memberNames = meta.memberNames;
    o.values.reserve(meta.memberNames.size());
    for (size_t i = 0; i < meta.memberNames.size(); ++i) {
      std::string what = "member " + meta.memberNames[i] + " of " + meta.name;
      // A member typed Primitive is stored as bare bytes. The others, and every member of a layout
      // without types, start with a record type byte.
      if (meta.hasTypes && meta.types[i] == BinaryType::Primitive) {
        o.values.push_back(ReadPrimitive(meta.primitives[i], what.c_str()));
      } else {
        size_t at = pos_;
        uint8_t rt = NextRecordType(what.c_str());
        o.values.push_back(ReadRecord(rt, at, depth + 1));
      }
    }
    // Filed for reused layouts too, so a later ClassWithId may name any class object already
    // finished. If an id repeats, emplace keeps the first layout and Register then refuses the
    // object.
    metas_.emplace(o.id, std::move(meta));
    int32_t id = o.id;
    Register(std::move(o));
    return id;
  }

  void ReadMemberTypes(ClassMeta& meta) {
    size_t n = meta.memberNames.size();
    meta.types.resize(n);
    // Null fills the places of members without a primitive type, so the list stays parallel to the
    // names.
    meta.primitives.assign(n, PrimitiveType::Null);
    for (size_t i = 0; i < n; ++i) {
      size_t at = pos_;
      uint8_t b = U8("the member types");
      if (b > 7) Fail(at, "member " + meta.memberNames[i] + " has unknown member type " + std::to_string(b));
      meta.types[i] = static_cast<BinaryType>(b);
    }
    // A second pass, because the stream lists all type bytes first and their details after them.
    // An Int32, a string and a class member give three type bytes, then the Int32 code, nothing
    // for the string, and the class name with its library id.
    for (size_t i = 0; i < n; ++i) ReadTypeInfo(meta.types[i], &meta.primitives[i]);
  }

  // Reads the details that follow some type bytes. Class names and library ids are not kept, but
  // they must be read so that pos_ lands on the next entry.
  void ReadTypeInfo(BinaryType type, PrimitiveType* primitive) {
    switch (type) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray:
        *primitive = ReadPrimitiveType("a member type");
        break;
      case BinaryType::SystemClass:
        LPS("a class name");
        break;
      case BinaryType::Class:
        LPS("a class name");
        I32("a class's library id");
        break;
      default:
        break;
    }
  }

  /// Elements that are records (objects, references, nulls and runs of nulls).
  void ReadRecordElements(Object& a, size_t length, int depth) {
    std::string what = "array " + std::to_string(a.id);
    // Each turn reads at least one byte or throws, so the loop ends. A run of nulls fills several
    // slots in one turn, which is why the size is tested and not a counter.
    while (a.values.size() < length) {
      size_t at = pos_;
      uint8_t t = NextRecordType(what.c_str());
      if (t == static_cast<uint8_t>(RecordType::ObjectNullMultiple) ||
          t == static_cast<uint8_t>(RecordType::ObjectNullMultiple256)) {
        size_t run = t == static_cast<uint8_t>(RecordType::ObjectNullMultiple)
                         ? Count("a run of nulls", SIZE_MAX)
                         : U8("a run of nulls");
        // With a length of 10 and 3 slots filled, a run of 7 fits and a run of 8 is refused.
        if (run > length - a.values.size())
          Fail(at, "a run of " + std::to_string(run) + " nulls overflows " + what + " (" +
                       std::to_string(length - a.values.size()) + " slots left)");
        a.values.resize(a.values.size() + run);
        continue;
      }
      a.values.push_back(ReadRecord(t, at, depth + 1));
    }
  }

  void ReadPrimitiveElements(Object& a, size_t length, PrimitiveType p) {
    size_t size = PrimitiveSize(p);
    // Dividing avoids the overflow a product could have: with 10 bytes left, 10 / 4 = 2, so three
    // Int32 values are refused. Char and Decimal have size 0 and skip this; their bytes are
    // checked one element at a time.
    if (size && length > Left() / size)
      Fail(pos_, "array " + std::to_string(a.id) + " claims " + std::to_string(length) + " " +
                     PrimitiveTypeName(p) + " values, more than the stream holds");
    std::string what = "array " + std::to_string(a.id);
    for (size_t i = 0; i < length; ++i) a.values.push_back(ReadPrimitive(p, what.c_str()));
  }

  int32_t ReadSingleArray(RecordType t, size_t start, int depth) {
    Object a;
    a.kind = Object::Kind::Array;
    a.offset = start;
    a.id = I32("an array record");
    size_t length = Count("the array length", SIZE_MAX);
    // Claimed before any element is read, since a run of nulls could otherwise fill a huge array
    // from a few bytes.
    ClaimSlots(length, start, a.id);
    // Only the primitive form states an element type; object and string arrays share the record
    // path.
    if (t == RecordType::ArraySinglePrimitive) {
      PrimitiveType p = ReadPrimitiveType("an array's element type");
      ReadPrimitiveElements(a, length, p);
    } else {
      ReadRecordElements(a, length, depth);
    }
    int32_t id = a.id;
    Register(std::move(a));
    return id;
  }

  // The general array form, with a rank and a length per dimension. Shape and dimensions are
  // checked but not stored: a 2 by 3 array ends up as six values in stream order.
  int32_t ReadBinaryArray(size_t start, int depth) {
    Object a;
    a.kind = Object::Kind::Array;
    a.offset = start;
    a.id = I32("an array record");
    size_t at = pos_;
    uint8_t shape = U8("an array record");
    if (shape > 5) Fail(at, "array " + std::to_string(a.id) + " has unknown shape " + std::to_string(shape));
    at = pos_;
    int32_t rank = I32("an array record");
    if (rank < 1 || rank > 32)
      Fail(at, "array " + std::to_string(a.id) + " has rank " + std::to_string(rank));
    size_t total = 1;
    for (int32_t r = 0; r < rank; ++r) {
      size_t n = Count("an array dimension", SIZE_MAX);
      // Capped one past the limit, which is enough for ClaimSlots to refuse it. With a limit of
      // 1000, 2000 by 3 gives 1001 and then stays at 1001; a dimension of 0 makes the total 0.
      total = std::min(total * n, limits_.maxSlots + 1);  // both below 2^31: no overflow
    }
    // Shapes from 3 on carry a lower bound per dimension. The bounds are dropped, but skipping the
    // read would leave pos_ in front of them.
    if (shape >= 3)
      for (int32_t r = 0; r < rank; ++r) I32("an array's lower bound");
    at = pos_;
    uint8_t tb = U8("an array's element type");
    if (tb > 7) Fail(at, "array " + std::to_string(a.id) + " has unknown element type " + std::to_string(tb));
    auto type = static_cast<BinaryType>(tb);
    PrimitiveType p = PrimitiveType::Null;
    ReadTypeInfo(type, &p);
    ClaimSlots(total, start, a.id);
    if (type == BinaryType::Primitive)
      ReadPrimitiveElements(a, total, p);
    else
      ReadRecordElements(a, total, depth);
    int32_t id = a.id;
    Register(std::move(a));
    return id;
  }

  // Covers class members and array elements alike; the error gives the offset of the object that
  // holds the reference.
  void CheckReferences() const {
    for (const auto& [id, o] : graph_.objects)
      for (size_t i = 0; i < o.values.size(); ++i) {
        const Value& v = o.values[i];
        if (v.kind != Value::Kind::Reference || graph_.Find(v.id)) continue;
        std::string where =
            o.kind == Object::Kind::Class
                ? "member " + (i < o.memberNames.size() ? o.memberNames[i] : "?") + " of " + o.className
                : "element " + std::to_string(i) + " of array " + std::to_string(id);
        Fail(o.offset,
             where + " refers to object " + std::to_string(v.id) + ", which the stream does not hold");
      }
  }

  std::string_view bytes_;
  Limits limits_;
  size_t pos_ = 0;
  // Array elements claimed so far, over the whole stream.
  size_t slots_ = 0;
  // Class members so far, counted again for each reused layout.
  size_t members_ = 0;
  Graph graph_;
  // Class layouts by the id of the object that brought or reused them.
  std::map<int32_t, ClassMeta> metas_;
};

}  // namespace

Graph Read(std::string_view bytes, const Limits& limits) {
  return Reader(bytes, limits).Run();
}

// Lowest byte first, the order I32 reads back: 300 becomes 2C 01 00 00. The shifts work on the
// unsigned copy, so negative values keep their bit pattern.
void Writer::Int32(int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) Byte(static_cast<uint8_t>(u >> (8 * i)));
}

// Writes the length form that LPS reads: 300 becomes AC 02. The do-while gives an empty string its
// one 0 byte, where a plain while would write no length at all.
void Writer::String(std::string_view s) {
  auto n = static_cast<uint32_t>(s.size());
  do {
    uint8_t b = n & 0x7F;
    n >>= 7;
    Byte(n ? (b | 0x80) : b);
  } while (n);
  out_.append(s);
}

}  // namespace nrbf
