// The package's key file ("update.pub") and a detached signature: any text either yields
// keys or is refused with a reason, and keys check any signature bytes without crashing.
// The input's last 64 bytes stand for the signature, the rest for the key file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/io/ed25519.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const size_t cut = size > engine::kEd25519SignatureSize ? size - engine::kEd25519SignatureSize : 0;
  std::string error;
  auto keys = engine::Ed25519PublicKeys::FromPem(all.substr(0, cut), error);
  if (keys) {
    (void)keys->Verify(all.substr(0, cut), all.substr(cut));
    (void)keys->Verify(all, all.substr(cut, 10));
  }
  return 0;
}
