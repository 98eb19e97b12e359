/*
 * Runs on one asio event loop, so Impl's clients, history and counters need no locks as long as
 * one thread calls Run. An accepted connection becomes a Client that reads a 4-byte length, then a
 * body, hands the parsed envelope to Handle and reads again. Replies and world lines go through
 * Send into a per-client outbox, written one message at a time. Failed reads or writes and refused
 * messages end in Drop, which closes the socket and forgets the client. Listen must come before
 * Run; Stop posts the shutdown onto the same loop.
 */
#include "game_server/game_server.h"

#include <asio/bind_executor.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/signal_set.hpp>
#include <asio/write.hpp>
#include <chrono>
#include <deque>
#include <set>
#include <stdexcept>

#include "demo.pb.h"
#include "engine/core/log.h"

namespace game_server {

namespace {

using asio::ip::tcp;

constexpr size_t kMaxMessage = 64 * 1024;   // what a client may send in one message
constexpr size_t kMaxChatText = 300;        // bytes of one chat line
constexpr size_t kMaxOutbox = 1024 * 1024;  // bytes waiting for a client that does not read
constexpr size_t kHistory = 20;             // world lines a new player gets
constexpr int kServers = 30;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A player's text goes to every other player's rich-text line: its markup is shown, not obeyed.
std::string Plain(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '<')
      out += "＜";
    else if (c == '[')
      out += "［";
    else
      out += c;
  }
  return out;
}

// The first `max` bytes of UTF-8 text, cut before a character that would not fit whole (a
// string field holding half a character is a message nobody can decode).
std::string CutText(const std::string& text, size_t max) {
  if (text.size() <= max) return text;
  // Index max is the first byte left out. If it continues a character, the cut moves back to that
  // character's lead byte: with max 300 and a two-byte character at 299 and 300, n ends at 299.
  size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

// The length excludes its own four bytes and goes high byte first: a 300-byte body follows 0, 0,
// 1, 44. ReadHeader takes the same form apart.
std::string Framed(const demo::Envelope& e) {
  std::string body = e.SerializeAsString();
  std::string out(4, '\0');
  uint32_t n = static_cast<uint32_t>(body.size());
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(n >> (24 - 8 * i));
  return out + body;
}

}  // namespace

struct GameServer::Impl {
  struct Client : std::enable_shared_from_this<Client> {
    Client(Impl& server, tcp::socket socket) : server(server), socket(std::move(socket)) {
      asio::error_code ec;
      auto ep = this->socket.remote_endpoint(ec);
      peer = ec ? "?" : ep.address().to_string() + ":" + std::to_string(ep.port());
    }
    // Separate from the constructor because shared_from_this needs a shared_ptr that already owns
    // the object.
    void Start() { ReadHeader(); }
    void ReadHeader() {
      asio::async_read(socket, asio::buffer(header), [self = shared_from_this()](asio::error_code ec, size_t) {
        if (ec) return self->Drop(ec == asio::error::eof ? "left" : "lost: " + ec.message());
        uint32_t n = (uint32_t{self->header[0]} << 24) | (uint32_t{self->header[1]} << 16) |
                     (uint32_t{self->header[2]} << 8) | self->header[3];
        // Checked before the resize, since four header bytes can name nearly 4 GiB. Exactly 65536
        // passes; so does 0, which parses as an empty envelope and is dropped in Handle's default
        // case.
        if (n > kMaxMessage) return self->Drop("sent a message of " + std::to_string(n) + " bytes, over the limit");
        self->body.resize(n);
        asio::async_read(self->socket, asio::buffer(self->body), [self](asio::error_code ec, size_t) {
          if (ec) return self->Drop("lost mid-message: " + ec.message());
          demo::Envelope e;
          if (!e.ParseFromString(self->body)) return self->Drop("sent a malformed message");
          self->server.Handle(*self, e);
          if (self->socket.is_open()) self->ReadHeader();
        });
      });
    }
    void Send(const demo::Envelope& e) {
      if (!socket.is_open()) return;
      // Taken before the push: a non-empty outbox means a write is in flight, and its handler will
      // reach this message. A second async_write at the same time could mix the bytes of two
      // messages.
      bool idle = outbox.empty();
      outbox.push_back(Framed(e));
      outboxBytes += outbox.back().size();
      // Every line goes to every player: one who stopped reading would hold them all.
      if (outboxBytes > kMaxOutbox) return Drop("does not read: " + std::to_string(outboxBytes) + " bytes wait");
      if (idle) WriteNext();
    }
    void WriteNext() {
      // The buffer points into the front string, which must stay until the handler pops it.
      // Appending to a deque keeps references to its elements valid, so Send may queue more
      // meanwhile.
      asio::async_write(socket, asio::buffer(outbox.front()), [self = shared_from_this()](asio::error_code ec, size_t) {
        if (ec) return self->Drop("lost while sending: " + ec.message());
        self->outboxBytes -= self->outbox.front().size();
        self->outbox.pop_front();
        if (!self->outbox.empty()) self->WriteNext();
      });
    }
    void Drop(const std::string& why) {
      // Makes repeated calls harmless: closing aborts the pending read and write, whose handlers
      // come back here with an error while their self still keeps the client alive.
      if (!socket.is_open()) return;
      engine::Log::Infof("game-server: {} ({}) {}", name.empty() ? "a client" : name, peer, why);
      asio::error_code ignored;
      socket.close(ignored);
      server.clients.erase(shared_from_this());
    }

