#pragma once
// A TLS game server's side of one connection, for the peer server: the handshake with the
// given certificate, then every message echoed back.
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <csignal>
#include <functional>
#include <string>

#include "net/test_certs.h"

namespace net_test {

inline std::function<void(int)> TlsEcho(Pem pem) {
  ::signal(SIGPIPE, SIG_IGN);  // the client may go while the server writes
  return [pem](int fd) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    BIO* cb = BIO_new_mem_buf(pem.cert.data(), static_cast<int>(pem.cert.size()));
    BIO* kb = BIO_new_mem_buf(pem.key.data(), static_cast<int>(pem.key.size()));
    X509* cert = PEM_read_bio_X509(cb, nullptr, nullptr, nullptr);
    EVP_PKEY* key = PEM_read_bio_PrivateKey(kb, nullptr, nullptr, nullptr);
    SSL_CTX_use_certificate(ctx, cert);
    SSL_CTX_use_PrivateKey(ctx, key);
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) == 1) {
      for (;;) {
        unsigned char h[4];
        if (SSL_read(ssl, h, 4) != 4) break;  // the client's small messages come whole
        size_t n = (size_t{h[0]} << 24) | (size_t{h[1]} << 16) | (size_t{h[2]} << 8) | h[3];
        std::string body(n + 4, '\0');
        std::copy(h, h + 4, body.begin());
        size_t got = 0;
        while (got < n) {
          int r = SSL_read(ssl, body.data() + 4 + got, static_cast<int>(n - got));
          if (r <= 0) break;
          got += static_cast<size_t>(r);
        }
        if (got < n || SSL_write(ssl, body.data(), static_cast<int>(body.size())) <= 0) break;
      }
      SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    X509_free(cert);
    EVP_PKEY_free(key);
    BIO_free(cb);
    BIO_free(kb);
    SSL_CTX_free(ctx);
    ERR_clear_error();
  };
}

}  // namespace net_test
