/*
 * Turns PEM text into a key set and passes signature checks on to it.
 */
#include "update/update_signatures.h"

#include <stdexcept>

#include "engine/io/ed25519.h"

namespace Tessel {

UpdateSignatures UpdateSignatures::FromPem(std::string_view pem) {
  std::string error;
  auto keys = engine::Ed25519PublicKeys::FromPem(pem, error);
  // Throwing matters here: an object with null keys_ would make Check return "", which means
  // accepted.
  if (!keys) throw std::runtime_error("the package's " + std::string(kUpdatePublicKey) + ": " + error);
  UpdateSignatures s;
  s.keys_ = std::move(keys);
  return s;
}

std::string UpdateSignatures::Check(std::string_view text, std::string_view signature) const {
  return keys_ ? keys_->Verify(text, signature) : std::string();
}

}  // namespace Tessel
