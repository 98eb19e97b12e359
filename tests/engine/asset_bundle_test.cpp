// Bundle archives: written by the packer's writer, read from a path or from memory.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/content/asset_bundle.h"
#include "engine/core/asset.h"
#include "engine/core/main_thread.h"
#include "engine/io/archive.h"
#include "engine/io/byte_source.h"
#include "engine/io/files.h"
#include "support/media.h"
#include "support/test_dirs.h"

namespace {

using testing_support::TempDir;

// Lets the tests here state just the index text and the entries, as pairs of path and content; the
// archive comes back as bytes, for use in memory or to be written to a file.
std::string MakeBundle(const std::string& index, const std::vector<std::pair<std::string, std::string>>& files) {
  return testing_support::Bundle(index, files);
}

// "Game.lua" lives under another path, so looking it up proves that names and not paths are the
// key. "odd" has a type without a loader, which must not spoil the rest of the bundle: it fails
// only when it is asked for.
const char* kIndex = R"({"assets": [
  {"name": "Main.lua", "type": "text", "path": "Main.lua"},
  {"name": "Game.lua", "type": "text", "path": "Logic/Game.lua", "data": {"note": 1}},
  {"name": "odd", "type": "unknown-kind", "path": "odd.bin"}]})";

TEST(ArchiveTest, WritesAndReadsEntriesReproducibly) {
  TempDir dir;
  // The length is given because the bytes hold a NUL; without it the string would end after the
  // first letter and the test would no longer cover binary content.
  std::string binary("a\0b\xff", 4);
  std::string bytes = MakeBundle("", {{"x/y.txt", "hello"}, {"bin", binary}});
  EXPECT_EQ(bytes, MakeBundle("", {{"x/y.txt", "hello"}, {"bin", binary}})) << "same input, same archive";

  std::string error;
  auto mem = engine::ArchiveReader::OpenMemory(bytes, &error);
  ASSERT_TRUE(mem) << error;
  std::string out;
  EXPECT_TRUE(mem->Read("bin", out));
  EXPECT_EQ(out, binary);
  // A missing entry is an ordinary failure with a reason that names it, and the reader stays
  // usable. The error pointer may be left out, as in the reads above.
  EXPECT_FALSE(mem->Read("nope", out, &error));
  EXPECT_NE(error.find("no entry 'nope'"), std::string::npos);

  ASSERT_TRUE(engine::WriteFileAtomic(dir / "a.zip", bytes));
  auto file = engine::ArchiveReader::OpenFile(dir / "a.zip", &error);
  ASSERT_TRUE(file) << error;
  EXPECT_TRUE(file->Read("x/y.txt", out));
  EXPECT_EQ(out, "hello");
  EXPECT_EQ(file->EntryNames().size(), 2u);

  EXPECT_FALSE(engine::ArchiveReader::OpenFile(dir / "missing.zip", &error));
  EXPECT_NE(error.find("missing.zip"), std::string::npos);
  EXPECT_FALSE(engine::ArchiveReader::OpenMemory("not a zip at all", &error));
}

// Rewrites the sizes an entry declares, in its local header and in the central directory,
// as a forged archive would (`packed` 0 keeps the packed size).
std::string ForgeSizes(std::string zip, const std::string& entry, uint32_t packed, uint32_t size) {
  // Zip fields are little-endian, so the lowest byte goes first: 100 is written as 64 00 00 00 in
  // hex.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) zip[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
  };
  // The cast to uint8_t comes first because char may be signed, and a byte of 0x80 or more would
  // otherwise be sign-extended and spoil the length.
  auto get16 = [&](size_t at) {
    return size_t{static_cast<uint8_t>(zip[at])} | size_t{static_cast<uint8_t>(zip[at + 1])} << 8;
  };
  // 46 is the fixed part of a central directory record, the larger of the two headers, so the
  // bound keeps the field accesses below inside the string.
  for (size_t at = 0; at + 46 < zip.size(); ++at) {
    // A local header has its name at offset 30, the name's length at 26, the packed size at 18 and
    // the full size at 22. Comparing the length as well stops an entry whose name merely begins
    // with the wanted one from being changed.
    if (zip.compare(at, 4, "PK\x03\x04") == 0 && zip.compare(at + 30, entry.size(), entry) == 0 &&
        get16(at + 26) == entry.size()) {
      if (packed) put32(at + 18, packed);
      put32(at + 22, size);
    } else if (zip.compare(at, 4, "PK\x01\x02") == 0 && zip.compare(at + 46, entry.size(), entry) == 0 &&
               get16(at + 28) == entry.size()) {
      // The central directory holds the same two sizes at 20 and 24. Both copies are changed so
      // that they agree, and the refusal has to come from the sizes themselves and not from a
      // mismatch between the headers.
      if (packed) put32(at + 20, packed);
      put32(at + 24, size);
    }
  }
  return zip;
}

