#pragma once
// Splits a byte stream into messages: each is a 4-byte big-endian length and that many bytes.
// The length is checked against the limit before anything is allocated for the payload, so a
// peer announcing 4 GB costs four bytes of memory, not four gigabytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace net {

inline constexpr size_t kFrameHeaderBytes = 4;

// The header for a payload of `size` bytes (size must fit 32 bits).
void PutFrameHeader(char out[kFrameHeaderBytes], uint32_t size);

class FrameReader {
 public:
  explicit FrameReader(size_t maxMessage) : maxMessage_(maxMessage) {}

  enum class Result { Ok, OverLimit };

  // Takes the next bytes of the stream and calls `onMessage(std::string&&)` for each message
  // completed by them, in order. OverLimit when a header announces more than the limit; the
  // reader is then spent (the stream cannot be resynchronised) and announced() says how much.
  template <class F>
  Result Feed(const char* data, size_t n, F&& onMessage);

  // Bytes of a message begun and not finished (header bytes included): a stream ending here
  // ends mid-message.
  size_t partial() const { return inPayload_ ? kFrameHeaderBytes + payload_.size() : headerHave_; }
  uint64_t announced() const { return announced_; }
  // Memory held for the message begun: it follows partial(), never the length announced.
  size_t held() const { return payload_.capacity(); }
  static constexpr size_t kReserveStep = 64 * 1024;  // held at most ahead of what came

 private:
  size_t maxMessage_;
  char header_[kFrameHeaderBytes] = {};
  size_t headerHave_ = 0;
  bool inPayload_ = false;
  uint64_t announced_ = 0;
  std::string payload_;
};

template <class F>
FrameReader::Result FrameReader::Feed(const char* data, size_t n, F&& onMessage) {
  while (n > 0) {
    if (!inPayload_) {
      // A whole header and payload in the buffer skips the copy into payload_ staging.
      if (headerHave_ == 0 && n >= kFrameHeaderBytes) {
        auto* u = reinterpret_cast<const unsigned char*>(data);
        announced_ = (uint64_t{u[0]} << 24) | (uint64_t{u[1]} << 16) | (uint64_t{u[2]} << 8) | u[3];
        if (announced_ > maxMessage_) return Result::OverLimit;
        if (n - kFrameHeaderBytes >= announced_) {
          onMessage(std::string(data + kFrameHeaderBytes, announced_));
          data += kFrameHeaderBytes + announced_;
          n -= kFrameHeaderBytes + announced_;
          continue;
        }
      }
      size_t take = std::min(n, kFrameHeaderBytes - headerHave_);
      for (size_t i = 0; i < take; ++i) header_[headerHave_++] = data[i];
      data += take;
      n -= take;
      if (headerHave_ < kFrameHeaderBytes) return Result::Ok;
      auto* u = reinterpret_cast<const unsigned char*>(header_);
      announced_ = (uint64_t{u[0]} << 24) | (uint64_t{u[1]} << 16) | (uint64_t{u[2]} << 8) | u[3];
      if (announced_ > maxMessage_) return Result::OverLimit;
      headerHave_ = 0;
      inPayload_ = true;
      payload_.clear();
      // Memory follows the bytes that came, not the length announced: a peer that announces
      // the limit and trickles costs what it sent.
      payload_.reserve(std::min<uint64_t>(announced_, kReserveStep));
    }
    size_t take = std::min(n, static_cast<size_t>(announced_ - payload_.size()));
    payload_.append(data, take);
    data += take;
    n -= take;
    if (payload_.size() == announced_) {
      inPayload_ = false;
      onMessage(std::move(payload_));
      payload_ = std::string();
    }
  }
  return Result::Ok;
}

}  // namespace net
