// Sessions from the scripts against real loopback servers: the API, the order of callbacks,
// and what a session does with bad peers and bad networks.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "engine/core/log.h"
#include "net/peer_server.h"
#include "support/free_port.h"
#include "net/tdr_fixture.h"
#include "net/test_certs.h"
#include "net/tls_peer.h"

namespace net_test {
namespace {

// Echoes every message until the client closes.
void Echo(int fd) {
  std::string m;
  // The condition does all the work: a message goes back only after it was read, and the first
  // read or write that fails ends the loop.
  while (ReadFrame(fd, m) && WriteAll(fd, Frame(m))) {
  }
}

// The tests that use ConnectS share its Lua globals: `S`, `events` and `closedReason`. Each call
// starts the last two afresh, so one test can connect several times in turn.
class Sessions : public TdrFixture {
 protected:
  // Connects the global S to the port and records its callbacks in `events`.
  void ConnectS(int port, const std::string& options = "{}") {
    // `options` is pasted in as the text of a Lua table. Setting the callbacks after Connect
    // misses nothing, because they are delivered by the engine's frames and none runs inside this
    // chunk.
    Run("events = {} closedReason = nil\n"
        "S = tdr.Connect('127.0.0.1', " +
        std::to_string(port) + ", " + options +
        ")\n"
        "S.OnConnected = function(s) table.insert(events, 'connected:' .. s.state) end\n"
        "S.OnMessage = function(s, m) table.insert(events, m) end\n"
        "S.OnClosed = function(s, why) closedReason = why; table.insert(events, 'closed:' .. s.state) end");
  }
};

TEST_F(Sessions, OpenSendReceiveInArrivalOrderThenClose) {
  // Declared before the server, so it is still there while the server is being destroyed. It can
  // be set only once, which fits the single connection made here.
  std::promise<void> serverSawEnd;
  PeerServer server([&](int fd) {
    Echo(fd);
    serverSawEnd.set_value();
  });
  ConnectS(server.port());
  EXPECT_EQ(Eval("S.state"), "connecting");
  // Sent while connecting: queued, and out once the session opens, in order.
  Run("local b = ByteBuffer.New() for _, c in ipairs({116, 119, 111, 0, 33}) do b:WriteByte(c) end\n"
      "assert(S:Send('one')) assert(S:Send(b)) assert(S:Send(''))");
  ASSERT_TRUE(StepUntil("#events == 4"));
  // The length is given because a plain C string would stop at the zero byte after "two". The 25
  // are 14 for "connected:open", 3 for "one", 5 for the buffer's bytes and 3 separators; the last
  // message is empty, so nothing follows the final bar.
  EXPECT_EQ(Eval("table.concat(events, '|')"), std::string("connected:open|one|two\0!|", 25));
  EXPECT_EQ(Eval("S.state"), "open");
  EXPECT_EQ(Eval("S.host .. ':' .. S.port"), "127.0.0.1:" + std::to_string(server.port()));

  // The script's own Close ends it at once, with no OnClosed; the server sees the end.
  Run("S:Close()");
  EXPECT_EQ(Eval("S.state"), "closed");
  EXPECT_EQ(Eval("S:Send('late')"), "false");
  ASSERT_EQ(serverSawEnd.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  // The condition is never true, so this just runs frames for a tenth of a second, time for an
  // unwanted OnClosed to show up in `events`.
  StepUntilFn([] { return false; }, 0.1);
  EXPECT_EQ(Eval("#events"), "4");
}

TEST_F(Sessions, TlsWithTheTrustedAuthorityOpensAndEchoes) {
  Pem ca = MakeCa("cove test CA");
  testing_support::WriteFile(data.path() / "certs/ca.pem", ca.cert);
  // The certificate is made for the very address that ConnectS dials and is signed by the
  // authority in caFile; both have to match for the session to open.
  PeerServer server(TlsEcho(MakeServerCert("127.0.0.1", &ca)));
  ConnectS(server.port(), "{tls = true, caFile = 'certs/ca.pem'}");
  Run("S:Send('over TLS')");
  ASSERT_TRUE(StepUntil("#events == 2")) << Eval("closedReason");
  EXPECT_EQ(Eval("table.concat(events, '|')"), "connected:open|over TLS");
}

// Each bad peer ends the session with a clear reason, in OnClosed and in the log.
TEST_F(Sessions, BadPeersCloseWithAClearReason) {
  Pem ca = MakeCa("cove test CA");
  // Signs a certificate that is sound in itself but comes from an authority the client was not
  // given.
  Pem otherCa = MakeCa("someone else's CA");
  testing_support::WriteFile(data.path() / "certs/ca.pem", ca.cert);
  struct Case {
    const char* what;
    std::function<void(int)> behaviour;  // null: nobody listens
    std::string options;
    std::string reason;  // OnClosed's reason starts with this
    std::string logged;  // and the log has this too
  };
  // As a length the four prefix bytes read 4294967295, or 2^32 - 1. Only 64 bytes follow, so the
  // client has to refuse on the prefix and not wait for the rest.
  const std::string fourGb = "\xff\xff\xff\xff" + std::string(64, 'x');
  std::vector<Case> cases = {
      {"refused", nullptr, "{}", "refused", ""},
      {"accepts and never answers", WaitForClose, "{idleTimeout = 0.3}", "timed out", "no byte from the server"},
      {"TLS server that never answers", WaitForClose, "{tls = true, timeout = 0.3}", "timed out", "not open after"},
      {"closes mid-message",
       [](int fd) {
         // A frame is a 4-byte length and then the body, so the second one would be 104 bytes. Cut
         // to 14 it holds the prefix and 10 bytes of the body, and the log's count includes the
         // prefix.
         WriteAll(fd, Frame("whole") + Frame(std::string(100, 'y')).substr(0, 14));
         ::shutdown(fd, SHUT_WR);
         // Only the sending side was shut, so the client sees an orderly end of the stream while
         // the socket itself stays open until it closes.
         WaitForClose(fd);
       },
       "{}", "closed by the server", "in the middle of a message: 14 bytes of it had come"},
      {"a length prefix of 4 GB",
       [&](int fd) {
         WriteAll(fd, fourGb);
         WaitForClose(fd);
       },
       "{}", "message of 4294967295 bytes is over the limit", "(the limit is 4194304 bytes)"},
      {"a message over the session's maxMessage",
       [](int fd) {
         // 2000 bytes is far below the default limit of 4194304, so only the session's own
         // maxMessage can refuse it.
         WriteAll(fd, Frame(std::string(2000, 'z')));
         WaitForClose(fd);
       },
       "{maxMessage = 1000}", "message of 2000 bytes is over the limit", ""},
      {"TLS certificate signing itself", TlsEcho(MakeServerCert("127.0.0.1", nullptr)), "{tls = true}",
       "certificate verify failed: self-signed certificate", ""},
      {"TLS certificate of another authority", TlsEcho(MakeServerCert("127.0.0.1", &otherCa)),
       "{tls = true, caFile = 'certs/ca.pem'}", "certificate verify failed: ", ""},
      {"TLS certificate for another host", TlsEcho(MakeServerCert("game.example", &ca)),
       "{tls = true, caFile = 'certs/ca.pem'}", "certificate verify failed: the certificate is not for 127.0.0.1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new capture for each case, so a line logged for an earlier peer cannot satisfy this one.
    engine::LogCapture log;
    std::unique_ptr<PeerServer> server;
    // With no behaviour nothing is started on this port, which gives the refused connection;
    // otherwise the server's own port replaces it.
    int port = testing_support::FreePort();
    if (c.behaviour) {
      server = std::make_unique<PeerServer>(c.behaviour);
      port = server->port();
    }
    ConnectS(port, c.options);
    ASSERT_TRUE(StepUntil("closedReason ~= nil"));
    std::string reason = Eval("closedReason");
    // rfind from position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
    EXPECT_EQ(Eval("events[#events]"), "closed:closed");
    EXPECT_EQ(Eval("S.state"), "closed");
    // The log must carry the full reason that OnClosed was given, not just the prefix checked
    // above.
    EXPECT_TRUE(log.Contains("to 127.0.0.1:" + std::to_string(port) + " closed: " + reason)) << reason;
    if (!c.logged.empty()) {
      EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
    }
    // The case is found by its label, so the text here and in the table must stay the same or the
    // check is skipped.
    if (std::string(c.what) == "closes mid-message") {
      EXPECT_EQ(Eval("table.concat(events, '|')"), "connected:open|whole|closed:closed") << "whole messages come first";
    }
  }
}

TEST_F(Sessions, ASlowTrickleArrivesWhole) {
  PeerServer server([](int fd) {
    // The two frames take 304 and 8 bytes. At one byte every 500 microseconds or more, the 312
    // bytes need at least 156 ms, longer than the 100 ms idle timeout below.
    std::string bytes = Frame(std::string(300, 't')) + Frame("next");
    for (char b : bytes) {
      if (!WriteAll(fd, std::string_view(&b, 1))) return;
      std::this_thread::sleep_for(std::chrono::microseconds(500));  // the peer's pace
    }
    WaitForClose(fd);
  });
  // Each byte keeps the session alive under an idle timeout shorter than the whole trickle.
  ConnectS(server.port(), "{idleTimeout = 0.1}");
  ASSERT_TRUE(StepUntil("#events == 3")) << Eval("closedReason");
  EXPECT_EQ(Eval("events[2] == string.rep('t', 300) and events[3]"), "next");
}

TEST_F(Sessions, ABurstOfTenThousandMessagesArrivesInOrderWithinTheFrameBudget) {
  PeerServer server([](int fd) {
    std::string burst;
    // Each message is its own position in the burst, so the script can check the order against its
    // running count.
    for (int i = 1; i <= 10000; ++i) burst += Frame(std::to_string(i));
    WriteAll(fd, burst);
    WaitForClose(fd);
  });
  Run("tdr.SetFrameBudget(0)\n"  // one callback a frame
      "count, outOfOrder = 0, 0\n"
      "S = tdr.Connect('127.0.0.1', " +
      std::to_string(server.port()) +
      ")\n"
      "S.OnMessage = function(s, m) count = count + 1; if tonumber(m) ~= count then outOfOrder = outOfOrder + 1 end "
      "end");
  // The condition is looked at after every frame, so with one message a frame it first holds at
  // exactly 3; a frame that delivered more could overshoot.
  ASSERT_TRUE(StepUntil("count >= 3"));
  EXPECT_EQ(Eval("count"), "3") << "a frame stops at its budget, so each frame delivered one";
  // At one message a frame the remaining 9997 would take as many frames.
  Run("tdr.SetFrameBudget(4)");
  ASSERT_TRUE(StepUntil("count == 10000"));
  // One lost message would put every later number out of step with the count, so 0 rules out
  // losses as well as swaps.
  EXPECT_EQ(Eval("outOfOrder"), "0");
}

// The scripts fall behind (no frames run): the session stops reading and the server waits
// on TCP, so memory stays bounded; once frames run again everything arrives.
TEST_F(Sessions, AServerFloodingAStalledClientIsHeldBack) {
  constexpr size_t kChunk = 64 * 1024;
  std::promise<size_t> blockedAfter;
  PeerServer server([&](int fd) {
    std::string frame = Frame(std::string(kChunk, 'f'));
    size_t written = 0;
    for (;;) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, 500) == 0) break;  // half a second without room: the client holds back
      // MSG_DONTWAIT makes a full socket return EAGAIN, which leads back to the timed poll, and
      // MSG_NOSIGNAL turns a closed peer into an error instead of a signal.
      ssize_t n = ::send(fd, frame.data(), frame.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n < 0 && errno != EAGAIN) return;
      if (n > 0) {
        // send may take only part of a frame. The rest goes out here, so the stream stops on a
        // frame boundary and `written` counts whole frames.
        WriteAll(fd, std::string_view(frame).substr(static_cast<size_t>(n)));
        written += frame.size();
      }
      // At 512 MB the flood ends by itself, and the size check below then fails instead of the
      // test running on.
      if (written > (size_t{512} << 20)) break;  // it never held back
    }
    blockedAfter.set_value(written);
    WaitForClose(fd);
  });
  Run("got = 0 S = tdr.Connect('127.0.0.1', " + std::to_string(server.port()) +
      ") S.OnMessage = function(s, m) got = got + #m end");
  auto written = blockedAfter.get_future();
  // No frame runs while the server floods: nothing is delivered, and reading stops at 8 MB.
  ASSERT_EQ(written.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  size_t total = written.get();
  EXPECT_LT(total, size_t{48} << 20) << "undelivered data is bounded (8 MB and the sockets' buffers)";
  // Whole frames on the wire, times the body of each: 160 frames are 10486400 bytes written but
  // 10485760 delivered, since `got` adds up bodies without their 4-byte prefixes. The division has
  // to come first.
  ASSERT_TRUE(StepUntil("got == " + std::to_string(total / (kChunk + 4) * kChunk), 30));
}

TEST_F(Sessions, AServerThatDoesNotReadClosesTheSessionOnceItsOutboundBufferIsFull) {
  PeerServer server([](int fd) {
    // POLLIN is not asked for, so data piling up unread does not wake the poll; the client's end
    // of the connection does.
    pollfd p{fd, POLLRDHUP, 0};
    ::poll(&p, 1, 30000);  // never reads; waits for the client to go
  });
  ConnectS(server.port());
  ASSERT_TRUE(StepUntil("S.state == 'open'"));
  // Offers up to 200 MB within one chunk, so no frame runs in between. Send returns false once the
  // session takes no more, and `sent` keeps the number of messages accepted.
  Run("local big = string.rep('b', 1024 * 1024)\n"
      "sent = 0 for i = 1, 200 do if not S:Send(big) then break end sent = i end");
  EXPECT_LT(std::stoi(Eval("sent")), 200);
  ASSERT_TRUE(StepUntil("closedReason ~= nil"));
  EXPECT_EQ(Eval("closedReason:match('^the server is not reading') ~= nil"), "true") << Eval("closedReason");
}

TEST_F(Sessions, TheScriptsReconnectAfterADrop) {
  std::atomic<int> connections{0};
  PeerServer server([&](int fd) {
    // The handler runs once for each connection: the first is dropped after one message, later
    // ones are echoed.
    if (++connections == 1) {
      std::string hello;
      ReadFrame(fd, hello);  // read first: closing over unread bytes would reset, not end, the stream
      WriteAll(fd, Frame("bye"));
      return;  // dropped
    }
    Echo(fd);
  });
  // OnClosed opens the next session from inside the old one's callback. `Current` keeps hold of
  // it, since a session that nothing refers to is closed when it is collected. Both sessions send
  // 'hello again', but the first server run does not echo it, so it is logged once.
  Run("log = {} port = " + std::to_string(server.port()) +
      "\n"
      "function Open()\n"
      "  local s = tdr.Connect('127.0.0.1', port)\n"
      "  s.OnConnected = function(s) s:Send('hello again') end\n"
      "  s.OnMessage = function(s, m) table.insert(log, m) end\n"
      "  s.OnClosed = function(s, why) table.insert(log, why) Current = Open() end\n"
      "  return s\n"
      "end\n"
      "Current = Open()");
  ASSERT_TRUE(StepUntil("#log >= 3 and log[3] == 'hello again'")) << Eval("table.concat(log, '|')");
  EXPECT_EQ(Eval("table.concat(log, '|')"), "bye|closed by the server|hello again");
  EXPECT_EQ(Eval("Current.state"), "open");
}

TEST_F(Sessions, ASessionWhoseObjectIsGoneIsClosed) {
  std::promise<void> ended;
  PeerServer server([&](int fd) {
    WaitForClose(fd);
    ended.set_value();
  });
  // Its own callback refers to it: that alone does not keep it.
  Run("Gone = setmetatable({}, {__mode = 'v'})\n"
      "do\n"
      "  local s = tdr.Connect('127.0.0.1', " +
      std::to_string(server.port()) +
      ")\n"
      "  s.OnConnected = function() opened = true end\n"
      "  s.OnMessage = function(_, m) s:Send(m) end\n"
      "  Gone.s = s\n"
      "end");
  ASSERT_TRUE(StepUntil("opened == true"));
  // The second pass collects what finalizers run by the first may have let go.
  Run("collectgarbage() collectgarbage()");
  // `Gone` has weak values and the local went out of scope with its block, so neither keeps the
  // session.
  EXPECT_EQ(Eval("Gone.s"), "nil");
  EXPECT_EQ(ended.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST_F(Sessions, CloseAllEndsEverySession) {
  std::atomic<int> ended{0};
  PeerServer server([&](int fd) {
    WaitForClose(fd);
    ++ended;
  });
  Run("A = tdr.Connect('127.0.0.1', " + std::to_string(server.port()) + ") B = tdr.Connect('127.0.0.1', " +
      std::to_string(server.port()) + ")");
  // Both must be open first, so that the server has two connections whose end it can count.
  ASSERT_TRUE(StepUntil("A.state == 'open' and B.state == 'open'"));
  Run("tdr.CloseAll()");
  // The scripts see both closed at once, before another frame; the server learns of it later,
  // hence the wait below.
  EXPECT_EQ(Eval("A.state .. B.state"), "closedclosed");
  EXPECT_TRUE(StepUntilFn([&] { return ended == 2; }));
}

TEST_F(Sessions, AFailingCallbackIsLoggedAndTheNextMessagesStillArrive) {
  // Both messages go out in one write, so the second may already be waiting when the callback
  // fails on the first.
  PeerServer server([](int fd) {
    WriteAll(fd, Frame("boom") + Frame("fine"));
    WaitForClose(fd);
  });
  engine::LogCapture log;
  Run("got = {} S = tdr.Connect('127.0.0.1', " + std::to_string(server.port()) +
      ")\n"
      "S.OnMessage = function(s, m) if m == 'boom' then error('bad message ' .. m) end table.insert(got, m) end");
  // The error is raised before the insert, so 'boom' never gets into the list and one entry means
  // 'fine' arrived.
  ASSERT_TRUE(StepUntil("#got == 1"));
  EXPECT_EQ(Eval("got[1]"), "fine");
  EXPECT_TRUE(log.Contains("bad message boom"));
  EXPECT_TRUE(log.Contains("stack traceback"));
}

TEST_F(Sessions, WrongArgumentsAreErrorsThatNameThem) {
  PeerServer server(Echo);
  const std::string port = std::to_string(server.port());
  struct Case {
    std::string code, error;
  };
  // Most rows use the port of a live server, so that the argument under test is the only thing
  // wrong. The misspelt 'timout' is intended: an unknown option is an error, not ignored. Sending
  // 11 bytes against a limit of 10 raises an error too, whereas Send on a closed session just
  // returns false.
  std::vector<Case> cases = {
      {"tdr.Connect()", "bad argument #1 (host name or address expected, got no value)"},
      {"tdr.Connect('127.0.0.1')", "bad argument #2 (port 1-65535 expected"},
      {"tdr.Connect('127.0.0.1', 70000)", "port 1-65535 expected, got 70000"},
      {"tdr.Connect('127.0.0.1', " + port + ", 5)", "bad argument #3 (options table expected, got number)"},
      {"tdr.Connect('127.0.0.1', " + port + ", {timout = 1})",
       "unknown option 'timout' (timeout, maxMessage, tls, caFile, noDelay, idleTimeout)"},
      {"tdr.Connect('127.0.0.1', " + port + ", {tls = 'yes'})", "option tls: a boolean expected"},
      {"tdr.Connect('127.0.0.1', " + port + ", {maxMessage = 0})", "option maxMessage: a whole number of bytes"},
      {"tdr.Connect('127.0.0.1', " + port + ", {timeout = 0})", "option timeout: a number of seconds expected"},
      {"tdr.Connect('127.0.0.1', " + port + ", {caFile = '../../etc/ssl/x.pem'})",
       "option caFile '../../etc/ssl/x.pem' refused"},
      {"tdr.Connect('127.0.0.1', " + port + ", {maxMessage = 10}):Send(string.rep('x', 11))",
       "message of 11 bytes is over the limit of 10 (maxMessage)"},
      {"tdr.Connect('127.0.0.1', " + port + ").OnMessage = 5",
       "TdrSession.OnMessage: function or nil expected, got number"},
      {"tdr.SetFrameBudget(-1)", "a budget of 0 to 1000 ms expected"},
  };
  for (const Case& c : cases) ExpectError(c.code, c.error);
}

}  // namespace
}  // namespace net_test
