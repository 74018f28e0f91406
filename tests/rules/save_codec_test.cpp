/*
 * Checks the codec that turns a Save into an MS-NRBF byte stream and back. Some tests send records
 * through Encode and Decode, while others build streams record by record with the Stream builder,
 * either in a different valid layout or with broken content. A valid stream must decode to an
 * equal Save; a broken one must end in nrbf::DecodeError with a message about the cause, which
 * ExpectRejected looks for. One test reads the encoded bytes as a plain nrbf::Graph to pin the
 * layout, and the last one changes random bytes and accepts either outcome.
 */
#include "rules/save_codec.h"

#include <gtest/gtest.h>

#include <random>

#include "rules/nrbf.h"

namespace {

using nrbf::BinaryType;
using nrbf::PrimitiveType;
using nrbf::RecordType;

// Each member differs from its default and the numbers differ from each other, so a dropped or
// swapped member shows in a comparison. The name holds characters of two and four UTF-8 bytes,
// which would break a length counted in characters. Three list entries leave one spare slot in an
// array of four.
Save Sample() {
  Save s;
  s.coins = 1234;
  s.name = "Ana María 🍙";
  s.difficultyLevel = 7;
  s.levelRecord = -33;
  s.comboRecord = 21;
  s.scoreRecord = 98765;
  s.characterIndex = 4;
  s.unlockedCharacters = {"boylee", "girlsan", "oldman"};
  return s;
}

TEST(SaveCodec, EveryMemberSurvivesARoundTrip) {
  std::vector<Save> records;
  records.push_back(Save{});
  records.push_back(Sample());
  Save empty = Sample();
  empty.name = "";
  empty.unlockedCharacters.clear();
  records.push_back(empty);
  Save extremes;
  extremes.coins = INT32_MIN;
  extremes.scoreRecord = INT32_MAX;
  extremes.name = std::string(300, 'x');  // a two-byte length prefix
  // The array capacity doubles from 4 until the entries fit: 600 entries need 1024 slots, which
  // leaves 424 nulls after the last entry.
  for (int i = 0; i < 600; ++i)
    extremes.unlockedCharacters.push_back("c" + std::to_string(i));  // 424 spare slots
  records.push_back(extremes);
  Save five = Sample();
  five.unlockedCharacters = {"a", "b", "c", "d", "e"};  // 3 spare slots
  records.push_back(five);
  Save four = Sample();
  // The empty entry must come back as an empty string, neither dropped nor mistaken for a spare
  // slot.
  four.unlockedCharacters = {"a", "", "c", "d"};  // full capacity, an empty entry
  records.push_back(four);
  // The extremes come back unclamped: the codec keeps numbers as they are, and the ranges are
  // applied when GameController loads.
  for (const auto& r : records) EXPECT_EQ(SaveCodec::Decode(SaveCodec::Encode(r)), r);
}

TEST(SaveCodec, TheFileIsTheSaveClassWithItsListOfStrings) {
  std::string bytes = SaveCodec::Encode(Sample());
  // Header: root 1, header -1, version 1.0.
  const std::string header("\x00\x01\x00\x00\x00\xff\xff\xff\xff\x01\x00\x00\x00\x00\x00\x00\x00", 17);
  // The literal contains zero bytes, so its length is given: one record type byte and four 4-byte
  // integers make 17.
  EXPECT_EQ(bytes.substr(0, 17), header);
  EXPECT_EQ(static_cast<uint8_t>(bytes[17]), 12);  // the library record
  EXPECT_EQ(bytes.back(), '\x0b');                 // message end

  nrbf::Graph g = nrbf::Read(bytes);
  EXPECT_EQ(g.rootId, 1);
  ASSERT_EQ(g.libraries.count(2), 1u);
  const nrbf::Object* root = g.Find(1);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->className, "Save");
  EXPECT_EQ(root->libraryId, 2);
  EXPECT_EQ(root->memberNames,
            (std::vector<std::string>{"coins", "name", "difficultyLevel", "levelRecord", "comboRecord",
                                      "scoreRecord", "characterIndex", "unlockedCharacters"}));
  // A member that is an object carries just an id, and the object itself is looked up in the
  // graph. The path here runs from the Save to its list, from the list to its _items array, and
  // from a slot to a string.
  const nrbf::Object* list = g.Find(root->Member("unlockedCharacters")->id);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->className, SaveCodec::kListTypeName);
  EXPECT_EQ(list->memberNames, (std::vector<std::string>{"_items", "_size", "_version"}));
  // _size counts the entries and the array length counts the slots. With 3 entries in 4 slots, the
  // last slot is a null that is not part of the list.
  EXPECT_EQ(list->Member("_size")->integer, 3);
  const nrbf::Object* items = g.Find(list->Member("_items")->id);
  ASSERT_TRUE(items);
  ASSERT_EQ(items->values.size(), 4u);  // capacity as a .NET list grows
  EXPECT_EQ(items->values[3].kind, nrbf::Value::Kind::Null);
  EXPECT_EQ(g.Find(items->values[2].id)->text, "oldman");
}

