#include "update/calculagraph.h"

#include <stdexcept>
#include <thread>

Calculagraph::Event::Token Calculagraph::Event::Attach(TimeoutCaller fn) {
  Token token = next_.fetch_add(1);
  auto current = list_.load();
  for (;;) {
    auto next = std::make_shared<List>(*current);
    next->emplace_back(token, fn);
    if (list_.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next)))) return token;
  }
}

void Calculagraph::Event::Detach(Token token) {
  auto current = list_.load();
  for (;;) {
    auto next = std::make_shared<List>();
    for (const auto& entry : *current)
      if (entry.first != token) next->push_back(entry);
    if (next->size() == current->size()) return;
    if (list_.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next)))) return;
  }
}

void Calculagraph::Event::Raise(const std::any& userdata) const {
  auto list = list_.load();
  for (const auto& [token, fn] : *list) fn(userdata);
}

size_t Calculagraph::Event::Count() const { return list_.load()->size(); }

Calculagraph::Calculagraph(std::any userdata, std::shared_ptr<engine::SteadyClock> clock)
    : clock_(clock ? std::move(clock) : engine::SteadyClock::Real()),
      _startTime(clock_->Now().count()),
      _timeout(10),
      _userdata(std::move(userdata)) {
  // `this` is safe here: the watcher holds the object alive while it raises.
  TimeOver.Attach([this](const std::any& u) { OnTimeOver(u); });
}

Calculagraph::~Calculagraph() = default;

int32_t Calculagraph::Timeout() const { return static_cast<int32_t>(_timeout.load()); }

void Calculagraph::SetTimeout(int32_t seconds) {
  if (seconds > 0) _timeout.store(seconds);
}

void Calculagraph::Reset() { _startTime.store(clock_->Now().count()); }

void Calculagraph::Start() {
  Reset();
  _hasStarted.store(true);
  if (watcherRunning_.exchange(true)) return;
  std::shared_ptr<Calculagraph> self = weak_from_this().lock();
  if (!self) {
    watcherRunning_.store(false);
    _hasStarted.store(false);
    throw std::logic_error("Calculagraph must be owned by a std::shared_ptr before Start");
  }
  std::thread([self] { self->Watch(); }).detach();
}

void Calculagraph::OnTimeOver(const std::any&) { _hasStarted.store(false); }

int64_t Calculagraph::ElapsedWholeSeconds() const {
  return (clock_->Now().count() - _startTime.load()) / 1'000'000'000;
}

void Calculagraph::Watch() {
  do {
    try {
      while (_hasStarted.load() && ElapsedWholeSeconds() < _timeout.load()) clock_->SleepFor(std::chrono::seconds(1));
      TimeOver.Raise(_userdata);
    } catch (...) {
      // A failing handler ends this watch; it is not the caller's error.
      _hasStarted.store(false);
    }
    watcherRunning_.store(false);
    // A handler that called Start found this watcher still running and left the watch to
    // it: go on, unless another Start has already begun a watcher of its own.
  } while (_hasStarted.load() && !watcherRunning_.exchange(true));
}
