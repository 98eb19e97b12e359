/*
 * Loads Ed25519 keys from PEM, signs with a private key and checks signatures against a set of
 * public ones. The static factories parse and check the key type before they call a private
 * constructor, so the other methods can count on usable keys. OpenSSL objects sit in unique_ptrs,
 * which free them on every early return. OpenSSL reports its reasons through an error queue kept
 * per thread, so the factories clear it before parsing; otherwise an older failure could be given
 * as the cause.
 */
#include "engine/io/ed25519.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include "engine/io/files.h"

namespace engine {

namespace {

// OpenSSL objects have to go back through their own free functions, not delete; this and the two
// deleters below tell unique_ptr so.
struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};
using Bio = std::unique_ptr<BIO, BioFree>;
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

// OpenSSL's reason for the last failure of this thread (its queue emptied), or `fallback`.
std::string OpenSslReason(const char* fallback) {
  // Read before the queue is cleared, which would lose it. Zero means OpenSSL recorded nothing,
  // and the fallback is used.
  unsigned long code = ERR_peek_last_error();
  ERR_clear_error();
  if (code == 0) return fallback;
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

// Refuses to ask for a passphrase: an encrypted key would otherwise prompt on the terminal
// (or hang a build with no one at it).
int NoPassphrase(char*, int, int, void*) { return -1; }

}  // namespace

struct Ed25519PrivateKey::Key {
  Pkey pkey;
};

struct Ed25519PublicKeys::Keys {
  std::vector<Pkey> keys;
};

Ed25519PrivateKey::Ed25519PrivateKey(std::unique_ptr<Key> key) : key_(std::move(key)) {}
// Defaulted here rather than in the header because unique_ptr needs the complete Key to delete it.
Ed25519PrivateKey::~Ed25519PrivateKey() = default;

std::unique_ptr<Ed25519PrivateKey> Ed25519PrivateKey::FromPemFile(const std::filesystem::path& file,
                                                                  std::string& error) {
  std::string pem;
  if (!ReadFile(file.string(), pem, &error)) return nullptr;
  ERR_clear_error();
  // The BIO reads the string in place without copying, so `pem` must stay untouched until parsing
  // is over.
  Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  Pkey pkey(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, NoPassphrase, nullptr) : nullptr);
  // The PEM text is secret: wipe the copy before it goes back to the allocator.
  OPENSSL_cleanse(pem.data(), pem.size());
  // Tested only after the wipe, so a key that fails to parse is wiped from `pem` too.
  if (!pkey) {
    error = file.string() + " is not a usable PEM private key (" + OpenSslReason("no key in it") +
            "; an encrypted key is not supported)";
    return nullptr;
  }
  if (EVP_PKEY_get_id(pkey.get()) != EVP_PKEY_ED25519) {
    error = file.string() + " is not an Ed25519 key (make one with: openssl genpkey -algorithm ed25519)";
    return nullptr;
  }
  auto key = std::make_unique<Key>();
  key->pkey = std::move(pkey);
  // make_unique cannot reach the private constructor, hence the plain new.
  return std::unique_ptr<Ed25519PrivateKey>(new Ed25519PrivateKey(std::move(key)));
}

std::string Ed25519PrivateKey::Sign(std::string_view message, std::string& error) const {
  MdCtx ctx(EVP_MD_CTX_new());
  std::string sig(kEd25519SignatureSize, '\0');
  size_t len = sig.size();
  // No digest is named because Ed25519 does its own hashing and takes the whole message in one
  // call. `len` goes in as the buffer's capacity and comes back as the bytes written.
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_->pkey.get()) != 1 ||
      EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &len,
                     reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1 ||
      len != kEd25519SignatureSize) {
    error = "cannot sign: " + OpenSslReason("signing failed");
    return {};
  }
  return sig;
}

std::string Ed25519PrivateKey::PublicPem() const {
  Bio bio(BIO_new(BIO_s_mem()));
  if (!bio || PEM_write_bio_PUBKEY(bio.get(), key_->pkey.get()) != 1) return {};
  char* data = nullptr;
  // `data` points into the BIO's own memory, so the text is copied into the result before the BIO
  // is freed.
  long n = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<size_t>(n));
}

Ed25519PublicKeys::Ed25519PublicKeys(std::unique_ptr<Keys> keys) : keys_(std::move(keys)) {}
Ed25519PublicKeys::~Ed25519PublicKeys() = default;

std::unique_ptr<Ed25519PublicKeys> Ed25519PublicKeys::FromPem(std::string_view pem, std::string& error) {
  // Besides bounding the work, this keeps the int cast of each block's length below from
  // overflowing.
  if (pem.size() > kMaxPemBytes) {
    error = "the key file is " + std::to_string(pem.size()) + " bytes, more than a key file holds (" +
            std::to_string(kMaxPemBytes) + ")";
    return nullptr;
  }
  static constexpr std::string_view kBegin = "-----BEGIN PUBLIC KEY-----";
  auto keys = std::make_unique<Keys>();
  ERR_clear_error();
  // The search goes on just past the last BEGIN marker, so text around the blocks is ignored. Each
  // BIO spans the rest of the input, but the PEM reader stops at the first block's end.
  for (size_t at = pem.find(kBegin); at != std::string_view::npos; at = pem.find(kBegin, at + kBegin.size())) {
    // Checked before parsing: 16 keys are accepted, and a seventeenth marker refuses the whole
    // input.
    if (keys->keys.size() == kMaxKeys) {
      error = "the key file holds more than " + std::to_string(kMaxKeys) + " keys";
      return nullptr;
    }
    const std::string_view rest = pem.substr(at);
    Bio bio(BIO_new_mem_buf(rest.data(), static_cast<int>(rest.size())));
    Pkey key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, NoPassphrase, nullptr) : nullptr);
    // Counted from 1; the key is not in the list yet, so the first one is "key 1".
    const std::string which = "key " + std::to_string(keys->keys.size() + 1);
    if (!key) {
      error = which + " is not a PEM public key (" + OpenSslReason("malformed") + ")";
      return nullptr;
    }
    if (EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
      error = which + " is not an Ed25519 key";
      return nullptr;
    }
    keys->keys.push_back(std::move(key));
  }
  // Empty input ends here as well, so an object that exists holds at least one key.
  if (keys->keys.empty()) {
    error = "no \"" + std::string(kBegin) + "\" block in it";
    return nullptr;
  }
  return std::unique_ptr<Ed25519PublicKeys>(new Ed25519PublicKeys(std::move(keys)));
}

size_t Ed25519PublicKeys::Count() const { return keys_->keys.size(); }

std::string Ed25519PublicKeys::Verify(std::string_view message, std::string_view signature) const {
  if (signature.size() != kEd25519SignatureSize)
    return "it is " + std::to_string(signature.size()) + " bytes, not " + std::to_string(kEd25519SignatureSize);
  for (const Pkey& key : keys_->keys) {
    // A new context for each key, as initialising one binds it to that key.
    MdCtx ctx(EVP_MD_CTX_new());
    // Only 1 means the signature matched. Zero and negative results both move on to the next key,
    // so an OpenSSL error is never taken for a match.
    if (ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
        EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                         reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1)
      return {};
  }
  ERR_clear_error();
  return keys_->keys.size() == 1
             ? "made with another key, or over other bytes"
             : "made with none of the " + std::to_string(keys_->keys.size()) + " trusted keys, or over other bytes";
}

}  // namespace engine
