/*
 * Remembers across runs the digests of input files, the checks that passed and the outputs
 * written, so unchanged work can be skipped. The constructor loads the index if its format and
 * settings match; otherwise the cache starts empty. Read answers from a remembered digest while
 * the file's status still vouches for it, or else reads and hashes the file. What this run used
 * gathers in seen_ and checkedNow_, apart from what was loaded, and Save uses that split to decide
 * which old entries survive. KeyBuilder turns a sequence of pieces into a SHA-256 key.
 */
#include "pack/pack_cache.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "engine/core/ascii.h"
#include "engine/io/files.h"
#include "engine/io/md5.h"

namespace pack {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Raise this when the layout of the index changes: the constructor ignores an index with another
// number, so old entries are not misread.
constexpr int kIndexFormat = 1;
constexpr const char* kIndexFile = "index.json";
// An index larger than this is not ours (a tree of 100,000 files writes a few MB).
constexpr uintmax_t kMaxIndexBytes = 256u << 20;

// The system clock, not a steady one, because Read compares this with file times, which count from
// the same epoch.
int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

json StatusJson(const FileStatus& s) { return json::array({s.size, s.mtimeNs, s.ctimeNs, s.inode, s.device}); }

// Positions must match StatusJson. All five values are checked before the first assignment, so a
// refused array, or the null given for a missing one, leaves s untouched.
bool StatusOf(const json& j, FileStatus& s) {
  if (!j.is_array() || j.size() != 5) return false;
  for (const auto& v : j)
    if (!v.is_number_integer()) return false;
  s.size = j[0].get<int64_t>();
  s.mtimeNs = j[1].get<int64_t>();
  s.ctimeNs = j[2].get<int64_t>();
  s.inode = j[3].get<uint64_t>();
  s.device = j[4].get<uint64_t>();
  return true;
}

bool IsString(const json& j, const char* key) { return j.contains(key) && j[key].is_string(); }

}  // namespace

struct KeyBuilder::Ctx {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~Ctx() { EVP_MD_CTX_free(ctx); }
};

