#include "framework/encrypt_util.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "framework/app_const.h"

namespace Tessel {

void EncryptUtil::packXor(unsigned char* data, size_t size, const std::string& key) {
  if (size == 0) return;
  if (key.empty()) throw std::invalid_argument("packXor: empty key");
  size_t k = 0;
  for (size_t i = 0; i < size; ++i) {
    data[i] ^= static_cast<unsigned char>(key[k]);
    if (++k == key.size()) k = 0;
  }
}

void EncryptUtil::packXor(std::string& data, const std::string* pwd) {
  packXor(reinterpret_cast<unsigned char*>(data.data()), data.size(), pwd ? *pwd : AppConst::password);
}

void EncryptUtil::EncryptionStream(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("EncryptionStream: cannot read " + path);
  std::ostringstream ss;
  ss << in.rdbuf();
  in.close();
  std::string bytes = ss.str();
  packXor(bytes, nullptr);
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw std::runtime_error("EncryptionStream: cannot write " + tmp);
  }
  std::filesystem::rename(tmp, path);
}

}  // namespace Tessel