    Impl& server;
    tcp::socket socket;
    std::string peer, name;
    uint8_t header[4] = {};
    std::string body;
    std::deque<std::string> outbox;
    size_t outboxBytes = 0;
  };

  explicit Impl(Options o) : options(std::move(o)), acceptor(io), signals(io, SIGINT, SIGTERM) {
    const char* seeded[][2] = {
        {"系统", "<color=#C05A00>[系统]</color> 欢迎来到世界频道 [quad name=emoji_01 size=40 width=1 id=1][-]"},
        {"小明", "谁来组队打 <a href=boss_dragon>火龙</a>？[quad name=emoji_02 size=40 width=1 id=1][-]"},
        {"小美", "<a href=shop>商店</a>今天打折 [quad name=emoji_04 size=40 width=1 id=1][-]"},
    };
    for (auto& line : seeded) {
      demo::ChatLine c;
      c.set_from(line[0]);
      c.set_text(line[1]);
      c.set_time_ms(NowMs());
      history.push_back(c);
    }
  }

  void Accept() {
    acceptor.async_accept([this](asio::error_code ec, tcp::socket s) {
      if (ec) {
        if (ec != asio::error::operation_aborted)  // not Stop: say why nobody gets in any more
          engine::Log::Errorf("game-server: stopped taking connections: {}", ec.message());
        return;
      }
      asio::error_code ignored;
      s.set_option(tcp::no_delay(true), ignored);
      auto c = std::make_shared<Client>(*this, std::move(s));
      clients.insert(c);
      engine::Log::Infof("game-server: {} connected", c->peer);
      c->Start();
      Accept();
    });
  }

