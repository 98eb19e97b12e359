/*
 * Passes the calls of a script's session object to the shared Hub by session id and keeps no
 * connection state here, so state and limit are asked of the hub anew on each call.
 */
#include "net/tdr_session.h"

#include <stdexcept>

#include "framework/byte_buffer.h"
#include "net/hub.h"

namespace net {

TdrSession::TdrSession(std::shared_ptr<Hub> hub, uint64_t id, std::string host, int port)
    : hub_(std::move(hub)), id_(id), host_(std::move(host)), port_(port) {}

// Leaves other.hub_ null, which tells the moved-from object's destructor that the session is no
// longer its to close.
TdrSession::TdrSession(TdrSession&& other) noexcept
    : hub_(std::move(other.hub_)), id_(other.id_), host_(std::move(other.host_)), port_(other.port_) {}

TdrSession::~TdrSession() {
  if (hub_ && hub_->StateOf(id_) != SessionState::Closed) hub_->Close(id_, "its script object was collected");
}

bool TdrSession::Send(std::string_view bytes) {
  // Asked first, so a message too long for an ended session returns false and does not throw.
  size_t limit = hub_->maxMessage(id_);
  if (limit == 0) return false;  // over
  if (bytes.size() > limit)
    throw std::length_error(reason::OverLimit(bytes.size()) + " of " + std::to_string(limit) + " (maxMessage)");
  return hub_->Send(id_, bytes);
}

bool TdrSession::SendBuffer(const Tessel::ByteBuffer& buffer) { return Send(buffer.ToBytes()); }

void TdrSession::Close() { hub_->Close(id_, "the script closed it"); }

std::string TdrSession::state() const { return StateName(hub_->StateOf(id_)); }

}  // namespace net