KeyBuilder::KeyBuilder() : ctx_(std::make_unique<Ctx>()) {
  if (!ctx_->ctx || EVP_DigestInit_ex(ctx_->ctx, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("EVP sha256 failed");
}

KeyBuilder::~KeyBuilder() = default;

KeyBuilder& KeyBuilder::Add(std::string_view piece) {
  // The length goes in first so that piece boundaries count: "ab" then "c" hashes differently from
  // "a" then "bc". The cast picks the number overload.
  Add(static_cast<int64_t>(piece.size()));
  EVP_DigestUpdate(ctx_->ctx, piece.data(), piece.size());
  return *this;
}

KeyBuilder& KeyBuilder::Add(int64_t number) {
  unsigned char b[8];
  // Fixed at eight bytes, low byte first, so a key does not depend on the machine's byte order:
  // 258 goes in as 2, 1 and six zeros.
  for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(static_cast<uint64_t>(number) >> (8 * i));
  EVP_DigestUpdate(ctx_->ctx, b, sizeof b);
  return *this;
}

// Ends the hash: the context takes no more pieces afterwards, so call it once per builder.
std::string KeyBuilder::Finish() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned len = 0;
  if (EVP_DigestFinal_ex(ctx_->ctx, digest, &len) != 1) throw std::runtime_error("EVP sha256 failed");
  return engine::LowerHex(digest, len);
}

std::string ContentDigest(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned len = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("EVP sha256 failed");
  return engine::LowerHex(digest, len);
}

bool StatFile(const fs::path& path, FileStatus& status, bool& regular, std::string& why) {
  struct stat st {};
  // stat follows symbolic links, so the status describes the target. On failure status and regular
  // keep their old values.
  if (::stat(path.c_str(), &st) != 0) {
    why = std::strerror(errno);
    return false;
  }
  regular = S_ISREG(st.st_mode);
  status.size = st.st_size;
  status.mtimeNs = int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
  status.ctimeNs = int64_t{st.st_ctim.tv_sec} * 1'000'000'000 + st.st_ctim.tv_nsec;
  status.inode = st.st_ino;
  status.device = st.st_dev;
  return true;
}

PackCache::PackCache(fs::path dir, std::string settings) : dir_(std::move(dir)), settings_(std::move(settings)) {
  std::error_code ec;
  const fs::path index = dir_ / kIndexFile;
  const uintmax_t size = fs::file_size(index, ec);
  if (ec || size > kMaxIndexBytes) return;
  std::string text;
  if (!engine::ReadFile(index.string(), text)) return;
  json j = json::parse(text, nullptr, false);
  // Another format or other settings: none of it applies.
  if (!j.is_object() || j.value("format", 0) != kIndexFormat || !IsString(j, "settings") ||
      j["settings"].get<std::string>() != settings_)
    return;
  if (j.contains("inputs") && j["inputs"].is_object()) {
    for (const auto& [path, v] : j["inputs"].items()) {
      Memo m;
      if (!v.is_object() || !StatusOf(v.value("status", json()), m.status) || !IsString(v, "sha") ||
          !v.contains("readAt") || !v["readAt"].is_number_integer())
        continue;
      m.readAtNs = v["readAt"].get<int64_t>();
      m.sha = v["sha"].get<std::string>();
      if (IsString(v, "md5")) m.md5 = v["md5"].get<std::string>();
      memo_.emplace(path, std::move(m));
    }
  }
  if (j.contains("checked") && j["checked"].is_array())
    for (const auto& k : j["checked"])
      if (k.is_string()) checked_.insert(k.get<std::string>());
  if (j.contains("outputs") && j["outputs"].is_array()) {
    for (const auto& o : j["outputs"]) {
      OutputRecord r;
      if (!o.is_object() || !IsString(o, "path") || !IsString(o, "key") || !IsString(o, "md5") ||
          !StatusOf(o.value("status", json()), r.status))
        continue;
      r.path = o["path"].get<std::string>();
      // Only paths below OUT: the index is ours, but nothing read from a file steers a path.
      if (!engine::CheckRelativePath(r.path).empty()) continue;
      r.key = o["key"].get<std::string>();
      r.md5 = o["md5"].get<std::string>();
      r.size = r.status.size;
      // Must run before the push: size() is then the position this record is about to take, and
      // r.key has not been moved from yet.
      outputByKey_.emplace(r.key, outputs_.size());
      outputs_.push_back(std::move(r));
    }
  }
}

bool PackCache::Read(const fs::path& file, bool wantBytes, bool wantMd5, InputFile& out, std::string& why) {
  FileStatus status;
  bool regular = false;
  if (!StatFile(file, status, regular, why)) return false;
  // A pipe or a device named as content would block the packer or never end.
  if (!regular) {
    why = "not a regular file";
    return false;
  }
  const std::string key = file.string();
  auto it = memo_.find(key);
  // Equal status is not enough: a file written just before it was read could change again within
  // the same timestamp. Both times must lie more than racyNs before the read; if racyNs were 2000
  // and readAtNs 10000, 7999 would pass and 8000 would not.
  const bool known = it != memo_.end() && it->second.status == status &&
                     status.mtimeNs < it->second.readAtNs - racyNs && status.ctimeNs < it->second.readAtNs - racyNs;
  out = {};
  // Answers without opening the file, leaving haveBytes unset. A memo that lacks a wanted MD5
  // falls through to a full read.
  if (known && !wantBytes && (!wantMd5 || !it->second.md5.empty())) {
    out.sha = it->second.sha;
    out.md5 = it->second.md5;
    seen_[key] = it->second;
    return true;
  }
  // Taken before the read: a later time could make a change that happened meanwhile look old
  // enough to trust.
  const int64_t readAt = NowNs();
  std::string error;
  if (!engine::ReadFile(key, out.bytes, &error)) {
    const std::string prefix = "cannot read " + key + ": ";
    why = error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error;
    return false;
  }
  out.haveBytes = true;
  out.sha = ContentDigest(out.bytes);
  if (wantMd5) out.md5 = engine::Md5Hex(out.bytes);
  // Recorded with the status seen before the read: a change during the read shows next time.
  Memo m{status, readAt, out.sha, out.md5};
  // Carries over an MD5 this call did not ask for, so a later run that wants it need not read the
  // file again.
  if (m.md5.empty() && known && it->second.sha == out.sha) m.md5 = it->second.md5;
  seen_[key] = m;
  return true;
}

bool PackCache::Checked(const std::string& key) {
  if (!checked_.count(key)) return false;
  // A hit is noted as used in this run; otherwise a complete Save would discard it.
  checkedNow_.insert(key);
  return true;
}

void PackCache::MarkChecked(const std::string& key) {
  checked_.insert(key);
  checkedNow_.insert(key);
}

const OutputRecord* PackCache::FindOutput(const fs::path& out, const std::string& key, std::string_view path) const {
  auto [from, to] = outputByKey_.equal_range(key);
  // Several outputs can share a key; an empty path accepts any of them. The file on disk must
  // still have its recorded status, so a deleted or altered output is passed over. The pointer
  // returned refers into outputs_ and dies with the next SetOutputs.
  for (auto it = from; it != to; ++it) {
    const OutputRecord& r = outputs_[it->second];
    if (!path.empty() && r.path != path) continue;
    FileStatus now;
    bool regular = false;
    std::string why;
    if (StatFile(out / r.path, now, regular, why) && regular && now == r.status) return &r;
  }
  return nullptr;
}

void PackCache::SetOutputs(std::vector<OutputRecord> outputs) {
  outputs_ = std::move(outputs);
  // The map holds positions in the old vector, so it has to be rebuilt along with it.
  outputByKey_.clear();
  for (size_t i = 0; i < outputs_.size(); ++i) outputByKey_.emplace(outputs_[i].key, i);
}

bool PackCache::Save(bool complete, std::string& error) const {
  if (!enabled()) return true;
  std::map<std::string, Memo> memo = seen_;
  std::set<std::string> checked = checkedNow_;
  // A complete run saves just what it used, so entries for vanished inputs fall away. An
  // incomplete one did not reach everything and keeps the loaded entries as well. Outputs are
  // written as they stand in both cases.
  if (!complete) {
    memo.insert(memo_.begin(), memo_.end());  // seen_ wins: inserting keeps existing keys
    checked.insert(checked_.begin(), checked_.end());
  }
  json inputs = json::object();
  for (const auto& [path, m] : memo) {
    json v = {{"status", StatusJson(m.status)}, {"readAt", m.readAtNs}, {"sha", m.sha}};
    if (!m.md5.empty()) v["md5"] = m.md5;
    inputs[path] = std::move(v);
  }
  json outputs = json::array();
  for (const OutputRecord& r : outputs_)
    outputs.push_back({{"path", r.path}, {"key", r.key}, {"md5", r.md5}, {"status", StatusJson(r.status)}});
  const json j = {{"format", kIndexFormat},
                  {"settings", settings_},
                  {"inputs", std::move(inputs)},
                  {"checked", checked},
                  {"outputs", std::move(outputs)}};
  std::string why;
  if (!engine::WriteFileAtomic((dir_ / kIndexFile).string(), j.dump(), &why)) {
    error = why;
    return false;
  }
  return true;
}

}  // namespace pack
