#include "engine/io/web_request.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <zip.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/steady_clock.h"
#include "engine/io/md5.h"
#include "engine/io/md5_records.h"
#include "support/compressed.h"
#include "support/loopback_server.h"
#include "support/raw_reply_server.h"
#include "support/test_dirs.h"

using engine::WebRequest;
using testing_support::LoopbackServer;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Drains the main-thread queue the way the frame loop does, until the request is done.
bool PumpUntilDone(const std::shared_ptr<WebRequest>& req, std::chrono::seconds limit = std::chrono::seconds(20)) {
  // The deadline turns a request that never finishes into a false result, so the caller's ASSERT
  // fails instead of the whole run hanging.
  auto end = std::chrono::steady_clock::now() + limit;
  while (!req->IsDone()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // A request with main-thread delivery becomes done through work queued here, so waiting
    // without draining would not end before the deadline.
    engine::MainThread::Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Until the transfer is under way (its first bytes arrived) or over.
void WaitUnderWay(const std::shared_ptr<WebRequest>& req) {
  while (req->BytesReceived() == 0 && !req->WaitFinished(std::chrono::milliseconds(10))) {
  }
}

// A manual clock that counts how often it is read, so a test knows the transfer thread has
// looked at the time it was moved to. The count goes up before the time is read: a read
// counted after the test moved the clock sees the new time.
class CountingClock : public engine::SteadyClock {
 public:
  Duration Now() const override {
    reads_.fetch_add(1);
    return clock_.Now();
  }
  void SleepFor(Duration d) override { clock_.SleepFor(d); }
  void Advance(Duration d) { clock_.Advance(d); }
  uint64_t reads() const { return reads_.load(); }

 private:
  engine::ManualClock clock_;
  mutable std::atomic<uint64_t> reads_{0};
};

// Moves the clock and waits until the transfer thread has been through its limits at the new
// time and acted on them: each pass reads the clock at most three times (the stall limit,
// the whole-request limit, the rate floor) and ends what it judged before the next pass
// reads again, so seven reads take in a whole pass begun after the move.
void AdvanceAndLetTheLimitsLook(CountingClock& clock, WebRequest& req, engine::SteadyClock::Duration d) {
  clock.Advance(d);
  const uint64_t before = clock.reads();
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (clock.reads() < before + 7 && !req.WaitFinished(std::chrono::milliseconds(1)))
    ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the transfer thread stopped looking at the clock";
}

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  // Repeatable test bytes: steps of 7 run through all 26 letters, and the i / 251 term moves the
  // sequence on by one letter every 251 bytes, so long data isn't a plain 26-byte cycle. Index 0
  // gives 'a', 1 gives 'h', and 251 gives (1757 + 1) % 26 = 16, which is 'q'.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return s;
}

// The ASSERTs return from this helper only; the calling test carries on after a failure here.
void MakeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(z, nullptr);
  for (auto& [name, data] : entries) {
    // libzip doesn't copy the buffer, and the final 0 tells it not to free it. The entries must
    // therefore stay alive until zip_close, which is when their data is read and written.
    zip_source_t* src = zip_source_buffer(z, data.data(), data.size(), 0);
    // A successful add hands the source over to the archive, so it isn't freed here.
    ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE), 0);
  }
  ASSERT_EQ(zip_close(z), 0);
}

class WebRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The thread running the test takes the role of main thread. The queue is shared by the whole
    // process, so callbacks left over from an earlier test are dropped before this one starts.
    engine::MainThread::SetMainThread();
    engine::MainThread::Clear();
  }
  TempDir dir;
};

