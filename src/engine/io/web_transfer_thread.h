#pragma once
// The one transfer thread of the process: a curl multi handle (shared connection and DNS
// caches) for http(s) and file:// requests, plus jar: reads served from archives it keeps
// open. Made on the first request and stopped at exit (running transfers end as aborted).
#include <memory>

namespace engine {

class WebRequest;

namespace web_transfer {

// Queues the request on the transfer thread and wakes it.
void Submit(std::shared_ptr<WebRequest> req);
// Wakes the thread to look at its transfers again (an abort was asked for).
void Wake();

}  // namespace web_transfer

}  // namespace engine