TEST(ArchiveTest, RefusesEntriesWhoseDeclaredSizesCannotBeTrue) {
  const std::string payload(4000, 'a');  // deflates to a few dozen bytes
  engine::ArchiveWriter w;
  w.Add("deflated", payload);
  w.AddStored("stored", payload);
  std::string zip, error;
  ASSERT_TRUE(w.Finish(zip, &error)) << error;
  struct Case {
    const char* entry;
    uint32_t packed;  // 0: keep what the writer packed
    uint32_t size;
    const char* why;
  };
  const Case cases[] = {
      {"deflated", 0, 0xFFFFFFF0u, "more than the limit"},                       // a forged 32-bit size
      {"deflated", 0, 100u << 20, "inflates to 4000 bytes, not the 104857600"},  // under the cap, not there
      {"deflated", 0, 100, "more than the 100 bytes it declares"},               // more than it says
      {"stored", 1u << 30, 4000, "more than the archive's"},                     // takes more than the archive has
      {"stored", 4000, 8000, "from 4000 packed bytes"},                          // a stored entry grows nothing
  };
  TempDir dir;
  for (const Case& c : cases) {
    std::string forged = ForgeSizes(zip, c.entry, c.packed, c.size);
    ASSERT_TRUE(engine::WriteFileAtomic(dir / "forged.zip", forged));
    // The same forged bytes go through both ways of opening, which must refuse alike.
    for (auto& reader :
         {engine::ArchiveReader::OpenMemory(forged), engine::ArchiveReader::OpenFile(dir / "forged.zip")}) {
      // Opening succeeds even with forged sizes; they are judged when the entry is read.
      ASSERT_TRUE(reader) << c.entry;
      std::string out = "x";
      EXPECT_FALSE(reader->Read(c.entry, out, &error)) << c.entry << " " << c.size;
      EXPECT_NE(error.find(c.why), std::string::npos) << error;
      EXPECT_NE(error.find(c.entry), std::string::npos) << error;
      // A failed read may clear the output or leave it alone, but must not leave part of the
      // payload in it.
      EXPECT_TRUE(out.empty() || out == "x");
    }
  }
}

// Bundles as zip tools write them: every method the linked libzip reads is read, however
// tightly it packs (bzip2 packs 3 s of silence 5000 to 1), and the others are named.
TEST(ArchiveTest, ReadsEveryMethodTheLibraryReadsAndNamesTheOthers) {
  const std::string silence(576044, '\0');
  using Method = engine::ArchiveWriter::Method;
  // Each method packs the same bytes, so only the packing differs between rounds. The Bzip2 round
  // needs a libzip built with bzip2.
  for (Method m : {Method::Deflate, Method::Store, Method::Bzip2}) {
    engine::ArchiveWriter w;
    w.Add("silence.raw", silence, m);
    std::string zip, error, out;
    ASSERT_TRUE(w.Finish(zip, &error)) << error;
    auto reader = engine::ArchiveReader::OpenMemory(zip, &error);
    ASSERT_TRUE(reader) << error;
    EXPECT_TRUE(reader->Read("silence.raw", out, &error)) << static_cast<int>(m) << ": " << error;
    EXPECT_EQ(out, silence);
  }
  // Written by Python's zipfile with ZIP_LZMA: index.json and silence.raw (576044 zero bytes).
  const std::string lzma = (std::filesystem::path(COVE_SOURCE_DIR) / "tests/engine/zips/lzma.assetbundle").string();
  std::string error, out;
  auto reader = engine::ArchiveReader::OpenFile(lzma, &error);
  ASSERT_TRUE(reader) << error;
  // The archive itself opens, since its directory is readable; only unpacking an entry fails. The
  // text below lists what the linked libzip supports, so it has to change if that library gains or
  // loses a method.
  EXPECT_FALSE(reader->Read("silence.raw", out, &error));
  EXPECT_NE(error.find("silence.raw"), std::string::npos) << error;
  EXPECT_NE(error.find("packed with LZMA (zip method 14), which this build of libzip cannot read (it reads store, "
                       "deflate, bzip2)"),
            std::string::npos)
      << error;
  // A bundle needs its index first, and here that is LZMA too, so the whole open fails and the
  // reason names index.json.
  EXPECT_FALSE(engine::AssetBundle::LoadFromFile(lzma, &error));
  EXPECT_NE(error.find("index.json"), std::string::npos) << error;
  EXPECT_NE(error.find("LZMA"), std::string::npos) << error;
}