// ---- Streams laid out by another writer ------------------------------------------------------------

/// Builds streams in the record vocabulary, as a different writer might lay them out.
struct Stream {
  // Bytes are appended in call order and nothing is checked, so a test can write counts, ids and
  // nesting that a valid stream could not have. The methods return the stream itself, which lets
  // one chained line follow the byte order.
  nrbf::Writer w;
  Stream& Header(int32_t root = 1) {
    w.Record(RecordType::SerializedStreamHeader);
    w.Int32(root);
    w.Int32(-1);
    w.Int32(1);
    w.Int32(0);
    return *this;
  }
  // A class record refers to its library by this id, so the library must be declared before the
  // class.
  Stream& Library(int32_t id, const std::string& name) {
    w.Record(RecordType::BinaryLibrary);
    w.Int32(id);
    w.String(name);
    return *this;
  }
  // The string gets an object id of its own, so a later Ref with that id shares it instead of
  // repeating the text.
  Stream& Str(int32_t id, const std::string& s) {
    w.Record(RecordType::BinaryObjectString);
    w.Int32(id);
    w.String(s);
    return *this;
  }
  // The target may come later in the stream: the list and its array are both referred to before
  // they are written.
  Stream& Ref(int32_t id) {
    w.Record(RecordType::MemberReference);
    w.Int32(id);
    return *this;
  }
  // Four bare bytes without a record type, for counts, ids and members whose class declares them
  // as Int32.
  Stream& Int(int32_t v) {
    w.Int32(v);
    return *this;
  }
  Stream& Rec(RecordType t) {
    w.Record(t);
    return *this;
  }
  Stream& Byte(uint8_t b) {
    w.Byte(b);
    return *this;
  }
  // A length-prefixed text without record type or id, used for names; a string that is a value
  // needs Str.
  Stream& Text(const std::string& s) {
    w.String(s);
    return *this;
  }
  /// A typed class record: names and binary types; Int32 for every primitive, `listType`
  /// for system classes.
  Stream& Class(RecordType t, int32_t id, const std::string& name, const std::vector<std::string>& members,
                const std::vector<BinaryType>& types, const std::string& listType = "",
                int32_t library = -1) {
    w.Record(t);
    w.Int32(id);
    w.String(name);
    w.Int32(static_cast<int32_t>(members.size()));
    for (auto& m : members) w.String(m);
    // The format puts the type bytes of all members first and their additional information after
    // them. The two loops therefore cannot be merged: with a list followed by a number, both type
    // bytes precede the list's type name.
    for (auto b : types) w.Byte(static_cast<uint8_t>(b));
    for (auto b : types) {
      if (b == BinaryType::Primitive) w.Byte(static_cast<uint8_t>(PrimitiveType::Int32));
      if (b == BinaryType::SystemClass) w.String(listType);
    }
    // Left out for system classes, whose record has no library id; a stray one would be read as
    // the first member value.
    if (library >= 0) w.Int32(library);
    return *this;
  }
  std::string bytes() const { return w.bytes(); }
};

