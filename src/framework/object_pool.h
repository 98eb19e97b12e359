#pragma once
// Small pools of plain (non-scene) objects, shared by pointer so a released element is the
// same object the next Get hands out. Main thread only.
//
//   ObjectPool<T>    never makes elements: callers release some into it before taking any.
//   KvObjectPool<T>  makes a default-constructed element when none is free, and counts them.
//   KvListPool<T>    one process-wide KvObjectPool of lists per element type; a released
//                    list comes back empty.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/log.h"

namespace Tessel {

namespace pool_detail {
inline constexpr const char* kReleasedTwice =
    "Internal error. Trying to destroy object that is already released to pool.";
}  // namespace pool_detail

// What the pool manager stores its generic pools as (one per element type).
class GenericPool {
 public:
  virtual ~GenericPool() = default;
};

template <class T>
class ObjectPool : public GenericPool {
 public:
  using Element = std::shared_ptr<T>;
  using Action = std::function<void(T&)>;

  ObjectPool(Action actionOnGet = {}, Action actionOnRelease = {})
      : onGet_(std::move(actionOnGet)), onRelease_(std::move(actionOnRelease)) {}

  int countInactive() const { return static_cast<int>(stack_.size()); }

  // The top free element, or none when the pool is empty (callers must release first).
  Element Get() {
    if (stack_.empty()) return nullptr;
    Element e = std::move(stack_.back());
    stack_.pop_back();
    if (onGet_ && e) onGet_(*e);
    return e;
  }
  void Release(Element element) {
    if (!stack_.empty() && stack_.back() == element) engine::Log::Error(pool_detail::kReleasedTwice);
    if (onRelease_ && element) onRelease_(*element);
    stack_.push_back(std::move(element));
  }

 private:
  std::vector<Element> stack_;
  Action onGet_, onRelease_;
};

template <class T>
class KvObjectPool : public GenericPool {
 public:
  using Element = std::shared_ptr<T>;
  using Action = std::function<void(T&)>;

  KvObjectPool(Action actionOnGet = {}, Action actionOnRelease = {})
      : onGet_(std::move(actionOnGet)), onRelease_(std::move(actionOnRelease)) {}

  int countAll() const { return countAll_; }
  int countInactive() const { return static_cast<int>(stack_.size()); }
  int countActive() const { return countAll_ - countInactive(); }

  Element Get() {
    Element e;
    if (stack_.empty()) {
      e = std::make_shared<T>();
      ++countAll_;
    } else {
      e = std::move(stack_.back());
      stack_.pop_back();
    }
    if (onGet_) onGet_(*e);
    return e;
  }
  void Release(Element element) {
    if (!element) return;
    if (!stack_.empty() && stack_.back() == element) engine::Log::Error(pool_detail::kReleasedTwice);
    if (onRelease_) onRelease_(*element);
    stack_.push_back(std::move(element));
  }

 private:
  std::vector<Element> stack_;
  Action onGet_, onRelease_;
  int countAll_ = 0;
};

template <class T>
struct KvListPool {
  using List = std::vector<T>;
  static std::shared_ptr<List> Get() { return Pool().Get(); }
  static void Release(std::shared_ptr<List> list) { Pool().Release(std::move(list)); }
  static KvObjectPool<List>& Pool() {
    static KvObjectPool<List> pool({}, [](List& l) { l.clear(); });
    return pool;
  }
};

}  // namespace Tessel

// The shell's own utility pools carry the Kv prefix at the top level, as elsewhere.
using Tessel::KvListPool;
using Tessel::KvObjectPool;
