#pragma once
// Persisted key-value preferences (ints, floats, strings) in SQLite. Every write is its own
// committed transaction in WAL mode, so a value that Set* returned for survives a crash.
#include <memory>
#include <optional>
#include <string>

struct sqlite3;

namespace engine {

class Prefs {
 public:
  // Opens (creating) the store. Throws std::runtime_error with a clear message when the file
  // is corrupt, not a database, or cannot be written. ":memory:" gives a private store.
  explicit Prefs(const std::string& path);
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  int GetInt(const std::string& key, int defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0) const;
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();
  void Save() {}  // writes are already durable

  const std::string& path() const { return path_; }

 private:
  enum Kind { kInt = 0, kFloat = 1, kString = 2 };
  struct Value {
    Kind kind;
    long long i;
    double f;
    std::string s;
  };
  void Open();
  std::optional<Value> Read(const std::string& key) const;
  void Write(const std::string& key, Kind kind, long long i, double f, const std::string* s);
  [[noreturn]] void Fail(const std::string& what) const;

  std::string path_;
  sqlite3* db_ = nullptr;
};

}  // namespace engine
