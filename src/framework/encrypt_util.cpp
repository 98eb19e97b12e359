/*
 * XORs data with a key that starts again when it runs out; the string and file forms both end in
 * the pointer form.
 */
#include "framework/encrypt_util.h"

#include <stdexcept>

#include "engine/io/files.h"
#include "framework/app_const.h"

namespace Tessel {

void EncryptUtil::packXor(unsigned char* data, size_t size, const std::string& key) {
  // Tested before the key, so empty data passes even with an empty key.
  if (size == 0) return;
  if (key.empty()) throw std::invalid_argument("packXor: empty key");
  size_t k = 0;
  for (size_t i = 0; i < size; ++i) {
    data[i] ^= static_cast<unsigned char>(key[k]);
    // Key "ab" over five bytes gives a, b, a, b, a.
    if (++k == key.size()) k = 0;
  }
}

void EncryptUtil::packXor(std::string& data, const std::string* pwd) {
  packXor(reinterpret_cast<unsigned char*>(data.data()), data.size(), pwd ? *pwd : AppConst::password);
}

void EncryptUtil::EncryptionStream(const std::string& path) {
  std::string bytes, error;
  if (!engine::ReadFile(path, bytes, &error)) throw std::runtime_error("EncryptionStream: " + error);
  // The whole file is in memory here; a second run with the same password restores it.
  packXor(bytes, nullptr);
  if (!engine::WriteFileAtomic(path, bytes, &error)) throw std::runtime_error("EncryptionStream: " + error);
}

}  // namespace Tessel
