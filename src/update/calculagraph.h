#pragma once
// Restartable watchdog: raises TimeOver when Timeout seconds pass without a restart.
//
// One watcher thread per watchdog, a detached background thread (it never keeps the process
// alive). It checks once a second, so TimeOver comes between Timeout and Timeout + 1 seconds
// after the last restart. Stop ends the watch too, and the watcher still raises TimeOver on
// its way out (within a second): an owner that does not want the callback detaches first.
// Handlers run on the watcher thread, OnTimeOver first.
//
// Own it through a std::shared_ptr (Calculagraph::Create or std::make_shared): the watcher
// holds a reference while it runs, so an owner may drop its watchdog from inside a handler.
// A handler may also Start it again: the watcher then goes on watching.
//
// Time comes from an engine::SteadyClock (the real one unless another is given), so tests
// run the watch on a manual clock.
#include <any>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/steady_clock.h"

using TimeoutCaller = std::function<void(const std::any& userdata)>;

class Calculagraph : public std::enable_shared_from_this<Calculagraph> {
 public:
  // The TimeOver event. Attach and detach may race with each other and with a raise: the
  // handler list is replaced as a whole with a compare-and-swap.
  class Event {
   public:
    using Token = int64_t;
    Token Attach(TimeoutCaller fn);
    void Detach(Token token);
    // Calls every handler in attach order; an exception from one ends the raise (rethrown).
    void Raise(const std::any& userdata) const;
    size_t Count() const;

   private:
    using List = std::vector<std::pair<Token, TimeoutCaller>>;
    std::atomic<std::shared_ptr<const List>> list_{std::make_shared<const List>()};
    std::atomic<Token> next_{1};
  };

  explicit Calculagraph(std::any userdata, std::shared_ptr<engine::SteadyClock> clock = engine::SteadyClock::Real());
  virtual ~Calculagraph();
  Calculagraph(const Calculagraph&) = delete;
  Calculagraph& operator=(const Calculagraph&) = delete;

  static std::shared_ptr<Calculagraph> Create(
      std::any userdata, std::shared_ptr<engine::SteadyClock> clock = engine::SteadyClock::Real()) {
    return std::make_shared<Calculagraph>(std::move(userdata), std::move(clock));
  }

  Event TimeOver;

  // Whole seconds (of the whole span, also beyond a minute).
  int32_t Timeout() const;
  // A value greater than 0 becomes the new timeout; 0 or less is ignored.
  void SetTimeout(int32_t seconds);
  bool HasStarted() const { return _hasStarted.load(); }

  // Restart the clock, mark the watch running and make sure one watcher runs.
  void Start();
  // Restart the clock only.
  void Reset();
  // End the watch; the watcher raises TimeOver within a second.
  void Stop() { _hasStarted.store(false); }

 protected:
  // The first TimeOver handler: the watch is over.
  virtual void OnTimeOver(const std::any& userdata);

 private:
  void Watch();
  int64_t ElapsedWholeSeconds() const;

  std::shared_ptr<engine::SteadyClock> clock_;
  std::atomic<int64_t> _startTime;  // clock nanoseconds of the last restart
  std::atomic<int64_t> _timeout;    // seconds
  std::atomic<bool> _hasStarted{false};
  std::any _userdata;
  std::atomic<bool> watcherRunning_{false};
};