// Three spellings of the same two empty slots: one record for each null, a run with a one-byte
// count, or a run with a four-byte count.
enum class NullStyle { TwoObjectNulls, Multiple256, Multiple };

/// A Save whose members come in another order, in library 5, with a list of capacity 4
/// holding "boylee" and a second reference to the name's string "girlsan".
std::string OtherWriterStream(NullStyle nulls) {
  const std::string list = "System.Collections.Generic.List`1[[System.String, System.Private.CoreLib]]";
  Stream s;
  s.Header().Library(5, "Zandoka.Game, Version=2.3.0.0");
  s.Class(RecordType::ClassWithMembersAndTypes, 1, "Save",
          {"name", "unlockedCharacters", "coins", "scoreRecord", "comboRecord", "levelRecord",
           "difficultyLevel", "characterIndex"},
          {BinaryType::String, BinaryType::SystemClass, BinaryType::Primitive, BinaryType::Primitive,
           BinaryType::Primitive, BinaryType::Primitive, BinaryType::Primitive, BinaryType::Primitive},
          list, 5);
  // The values follow the member order declared above: name, list, coins 77, score 5000, combo 12,
  // level 31, difficulty 3, character 1. A decoder that went by position in Encode's order would
  // mix them up, so members must be matched by name.
  s.Str(9, "girlsan").Ref(20).Int(77).Int(5000).Int(12).Int(31).Int(3).Int(1);
  s.Class(RecordType::SystemClassWithMembersAndTypes, 20, list, {"_items", "_size", "_version"},
          {BinaryType::StringArray, BinaryType::Primitive, BinaryType::Primitive});
  // _items points to array 21, _size is 2 and _version 17. The 17 has no counterpart in a Save and
  // must not affect the result.
  s.Ref(21).Int(2).Int(17);
  s.Rec(RecordType::ArraySingleString).Int(21).Int(4);
  // These two fill slots 0 and 1; the nulls written by the switch fill slots 2 and 3 and complete
  // the declared length of 4.
  s.Str(22, "boylee").Ref(9);
  switch (nulls) {
    case NullStyle::TwoObjectNulls:
      s.Rec(RecordType::ObjectNull).Rec(RecordType::ObjectNull);
      break;
    case NullStyle::Multiple256:
      s.Rec(RecordType::ObjectNullMultiple256).Byte(2);
      break;
    case NullStyle::Multiple:
      s.Rec(RecordType::ObjectNullMultiple).Int(2);
      break;
  }
  s.Rec(RecordType::MessageEnd);
  return s.bytes();
}

// The expected result for each NullStyle; it has to be kept in step with the values written in
// OtherWriterStream.
Save OtherWriterRecord() {
  Save s;
  s.coins = 77;
  s.name = "girlsan";
  s.difficultyLevel = 3;
  s.levelRecord = 31;
  s.comboRecord = 12;
  s.scoreRecord = 5000;
  s.characterIndex = 1;
  s.unlockedCharacters = {"boylee", "girlsan"};
  return s;
}

TEST(SaveCodec, AcceptsTheRecordAsAnotherWriterLaysItOut) {
  for (NullStyle style : {NullStyle::TwoObjectNulls, NullStyle::Multiple256, NullStyle::Multiple})
    EXPECT_EQ(SaveCodec::Decode(OtherWriterStream(style)), OtherWriterRecord()) << static_cast<int>(style);
}

