#pragma once
// Base of everything the engine hands out: scene objects, components, assets.
// Lifetime is split in two: an object can be *destroyed* (its weak handles test false,
// everywhere, at once) while its memory is still held by an owner until it is safe to free.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Object;

// Shared between an object and every weak handle to it; cleared when the object is destroyed.
struct ObjectHandle {
  Object* object = nullptr;
};

class Object {
 public:
  explicit Object(std::string name = {});
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& GetName() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  int32_t GetInstanceId() const { return instanceId_; }
  bool IsDestroyed() const { return handle_->object == nullptr; }

  // Type name as the scripts and templates see it ("Image", "UILoading"...).
  virtual std::string_view TypeName() const { return "Object"; }

  const std::shared_ptr<ObjectHandle>& Handle() const { return handle_; }

 protected:
  // Clears the weak handles. Subclasses with more to do (hooks, removal from a scene)
  // override Destroy paths in the engine and call this last.
  void MarkDestroyed() { handle_->object = nullptr; }
  friend class Engine;
  friend void DestroyAsset(Object* object);

 private:
  std::string name_;
  int32_t instanceId_;
  std::shared_ptr<ObjectHandle> handle_;
};

// Declares the type name of an engine or shell class, for lookups by name.
#define COVE_TYPE_NAME(Name)                           \
  static constexpr std::string_view kTypeName = #Name; \
  std::string_view TypeName() const override { return kTypeName; }

// Weak handle: tests false once the object is destroyed. Copying is cheap (one shared_ptr).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : handle_(object ? object->Handle() : nullptr) {}
  template <class U>
  Ref(const Ref<U>& other) : handle_(other.RawHandle()) {
    static_assert(std::is_base_of_v<T, U>);
  }

  T* Get() const { return handle_ && handle_->object ? static_cast<T*>(handle_->object) : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& other) const { return Get() == other.Get(); }
  bool operator==(const T* other) const { return Get() == other; }
  void Reset() { handle_.reset(); }
  const std::shared_ptr<ObjectHandle>& RawHandle() const { return handle_; }

 private:
  std::shared_ptr<ObjectHandle> handle_;
};

// Destroys an object that no scene owns (an asset): its handles test false from now on.
// Scene objects and components go through engine::Destroy / DestroyImmediate instead.
void DestroyAsset(Object* object);

}  // namespace engine
