#pragma once
// The transfer side's access to a WebRequest's private state: the transfer thread, the body
// sink and the jar reader fill the request through it, which keeps curl out of the public
// header. Only the engine/io files that carry out requests include this.
#include <cstdint>
#include <string>

#include "engine/core/steady_clock.h"
#include "engine/io/web_request.h"

namespace engine {

struct WebRequestAccess {
  static std::string& Body(WebRequest& r) { return r.body_; }
  static void SetTotal(WebRequest& r, int64_t t) { r.total_.store(t, std::memory_order_relaxed); }
  static void AddReceived(WebRequest& r, uint64_t n) { r.received_.fetch_add(n, std::memory_order_relaxed); }
  static bool AbortRequested(const WebRequest& r) { return r.abort_.load(std::memory_order_relaxed); }
  static bool HashBody(const WebRequest& r) { return r.hashBody_ && r.ToFile(); }
  static void SetMd5(WebRequest& r, std::string md5) { r.md5_ = std::move(md5); }
  static void SetTimedOut(WebRequest& r) { r.timedOut_ = true; }
  static const std::string& ExpectedMd5(const WebRequest& r) { return r.expectedMd5_; }
  static double Timeout(const WebRequest& r) { return r.timeout_; }
  static double ConnectTimeout(const WebRequest& r) { return r.connectTimeout_; }
  static double StallTimeout(const WebRequest& r) { return r.stallTimeout_; }
  static double RateFloor(const WebRequest& r) { return r.rateWindow_ > 0 ? r.rateFloor_ : 0; }
  static double RateWindow(const WebRequest& r) { return r.rateWindow_; }
  static uint64_t MaxMemoryBody(const WebRequest& r) { return r.maxMemoryBody_; }
  static SteadyClock& Clock(const WebRequest& r) { return *r.clock_; }
  // Called on the transfer thread; delivered as the request's Delivery says.
  static void ReportProgress(WebRequest& r);
  static void Finish(WebRequest& r, WebRequest::Result result, std::string error, long code, bool deliver);
};

}  // namespace engine
