#pragma once
// The repeating-key XOR scrambler of the script bundles, and two name-cipher stubs.
#include <string>

namespace Tessel {

struct EncryptUtil {
  static std::string EncryptDES(const std::string& s, const std::string& /*key*/) { return s; }
  static std::string DecryptDES(const std::string& s, const std::string& /*key*/) { return s; }
  // Scrambles or unscrambles in place; pwd null means AppConst::password. Undoes itself.
  // Throws std::invalid_argument for an empty key (and non-empty data).
  static void packXor(std::string& data, const std::string* pwd = nullptr);
  static void packXor(unsigned char* data, size_t size, const std::string& key);
  // Scrambles a file in place. Written to a temporary file and renamed, so a failure never
  // leaves a half-scrambled file.
  static void EncryptionStream(const std::string& path);
};

}  // namespace Tessel
