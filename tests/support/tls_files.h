#pragma once
// Throwaway TLS files made at run time with the openssl command: a private CA and a server
// certificate it signed for 127.0.0.1 and localhost. No private key is committed for them.
#include <filesystem>

#include "support/test_dirs.h"

namespace testing_support {

struct TlsFiles {
  std::filesystem::path ca;    // the CA's certificate (what a client trusts)
  std::filesystem::path cert;  // the server's certificate
  std::filesystem::path key;   // its private key
  bool ok = false;
};

// In `dir`/tls; `ok` false when the openssl command failed (scripts/deps.sh installs it).
TlsFiles MakeTlsFiles(const TempDir& dir);

}  // namespace testing_support
