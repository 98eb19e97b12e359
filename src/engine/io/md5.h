#pragma once
// MD5 through OpenSSL EVP, as 32 lowercase hex digits.
#include <string>
#include <string_view>

namespace engine {

std::string Md5Hex(std::string_view bytes);
// Hashes the file as it reads it (1 MB blocks). Throws std::runtime_error with the reason.
std::string Md5File(const std::string& path);

}  // namespace engine
