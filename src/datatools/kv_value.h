#pragma once
// A dynamically typed value, as the JSON tool passes values around: null, one of the basic
// values, an enumeration value, or a reference to an instance of a described type (a class
// instance, a list, a dictionary or a boxed value type such as a vector).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

struct KvType;

struct KvEnumValue {
  const KvType* type = nullptr;
  int64_t value = 0;
};

// The pointer may be non-owning (an empty owner aliasing a caller's object); callers that
// build such a reference keep the object alive for as long as the reference is used.
struct KvObjectRef {
  const KvType* type = nullptr;
  std::shared_ptr<void> ptr;
};

enum class KvValueKind : uint8_t { Null, Bool, Byte, Int32, Int64, Float, Double, String, Enum, Object };

class KvValue {
 public:
  KvValue() = default;
  KvValue(std::nullptr_t) {}
  KvValue(bool v) : v_(v) {}
  KvValue(uint8_t v) : v_(v) {}
  KvValue(int32_t v) : v_(v) {}
  KvValue(int64_t v) : v_(v) {}
  KvValue(float v) : v_(v) {}
  KvValue(double v) : v_(v) {}
  KvValue(std::string v) : v_(std::move(v)) {}
  KvValue(std::string_view v) : v_(std::string(v)) {}
  KvValue(const char* v) : v_(std::string(v ? v : "")) {}
  KvValue(KvEnumValue v) : v_(v) {}
  KvValue(KvObjectRef v) {
    if (v.ptr) v_ = std::move(v);
  }
  KvValue(const KvType* type, std::shared_ptr<void> ptr) : KvValue(KvObjectRef{type, std::move(ptr)}) {}

  KvValueKind kind() const { return static_cast<KvValueKind>(v_.index()); }
  bool IsNull() const { return v_.index() == 0; }
  explicit operator bool() const { return !IsNull(); }

  template <class T>
  const T* As() const {
    return std::get_if<T>(&v_);
  }
  template <class T>
  T* As() {
    return std::get_if<T>(&v_);
  }

  const std::string* AsString() const { return As<std::string>(); }
  const KvObjectRef* AsObject() const { return As<KvObjectRef>(); }
  const KvEnumValue* AsEnum() const { return As<KvEnumValue>(); }

  // The value's type: the described type of an object or enumeration, the basic type of
  // the others, null for null.
  const KvType* type() const;

 private:
  std::variant<std::monostate, bool, uint8_t, int32_t, int64_t, float, double, std::string, KvEnumValue, KvObjectRef>
      v_;
};
