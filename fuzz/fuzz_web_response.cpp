// Arbitrary bytes as a server's whole reply (status line, headers, body) to an engine web
// request, into memory or into a file: it ends with a result and a reason, and never
// crashes, hangs or grows without bound. A server on loopback sends the bytes and closes.
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/ascii.h"
#include "engine/core/log.h"
#include "engine/io/web_request.h"
#include "support/raw_reply_server.h"

namespace {

bool Contains(std::string_view text, std::string_view lowerWord) {
  return engine::AsciiLower(std::string(text)).find(lowerWord) != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto* server = new testing_support::RawReplyServer;  // for the whole process
  static const std::filesystem::path file = [] {
    engine::Log::SetConsoleLevel(engine::LogLevel::Off);
    return std::filesystem::temp_directory_path() / ("cove-fuzz-web-" + std::to_string(getpid()) + ".bin");
  }();
  if (size == 0) return 0;
  const std::string reply(reinterpret_cast<const char*>(data) + 1, size - 1);
  // A redirect would send the request off this machine; a compressed body written to a file
  // has no bound of its own (the caller knows the size it expects), so it is read into memory.
  if (Contains(reply, "location:")) return 0;
  const bool toFile = (data[0] & 1) && !Contains(reply, "content-encoding");
  server->SetReply(reply);
  auto req = toFile ? engine::WebRequest::Download(server->Url("/f.bin"), file)
                    : engine::WebRequest::Get(server->Url("/version.txt"));
  req->SetHashBody((data[0] & 2) != 0);
  req->SetMaxMemoryBody(1 << 20);
  req->SetDelivery(engine::WebRequest::Delivery::TransferThread);
  req->Send();
  if (!req->WaitFinished(std::chrono::seconds(20))) std::abort();  // the server closed: nothing to wait for
  if (req->GetResult() == engine::WebRequest::Result::InProgress) std::abort();
  if (req->IsError() == req->Error().empty()) std::abort();  // a failure says why, a success says nothing
  if (!toFile && req->Text().size() > (1 << 20) + (64 << 10)) std::abort();
  std::error_code ec;
  std::filesystem::remove(file, ec);
  return 0;
}
