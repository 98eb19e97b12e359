#include "serve/dev_loop.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <regex>

#include "serve/source_watcher.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/io/md5.h"

extern char** environ;

namespace serve {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// What no update carries: the package's start-up templates and pack.json (the layers, the
// package build); a change there starts the game's scripts again.
bool StartUpContent(const std::string& path) {
  return path.empty() || path == "pack.json" || path == "Resources" || path.rfind("Resources/", 0) == 0;
}

// Runs `words` (the first is the program), its standard output and error read into `output`;
// the exit status, or -1 when it could not be started or a signal ended it (`output` says why).
int RunProgram(const std::vector<std::string>& words, std::string& output) {
  int pipeFd[2];
  if (::pipe2(pipeFd, O_CLOEXEC) != 0) {
    output = std::string("cannot make a pipe: ") + std::strerror(errno);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFd[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipeFd[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The stop signals are blocked in this process (a thread takes them); the packer takes
  // them as any program does.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  std::vector<char*> argv;
  std::vector<std::string> copy = words;
  for (std::string& w : copy) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(pipeFd[1]);
  if (spawned != 0) {
    ::close(pipeFd[0]);
    output = "cannot run " + words[0] + ": " + std::strerror(spawned);
    return -1;
  }
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeFd[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    output.append(buffer, static_cast<size_t>(n));
  }
  ::close(pipeFd[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  const int sig = WTERMSIG(status);
  output += std::string(output.empty() || output.back() == '\n' ? "" : "\n") + "ended by signal " +
            std::to_string(sig) + " (" + ::strsignal(sig) + ")";
  return -1;
}

// The packer's reason: its "cove pack: ..." lines, without the prefix.
std::string PackerError(const std::string& output) {
  std::string error;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(start, end - start);
    if (line.rfind("cove pack: ", 0) == 0 && line.find("warning:") == std::string::npos)
      error += (error.empty() ? "" : "\n") + line.substr(11);
    start = end + 1;
  }
  return error.empty() ? output : error;
}

}  // namespace

fs::path DefaultWorkFolder(const fs::path& src) {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  fs::path base = cache && *cache ? fs::path(cache) : fs::path(home && *home ? home : "/tmp") / ".cache";
  const fs::path abs = fs::weakly_canonical(fs::absolute(src));
  return base / "cove/dev" / (abs.filename().string() + "-" + engine::Md5Hex(abs.string()).substr(0, 8));
}

// What the loop's thread and the main thread share; the main thread's side ends first.
struct DevLoop::Shared {
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable reloaded;
  bool done = false;
  DevTarget target;  // main thread only; empty once the loop is stopping
};

DevLoop::DevLoop(DevOptions options) : options_(std::move(options)), shared_(std::make_shared<Shared>()) {}

DevLoop::~DevLoop() {
  {
    // Under the lock: set between the loop's look at `stop` and its wait, the wake-up would
    // be lost and the join below would wait for good.
    std::lock_guard lock(shared_->mutex);
    shared_->stop = true;
  }
  shared_->target = {};
  shared_->reloaded.notify_all();
  if (thread_.joinable()) thread_.join();
  if (server_) server_->Stop();
}

DevLoop::Packed DevLoop::Pack(long long version) const {
  std::vector<std::string> words = {"/proc/self/exe", "pack", options_.src.string(), (options_.work / "out").string()};
  if (version >= 0) {
    words.push_back("--content-version");
    words.push_back(std::to_string(version));
  }
  if (!options_.signingKey.empty()) {
    words.push_back("--sign");
    words.push_back(options_.signingKey.string());
    for (const fs::path& t : options_.trustedKeys) {
      words.push_back("--trust");
      words.push_back(t.string());
    }
  }
  std::string output;
  Packed p;
  const int status = RunProgram(words, output);
  if (status != 0) {
    p.error = status < 0 ? output : PackerError(output);
    // Paths inside the tree read better as the developer knows them: from the tree's top.
    const std::string prefix = options_.src.string() + "/";
    for (size_t at; (at = p.error.find(prefix)) != std::string::npos;) p.error.erase(at, prefix.size());
    return p;
  }
  std::smatch m;
  static const std::regex packed("packed version ([0-9]+)");
  if (!std::regex_search(output, m, packed)) {
    p.error = "the packer did not say which version it packed: " + output;
    return p;
  }
  p.ok = true;
  p.version = std::stoll(m[1]);
  return p;
}

bool DevLoop::Prepare(std::string& error) {
  std::error_code ec;
  fs::create_directories(options_.work, ec);
  fs::remove_all(Data(), ec);  // the first start is a first start
  const Packed first = Pack(-1);
  if (!first.ok) {
    error = first.error;
    return false;
  }
  version_ = first.version;
  DevServerOptions so;
  so.root = options_.work / "out/server";
  so.accessLog = false;
  server_ = std::make_unique<DevServer>(so);
  try {
    server_->Start();
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  engine::Log::Infof("cove dev: {} packed as version {}, served on {}", options_.src.string(), version_,
                     server_->BaseUrl());
  return true;
}

void DevLoop::Start(DevTarget target) {
  shared_->target = std::move(target);
  thread_ = std::thread([this] {
    try {
      Loop();
    } catch (const std::exception& e) {
      engine::Log::Errorf("cove dev: no longer watching {}: {}", options_.src.string(), e.what());
    }
  });
}

void DevLoop::Loop() {
  SourceWatcher watcher(options_.src);
  bool restart = false;  // what changed since the last version the game took in
  while (!shared_->stop) {
    SourceWatcher::Changes changes = watcher.Wait(std::chrono::milliseconds(200), options_.quiet);
    if (changes.paths.empty()) continue;
    for (const std::string& p : changes.paths) restart = restart || StartUpContent(p);
    const Packed packed = Pack(version_ + 1);
    std::shared_ptr<Shared> shared = shared_;
    if (!packed.ok) {
      engine::MainThread::Post([shared, error = packed.error] {
        if (shared->target.showProblem)
          shared->target.showProblem("Not packed: the game runs its last good content", error);
      });
      continue;
    }
    version_ = packed.version;
    const double packSeconds = std::chrono::duration<double>(Clock::now() - changes.first).count();
    {
      std::lock_guard lock(shared->mutex);
      shared->done = false;
    }
    const auto first = changes.first;
    const long long version = version_;
    engine::MainThread::Post([shared, restart, first, version, packSeconds] {
      if (!shared->target.takeIn) return;
      shared->target.takeIn(restart, [shared, first, version, packSeconds](bool ok, const std::string& summary) {
        // A mistake has its line already (with the overlay); a good version gets this one.
        const double seconds = std::chrono::duration<double>(Clock::now() - first).count();
        if (ok)
          engine::Log::Infof("cove dev: version {}, {:.2f} s after the save (packed in {:.2f} s): {}", version, seconds,
                             packSeconds, summary);
        std::lock_guard lock(shared->mutex);
        shared->done = true;
        shared->reloaded.notify_all();
      });
    });
    restart = false;
    // The next version waits for this one: the server tree must not change under its update.
    std::unique_lock lock(shared->mutex);
    shared->reloaded.wait(lock, [&] { return shared->done || shared->stop; });
  }
}

}  // namespace serve
