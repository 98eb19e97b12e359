// The update manifest reader over arbitrary text: a ManifestError is fine, a crash is not,
// and whatever it accepts must read back the same after being written out again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "update/update_manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  Tessel::UpdateManifest m;
  try {
    m = Tessel::UpdateManifest::Parse(text);
  } catch (const Tessel::ManifestError&) {
    return 0;
  }
  for (const auto& e : m.Entries()) {
    (void)e.Md5();
    (void)e.Path();
    (void)e.IsUnpackedOnFirstStart();
    (void)e.IsBackgroundFile();
    (void)m.Find(e.Name());
  }
  (void)m.RepeatedPath();
  Tessel::UpdateManifest again = Tessel::UpdateManifest::Parse(m.Serialize());
  if (again.Size() != m.Size()) std::abort();
  for (size_t i = 0; i < m.Size(); ++i) {
    if (again.Entries()[i].fields != m.Entries()[i].fields || again.Entries()[i].size != m.Entries()[i].size)
      std::abort();
  }
  return 0;
}
