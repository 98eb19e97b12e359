#pragma once
// A dictionary that keeps insertion order (the order the JSON tool writes entries in) and
// refuses repeated keys.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

template <class K, class V>
class KvDict {
 public:
  using Entry = std::pair<K, V>;

  // False (and no change) when the key is already present.
  bool Add(K key, V value) {
    auto [it, inserted] = index_.try_emplace(key, entries_.size());
    if (!inserted) return false;
    entries_.emplace_back(std::move(key), std::move(value));
    return true;
  }
  // Inserts or replaces.
  V& operator[](const K& key) {
    auto it = index_.find(key);
    if (it != index_.end()) return entries_[it->second].second;
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, V{});
    return entries_.back().second;
  }
  const V* Find(const K& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  bool Contains(const K& key) const { return index_.count(key) != 0; }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() {
    entries_.clear();
    index_.clear();
  }
  const Entry& at(size_t i) const { return entries_[i]; }
  V& ValueAt(size_t i) { return entries_[i].second; }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  bool operator==(const KvDict& other) const { return entries_ == other.entries_; }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<K, size_t> index_;
};