  void Handle(Client& c, const demo::Envelope& in) {
    demo::Envelope out;
    switch (in.body_case()) {
      case demo::Envelope::kServerListRequest:
        for (int i = 1; i <= kServers; ++i) {
          demo::Server* s = out.mutable_server_list()->add_servers();
          s->set_id(i);
          s->set_name((i < 10 ? "0" : "") + std::to_string(i) + " 区  " + kNames[(i - 1) % 6]);
          // 7 is tested first, so 21, divisible by both, is FULL; 3 is BUSY and 4 is IDLE.
          s->set_status(i % 7 == 0 ? demo::FULL : i % 3 == 0 ? demo::BUSY : demo::IDLE);
        }
        c.Send(out);
        return;
      case demo::Envelope::kLogin: {
        demo::LoginReply* r = out.mutable_login_reply();
        const std::string& name = in.login().name();
        if (name.empty() || name.size() > 64) {
          r->set_ok(false);
          r->set_reason(name.empty() ? "请先输入名字" : "名字太长");
          c.Send(out);
          return;
        }
        // A non-empty name marks a client as logged in; chat, matches and broadcasts test it.
        // Another login on the same connection replaces it and takes a new player id.
        c.name = name;
        r->set_ok(true);
        r->set_name(name);
        r->set_player_id(++players);
        r->set_server_time_ms(NowMs());
        c.Send(out);
        demo::Envelope recent;
        for (const demo::ChatLine& line : history) *recent.mutable_chat_history()->add_lines() = line;
        c.Send(recent);
        engine::Log::Infof("game-server: {} logged in to server {} ({})", name, in.login().server_id(), c.peer);
        return;
      }
      case demo::Envelope::kChatSend: {
        if (c.name.empty()) return c.Drop("chatted before logging in");
        // Cut first, escaped after: '<' and '[' grow from one byte to three, so 300 of them go out
        // as 900 bytes.
        std::string text = CutText(in.chat_send().text(), kMaxChatText);
        demo::ChatLine* line = out.mutable_chat_line();
        line->set_channel(in.chat_send().channel());
        line->set_from(c.name);
        line->set_text(Plain(text));
        line->set_time_ms(NowMs());
        history.push_back(*line);
        if (history.size() > kHistory) history.pop_front();
        engine::Log::Infof("game-server: {} says: {}", c.name, text);
        // Drop erases from clients, which would invalidate the iterator of a loop over the set
        // itself. The sender is in the copy too and gets its own line back.
        for (const auto& other : std::set<std::shared_ptr<Client>>(clients))  // a send may drop one
          if (!other->name.empty()) other->Send(out);
        return;
      }
      case demo::Envelope::kMatchRequest: {
        if (c.name.empty()) return c.Drop("asked for a match before logging in");
        demo::MatchStart* m = out.mutable_match_start();
        m->set_match_id(++matches);
        m->set_seed(NowMs());
        demo::Fighter* a = m->add_fighters();
        a->set_name(c.name);
        a->set_hp(100);
        demo::Fighter* b = m->add_fighters();
        b->set_name("HeroB");
        b->set_hp(100);
        c.Send(out);
        engine::Log::Infof("game-server: match {} started for {}", matches, c.name);
        return;
      }
      default:
        return c.Drop("sent a message the server does not take");
    }
  }

  static constexpr const char* kNames[6] = {"青龙", "白虎", "朱雀", "玄武", "麒麟", "凤凰"};

  Options options;
  asio::io_context io{1};
  tcp::acceptor acceptor;
  asio::signal_set signals;
  std::set<std::shared_ptr<Client>> clients;
  std::deque<demo::ChatLine> history;
  uint64_t players = 0, matches = 0;
};

GameServer::GameServer(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}
GameServer::~GameServer() = default;

void GameServer::Listen() {
  asio::error_code ec;
  auto address = asio::ip::make_address(impl_->options.host, ec);
  if (ec) throw std::runtime_error("not an address to listen on: " + impl_->options.host);
  tcp::endpoint ep(address, static_cast<uint16_t>(impl_->options.port));
  impl_->acceptor.open(ep.protocol(), ec);
  // Each step needs the ones before it to succeed, so ec keeps the first failure. Address reuse
  // has to be set before bind to have an effect on it.
  if (!ec) impl_->acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) impl_->acceptor.bind(ep, ec);
  if (!ec) impl_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec)
    throw std::runtime_error("cannot listen on " + impl_->options.host + ":" + std::to_string(impl_->options.port) +
                             ": " + ec.message());
}

// Read from the socket because with port 0 the system picks the number at bind. Before Listen the
// acceptor is not open and this throws.
int GameServer::port() const { return impl_->acceptor.local_endpoint().port(); }

void GameServer::Run() {
  // This pending wait also keeps io.run going if accepting fails, so connected players are still
  // served. Stop cancels it, which runs the handler again and posts a second Stop that finds
  // nothing left to close.
  impl_->signals.async_wait([this](asio::error_code, int) { Stop(); });
  impl_->Accept();
  impl_->io.run();
  engine::Log::Info("cove game-server: stopped");
}

void GameServer::Stop() {
  // Posted so that a call from another thread does not touch the sockets while the loop uses them.
  // Once acceptor, signal wait and clients are closed, no work remains and run returns.
  asio::post(impl_->io, [this] {
    asio::error_code ignored;
    impl_->acceptor.close(ignored);
    impl_->signals.cancel(ignored);
    for (const auto& c : std::set<std::shared_ptr<Impl::Client>>(impl_->clients)) c->Drop("stopped");
  });
}

}  // namespace game_server