TEST_F(WebRequestTest, FileUrlIntoMemoryAndIntoFileWithProgressOnMainThread) {
  // The odd 17 bytes make the length, 3145745, no multiple of a usual buffer size, so the final
  // read is a short one.
  std::string data = Pattern(3 * 1024 * 1024 + 17);
  WriteFile(dir / "src dir/data.bin", data);
  std::string url = engine::FileUrl(dir / "src dir/data.bin");
  // The space in the directory name must be escaped in the URL and unescaped again when the file
  // is opened.
  EXPECT_NE(url.find("src%20dir"), std::string::npos);

  auto mem = WebRequest::Get(url);
  mem->Send();
  ASSERT_TRUE(PumpUntilDone(mem));
  EXPECT_EQ(mem->GetResult(), WebRequest::Result::Success) << mem->Error();
  EXPECT_EQ(mem->Text(), data);
  // A file URL has no HTTP status, so the code stays 0 even on success.
  EXPECT_EQ(mem->ResponseCode(), 0);

  auto file = WebRequest::Download(url, dir / "out.bin");
  int progressCalls = 0;
  bool progressOnMain = true, completeOnMain = false;
  uint64_t lastSeen = 0;
  bool monotonic = true;
  file->OnProgress([&](const WebRequest& r) {
    ++progressCalls;
    progressOnMain = progressOnMain && engine::MainThread::IsMainThread();
    monotonic = monotonic && r.BytesReceived() >= lastSeen;
    lastSeen = r.BytesReceived();
  });
  file->OnComplete([&](WebRequest&) { completeOnMain = engine::MainThread::IsMainThread(); });
  file->Send();
  // WaitFinished blocks without draining the queue. That separates the two stages: the transfer is
  // over, yet IsDone stays false until the pump below delivers it. Pumping first would hide the
  // difference.
  ASSERT_TRUE(file->WaitFinished(std::chrono::seconds(20)));
  EXPECT_FALSE(file->IsDone()) << "done only once delivered on the main thread";
  ASSERT_TRUE(PumpUntilDone(file));
  EXPECT_FALSE(file->IsError()) << file->Error();
  EXPECT_TRUE(completeOnMain);
  EXPECT_GE(progressCalls, 1);
  EXPECT_TRUE(progressOnMain);
  EXPECT_TRUE(monotonic);
  EXPECT_EQ(file->BytesReceived(), data.size());
  EXPECT_EQ(ReadFile(dir / "out.bin"), data);
  // Nothing but the target is left behind.
  size_t files = 0;
  // The iterator doesn't descend, so the source in "src dir" isn't counted. A leftover partial
  // file next to out.bin would raise the count to 2.
  for (auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);
}

// Hashed bodies of several transfers share the hasher's queue: each digest is of its own
// bytes in order, whether the hasher or the finishing thread hashed its last chunks, past a
// full backlog and the pieces a large body is handed to the disk in.
TEST_F(WebRequestTest, BodiesHashedTogetherEachGetTheirOwnDigest) {
  LoopbackServer srv;
  const std::vector<std::string> bodies = {Pattern(20 << 20), Pattern(4096), Pattern((3 << 19) + 7)};
  srv.server().Get(R"(/(\d+)\.bin)", [bodies](const httplib::Request& req, httplib::Response& res) {
    res.set_content(bodies.at(std::stoul(req.matches[1].str())), "application/octet-stream");
  });
  srv.Start();
  std::vector<std::shared_ptr<WebRequest>> reqs;
  for (size_t i = 0; i < bodies.size(); ++i) {
    reqs.push_back(WebRequest::Download(srv.Url("/" + std::to_string(i) + ".bin"), dir / (std::to_string(i) + ".bin")));
    reqs.back()->SetHashBody(true);
    reqs.back()->Send();
  }
  for (size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(PumpUntilDone(reqs[i]));
    ASSERT_FALSE(reqs[i]->IsError()) << reqs[i]->Error();
    EXPECT_EQ(reqs[i]->Md5(), engine::Md5Hex(bodies[i]));
    EXPECT_TRUE(ReadFile(dir / (std::to_string(i) + ".bin")) == bodies[i]);
  }
}

