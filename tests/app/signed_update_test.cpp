// Signed updates end to end: content packed by `cove pack --sign`, served by `cove serve`,
// fetched by `cove run`. Each row installs a package (trusting a key, or none), serves a
// version 1001 signed with a key (or none), spoils the server's tree the way an attacker on
// the network path would, and says what the shell must do: update, or refuse with one line
// and keep the installed content.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include <signal.h>

#include "engine/io/md5.h"
#include "support/cove_exec.h"
#include "support/test_dirs.h"
#include "support/tls_files.h"

namespace fs = std::filesystem;
using testing_support::CoveProcess;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

const fs::path kContent = fs::path(COVE_SOURCE_DIR) / "content";

enum class Key { None, A, B };
// How the shell reaches the server: plain HTTP, or `cove serve --tls-cert` with or without
// `cove run --ca-file` naming the CA that signed its certificate.
enum class Transport { Http, Https, HttpsUntrusted };

// The changed file of version 1001, replaced on the server together with its MD5 and size.
constexpr const char* kChangedFile = "config.assetbundle";

void AlterManifestAndFile(const fs::path& server) {
  const std::string evil = "a bundle the attacker wrote";
  WriteFile(server / "1000" / kChangedFile, evil);
  const std::string files = ReadFile(server / "1000/files.txt");
  const std::regex line(std::string("(^|\n)") + kChangedFile + R"(\|[0-9a-f]{32}\|[0-9]+\|)");
  ASSERT_TRUE(std::regex_search(files, line));
  const std::string md5 = engine::Md5Hex(evil);  // a consistent manifest: only its signature gives it away
  WriteFile(server / "1000/files.txt",
            std::regex_replace(files, line,
                               std::string("$1") + kChangedFile + "|" + md5 + "|" + std::to_string(evil.size()) + "|"));
}
void RemoveManifestSignature(const fs::path& server) { fs::remove(server / "1000/files.txt.sig"); }
void TruncateManifestSignature(const fs::path& server) {
  WriteFile(server / "1000/files.txt.sig", ReadFile(server / "1000/files.txt.sig").substr(0, 10));
}
void AlterVersion(const fs::path& server) { WriteFile(server / "version.txt", "1002|1000"); }
// Set by the test: the same manifest signed with key B.
fs::path g_otherKeysManifestSignature;
void SignManifestWithOtherKey(const fs::path& server) {
  fs::copy_file(g_otherKeysManifestSignature, server / "1000/files.txt.sig", fs::copy_options::overwrite_existing);
}

struct Case {
  const char* name;
  Key package;  // the key of the installed package (version 1000)
  Key server;   // the key the server's version 1001 is signed with
  void (*spoil)(const fs::path& server);
  const char* line;  // in the run's log, once
  bool updates;
  Transport transport = Transport::Http;
};

