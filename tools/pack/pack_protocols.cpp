/*
 * Finds the .proto files directly in SRC/net and has protoc, run as a child process, turn them
 * into one descriptor set in memory. CompileProtocols takes its inputs from ProtocolFiles, passes
 * output and messages through two temporary files, and gives back either the bytes or an error
 * text. ProtocIdentity works apart from this: it searches PATH itself and never runs protoc.
 */
#include "pack/pack_protocols.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/io/files.h"

extern char** environ;

namespace pack {

namespace fs = std::filesystem;

std::vector<fs::path> ProtocolFiles(const fs::path& src) {
  const fs::path dir = src / "net";
  std::vector<fs::path> protos;
  std::error_code ec;
  if (fs::is_directory(dir, ec))
    for (const auto& e : fs::directory_iterator(dir, ec))
      if (e.is_regular_file() && e.path().extension() == ".proto") protos.push_back(e.path());
  // Directory iteration has no set order; sorting gives protoc the same argument order on every
  // run.
  std::sort(protos.begin(), protos.end());
  return protos;
}

std::string ProtocIdentity() {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    // With PATH "/usr/local/bin:/usr/bin", the first colon is at 14, so /usr/local/bin/protoc is
    // tried and "/usr/bin" remains. No colon is left then, so substr takes the whole rest and the
    // loop ends after it.
    const size_t colon = rest.find(':');
    const fs::path candidate = fs::path(std::string(rest.substr(0, colon))) / "protoc";
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate.string() + "|" + std::to_string(st.st_size) + "|" + std::to_string(st.st_mtim.tv_sec) + "." +
             std::to_string(st.st_mtim.tv_nsec);
  }
  return {};
}

bool CompileProtocols(const fs::path& src, std::string& bytes, std::string& error) {
  bytes.clear();
  const fs::path dir = src / "net";
  std::vector<std::string> protos;
  // Bare file names are enough, since "-I" below makes net/ the import root.
  for (const fs::path& proto : ProtocolFiles(src)) protos.push_back(proto.filename().string());
  if (protos.empty()) return true;
  std::error_code ec;

  std::string outTemplate = (fs::temp_directory_path(ec) / "cove-pack-protocols-XXXXXX").string();
  std::string errTemplate = (fs::temp_directory_path(ec) / "cove-pack-protoc-XXXXXX").string();
  char* outName = outTemplate.data();
  char* errName = errTemplate.data();
  const int fd = ::mkstemp(outName);
  // The second mkstemp is skipped when the first fails, so errno below still belongs to the call
  // that failed.
  const int errFd = fd < 0 ? -1 : ::mkstemp(errName);
  if (fd < 0 || errFd < 0) {
    error = std::string("cannot make a temporary file for protoc: ") + std::strerror(errno);
    if (fd >= 0) {
      ::close(fd);
      ::unlink(outName);
    }
    return false;
  }
  ::close(fd);
  // protoc runs as a program of its own, its arguments as words (no shell), its messages kept.
  std::vector<std::string> words = {"protoc", "--include_imports", std::string("--descriptor_set_out=") + outName, "-I",
                                    dir.string()};
  words.insert(words.end(), protos.begin(), protos.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of `words`, so `words` must be complete here and stay
  // unchanged until the spawn.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errFd, STDOUT_FILENO);
  pid_t pid = 0;
  // posix_spawnp returns its error number, which is why the message below uses `spawned` and not
  // errno.
  int spawned = posix_spawnp(&pid, "protoc", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(errFd);
  int status = 0;
  // A signal can interrupt the wait; without the retry, `status` would be read before protoc has
  // ended.
  if (spawned == 0)
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  std::string messages;
  engine::ReadFile(errName, messages);
  bool ok = spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 && engine::ReadFile(outName, bytes);
  ::unlink(outName);
  ::unlink(errName);
  if (spawned != 0) {
    error = "cannot run protoc to compile " + dir.string() + "/*.proto: " + std::strerror(spawned) +
            " (Debian: protobuf-compiler)";
    return false;
  }
  if (!ok) {
    while (!messages.empty() && messages.back() == '\n') messages.pop_back();
    // A killed protoc has no exit code and may have printed nothing; the signal number then is the
    // whole message, such as "protoc ended by signal 9".
    if (WIFSIGNALED(status))
      messages +=
          (messages.empty() ? "" : "\n") + std::string("protoc ended by signal ") + std::to_string(WTERMSIG(status));
    error = "protoc could not compile " + dir.string() + "/*.proto: " + messages;
    bytes.clear();
    return false;
  }
  return true;
}

}  // namespace pack