TEST_F(WebRequestTest, BodyHashedWhileReceivedIsKeptWithTheFile) {
  LoopbackServer srv;
  const std::string body = Pattern(3 << 20);
  // The handler keeps its own copy: the server's threads outlive this scope's locals.
  srv.server().Get("/big.bin", [body](const httplib::Request&, httplib::Response& res) {
    res.set_content(body, "application/octet-stream");
  });
  srv.Start();
  const std::string file = dir / "big.bin";
  auto req = WebRequest::Download(srv.Url("/big.bin"), file);
  req->SetHashBody(true);
  req->Send();
  ASSERT_TRUE(PumpUntilDone(req));
  ASSERT_FALSE(req->IsError()) << req->Error();
  // Hashed separately from the original body, so the digest taken during the transfer is compared
  // with an independent one.
  const std::string md5 = engine::Md5Hex(body);
  EXPECT_EQ(req->Md5(), md5);
  EXPECT_EQ(engine::Md5Records::Lookup(file), md5) << "kept with the file";
  EXPECT_EQ(engine::Md5File(file), md5);

  // Changed since (same size, other bytes): not answered from the record.
  std::string other = body;
  // Flipping one bit leaves the length unchanged, so comparing sizes would not reveal that the
  // file was replaced.
  other[0] ^= 1;
  WriteFile(dir.path() / "other.bin", other);
  std::filesystem::rename(dir.path() / "other.bin", file);
  EXPECT_EQ(engine::Md5Records::Lookup(file), std::nullopt);

  // Without the setting nothing is hashed, and an earlier record for the path is dropped.
  engine::Md5Records::Remember(file, "0123456789abcdef0123456789abcdef");
  // A record is planted for the path before this download. New bytes arrive without a digest, so
  // the old record has to go.
  auto plain = WebRequest::Download(srv.Url("/big.bin"), file);
  plain->Send();
  ASSERT_TRUE(PumpUntilDone(plain));
  EXPECT_EQ(plain->Md5(), "");
  EXPECT_EQ(engine::Md5Records::Lookup(file), std::nullopt);
}

TEST_F(WebRequestTest, MissingLocalFileIsADataError) {
  auto req = WebRequest::Download(engine::FileUrl(dir / "nope.txt"), dir / "out.txt");
  req->Send();
  ASSERT_TRUE(PumpUntilDone(req));
  EXPECT_EQ(req->GetResult(), WebRequest::Result::DataError);
  EXPECT_FALSE(req->Error().empty());
  // A failed download leaves no empty or partial target, so the file's existence can't be mistaken
  // for success.
  EXPECT_FALSE(std::filesystem::exists(dir / "out.txt"));
}

TEST_F(WebRequestTest, JarUrlReadsEntriesOfAZip) {
  std::string big = Pattern(700 * 1024);
  MakeZip(dir / "pkg.apk", {{"assets/files.txt", "a|b|1|lua/a\n"}, {"assets/lua/big.bin", big}});
  // The text after "!/" is the entry's name inside the package: base plus "lua/big.bin" reads the
  // entry assets/lua/big.bin.
  std::string base = "jar:" + engine::FileUrl(dir / "pkg.apk") + "!/assets/";

  auto text = WebRequest::Get(base + "files.txt");
  text->Send();
  auto file = WebRequest::Download(base + "lua/big.bin", dir / "big.bin");
  file->Send();
  // Both requests are already under way. Pumping for the first may deliver the second as well, in
  // which case the next call returns at once.
  ASSERT_TRUE(PumpUntilDone(text));
  ASSERT_TRUE(PumpUntilDone(file));
  EXPECT_EQ(text->GetResult(), WebRequest::Result::Success) << text->Error();
  EXPECT_EQ(text->Text(), "a|b|1|lua/a\n");
  EXPECT_FALSE(file->IsError()) << file->Error();
  EXPECT_EQ(file->TotalBytes(), static_cast<int64_t>(big.size()));
  EXPECT_EQ(ReadFile(dir / "big.bin"), big);

  struct Case {
    std::string url;
    std::string errorPart;
  };
  // Three separate failures: the package opens but lacks the entry, the package itself is absent,
  // and the URL has no "!/" part to name an entry.
  for (const Case& c : std::vector<Case>{
           {base + "missing.txt", "no entry assets/missing.txt"},
           {"jar:" + engine::FileUrl(dir / "none.apk") + "!/assets/x", "cannot open package"},
           {"jar:" + engine::FileUrl(dir / "pkg.apk"), "malformed jar URL"},
       }) {
    auto bad = WebRequest::Get(c.url);
    bad->Send();
    ASSERT_TRUE(PumpUntilDone(bad));
    EXPECT_TRUE(bad->IsError()) << c.url;
    EXPECT_NE(bad->Error().find(c.errorPart), std::string::npos) << c.url << " -> " << bad->Error();
  }

  // A zip that is not a zip.
  WriteFile(dir / "broken.apk", "not a zip at all");
  auto broken = WebRequest::Get("jar:" + engine::FileUrl(dir / "broken.apk") + "!/assets/files.txt");
  broken->Send();
  ASSERT_TRUE(PumpUntilDone(broken));
  EXPECT_EQ(broken->GetResult(), WebRequest::Result::DataError);
  // The message must name the package, so that a failure can be traced to its file.
  EXPECT_NE(broken->Error().find("broken.apk"), std::string::npos) << broken->Error();
}