const Case kCases[] = {
    {"SignedUpdateApplies", Key::A, Key::A, nullptr, "files.txt of version 1001: signature verifies", true},
    {"AlteredManifestIsRefused", Key::A, Key::A, AlterManifestAndFile,
     "files.txt of version 1001: signature does not verify (made with another key, or over other bytes); the "
     "installed content stays",
     false},
    {"MissingManifestSignatureIsRefused", Key::A, Key::A, RemoveManifestSignature,
     "files.txt of version 1001: signature is missing (", false},
    {"TruncatedSignatureIsRefused", Key::A, Key::A, TruncateManifestSignature,
     "files.txt of version 1001: signature does not verify (it is 10 bytes, not 64)", false},
    {"ManifestSignedWithAnotherKeyIsRefused", Key::A, Key::A, SignManifestWithOtherKey,
     "files.txt of version 1001: signature does not verify (made with another key", false},
    {"ServerSignedWithAnotherKeyIsRefused", Key::A, Key::B, nullptr,
     "version.txt: signature does not verify (made with another key", false},
    {"AlteredVersionIsRefused", Key::A, Key::A, AlterVersion, "version.txt: signature does not verify (", false},
    {"UnsignedServerIsRefusedByASignedPackage", Key::A, Key::None, nullptr, "version.txt: signature is missing (",
     false},
    {"UnsignedServerUpdatesAPackageWithoutKey", Key::None, Key::None, nullptr, "Update ended: 2 files", true},
    {"SignedUpdateOverHttps", Key::A, Key::A, nullptr, "files.txt of version 1001: signature verifies", true,
     Transport::Https},
    {"UntrustedCertificateKeepsTheInstalledContent", Key::A, Key::A, nullptr,
     "Content server unreachable: version.txt https://127.0.0.1:", false, Transport::HttpsUntrusted},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class SignedUpdate : public ::testing::TestWithParam<Case> {
 protected:
  fs::path KeyFile(Key k) {
    const fs::path file = dir.path() / (k == Key::A ? "a.pem" : "b.pem");
    if (!fs::exists(file)) {
      const std::string cmd = "openssl genpkey -algorithm ed25519 -out '" + file.string() + "' 2>/dev/null";
      EXPECT_EQ(std::system(cmd.c_str()), 0) << "openssl genpkey (scripts/deps.sh installs openssl)";
    }
    return file;
  }
  // `cove pack SRC OUT [--sign KEY]`.
  void Pack(const fs::path& src, const fs::path& out, Key key) {
    std::string args = "pack '" + src.string() + "' '" + out.string() + "'";
    if (key != Key::None) args += " --sign '" + KeyFile(key).string() + "'";
    auto r = testing_support::RunCove(dir, args);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  // Version 1001: the demo's content with its next version laid over it.
  fs::path NextSource() {
    const fs::path src = dir.path() / "next-src";
    if (!fs::exists(src)) {
      fs::copy(kContent / "demo", src, fs::copy_options::recursive);
      fs::copy(kContent / "demo-next", src, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    return src;
  }
  TempDir dir;
};

TEST_P(SignedUpdate, Row) {
  const Case& c = GetParam();
  Pack(kContent / "demo", dir.path() / "v1000", c.package);
  Pack(NextSource(), dir.path() / "v1001", c.server);
  if (c.spoil == SignManifestWithOtherKey) {
    Pack(NextSource(), dir.path() / "v1001-b", Key::B);
    g_otherKeysManifestSignature = dir.path() / "v1001-b/server/1000/files.txt.sig";
  }
  const fs::path server = dir.path() / "v1001/server";
  const fs::path package = dir.path() / "v1000/package";
  ASSERT_EQ(fs::exists(package / "update.pub"), c.package != Key::None);
  ASSERT_EQ(fs::exists(server / "version.txt.sig"), c.server != Key::None);
  if (c.spoil) c.spoil(server);
  ASSERT_FALSE(HasFailure());

  std::string tlsServe, tlsRun;
  if (c.transport != Transport::Http) {
    const testing_support::TlsFiles tls = testing_support::MakeTlsFiles(dir);
    ASSERT_TRUE(tls.ok) << "openssl could not make the test certificates";
    tlsServe = " --tls-cert '" + tls.cert.string() + "' --tls-key '" + tls.key.string() + "'";
    if (c.transport == Transport::Https) tlsRun = " --ca-file '" + tls.ca.string() + "'";
  }
  CoveProcess serve(dir, "serve '" + server.string() + "' --port 0" + tlsServe, "", "serve-");
  ASSERT_TRUE(serve.WaitForOutput("serving ")) << serve.All();
  std::smatch url;
  const std::string said = serve.Out();
  ASSERT_TRUE(std::regex_search(said, url, std::regex(R"(https?://127\.0\.0\.1:[0-9]+/)"))) << said;
  ASSERT_EQ(url.str().starts_with("https:"), c.transport != Transport::Http) << said;

  const fs::path data = dir.path() / "data";
  CoveProcess run(dir,
                  "run --package '" + package.string() + "' --data '" + data.string() + "' --persistent '" +
                      (dir.path() / "persistent").string() + "' --server " + url.str() +
                      " --log-level info --screen 540x1080 --frames 120 --yes" + tlsRun,
                  "", "run-");
  ASSERT_EQ(run.Wait(), 0) << run.All();  // the game starts either way
  const std::string log = run.All();
  EXPECT_EQ(Count(log, c.line), 1u) << log;
  const bool untrusted = c.transport == Transport::HttpsUntrusted;
  EXPECT_EQ(Count(log, "signature") - Count(log, "signature verifies"), c.updates || untrusted ? 0u : 1u)
      << "one line says why, and nothing else complains: " << log;
  if (untrusted) {
    EXPECT_NE(log.find("the server's certificate is not trusted"), std::string::npos) << log;
  }
  if (c.updates) {
    EXPECT_EQ(ReadFile(data / "version.txt"), "1001|1000");
    EXPECT_EQ(ReadFile(data / "files.txt"), ReadFile(server / "1000/files.txt"));
    EXPECT_TRUE(fs::exists(data / kChangedFile));
    return;
  }
  // Refused: nothing of version 1001 is kept, nothing of it was even fetched.
  EXPECT_EQ(ReadFile(data / "version.txt"), ReadFile(package / "version.txt"));
  EXPECT_EQ(ReadFile(data / "files.txt"), ReadFile(package / "files.txt"));
  EXPECT_FALSE(fs::exists(data / kChangedFile));
  EXPECT_FALSE(fs::exists(data / "vrn_res/vrn_event.png"));
  serve.Signal(SIGTERM);
  serve.Wait();
  EXPECT_EQ(Count(serve.All(), "GET /1000/" + std::string(kChangedFile)), 0u) << serve.All();
  EXPECT_NE(log.find("Game: loading screen hidden"), std::string::npos) << "the local content runs: " << log;
}

INSTANTIATE_TEST_SUITE_P(Table, SignedUpdate, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
