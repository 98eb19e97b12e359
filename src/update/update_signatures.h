#pragma once
// Signed updates. A package packed with a signing key holds "update.pub" (one or more PEM
// Ed25519 public keys); the content server then carries a detached signature beside its
// "version.txt" and each "files.txt": "version.txt.sig", "<GameVersion>/files.txt.sig", the
// raw 64 bytes of an Ed25519 signature over the file's exact bytes. The shell takes a version
// or a manifest from the server only when its signature verifies with one of the package's
// keys; the MD5s in a verified manifest then vouch for every file it lists. A package without
// "update.pub" updates unsigned.
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Ed25519PublicKeys;
}

namespace Tessel {

inline constexpr std::string_view kUpdatePublicKey = "update.pub";
inline constexpr std::string_view kSignatureSuffix = ".sig";

class UpdateSignatures {
 public:
  // No key: nothing is checked.
  UpdateSignatures() = default;
  // The keys of an "update.pub" text; throws std::runtime_error naming the file when it holds
  // no usable key (a broken key file must not turn checking off).
  static UpdateSignatures FromPem(std::string_view pem);

  bool Required() const { return keys_ != nullptr; }
  // Empty when `signature` verifies `text` (always, without a key); else the reason.
  std::string Check(std::string_view text, std::string_view signature) const;

 private:
  std::shared_ptr<const engine::Ed25519PublicKeys> keys_;
};

}  // namespace Tessel