TEST_F(WebRequestTest, HttpFromLoopbackReusesOneConnection) {
  std::string big = Pattern(2 * 1024 * 1024);
  std::mutex mu;
  std::set<int> clientPorts;  // guarded by mu
  LoopbackServer srv;         // after what its handlers use, so it stops first
  srv.server().Get("/small/(\\d+)", [&](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard lock(mu);
      // A TCP connection keeps its client port for life, so the number of distinct ports seen is
      // the number of connections opened.
      clientPorts.insert(req.remote_port);
    }
    res.set_content("file " + req.matches[1].str(), "text/plain");
  });
  srv.server().Get("/big.bin", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(big, "application/octet-stream");
  });
  srv.Start();

  for (int i = 0; i < 20; ++i) {
    // The query string isn't part of the path the server matches, so "/small/7?v=..." still
    // reaches the handler with 7 captured.
    auto req = WebRequest::Get(srv.Url("/small/" + std::to_string(i) + "?v=20240101010101"));
    req->Send();
    // Finishing each request before sending the next is what makes sharing one connection a fair
    // expectation; overlapping requests could need several.
    ASSERT_TRUE(PumpUntilDone(req));
    ASSERT_EQ(req->GetResult(), WebRequest::Result::Success) << req->Error();
    EXPECT_EQ(req->ResponseCode(), 200);
    EXPECT_EQ(req->Text(), "file " + std::to_string(i));
  }
  {
    std::lock_guard lock(mu);
    EXPECT_EQ(clientPorts.size(), 1u) << "sequential requests to one server share a connection";
  }

  auto file = WebRequest::Download(srv.Url("/big.bin"), dir / "big.bin");
  file->Send();
  ASSERT_TRUE(PumpUntilDone(file));
  ASSERT_FALSE(file->IsError()) << file->Error();
  EXPECT_EQ(file->TotalBytes(), static_cast<int64_t>(big.size()));
  EXPECT_EQ(ReadFile(dir / "big.bin"), big);
}

TEST_F(WebRequestTest, HttpErrorStatusAndRefusedConnection) {
  LoopbackServer srv;
  srv.server().Get("/gone", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("no such file", "text/plain");
  });
  srv.Start();

  auto mem = WebRequest::Get(srv.Url("/gone"));
  mem->Send();
  auto file = WebRequest::Download(srv.Url("/gone"), dir / "gone.bin");
  // The old file must exist before Send, so that the 404 has something it could wrongly overwrite.
  WriteFile(dir / "gone.bin", "old copy");
  file->Send();
  ASSERT_TRUE(PumpUntilDone(mem));
  ASSERT_TRUE(PumpUntilDone(file));
  EXPECT_EQ(mem->GetResult(), WebRequest::Result::ProtocolError);
  EXPECT_EQ(mem->ResponseCode(), 404);
  EXPECT_EQ(mem->Error(), "HTTP 404 Not Found");
  // The body of an error response stays readable through Text, next to the status line in Error.
  EXPECT_EQ(mem->Text(), "no such file");
  EXPECT_EQ(file->GetResult(), WebRequest::Result::ProtocolError);
  EXPECT_EQ(ReadFile(dir / "gone.bin"), "old copy") << "an error page never replaces the target";

  // The port is read while the server is up. Once it has stopped, nothing listens there and the
  // connection is refused.
  int port = srv.port();
  srv.Stop();
  auto refused = WebRequest::Get("http://127.0.0.1:" + std::to_string(port) + "/x");
  refused->Send();
  ASSERT_TRUE(PumpUntilDone(refused));
  EXPECT_EQ(refused->GetResult(), WebRequest::Result::ConnectionError);
  EXPECT_FALSE(refused->Error().empty());
}

