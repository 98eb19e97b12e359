/*
 * Keeps typed preferences in one SQLite table, where a row holds the key, a kind tag and the value
 * in the column for that kind. The constructor opens and sets up the connection; after that the
 * getters and HasKey go through Read, and the setters through Write. Each of these calls prepares
 * its own statement and finalizes it on return. SQLite errors leave through Fail as exceptions, so
 * a missing key and a failed read stay distinct.
 */
#include "engine/core/prefs.h"

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>

namespace engine {

namespace {

// Owns a prepared statement for one scope. s is null when preparing failed, so test it before
// binding; finalizing null does nothing. Statements must be gone before the connection closes,
// because sqlite3_close refuses while one is open.
struct Stmt {
  sqlite3_stmt* s = nullptr;
  Stmt(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) s = nullptr;
  }
  ~Stmt() { sqlite3_finalize(s); }
};

}  // namespace

Prefs::Prefs(const std::string& path) : path_(path) {
  if (path != ":memory:") {
    // The error code is ignored on purpose: if the folder could not be made, Open fails next and
    // reports it. A bare file name has an empty parent and needs no folder.
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  }
  try {
    Open();
  } catch (...) {
    sqlite3_close(db_);  // a constructor that throws runs no destructor
    db_ = nullptr;
    throw;
  }
}

void Prefs::Open() {
  // SQLite usually sets db_ even when opening fails, which is why the constructor closes it on a
  // throw.
  if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    Fail("cannot open");
  // Wait up to 2000 ms for another connection's lock before a statement fails as busy.
  sqlite3_busy_timeout(db_, 2000);
  // The first statement that reads the file tells a corrupt or foreign file apart.
  const char* setup =
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=FULL;"
      "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL,"
      " ival INTEGER, fval REAL, sval TEXT);";
  char* err = nullptr;
  // The message belongs to SQLite, so it is copied before being freed.
  if (sqlite3_exec(db_, setup, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "unknown error";
    sqlite3_free(err);
    Fail(msg);
  }
  // SQLite may fall back to read-only on a write-protected file although read-write was asked for,
  // so success above is not enough.
  if (sqlite3_db_readonly(db_, "main") == 1) Fail("the file is read-only");
}

Prefs::~Prefs() { sqlite3_close(db_); }

// Adds SQLite's own message unless it equals what, as it can when Open passes on the text from
// sqlite3_exec.
void Prefs::Fail(const std::string& what) const {
  std::string detail = db_ ? sqlite3_errmsg(db_) : "out of memory";
  throw std::runtime_error("preferences store " + path_ + ": " + what + (what == detail ? "" : " (" + detail + ")"));
}

std::optional<Prefs::Value> Prefs::Read(const std::string& key) const {
  Stmt st(db_, "SELECT kind, ival, fval, sval FROM prefs WHERE key = ?1");
  if (!st.s) Fail("cannot read");
  sqlite3_bind_text(st.s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(st.s);
  // No row means the key is absent, which is not an error.
  if (rc == SQLITE_DONE) return std::nullopt;
  if (rc != SQLITE_ROW) Fail("cannot read");
  Value v;
  v.kind = static_cast<Kind>(sqlite3_column_int(st.s, 0));
  v.i = sqlite3_column_int64(st.s, 1);
  v.f = sqlite3_column_double(st.s, 2);
  const unsigned char* text = sqlite3_column_text(st.s, 3);
  // The length comes from SQLite, so text with embedded zero bytes survives. Numeric rows hold
  // NULL here and give an empty string.
  v.s = text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(st.s, 3)) : "";
  return v;
}

void Prefs::Write(const std::string& key, Kind kind, long long i, double f, const std::string* s) {
  // Replaces the whole row, so a key that changes kind keeps nothing of its old value.
  Stmt st(db_, "INSERT OR REPLACE INTO prefs(key, kind, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5)");
  if (!st.s) Fail("cannot write");
  sqlite3_bind_text(st.s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(st.s, 2, kind);
  sqlite3_bind_int64(st.s, 3, i);
  sqlite3_bind_double(st.s, 4, f);
  if (s)
    sqlite3_bind_text(st.s, 5, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
  else
    sqlite3_bind_null(st.s, 5);
  if (sqlite3_step(st.s) != SQLITE_DONE) Fail("cannot write");
}

// A value stored under another kind reads as the default, like a typed key-value store does.
int Prefs::GetInt(const std::string& key, int def) const {
  // After SetFloat("volume", 0.5f), GetInt("volume", 3) finds kind kFloat and returns 3.
  auto v = Read(key);
  return v && v->kind == kInt ? static_cast<int>(v->i) : def;
}
float Prefs::GetFloat(const std::string& key, float def) const {
  auto v = Read(key);
  return v && v->kind == kFloat ? static_cast<float>(v->f) : def;
}
std::string Prefs::GetString(const std::string& key, const std::string& def) const {
  auto v = Read(key);
  return v && v->kind == kString ? v->s : def;
}
void Prefs::SetInt(const std::string& key, int value) { Write(key, kInt, value, 0, nullptr); }
void Prefs::SetFloat(const std::string& key, float value) { Write(key, kFloat, 0, value, nullptr); }
void Prefs::SetString(const std::string& key, const std::string& value) { Write(key, kString, 0, 0, &value); }
// Ignores the kind, so this can be true while a getter of another kind returns its default.
bool Prefs::HasKey(const std::string& key) const { return Read(key).has_value(); }

void Prefs::DeleteKey(const std::string& key) {
  Stmt st(db_, "DELETE FROM prefs WHERE key = ?1");
  if (!st.s) Fail("cannot write");
  sqlite3_bind_text(st.s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  // Deleting a missing key also ends in SQLITE_DONE, so it is not an error.
  if (sqlite3_step(st.s) != SQLITE_DONE) Fail("cannot write");
}

void Prefs::DeleteAll() {
  if (sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr) != SQLITE_OK) Fail("cannot write");
}

}  // namespace engine
