#pragma once
// Ed25519 signatures through OpenSSL EVP: detached signatures of exactly 64 bytes over a
// message as it is, keys in PEM as `openssl genpkey -algorithm ed25519` and
// `openssl pkey -pubout` write them. So a team can sign and check by hand with the openssl
// command (`openssl pkeyutl -verify -pubin -inkey update.pub -rawin -in FILE -sigfile FILE.sig`).
//
// Errors name the file and OpenSSL's reason, never any key material.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr size_t kEd25519SignatureSize = 64;

class Ed25519PrivateKey {
 public:
  // Reads a PEM private key. Null with the reason in `error` when the file cannot be read,
  // is not a PEM private key, is encrypted (no passphrase is asked for), or is not Ed25519.
  static std::unique_ptr<Ed25519PrivateKey> FromPemFile(const std::filesystem::path& file, std::string& error);
  ~Ed25519PrivateKey();

  // The 64-byte signature of `message`; empty only when OpenSSL fails (`error` says why).
  std::string Sign(std::string_view message, std::string& error) const;
  // The public half as PEM ("-----BEGIN PUBLIC KEY-----" ...).
  std::string PublicPem() const;

 private:
  struct Key;
  explicit Ed25519PrivateKey(std::unique_ptr<Key> key);
  std::unique_ptr<Key> key_;
};

// One or more trusted public keys; a signature by any of them verifies.
class Ed25519PublicKeys {
 public:
  // The largest key file read, and the most keys in it: a key file is a few hundred bytes.
  static constexpr size_t kMaxPemBytes = 64 * 1024;
  static constexpr size_t kMaxKeys = 16;

  // Every PEM public key in `pem`, in order. Null with the reason when there is none, one
  // is malformed or not Ed25519, or there are too many.
  static std::unique_ptr<Ed25519PublicKeys> FromPem(std::string_view pem, std::string& error);
  ~Ed25519PublicKeys();

  // Empty when `signature` is a valid signature of `message` by one of the keys; otherwise
  // the reason ("it is 12 bytes, not 64", "made with another key or over other bytes").
  std::string Verify(std::string_view message, std::string_view signature) const;
  size_t Count() const;

 private:
  struct Keys;
  explicit Ed25519PublicKeys(std::unique_ptr<Keys> keys);
  std::unique_ptr<Keys> keys_;
};

}  // namespace engine