// A server announcing a terabyte and sending a few bytes: the body's room is not taken on
// its word (that threw bad_alloc on the transfer thread and ended the process).
TEST_F(WebRequestTest, AnAnnouncedLengthIsNotTakenOnTrust) {
  LoopbackServer srv;
  srv.server().Get("/version.txt", [](const httplib::Request&, httplib::Response& res) {
    // Announces 1 << 40 bytes but writes 9. On the next call the offset is 9, so the provider
    // returns false and the server drops the connection. The client then sees a body cut short,
    // which counts as a connection error.
    res.set_content_provider(size_t{1} << 40, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
      return offset == 0 && sink.write("1001|1000", 9);
    });
  });
  srv.Start();
  auto req = WebRequest::Get(srv.Url("/version.txt"));
  req->Send();
  ASSERT_TRUE(PumpUntilDone(req));
  EXPECT_EQ(req->GetResult(), WebRequest::Result::ConnectionError) << req->Error();
  EXPECT_FALSE(req->Error().empty());
}

// What a server sends into memory is bounded (a server streaming without end would fill it);
// the same body downloaded into a file is not, and an error page keeps only its head.
TEST_F(WebRequestTest, AMemoryBodyIsBounded) {
  const std::string big = Pattern(3 << 20);
  LoopbackServer srv;
  srv.server().Get("/big", [&](const httplib::Request&, httplib::Response& res) {
    // A chunked response carries no length, so the limit has to be applied while data arrives. In
    // pieces of 64 KiB, 16 fill the 1 MiB limit and the 17th exceeds it, well before the 48 that
    // make up the body.
    res.set_chunked_content_provider("application/octet-stream", [&](size_t offset, httplib::DataSink& sink) {
      if (offset >= big.size()) {
        sink.done();
        return true;
      }
      return sink.write(big.data() + offset, std::min<size_t>(64 << 10, big.size() - offset));
    });
  });
  srv.server().Get("/error", [&](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content(big, "text/plain");
  });
  srv.Start();

  auto mem = WebRequest::Get(srv.Url("/big"));
  mem->SetMaxMemoryBody(1 << 20);
  mem->Send();
  auto file = WebRequest::Download(srv.Url("/big"), dir / "big.bin");
  // The same limit is set on the download to show that it doesn't apply to a body written to a
  // file.
  file->SetMaxMemoryBody(1 << 20);
  file->Send();
  auto page = WebRequest::Get(srv.Url("/error"));
  page->Send();
  ASSERT_TRUE(PumpUntilDone(mem));
  ASSERT_TRUE(PumpUntilDone(file));
  ASSERT_TRUE(PumpUntilDone(page));
  EXPECT_EQ(mem->GetResult(), WebRequest::Result::DataError);
  EXPECT_EQ(mem->Error(), "the response is larger than 1048576 bytes, the most kept in memory");
  // Going over the limit discards what had been received, so a truncated body can't pass for a
  // whole one.
  EXPECT_TRUE(mem->Text().empty());
  EXPECT_EQ(file->GetResult(), WebRequest::Result::Success) << file->Error();
  EXPECT_EQ(ReadFile(dir / "big.bin"), big);
  EXPECT_EQ(page->ResponseCode(), 500);
  // This request sets no limit of its own, yet only the first 65536 bytes of the 3 MiB error page
  // are kept.
  EXPECT_EQ(page->Text(), big.substr(0, 64 << 10));
}

