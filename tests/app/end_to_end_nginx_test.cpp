// The main job as a user runs it, against nginx: the built `cove` program installed with the
// demo package at version 1000, nginx offering version 1001, two starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/cove_exec.h"
#include "support/loopback_nginx.h"
#include "support/test_dirs.h"

namespace fs = std::filesystem;

namespace {

// The run's whole output, its status checked.
std::string RunToEnd(const testing_support::TempDir& dir, const std::string& args) {
  const testing_support::ExecResult r = testing_support::RunCove(dir, args);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  return r.out + r.err;
}

TEST(EndToEnd, DemoUpdatesFromNginxThenFindsNothingToFetch) {
  const fs::path demo = fs::path(COVE_BINARY_DIR) / "demo";
  if (!fs::exists(demo / "v1000/package") || !fs::exists(demo / "v1001/server"))
    GTEST_SKIP() << "the demo content is not built (target demo_content)";
  testing_support::TempDir dir;
  testing_support::Nginx nginx;
  if (!nginx.Start(dir.path() / "nginx", demo / "v1001/server")) GTEST_SKIP() << "nginx is not available";
  const std::string args = "run --package '" + (demo / "v1000/package").string() + "' --data '" + dir / "data" +
                           "' --persistent '" + dir / "persistent" +
                           "' --server http://127.0.0.1:" + std::to_string(nginx.port()) +
                           "/ --frames 180 --screen 540x1080";
  const std::string first = RunToEnd(dir, args);
  EXPECT_NE(first.find("unpack:"), std::string::npos) << first;
  EXPECT_NE(first.find("准备下载"), std::string::npos) << first;
  EXPECT_NE(first.find("Game.OnInitOK: cove_game ready, content version 1001|1000"), std::string::npos) << first;
  EXPECT_NE(first.find("Game: MainPanel loaded from its bundle"), std::string::npos) << first;

  // The character art of the "inGame" group arrived in the background after the start.
  EXPECT_NE(first.find("Game: character role_101 shown"), std::string::npos) << first;

  const std::string second = RunToEnd(dir, args);
  EXPECT_EQ(second.find("准备下载"), std::string::npos) << second;
  EXPECT_NE(second.find("content version 1001|1000"), std::string::npos) << second;
  EXPECT_NE(second.find("Game: character role_101 shown"), std::string::npos) << "already there: " << second;

  // The fast update on a fresh data directory ends the same way.
  fs::remove_all(dir.path() / "data");
  const std::string fast = RunToEnd(dir, args + " --fast-update");
  EXPECT_NE(fast.find("Update ended: "), std::string::npos) << fast;
  EXPECT_NE(fast.find("content version 1001|1000"), std::string::npos) << fast;
  nginx.Stop();
}

}  // namespace
