/*
 * Loads and saves one chat text per account, world and index, converting between UTF-8 for the
 * callers and GB2312 on disk. Reading and saving both make the directory first and then handle the
 * file as a whole. A runtime_error raised on the way is logged and swallowed, so a failed read
 * looks the same to the caller as a conversation that has not begun.
 */
#include "update/kv_util_private_chat.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "engine/core/log.h"
#include "engine/io/text_codec.h"
#include "framework/util.h"
#include "update/update_files.h"

namespace fs = std::filesystem;

namespace KvUtil {

namespace {

std::string ChatDirectory(int32_t account, int32_t world) {
  return Tessel::Util::DataPath() + "privatechat_" + std::to_string(account) + "_" + std::to_string(world);
}

// Throws std::runtime_error (an I/O failure of this store) when the directory cannot be made.
void EnsureDirectory(const std::string& dir) {
  std::error_code ec;
  // The result is false for a directory that already exists, so success is judged by `ec` and
  // is_directory instead.
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec))
    throw std::runtime_error("cannot create directory " + dir + (ec ? ": " + ec.message() : ""));
}

}  // namespace

std::string PrivateChatPath(int32_t account, int32_t world, int32_t index) {
  return ChatDirectory(account, world) + "/siliao_" + std::to_string(index);
}

std::string ReadPrivateChat(int32_t account, int32_t world, int32_t index) {
  const std::string dir = ChatDirectory(account, world);
  const std::string path = PrivateChatPath(account, world, index);
  std::string bytes;
  try {
    EnsureDirectory(dir);
    std::error_code ec;
    // A conversation without a file is a normal state, so it gives "" without a log line.
    if (!fs::exists(path, ec)) return "";
    if (!fs::is_regular_file(path, ec)) throw std::runtime_error("cannot read " + path + ": not a file");
    bytes = Tessel::ReadWholeFile(path);
  } catch (const std::runtime_error& e) {
    engine::Log::Error(e.what());
    return "";
  }
  return engine::Gb2312ToUtf8(bytes);
}

void SavePrivateChat(int32_t account, int32_t world, int32_t index, const std::string& content) {
  const std::string bytes = engine::Utf8ToGb2312(content);
  const std::string dir = ChatDirectory(account, world);
  try {
    EnsureDirectory(dir);
    Tessel::WriteFileAtomic(PrivateChatPath(account, world, index), bytes);
  } catch (const std::runtime_error& e) {
    engine::Log::Error(e.what());
  }
}

}  // namespace KvUtil
