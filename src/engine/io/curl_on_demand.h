#pragma once
// libcurl is loaded when the first web request starts, not when the program does: a run that
// never fetches (a packer, a script, a hash) then loads neither it nor the two dozen libraries
// it brings (TLS, HTTP/2, LDAP, Kerberos, SSH...), about a third of the program's start.
// The program calls libcurl as declared in <curl/curl.h>; curl_on_demand.cpp defines those
// functions, forwarding each call to the library once it is loaded, and standing in with a
// failure (null handles, CURLE_FAILED_INIT, CURLM_INTERNAL_ERROR) when it cannot be.
#include <string>

namespace engine {

// Why libcurl could not be loaded (loading it if it was not); empty when it was.
const std::string& CurlLoadError();

}  // namespace engine