TEST_F(WebRequestTest, StalledServerTimesOutAndAbortEndsATransfer) {
  LoopbackServer srv;
  std::atomic<bool> release{false};
  // Sends the headers and a first chunk, then nothing.
  srv.server().Get("/stall", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(1000000, "application/octet-stream", [&](size_t offset, size_t, httplib::DataSink& sink) {
      if (offset == 0) return sink.write("0123456789", 10);
      for (int i = 0; i < 100 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      return false;
    });
  });
  srv.Start();

  // The stall limit runs on the request's clock: a manual one here.
  auto clock = std::make_shared<CountingClock>();
  auto stalled = WebRequest::Download(srv.Url("/stall"), dir / "stall.bin");
  stalled->SetStallTimeout(10);
  stalled->SetClock(clock);
  stalled->SetDelivery(WebRequest::Delivery::TransferThread);
  std::atomic<bool> completed{false};
  stalled->OnComplete([&](WebRequest&) { completed = true; });
  stalled->Send();
  WaitUnderWay(stalled);
  AdvanceAndLetTheLimitsLook(*clock, *stalled, std::chrono::seconds(9));
  EXPECT_FALSE(stalled->WaitFinished(std::chrono::milliseconds(0))) << "nine silent seconds are within the limit";
  clock->Advance(std::chrono::seconds(2));
  ASSERT_TRUE(stalled->WaitFinished(std::chrono::seconds(20)));
  EXPECT_TRUE(stalled->IsDone());
  EXPECT_TRUE(completed);
  EXPECT_EQ(stalled->GetResult(), WebRequest::Result::ConnectionError);
  EXPECT_NE(stalled->Error().find("no data received for 10 seconds"), std::string::npos) << stalled->Error();
  EXPECT_FALSE(std::filesystem::exists(dir / "stall.bin"));

  // The whole-request limit, on the request's clock too (before the rate floor's window).
  auto wholeClock = std::make_shared<engine::ManualClock>();
  auto whole = WebRequest::Get(srv.Url("/stall"));
  whole->SetTimeout(5);
  whole->SetClock(wholeClock);
  whole->Send();
  WaitUnderWay(whole);
  wholeClock->Advance(std::chrono::seconds(6));
  ASSERT_TRUE(PumpUntilDone(whole));
  EXPECT_EQ(whole->GetResult(), WebRequest::Result::ConnectionError);
  EXPECT_TRUE(whole->TimedOut());
  EXPECT_EQ(whole->Error(), "timed out: the request took longer than 5 seconds");

  auto aborted = WebRequest::Get(srv.Url("/stall"));
  aborted->Send();
  WaitUnderWay(aborted);
  aborted->Abort();
  ASSERT_TRUE(PumpUntilDone(aborted));
  EXPECT_EQ(aborted->GetResult(), WebRequest::Result::Aborted);
  release = true;
}

// A server that sends a byte a second, on a clock the test moves, passes every stall limit;
// the rate floor ends it (the default one, or a request's own), with the cause.
TEST_F(WebRequestTest, ATrickleEndsAtTheRateFloor) {
  const struct {
    const char* what;
    double floor, window;  // < 0: the default
    int failsAt;           // clock seconds; 0: the whole body arrives
    const char* says;
  } cases[] = {
      {"the default floor", -1, -1, 10, "timed out: fewer than 1024 bytes a second for 10 seconds"},
      {"a request's own floor", 100, 4, 4, "timed out: fewer than 100 bytes a second for 4 seconds"},
      {"no floor", 0, 0, 0, ""},
  };
  const std::string body = "1001|1000|sub_a:b1|sub_b:b2";  // a version.txt with review entries
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto clock = std::make_shared<engine::ManualClock>();
    std::atomic<bool> release{false};
    LoopbackServer srv;
    srv.server().Get("/version.txt", [&](const httplib::Request&, httplib::Response& res) {
      const auto start = clock->Now();
      res.set_content_provider(body.size(), "text/plain", [&, start](size_t offset, size_t, httplib::DataSink& sink) {
        const auto due = start + std::chrono::seconds(offset);  // byte n at second n
        while (clock->Now() < due && !release) clock->SleepFor(due - clock->Now());
        return !release && sink.write(body.data() + offset, 1);
      });
    });
    srv.Start();
    auto req = WebRequest::Get(srv.Url("/version.txt"));
    req->SetClock(clock);
    if (c.floor >= 0) req->SetRateFloor(c.floor, c.window);
    req->SetDelivery(WebRequest::Delivery::TransferThread);
    req->Send();
    int second = 0;
    for (; !req->WaitFinished(std::chrono::milliseconds(0)); ++second) {
      ASSERT_LT(second, static_cast<int>(body.size()) + 1) << "still running at the end of the body";
      // Each second brings its byte, or the end of the request.
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (req->BytesReceived() < static_cast<uint64_t>(second + 1) &&
             !req->WaitFinished(std::chrono::milliseconds(1)))
        ASSERT_LT(std::chrono::steady_clock::now(), limit);
      if (c.failsAt == 0 || second + 1 < c.failsAt) {
        // (Its results are read only once it says it finished.)
        EXPECT_FALSE(req->WaitFinished(std::chrono::milliseconds(0)) && req->IsError()) << "second " << second;
      } else {
        // The floor is judged once the window is over: the transfer thread looks a few
        // times a second.
        clock->Advance(std::chrono::seconds(1));
        ASSERT_TRUE(req->WaitFinished(std::chrono::seconds(20)));
        ++second;
        break;
      }
      clock->Advance(std::chrono::seconds(1));
    }
    if (c.failsAt == 0) {
      EXPECT_EQ(req->GetResult(), WebRequest::Result::Success) << req->Error();
      EXPECT_EQ(req->Text(), body);
    } else {
      EXPECT_EQ(second, c.failsAt);
      EXPECT_EQ(req->GetResult(), WebRequest::Result::ConnectionError);
      EXPECT_TRUE(req->TimedOut());
      EXPECT_NE(req->Error().find(c.says), std::string::npos) << req->Error();
    }
    release = true;
  }
}

