#pragma once
// Listener lists of UI components (a button's click, a slider's value change). Persistent
// listeners come with the object (templates, copies) and stay; listeners added at run time
// can be removed one by one or all at once. Invoke calls the persistent ones first, then the
// others in the order they were added; listeners added or removed during a call take effect
// from the next call.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

template <class... A>
class UiEvent {
 public:
  using Listener = std::function<void(A...)>;

  // Returns an id for RemoveListener.
  int AddListener(Listener fn) {
    int id = nextId_++;
    runtime_.push_back({id, std::make_shared<Listener>(std::move(fn))});
    return id;
  }
  void RemoveListener(int id) {
    std::erase_if(runtime_, [id](const Entry& e) { return e.id == id; });
  }
  // Removes the listeners added at run time; persistent ones stay.
  void RemoveAllListeners() { runtime_.clear(); }
  int listenerCount() const { return static_cast<int>(runtime_.size()); }

  void AddPersistentListener(std::string target, Listener fn) {
    persistent_.push_back({std::move(target), std::make_shared<Listener>(std::move(fn))});
  }
  int GetPersistentEventCount() const { return static_cast<int>(persistent_.size()); }
  const std::string& GetPersistentTarget(int index) const { return persistent_.at(static_cast<size_t>(index)).target; }

  void Invoke(A... args) {
    std::vector<std::shared_ptr<Listener>> calls;
    calls.reserve(persistent_.size() + runtime_.size());
    for (auto& p : persistent_) calls.push_back(p.fn);
    for (auto& r : runtime_) calls.push_back(r.fn);
    for (auto& fn : calls)
      if (*fn) (*fn)(args...);
  }

 private:
  struct Entry {
    int id;
    std::shared_ptr<Listener> fn;
  };
  struct Persistent {
    std::string target;
    std::shared_ptr<Listener> fn;
  };
  std::vector<Persistent> persistent_;
  std::vector<Entry> runtime_;
  int nextId_ = 1;
};

}  // namespace engine