TEST(SaveCodec, AcceptsUntypedRecordsAndGeneralArrays) {
  // Members without type information (each value a record), the list as a plain class of a
  // library, its items as a general one-dimensional string array.
  Stream s;
  s.Header().Library(2, "Game");
  // The class name carries a namespace here, and the decoder has to take it for a Save all the
  // same.
  s.Rec(RecordType::ClassWithMembers).Int(1).Text("Zandoka.Save").Int(8);
  for (auto m : {"coins", "name", "difficultyLevel", "levelRecord", "comboRecord", "scoreRecord",
                 "characterIndex", "unlockedCharacters"})
    s.Text(m);
  s.Int(2);
  // The class declares no member types, so a bare integer would be read as the start of a record.
  // Each number is wrapped in a record of its own that states its type, 8 being Int32.
  auto typedInt = [&](int32_t v) { s.Rec(RecordType::MemberPrimitiveTyped).Byte(8).Int(v); };
  typedInt(5);
  // A null name decodes to the empty string, which is why expected.name keeps its default.
  s.Rec(RecordType::ObjectNull);  // no name
  for (int v : {1, 2, 3, 4, 0}) typedInt(v);
  s.Ref(3);
  s.Library(7, "System.Collections");
  // The class name is not that of a .NET list and _size comes before _items; the list is still
  // read through these two members.
  s.Rec(RecordType::ClassWithMembers)
      .Int(3)
      .Text("MyList")
      .Int(3)
      .Text("_size")
      .Text("_items")
      .Text("_version")
      .Int(7);
  typedInt(1);
  s.Ref(4);
  typedInt(1);
  // A general array states its shape: object id 4, kind 0 for a single dimension, rank 1, length
  // 2, then the element type.
  s.Rec(RecordType::BinaryArray).Int(4).Byte(0).Int(1).Int(2).Byte(static_cast<uint8_t>(BinaryType::String));
  // Two slots but a _size of 1: the null lies past the end of the list and must not become an
  // entry.
  s.Str(5, "oldwoman").Rec(RecordType::ObjectNull);
  s.Rec(RecordType::MessageEnd);
  Save expected;
  expected.coins = 5;
  expected.difficultyLevel = 1;
  expected.levelRecord = 2;
  expected.comboRecord = 3;
  expected.scoreRecord = 4;
  expected.unlockedCharacters = {"oldwoman"};
  EXPECT_EQ(SaveCodec::Decode(s.bytes()), expected);
}

// ---- Broken and hostile streams ---------------------------------------------------------------------

void ExpectRejected(const std::string& bytes, const std::string& mentions) {
  try {
    SaveCodec::Decode(bytes);
    ADD_FAILURE() << "accepted a stream that should mention '" << mentions << "'";
  } catch (const nrbf::DecodeError& e) {
    // The message is compared as well, so a stream that fails early for some unrelated reason does
    // not pass. An exception of another type is not caught here and fails the test.
    EXPECT_NE(std::string(e.what()).find(mentions), std::string::npos) << e.what();
  }
}

TEST(SaveCodec, EveryTruncationIsRejected) {
  const std::string full = SaveCodec::Encode(Sample());
  // The cuts run from nothing up to all bytes but the last, so a stream lacking just its end
  // record must be refused too. The wording depends on the cut: no bytes at all, a value that
  // stops short, or a length that promises more than is left.
  for (size_t n = 0; n < full.size(); ++n) {
    try {
      SaveCodec::Decode(full.substr(0, n));
      ADD_FAILURE() << "accepted the first " << n << " bytes";
    } catch (const nrbf::DecodeError& e) {
      std::string what = e.what();
      EXPECT_TRUE(what.find("ends") != std::string::npos || what.find("empty") != std::string::npos ||
                  what.find("claims") != std::string::npos)
          << n << ": " << what;
    }
  }
}