// A server may compress a body it was not asked to (it is told "identity"): what it encodes
// is decoded, into memory and into a file, and its length is the decoded one.
TEST_F(WebRequestTest, AnUnaskedCompressedBodyIsDecoded) {
  const std::string text = "1001|1000\n" + Pattern(100000);
  std::string acceptEncoding;
  std::mutex mutex;
  LoopbackServer srv;
  srv.server().Get(R"(/(gzip|deflate|x-gzip|identity)/.*)", [&](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard lock(mutex);
      acceptEncoding = req.get_header_value("Accept-Encoding");
    }
    const std::string encoding = req.matches[1];
    res.set_header("Content-Encoding", encoding);
    res.set_content(
        encoding == "identity" ? text : testing_support::Compressed(text, encoding == "x-gzip" ? "gzip" : encoding),
        "text/plain");
  });
  srv.Start();
  for (const char* encoding : {"gzip", "deflate", "x-gzip", "identity"}) {
    SCOPED_TRACE(encoding);
    auto mem = WebRequest::Get(srv.Url(std::string("/") + encoding + "/version.txt"));
    auto file = WebRequest::Download(srv.Url(std::string("/") + encoding + "/big.bin"), dir / "big.bin");
    file->SetHashBody(true);
    mem->Send();
    file->Send();
    ASSERT_TRUE(PumpUntilDone(mem));
    ASSERT_TRUE(PumpUntilDone(file));
    EXPECT_EQ(mem->GetResult(), WebRequest::Result::Success) << mem->Error();
    EXPECT_TRUE(mem->Text() == text) << "read as sent, not as compressed bytes";
    EXPECT_EQ(mem->TotalBytes(), static_cast<int64_t>(text.size()));
    EXPECT_EQ(file->GetResult(), WebRequest::Result::Success) << file->Error();
    EXPECT_TRUE(ReadFile(dir / "big.bin") == text);
    EXPECT_EQ(file->Md5(), engine::Md5Hex(text));
  }
  std::lock_guard lock(mutex);
  EXPECT_EQ(acceptEncoding, "identity") << "it asks for the body as it is";
}

// Replies a server library would never write, one request after another: each ends with
// a result and its reason. (A folded first header line after an earlier reply read freed
// memory inside the HTTP library when its handle was reused.)
TEST_F(WebRequestTest, RepliesThatBreakTheRulesEndWithAReason) {
  testing_support::RawReplyServer srv;
  const struct {
    std::string reply;
    bool ok;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nX-A: b\r\nContent-Length: 2\r\n\r\nab", true},
      {"HTTP/1.1 200 OK\r\n Folded: x\r\nContent-Length: 2\r\n\r\nab", false},
      {"HTTP/1.1 200 OK\r\nX-A: b\r\n folded: x\r\nContent-Length: 2\r\n\r\nab", true},
      {"HTTP/1.1 200  Fold: x\r\nContent-Length: 2\xee\n\r\nab", true},
      {"HTTP/1.1 200\r\n Fold: x\r\nContent-Length: 2\r\n\r\nab", false},
      {"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nshort", false},
      {"HTTP/1.1 200 OK\r\nContent-Encoding: bogus\r\n\r\nabc", false},
      {"HTTP/1.1 404 Not \xff Found\r\nContent-Length: 0\r\n\r\n", false},
  };
  for (int round = 0; round < 2; ++round) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.reply.substr(0, 40));
      srv.SetReply(c.reply);
      auto req = WebRequest::Get(srv.Url("/version.txt"));
      req->SetDelivery(WebRequest::Delivery::TransferThread);
      req->Send();
      ASSERT_TRUE(req->WaitFinished(std::chrono::seconds(20)));
      EXPECT_EQ(!req->IsError(), c.ok) << req->Error();
      EXPECT_EQ(req->Error().empty(), c.ok) << req->Error();
    }
  }
}