// A stored entry reads in place, at any offset, from a file or a memory archive, and keeps
// its archive open when nothing else does; a compressed entry cannot be read so.
TEST(ArchiveTest, AStoredEntryReadsInPlaceAtAnyOffset) {
  std::string payload(300000, '\0');
  // Neighbouring bytes differ, so a read that starts one byte off does not match.
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>((i * 7919) >> 3);
  engine::ArchiveWriter w;
  w.AddStored("music.ogg", payload);
  w.Add("notes.txt", payload);
  w.AddStored("font/msyh.ttc", payload.substr(1000));  // after a deflated one
  std::string zip, error;
  ASSERT_TRUE(w.Finish(zip, &error)) << error;
  TempDir dir;
  ASSERT_TRUE(engine::WriteFileAtomic(dir / "b.zip", zip));
  for (bool fromFile : {true, false}) {
    SCOPED_TRACE(fromFile ? "file" : "memory");
    // Held by shared_ptr because a stored entry shares ownership of its reader, which is what the
    // reset further down tests.
    std::shared_ptr<const engine::ArchiveReader> reader =
        fromFile ? engine::ArchiveReader::OpenFile(dir / "b.zip") : engine::ArchiveReader::OpenMemory(zip);
    ASSERT_TRUE(reader);
    auto entry = engine::ArchiveReader::StoredEntry(reader, "music.ogg", &error);
    ASSERT_TRUE(entry) << error;
    EXPECT_EQ(entry->size(), payload.size());
    // In memory all at once: mapped from the file, or viewed in the archive's own bytes.
    EXPECT_EQ(entry->Contiguous(), payload);
    // This entry's data starts behind a compressed one, so its place depends on the packed size of
    // "notes.txt" and not on the payload's length.
    auto font = engine::ArchiveReader::StoredEntry(reader, "font/msyh.ttc", &error);
    ASSERT_TRUE(font) << error;
    EXPECT_EQ(font->Contiguous(), payload.substr(1000));
    EXPECT_FALSE(engine::ArchiveReader::StoredEntry(reader, "notes.txt", &error));
    EXPECT_NE(error.find("'notes.txt' of"), std::string::npos) << error;
    EXPECT_FALSE(engine::ArchiveReader::StoredEntry(reader, "nowhere", &error));
    EXPECT_NE(error.find("no entry 'nowhere'"), std::string::npos) << error;
    reader.reset();  // the entry keeps the archive open
    // The last offset leaves 10 of the 1000 bytes asked for, so ReadAt returns 10: a short read at
    // the end is a count, not an error. Only the first n bytes of the buffer are compared.
    for (uint64_t at : {uint64_t{0}, uint64_t{123457}, uint64_t{payload.size() - 10}}) {
      std::string got(1000, 'x');
      const int64_t n = entry->ReadAt(at, got.data(), got.size());
      ASSERT_EQ(n, static_cast<int64_t>(std::min<uint64_t>(1000, payload.size() - at))) << at;
      EXPECT_EQ(got.substr(0, static_cast<size_t>(n)), payload.substr(at, static_cast<size_t>(n))) << at;
    }
    char c = 0;
    EXPECT_EQ(entry->ReadAt(payload.size(), &c, 1), 0) << "nothing past the end";
  }
}