// Short streams whose counts do not fit what follows. The expected messages concern the count
// itself, not a stream that ended while its elements were being read.
TEST(SaveCodec, ClaimedSizesBeyondTheStreamAreRejected) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* mentions;
  };
  std::vector<Case> cases;
  {
    Stream s;
    s.Header().Rec(RecordType::ArraySingleString).Int(1).Int(0x7fffffff);
    cases.push_back({"a huge array", s.bytes(), "claims 2147483647"});
  }
  {
    Stream s;
    s.Header().Rec(RecordType::ClassWithMembersAndTypes).Int(1).Text("Save").Int(0x7fffffff);
    cases.push_back({"a huge member count", s.bytes(), "member count claims"});
  }
  {
    Stream s;
    // The length prefix holds seven bits in each byte, lowest first. Four bytes of 0xff give 28
    // set bits and 0x07 adds three more, which makes 2147483647, the largest Int32.
    s.Header()
        .Rec(RecordType::BinaryObjectString)
        .Int(1)
        .Byte(0xff)
        .Byte(0xff)
        .Byte(0xff)
        .Byte(0xff)
        .Byte(0x07);
    cases.push_back({"a huge string", s.bytes(), "claims 2147483647 bytes"});
  }
  {
    Stream s;
    // The high bit announces another byte. It is still set in the fifth one, although five bytes
    // are enough for a 32-bit length.
    s.Header()
        .Rec(RecordType::BinaryObjectString)
        .Int(1)
        .Byte(0xff)
        .Byte(0xff)
        .Byte(0xff)
        .Byte(0xff)
        .Byte(0xff);
    cases.push_back({"a length of six bytes", s.bytes(), "7-bit"});
  }
  {
    Stream s;
    // The array has 3 slots while the run of nulls claims 2147483647, so a run must be checked
    // against the slots left before it is filled in.
    s.Header()
        .Rec(RecordType::ArraySingleString)
        .Int(1)
        .Int(3)
        .Rec(RecordType::ObjectNullMultiple)
        .Int(0x7fffffff);
    cases.push_back({"a run of nulls past the array", s.bytes(), "overflows"});
  }
  {
    Stream s;
    // 60000 numbers of four bytes need 240000 bytes and only 4 follow.
    s.Header().Rec(RecordType::ArraySinglePrimitive).Int(1).Int(60000).Byte(8).Int(1);
    cases.push_back({"primitives past the end", s.bytes(), "more than the stream holds"});
  }
  {
    Stream s;
    // Two dimensions of 65536 multiply to 4294967296, which wraps to 0 in 32 bits; the product has
    // to be formed in a wider type to be noticed.
    s.Header().Rec(RecordType::BinaryArray).Int(1).Byte(2).Int(2).Int(65536).Int(65536).Byte(1);
    cases.push_back({"a huge rectangular array", s.bytes(), "claims"});
  }
  {
    Stream s;
    s.Header().Rec(RecordType::ArraySingleString).Int(1).Int(-1);
    cases.push_back({"a negative length", s.bytes(), "negative"});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectRejected(c.bytes, c.mentions);
  }
}

