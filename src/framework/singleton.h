#pragma once
// One plain object, created with its default constructor on first use. Main thread only.
namespace Tessel {

template <class T>
class Singleton {
 public:
  static T& Instance() {
    static T instance;
    return instance;
  }
};

}  // namespace Tessel