TEST(AssetBundleTest, AForgedIndexSizeFailsTheOpenNowAndOverFrames) {
  TempDir dir;
  // Only the full size of index.json is forged. The index is read while the bundle opens, so both
  // the direct and the asynchronous open must fail.
  std::string forged = ForgeSizes(MakeBundle(kIndex, {{"Main.lua", "print(1)"}}), "index.json", 0, 0xFFFFFFF0u);
  ASSERT_TRUE(engine::WriteFileAtomic(dir / "f.assetbundle", forged));
  std::string error;
  EXPECT_FALSE(engine::AssetBundle::LoadFromMemory(forged, "f", &error));
  EXPECT_NE(error.find("more than the limit"), std::string::npos) << error;

  auto request = engine::AssetBundle::LoadFromFileAsync(dir / "f.assetbundle");
  // No engine runs here, so the loop drains the main-thread queue itself between short sleeps. It
  // gives up after 500 rounds, at least a second, so a request that hangs fails the test instead
  // of blocking it.
  for (int i = 0; i < 500 && !request->IsDone(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    engine::MainThread::Drain();
  }
  // A failed request still becomes done; the null bundle is what tells failure from success.
  ASSERT_TRUE(request->IsDone());
  EXPECT_FALSE(request->assetBundle());
}

TEST(AssetBundleTest, TakesSharedTextAssetsByName) {
  TempDir dir;
  ASSERT_TRUE(engine::WriteFileAtomic(dir / "b.assetbundle",
                                      MakeBundle(kIndex, {{"Main.lua", "print(1)"}, {"Logic/Game.lua", "G = 1"}})));
  std::string error;
  auto bundle = engine::AssetBundle::LoadFromFile(dir / "b.assetbundle", &error);
  ASSERT_TRUE(bundle) << error;
  EXPECT_EQ(bundle->GetName(), "b.assetbundle");
  auto main = bundle->LoadAsset<engine::TextAsset>("main.LUA");  // names ignore ASCII case
  ASSERT_TRUE(main);
  EXPECT_EQ(main->text(), "print(1)");
  EXPECT_EQ(main, bundle->LoadAsset<engine::TextAsset>("Main.lua")) << "assets are shared";
  EXPECT_EQ(bundle->FindEntry("Game.lua")->data->value("note", 0), 1);
  // The entry is in the index, but nothing can load its type. The next check asks for a name that
  // the index lacks, which fails as well.
  EXPECT_FALSE(bundle->LoadAsset("odd", {}, &error));
  EXPECT_NE(error.find("no loader for asset type 'unknown-kind'"), std::string::npos);
  EXPECT_FALSE(bundle->LoadAsset("absent", {}, &error));

  // Closing with assets destroys what was taken; without, holders keep it.
  engine::Ref<engine::TextAsset> weak(main.get());
  auto game = bundle->LoadAsset<engine::TextAsset>("Game.lua");
  bundle->Unload(true);
  // main still holds the asset at this point, so the reference turns false because the asset was
  // destroyed by the unload, not because its memory was freed.
  EXPECT_FALSE(weak);
  EXPECT_FALSE(bundle->LoadAsset("Main.lua"));

  auto again = engine::AssetBundle::LoadFromMemory(
      MakeBundle(kIndex, {{"Main.lua", "print(2)"}, {"Logic/Game.lua", ""}}), "mem", &error);
  ASSERT_TRUE(again) << error;
  auto kept = again->LoadAsset<engine::TextAsset>("Main.lua");
  // Closes the bundle without its assets, so the text taken before must stay readable through
  // kept.
  again->Unload(false);
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->IsDestroyed());
  EXPECT_EQ(kept->text(), "print(2)");
}

TEST(AssetBundleTest, RefusesBundlesWithoutAUsableIndex) {
  // Broken JSON and a valid array give the same reason, since neither yields an object. The entry
  // with just a name fails for the string fields it lacks.
  const std::pair<std::string, std::string> cases[] = {
      {"", "has no index"},
      {"{not json", "is not an object"},
      {R"({"assets": [{"name": "x"}]})", "needs string"},
      {R"([1, 2])", "is not an object"},
  };
  for (auto& [index, want] : cases) {
    // A fresh string per case, so that a reason left over from the row before cannot satisfy the
    // check.
    std::string error;
    EXPECT_FALSE(engine::AssetBundle::LoadFromMemory(MakeBundle(index, {{"x", "y"}}), "b", &error));
    EXPECT_NE(error.find(want), std::string::npos) << index << " -> " << error;
  }
}

}  // namespace