// A self-signed certificate for 127.0.0.1, written as PEM files.
void WriteSelfSignedCertificate(const std::string& certPath, const std::string& keyPath) {
  EVP_PKEY* key = EVP_RSA_gen(2048);
  ASSERT_NE(key, nullptr);
  X509* cert = X509_new();
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Using the subject as issuer and signing with the certificate's own key is what makes it
  // self-signed. The signature covers the fields above, so signing comes last.
  X509_set_issuer_name(cert, name);
  // X509_sign returns the signature's size, and 0 on failure.
  ASSERT_GT(X509_sign(cert, key, EVP_sha256()), 0);
  FILE* c = std::fopen(certPath.c_str(), "w");
  PEM_write_X509(c, cert);
  std::fclose(c);
  FILE* k = std::fopen(keyPath.c_str(), "w");
  // No cipher or passphrase is given, so the key is written unencrypted and the test server can
  // load it without a prompt.
  PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(k);
  // The certificate holds its own reference to the key, so both are freed. The subject name
  // belongs to the certificate and isn't freed separately.
  X509_free(cert);
  EVP_PKEY_free(key);
}

TEST_F(WebRequestTest, HttpsRefusesACertificateItCannotVerify) {
  WriteSelfSignedCertificate(dir / "cert.pem", dir / "key.pem");
  httplib::SSLServer tls((dir / "cert.pem").c_str(), (dir / "key.pem").c_str());
  ASSERT_TRUE(tls.is_valid());
  tls.Get("/version.txt",
          [](const httplib::Request&, httplib::Response& res) { res.set_content("1|1", "text/plain"); });
  int port = tls.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { tls.listen_after_bind(); });
  while (!tls.is_running()) std::this_thread::yield();

  auto req = WebRequest::Get("https://127.0.0.1:" + std::to_string(port) + "/version.txt");
  req->Send();
  bool done = PumpUntilDone(req);
  tls.stop();
  serving.join();
  ASSERT_TRUE(done);
  EXPECT_EQ(req->GetResult(), WebRequest::Result::ConnectionError);
  EXPECT_NE(req->Error().find("certificate"), std::string::npos) << req->Error();
  EXPECT_EQ(req->Text(), "");
}

class FetchComponent : public engine::Component {
 public:
  std::string url;
  std::string result;
  bool finished = false;
  // The request is a local of the coroutine, so its shared pointer lives on across the await. The
  // outcome goes into members because the test polls them from outside.
  engine::Routine Fetch() {
    auto req = engine::WebRequest::Get(url);
    co_await req->Send();
    result = req->IsError() ? "error: " + req->Error() : req->Text();
    finished = true;
  }
};

TEST_F(WebRequestTest, RoutineAwaitsARequest) {
  WriteFile(dir / "hello.txt", "hello");
  engine::Engine eng;
  auto* c = eng.scene().Create("fetcher")->AddComponent<FetchComponent>();
  // Set before the routine starts, since Fetch reads url when it creates its request.
  c->url = engine::FileUrl(dir / "hello.txt");
  c->StartRoutine(c->Fetch());
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!c->finished && std::chrono::steady_clock::now() < end) {
    // The queue isn't drained by hand here: stepping the engine must both deliver the request and
    // resume the routine. The short sleep leaves time for the transfer thread.
    eng.Step(1.0f / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(c->finished);
  EXPECT_EQ(c->result, "hello");
}

}  // namespace

namespace {

TEST(EscapeUrlPath, EachSegmentEscapedSlashesKept) {
  struct Case {
    const char* path;
    const char* url;
  };
  for (const Case& c :
       {Case{"1000/lua/lua.assetbundle", "1000/lua/lua.assetbundle"}, Case{"a b/x#1.txt", "a%20b/x%231.txt"},
        Case{"100%.txt", "100%25.txt"}, Case{"中/v?.txt", "%E4%B8%AD/v%3F.txt"}, Case{"a+b&c=d", "a%2Bb%26c%3Dd"}}) {
    EXPECT_EQ(engine::EscapeUrlPath(c.path), c.url) << c.path;
  }
}

}  // namespace
