#pragma once
// Certificates made for a test: a CA, and server certificates it signs (or that sign
// themselves), as PEM text. EC P-256 keys, valid from now for a day.
#include <string>

namespace net_test {

struct Pem {
  std::string cert;
  std::string key;
};

Pem MakeCa(const std::string& commonName);
// A server certificate for `host` (a DNS name or an IP address, as its subject alternative
// name), signed by `issuer`; a null issuer makes it sign itself.
Pem MakeServerCert(const std::string& host, const Pem* issuer);

}  // namespace net_test