TEST(SaveCodec, StreamsThatAreNotASaveAreRejected) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* mentions;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", "", "empty"});
  // The text is shorter than the 17-byte header, yet the message must say that it is another kind
  // of data, not that it ends early. Its first byte already differs from the header's record type
  // 0.
  cases.push_back({"a zip file", std::string("PK\x03\x04 not a save", 16), "not an MS-NRBF stream"});
  {
    Stream s;
    s.Header().Str(1, "just a text").Rec(RecordType::MessageEnd);
    cases.push_back({"a string root", s.bytes(), "holds a text, not a Save record"});
  }
  {
    Stream s;
    s.Header().Library(2, "Game");
    s.Class(RecordType::ClassWithMembersAndTypes, 1, "Settings", {"coins"}, {BinaryType::Primitive}, "", 2);
    s.Int(3).Rec(RecordType::MessageEnd);
    cases.push_back({"another class", s.bytes(), "class Settings, not a Save"});
  }
  {
    Stream s;
    // The header names object 9 as the root while object 1 is the only one present.
    s.Header(9).Str(1, "x").Rec(RecordType::MessageEnd);
    cases.push_back({"a root that is not there", s.bytes(), "root object 9 is not in the stream"});
  }
  {
    Stream s;
    s.Header().Library(2, "Game");
    // A missing member is an error and is not filled with its default: coins is there, and name is
    // the first one reported as absent.
    s.Class(RecordType::ClassWithMembersAndTypes, 1, "Save", {"coins"}, {BinaryType::Primitive}, "", 2);
    s.Int(3).Rec(RecordType::MessageEnd);
    cases.push_back({"a Save without its members", s.bytes(), "has no member name"});
  }
  {
    std::string bytes = SaveCodec::Encode(Sample());
    cases.push_back({"bytes after the end", bytes + "zz", "2 bytes follow the end"});
  }
  {
    std::string bytes = SaveCodec::Encode(Sample());
    // Offset 9 follows the record type (1 byte), the root id (4) and the header id (4), and is the
    // low byte of the little-endian major version.
    bytes[9] = 2;  // major version 2
    cases.push_back({"another version", bytes, "version 2.0"});
  }
  {
    Stream s;
    s.Header().Library(2, "Game");
    s.Class(RecordType::ClassWithMembersAndTypes, 1, "Save", {"coins", "name"},
            {BinaryType::Primitive, BinaryType::String}, "", 2);
    // References may point forward, so this one can be judged dangling only once the whole stream
    // has been read.
    s.Int(3).Ref(40).Rec(RecordType::MessageEnd);
    cases.push_back({"a dangling reference", s.bytes(), "refers to object 40"});
  }
  {
    Stream s;
    s.Header().Library(2, "Game");
    s.Class(RecordType::ClassWithMembersAndTypes, 1, "Save", {"coins", "name"},
            {BinaryType::String, BinaryType::String}, "", 2);
    s.Str(3, "many").Str(3, "again").Rec(RecordType::MessageEnd);
    cases.push_back({"an id used twice", s.bytes(), "object id 3 is used twice"});
  }
  {
    Stream s;
    s.Header().Library(2, "Game");
    // Neither values nor an end record follow. The message about the library shows that the class
    // record is refused before the missing rest matters.
    s.Class(RecordType::ClassWithMembersAndTypes, 1, "Save", {"coins"}, {BinaryType::Primitive}, "", 3);
    cases.push_back({"an undeclared library", s.bytes(), "library 3"});
  }
  {
    // Coins given as a text.
    Stream s;
    s.Header().Library(2, "Game");
    std::vector<std::string> names = {"coins",       "name",        "difficultyLevel", "levelRecord",
                                      "comboRecord", "scoreRecord", "characterIndex",  "unlockedCharacters"};
    s.Class(RecordType::ClassWithMembersAndTypes, 1, "Save", names,
            {BinaryType::String, BinaryType::String, BinaryType::Primitive, BinaryType::Primitive,
             BinaryType::Primitive, BinaryType::Primitive, BinaryType::Primitive, BinaryType::Object},
            "", 2);
    // The string type is declared properly, so the stream itself is well formed; the refusal comes
    // from turning the graph into a Save.
    s.Str(3, "100").Str(4, "n").Int(0).Int(0).Int(0).Int(0).Int(0).Rec(RecordType::ObjectNull);
    s.Rec(RecordType::MessageEnd);
    cases.push_back({"coins as a text", s.bytes(), "coins is a text, not an Int32"});
  }
  {
    // A list that claims more entries than its array has.
    Stream s;
    s.Header().Library(2, "Game");
    std::vector<std::string> names = {"coins",       "name",        "difficultyLevel", "levelRecord",
                                      "comboRecord", "scoreRecord", "characterIndex",  "unlockedCharacters"};
    s.Class(RecordType::ClassWithMembersAndTypes, 1, "Save", names,
            {BinaryType::Primitive, BinaryType::String, BinaryType::Primitive, BinaryType::Primitive,
             BinaryType::Primitive, BinaryType::Primitive, BinaryType::Primitive, BinaryType::Object},
            "", 2);
    s.Int(0).Str(3, "").Int(0).Int(0).Int(0).Int(0).Int(0).Ref(4);
    s.Class(RecordType::SystemClassWithMembersAndTypes, 4, "L", {"_items", "_size"},
            {BinaryType::StringArray, BinaryType::Primitive});
    // _size says 9 while array 5 holds a single slot. Trusting _size would read eight slots past
    // the end of the array.
    s.Ref(5).Int(9);
    s.Rec(RecordType::ArraySingleString).Int(5).Int(1).Str(6, "boylee");
    s.Rec(RecordType::MessageEnd);
    cases.push_back(
        {"a list longer than its array", s.bytes(), "holds 9 entries but its _items array has only 1"});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectRejected(c.bytes, c.mentions);
  }
}

