#pragma once
// The private-chat group of KvUtil: one GB2312 text file per one-to-one conversation,
// below the data directory ("privatechat_<account>_<world>/siliao_<index>").
#include <cstdint>
#include <string>

namespace KvUtil {

// The whole conversation, or "" when there is none yet. Creates the directory.
// An I/O error is written to the engine log and gives "".
std::string ReadPrivateChat(int32_t account, int32_t world, int32_t index);
// Replaces the conversation with `content` (stored as GB2312; what GB2312 cannot hold
// becomes '?'). Written to a temporary file, then renamed over the old one, so a crash
// leaves either the old or the new text. An I/O error is written to the engine log.
void SavePrivateChat(int32_t account, int32_t world, int32_t index, const std::string& content);

// The file of a conversation (the directory is not created).
std::string PrivateChatPath(int32_t account, int32_t world, int32_t index);

}  // namespace KvUtil
