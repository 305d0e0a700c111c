// The frame codec and the data packet: what travels decodes to what was sent, and every
// broken frame is refused with a reason before anything large is allocated.
#include "platform/data/WireProtocol.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "platform/data/DataPacket.h"
#include "platform/data/WireSecurity.h"

namespace nv {
namespace {

// Writes the value, decodes it from the writer's own bytes and requires the reader to stop exactly
// at the end, so an encoder that writes more than the decoder reads (or the reverse) fails here
// and not on a later value.
Variant RoundTrip(const Variant& v) {
  wire::Writer w;
  w.Var(v);
  wire::Reader r(w.Bytes());
  Variant back = r.Var();
  EXPECT_TRUE(r.AtEnd());
  return back;
}

TEST(WireVariant, EveryKindSurvivesTheTrip) {
  // The second dimension runs from 1 to 3, so the trip has to carry the lower bounds and not only
  // the counts; At(1, 3) and At(0, 1) put two kinds of cell into an otherwise empty grid.
  Variant grid = Variant::Array2D({0, 2}, {1, 3});
  grid.At(1, 3) = Variant("z");
  grid.At(0, 1) = Variant(7);
  Variant nested =
      Variant::ArrayOf({Variant(1), Variant::ArrayOf({Variant("a"), Variant::Null()})});
  // The last case puts the lower bound two below the int maximum, so bounds near the edge of int
  // must travel without overflowing.
  const Variant cases[] = {Variant(),
                           Variant::Null(),
                           Variant(std::int16_t{-5}),
                           Variant(123456),
                           Variant(2.5),
                           Variant::FromDate(45000.25),
                           Variant(true),
                           Variant(false),
                           Variant(std::string("\xC7\xE5\xB3\xA1")),  // GBK bytes as they stand
                           Variant(std::u16string(u"清场")),
                           Variant::Array(3, 2),
                           Variant::Array2D({0, 13}, {0, 0}),
                           grid,
                           nested,
                           Variant::Array(std::numeric_limits<int>::max() - 2, 2)};
  // The type is compared apart from equality, so the trip must keep the exact kind: the 16-bit -5,
  // for instance, must not come back as a wider integer.
  for (const Variant& v : cases) {
    Variant back = RoundTrip(v);
    EXPECT_EQ(back.Type(), v.Type()) << VarTypeName(v.Type());
    EXPECT_TRUE(back == v) << VarTypeName(v.Type());
  }
  // The low bound of dimension 2 is asked for by number; Variant::Array(3, 2) below takes 3 as its
  // low bound, as the check on the next line shows.
  EXPECT_EQ(RoundTrip(grid).LowBound(2), 1);
  EXPECT_EQ(RoundTrip(Variant::Array(3, 2)).LowBound(), 3);
}

TEST(WireVariant, AutomationObjectsDoNotTravel) {
  // A stack object whose reference counting does nothing; it only has to be something the writer
  // recognises as an automation object.
  struct Obj : IDispatchObject {
    void AddRef() noexcept override {}
    void Release() noexcept override {}
    std::string DispatchName() const override { return "x"; }
    Variant Invoke(std::string_view, InvokeKind, std::span<Variant>) override { return {}; }
  } obj;
  wire::Writer w;
  try {
    // The object is one level inside an array, so the refusal must reach nested elements and not
    // only a top-level value.
    w.Var(Variant::ArrayOf({Variant(&obj)}));
    FAIL();
  } catch (const EWireError& e) {
    EXPECT_STREQ(e.what(), "an automation object cannot be sent");
  }
}

TEST(WireMessages, CallResultErrorOpen) {
  // The first argument is an array and the second an empty Variant, so a call carries nested and
  // empty values alike.
  wire::CallMessage call{"GetBlobField",
                         InvokeKind::Method,
                         {Variant::ArrayOf({Variant("TfrmQCPR31Fmt"), Variant("A")}), Variant()}};
  wire::CallMessage back = wire::DecodeCall(wire::EncodeCall(call));
  EXPECT_EQ(back.member, "GetBlobField");
  ASSERT_EQ(back.args.size(), 2u);
  EXPECT_TRUE(back.args[0] == call.args[0]);

  std::vector<Variant> args{Variant(1), Variant("changed")};
  // A result carries the return value and the argument values as the callee left them, which is
  // how changed arguments get back to the caller.
  wire::ResultMessage r = wire::DecodeResult(wire::EncodeResult(Variant(5), args));
  EXPECT_EQ(r.result.AsInteger(), 5);
  EXPECT_EQ(r.args[1].AsString(), "changed");

  wire::ErrorMessage e = wire::DecodeError(wire::EncodeError("EDatabaseError", "no such table: X"));
  EXPECT_EQ(e.className, "EDatabaseError");
  EXPECT_EQ(e.message, "no such table: X");
  EXPECT_EQ(wire::DecodeOpen(wire::EncodeOpen("Tallyd.Class1")), "Tallyd.Class1");
}

// Lays out a header field by field: four magic bytes, version, kind, a 16-bit reserved field, a
// sequence fixed at 9 and the payload length, so each case can break exactly one field.
std::string Header(std::string magic, int version, int kind, int reserved, std::uint32_t length) {
  wire::Writer w;
  w.Bytes() = magic;
  w.U8(static_cast<std::uint8_t>(version));
  w.U8(static_cast<std::uint8_t>(kind));
  w.U16(static_cast<std::uint16_t>(reserved));
  w.U32(9);
  w.U32(length);
  return w.Take();
}

TEST(WireFrames, MalformedHeadersAreRefusedWithTheirReason) {
  struct Case {
    const char* name;
    std::string header;
    const char* message;
  } cases[] = {
      {"magic", Header("HTTP", 1, 2, 0, 0), "bad frame magic"},
      {"version", Header("NVWF", 2, 2, 0, 0), "unsupported protocol version 2"},
      {"kind zero", Header("NVWF", 1, 0, 0, 0), "unknown frame kind 0"},
      {"kind eight", Header("NVWF", 1, 8, 0, 0), "unknown frame kind 8"},
      {"reserved", Header("NVWF", 1, 2, 1, 0), "reserved header bytes are not zero"},
      {"too long", Header("NVWF", 1, 2, 0, 1025), "frame of 1025 bytes exceeds the limit of 1024"},
  };
  // ADD_FAILURE rather than FAIL, so a header that decodes does not stop the remaining cases from
  // running.
  for (const Case& c : cases) {
    try {
      wire::DecodeHeader(c.header, 1024);
      ADD_FAILURE() << c.name;
    } catch (const EWireError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.name;
    }
  }
  wire::FrameHeader ok = wire::DecodeHeader(Header("NVWF", 1, 3, 0, 1024), 1024);
  EXPECT_EQ(ok.kind, wire::FrameKind::Result);
  EXPECT_EQ(ok.sequence, 9u);
}

TEST(WireFrames, MalformedPayloadsAreRefusedWithTheirReason) {
  auto forged = [](auto fill) {
    wire::Writer w;
    fill(w);
    return w.Take();
  };
  // A call of X with one argument, the argument as fill writes it.
  auto oneArgument = [&forged](auto fill) {
    return forged([&fill](wire::Writer& w) {
      w.Text("X");
      w.U8(0);
      w.U16(1);
      fill(w);
    });
  };
  struct Case {
    const char* name;
    std::string payload;
    const char* message;
  } cases[] = {
      {"empty", "", "payload ends early"},
      {"text longer than payload", forged([](wire::Writer& w) { w.U32(1000); }),
       "payload ends early"},
      {"empty member", forged([](wire::Writer& w) { w.Text(""); }),
       "member name must have 1 to 255 bytes"},
      {"invoke kind", forged([](wire::Writer& w) {
         w.Text("X");
         w.U8(7);
       }),
       "unknown invoke kind 7"},
      {"too many args", forged([](wire::Writer& w) {
         w.Text("X");
         w.U8(0);
         // One more than the 64 arguments a call may have.
         w.U16(65);
       }),
       "more than 64 arguments"},
      {"forged array count", oneArgument([](wire::Writer& w) {
         // An array of one dimension claiming 0x7FFFFFF0 elements with none following; the decoder
         // must weigh the count against the remaining payload before it allocates.
         w.U16(0x2000);
         w.U8(1);
         w.I32(0);
         w.U32(0x7FFFFFF0);
       }),
       "array element count exceeds the payload"},
      {"empty array of 2^31-1 rows", oneArgument([](wire::Writer& w) {
         // 0x7FFFFFFF rows times 0 columns is zero elements, so the element check passes; the
         // dimensions themselves must still be refused.
         w.U16(0x2000);
         w.U8(2);
         w.I32(0);
         w.U32(0x7FFFFFFF);
         w.I32(0);
         w.U32(0);
       }),
       "empty array dimensions exceed the payload"},
      {"empty dimension below the lowest bound", oneArgument([](wire::Writer& w) {
         // With its lower bound at the int minimum and a count of 0, the second dimension would
         // end one below the int minimum, a value that no int holds.
         w.U16(0x2000);
         w.U8(2);
         w.I32(0);
         w.U32(1);
         w.I32(std::numeric_limits<int>::min());
         w.U32(0);
       }),
       "array bounds out of range"},
      {"three dimensions", oneArgument([](wire::Writer& w) {
         // Three dimensions are refused from the count alone, before any bounds are read.
         w.U16(0x2000);
         w.U8(3);
       }),
       "array of 3 dimensions"},
      {"dispatch", oneArgument([](wire::Writer& w) { w.U16(9); }), "unknown variant type 9"},
      {"trailing", forged([](wire::Writer& w) {
         // A complete call with no arguments, followed by one stray byte that the decoder must
         // report as left over.
         w.Text("X");
         w.U8(0);
         w.U16(0);
         w.U8(0);
       }),
       "call has 1 bytes left over"},
      {"boolean byte", oneArgument([](wire::Writer& w) {
         // Only 0 and 1 are accepted, so each Boolean has a single encoding.
         w.U16(11);
         w.U8(2);
       }),
       "Boolean byte is neither 0 nor 1"},
  };
  for (const Case& c : cases) {
    try {
      wire::DecodeCall(c.payload);
      ADD_FAILURE() << c.name;
    } catch (const EWireError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.name;
    }
  }
}

TEST(WireHandshake, OnlyTheKeyAndTheChallengeAtHandMakeAProof) {
  std::string challenge = wire::NewChallenge();
  EXPECT_EQ(challenge.size(), wire::kChallengeBytes);
  EXPECT_NE(challenge, wire::NewChallenge());
  // The proof binds the key, this challenge and the class name; each of the checks below changes
  // exactly one of them, or cuts the proof short.
  std::string proof = wire::KeyProof("s3cret", challenge, "Tallyd.Class1");
  EXPECT_EQ(proof.size(), 32u);
  EXPECT_EQ(proof.find("s3cret"), std::string::npos) << "the key itself never travels";
  EXPECT_TRUE(wire::IsKeyProof(proof, "s3cret", challenge, "Tallyd.Class1"));
  EXPECT_FALSE(wire::IsKeyProof(proof, "s3cret!", challenge, "Tallyd.Class1"));
  EXPECT_FALSE(wire::IsKeyProof(proof, "s3cret", wire::NewChallenge(), "Tallyd.Class1"));
  EXPECT_FALSE(wire::IsKeyProof(proof, "s3cret", challenge, "Other.Class1"));
  EXPECT_FALSE(wire::IsKeyProof(proof.substr(0, 31), "s3cret", challenge, "Tallyd.Class1"));
  EXPECT_EQ(wire::DecodeHandshake(wire::EncodeHandshake(proof)), proof);
}

// The fuzzer's seeds are frames of today's protocol; its regression inputs stay refused.
TEST(WireFrames, TheCheckedInCorpusDecodes) {
  // QC_SOURCE_DIR must be defined when the tests are built; the folder holds both data packets and
  // frames.
  std::filesystem::path folder = std::filesystem::path(QC_SOURCE_DIR) / "fuzz/corpus/wire_frame";
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string name = entry.path().filename().string();
    auto decode = [&] {
      // Files that begin with "NVDP" are data packets; every other file is a 16-byte-header frame
      // checked against a 1 MiB limit.
      if (bytes.starts_with("NVDP")) return (void)DecodeDataPacket(bytes);
      wire::FrameHeader h = wire::DecodeHeader(bytes.substr(0, wire::kHeaderSize), 1 << 20);
      std::string payload = bytes.substr(wire::kHeaderSize);
      // Inside this void lambda an ASSERT records the failure and leaves only the lambda.
      ASSERT_EQ(payload.size(), h.length) << name;
      // Close frames have no payload to decode, so they pass once their header is valid.
      switch (h.kind) {
        case wire::FrameKind::Open:
          wire::DecodeOpen(payload);
          break;
        case wire::FrameKind::Call:
          wire::DecodeCall(payload);
          break;
        case wire::FrameKind::Result:
          wire::DecodeResult(payload);
          break;
        case wire::FrameKind::Error:
          wire::DecodeError(payload);
          break;
        case wire::FrameKind::Challenge:
        case wire::FrameKind::Proof:
          wire::DecodeHandshake(payload);
          break;
        case wire::FrameKind::Close:
          break;
      }
    };
    // Files named regress_ must throw; every other file is a seed, must decode and is counted.
    if (name.starts_with("regress_")) {
      EXPECT_THROW(decode(), EWireError) << name;
    } else {
      EXPECT_NO_THROW(decode()) << name;
      ++seeds;
    }
  }
  // An emptied or misplaced corpus folder would otherwise pass without decoding anything.
  EXPECT_GE(seeds, 10);
}

TEST(WireFrames, DeepNestingIsRefused) {
  Variant v(1);
  // Twenty arrays around an integer; the writer refuses it, so its depth limit is at most twenty
  // levels of arrays.
  for (int i = 0; i < 20; ++i) v = Variant::ArrayOf({v});
  wire::Writer w;
  EXPECT_THROW(w.Var(v), EWireError);
}

TEST(DataPacketCodec, RoundTripAndForgedCounts) {
  DataPacket p;
  p.fields = {{"TD001", TFieldType::ftString, 4},
              {"TD021", TFieldType::ftInteger, 0},
              {"TA015", TFieldType::ftFloat, 0}};
  p.rows = {{Variant("QC01"), Variant(2), Variant(1500.5)},
            {Variant::Null(), Variant(0), Variant::Null()}};
  DataPacket back = DecodeDataPacket(EncodeDataPacket(p));
  ASSERT_EQ(back.rows.size(), 2u);
  EXPECT_EQ(back.fields[0].name, "TD001");
  EXPECT_EQ(back.fields[0].size, 4u);
  EXPECT_EQ(back.fields[1].type, TFieldType::ftInteger);
  EXPECT_EQ(back.rows[0][0].AsString(), "QC01");
  EXPECT_EQ(back.rows[0][2].AsDouble(), 1500.5);
  EXPECT_TRUE(back.rows[1][0].IsNull());

  std::string bytes = EncodeDataPacket(p);
  std::string forged = bytes;
  // The row count sits right after the column descriptions.
  std::size_t rowCountAt = bytes.size() - 4;
  for (auto& row : p.rows) {
    for (auto& cell : row) {
      rowCountAt -=
          cell.IsNull() ? 1 : (cell.Type() == VarType::String ? 5 + cell.AsString().size() : 9);
    }
  }
  // Setting the count's fourth byte to 0x7F claims far more rows than the 38 bytes after it can
  // hold.
  forged[rowCountAt + 3] = '\x7F';
  try {
    DecodeDataPacket(forged);
    FAIL();
  } catch (const EWireError& e) {
    EXPECT_STREQ(e.what(), "row count exceeds the packet");
  }
  // Dropping the last byte cuts the final cell short; the bare magic on the next line has no
  // column descriptions at all.
  EXPECT_THROW(DecodeDataPacket(bytes.substr(0, bytes.size() - 1)), EWireError);
  EXPECT_THROW(DecodeDataPacket("NVDP"), EWireError);
}

}  // namespace
}  // namespace nv