TEST(SaveCodec, DeepNestingIsRejectedWithoutDeepRecursion) {
  // 100000 class records, each the only member of the one before it.
  Stream s;
  s.Header().Library(2, "Game");
  // Each record's one value is the next class record, written inline, so depth grows by one per
  // record and no level is ever closed. A reader that called itself without a limit would use up
  // its stack.
  for (int i = 1; i <= 100000; ++i)
    s.Class(RecordType::ClassWithMembersAndTypes, i, "Save", {"next"}, {BinaryType::Object}, "", 2);
  ExpectRejected(s.bytes(), "nested deeper than");
}

TEST(SaveCodec, RepeatedLayoutsCannotMultiplyMemory) {
  // One class with 4000 members, then copies of its layout by id.
  Stream s;
  s.Header().Library(2, "Game");
  std::vector<std::string> names;
  std::vector<BinaryType> types;
  for (int i = 0; i < 4000; ++i) {
    names.push_back("member_with_a_long_name_" + std::to_string(i));
    types.push_back(BinaryType::Primitive);
  }
  s.Class(RecordType::ClassWithMembersAndTypes, 1, "Save", names, types, "", 2);
  for (int i = 0; i < 4000; ++i) s.Int(0);
  // A ClassWithId record takes over the layout of class 1 by naming its id, without repeating the
  // 4000 names. Together with the first, the 40 copies come to 164000 members, so the limit has to
  // count members over all classes and not within one.
  for (int k = 0; k < 40; ++k) {
    s.Rec(RecordType::ClassWithId).Int(100 + k).Int(1);
    for (int i = 0; i < 4000; ++i) s.Int(0);
  }
  ExpectRejected(s.bytes(), "members of all classes");
}

TEST(SaveCodec, DamagedStreamsNeverCrash) {
  const std::string good = SaveCodec::Encode(Sample());
  // The fixed seed gives the same 5000 streams in each run, so a failure can be repeated.
  std::mt19937 rng(99);
  int accepted = 0, rejected = 0;
  for (int i = 0; i < 5000; ++i) {
    std::string bytes = good;
    int flips = 1 + static_cast<int>(rng() % 4);
    // The new value may equal the old byte, which leaves the stream valid. With C++17 the right
    // side is evaluated first, so the value is drawn before the position.
    for (int f = 0; f < flips; ++f) bytes[rng() % bytes.size()] = static_cast<char>(rng() % 256);
    try {
      SaveCodec::Decode(bytes);
      ++accepted;
    } catch (const nrbf::DecodeError&) {
      // Only DecodeError counts as a proper refusal; another exception leaves the loop and fails
      // the test.
      ++rejected;
    }
  }
  EXPECT_GT(rejected, 0);
  EXPECT_GT(accepted, 0);  // a changed digit of a number is still a save
}

}  // namespace
