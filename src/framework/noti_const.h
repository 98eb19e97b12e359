/*
 * Gives the framework's notifications their names as shared constants, so that senders and
 * receivers agree on one spelling. The texts are all distinct, so each name stands for one
 * notification. Code that writes a text out by hand will not follow a change made here.
 */
#pragma once
// Notification names. Note UPDATE_PROGRESS is "UpdateProcess": a message named
// "UpdateProgress" reaches nobody.
namespace Tessel::NotiConst {
inline constexpr const char* START_UP = "StartUp";
// StartUpCommand ties SocketCommand to this name before it adds the managers.
inline constexpr const char* DISPATCH_MESSAGE = "DispatchMessage";
inline constexpr const char* UPDATE_MESSAGE = "UpdateMessage";
inline constexpr const char* UPDATE_EXTRACT = "UpdateExtract";
inline constexpr const char* UPDATE_CHECK = "UpdateCheck";
inline constexpr const char* UPDATE_START = "UpdateStart";
inline constexpr const char* UPDATE_ASK = "UpdateAsk";
inline constexpr const char* UPDATE_PROGRESS = "UpdateProcess";
inline constexpr const char* UPDATE_DOWNLOAD = "UpdateDownload";
inline constexpr const char* UPDATE_FINISH = "UpdateFinish";
inline constexpr const char* UPDATE_FAILURE = "UpdateFailure";
inline constexpr const char* THREAD_FAILURE = "ThreadFailure";
inline constexpr const char* EXTRACT_START = "ExtractStart";
inline constexpr const char* EXTRACT_PROGRESS = "ExtractProgress";
inline constexpr const char* EXTRACT_FINISH = "ExtractFinish";
}  // namespace Tessel::NotiConst
