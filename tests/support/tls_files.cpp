/*
 * Creates a throwaway CA and a server certificate signed by it, by running one shell command in a
 * `tls` folder below the given directory.
 */
#include "support/tls_files.h"

#include <cstdlib>
#include <string>

namespace testing_support {

TlsFiles MakeTlsFiles(const TempDir& dir) {
  const std::filesystem::path d = dir.path() / "tls";
  std::filesystem::create_directories(d);
  TlsFiles f{d / "ca.pem", d / "server.pem", d / "server.key"};
  const std::string q = "'" + d.string() + "/";
  const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  const std::string cmd =
      "cd " + q +
      "' && printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\\n' > ext && "
      "openssl req -x509" +
      ec +
      " -keyout ca.key -out ca.pem -days 2 -subj /CN=cove-test-ca && "
      "openssl req" +
      ec +
      " -keyout server.key -out server.csr -subj /CN=localhost && "
      "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 -extfile ext"
      " >/dev/null 2>&1";
  // The steps are chained with &&, so the status is zero only if each succeeded. The paths are
  // filled in either way.
  f.ok = std::system(cmd.c_str()) == 0;
  return f;
}

}  // namespace testing_support
