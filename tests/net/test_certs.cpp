/*
 * Makes throwaway certificates and keys in memory, as PEM text, for the TLS tests. Both public
 * functions go through Make, which creates a new key, fills in the certificate and signs it with
 * the issuer's key, or with its own when there is no issuer. An issuer is passed as PEM and parsed
 * again for each certificate, so no OpenSSL object outlives a call.
 */
#include "net/test_certs.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

#include <memory>
#include <stdexcept>

namespace net_test {

namespace {

struct Free {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(X509* p) const { X509_free(p); }
  void operator()(BIO* p) const { BIO_free(p); }
};
template <class T>
using Own = std::unique_ptr<T, Free>;

std::string ToPem(BIO* bio) {
  // The data stays in the BIO's buffer and has no terminating zero, so it is copied by length
  // while the BIO is alive.
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<size_t>(n));
}

Own<EVP_PKEY> ReadKey(const std::string& pem) {
  Own<BIO> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  return Own<EVP_PKEY>(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
}

Own<X509> ReadCert(const std::string& pem) {
  Own<BIO> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  return Own<X509>(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) throw std::runtime_error("bad certificate extension");
  // X509_add_ext stores a copy, so the extension made here still has to be freed.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

Pem Make(const std::string& cn, const std::string& san, bool ca, const Pem* issuer) {
  static long serial = 1;
  Own<EVP_PKEY> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  Own<X509> cert(X509_new());
  // The field counts from zero: 2 means version 3, the one that allows extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
  Own<X509> issuerCert = issuer ? ReadCert(issuer->cert) : nullptr;
  Own<EVP_PKEY> issuerKey = issuer ? ReadKey(issuer->key) : nullptr;
  X509* signerCert = issuer ? issuerCert.get() : cert.get();
  // For a self-signed certificate this reads its own subject, which must therefore be filled in by
  // now.
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signerCert));
  AddExtension(cert.get(), signerCert, NID_basic_constraints, ca ? "critical,CA:TRUE" : "CA:FALSE");
  if (!san.empty()) AddExtension(cert.get(), signerCert, NID_subject_alt_name, san.c_str());
  // Signing comes last because the signature covers everything set above.
  if (!X509_sign(cert.get(), issuer ? issuerKey.get() : key.get(), EVP_sha256()))
    throw std::runtime_error("cannot sign a test certificate");
  Pem out;
  Own<BIO> certBio(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509(certBio.get(), cert.get());
  out.cert = ToPem(certBio.get());
  Own<BIO> keyBio(BIO_new(BIO_s_mem()));
  PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  out.key = ToPem(keyBio.get());
  return out;
}

}  // namespace

Pem MakeCa(const std::string& commonName) { return Make(commonName, "", true, nullptr); }

Pem MakeServerCert(const std::string& host, const Pem* issuer) {
  in_addr addr{};
  std::string san = (inet_pton(AF_INET, host.c_str(), &addr) == 1 ? "IP:" : "DNS:") + host;
  return Make(host, san, false, issuer);
}

}  // namespace net_test
