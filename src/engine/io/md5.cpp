#include "engine/io/md5.h"
#include "engine/io/path_text.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace engine {

namespace {

struct EvpCtx {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~EvpCtx() { EVP_MD_CTX_free(ctx); }
};

std::string Hex(const unsigned char* d, unsigned n) {
  static const char* digits = "0123456789abcdef";
  std::string out(n * 2, '0');
  for (unsigned i = 0; i < n; ++i) {
    out[2 * i] = digits[d[i] >> 4];
    out[2 * i + 1] = digits[d[i] & 15];
  }
  return out;
}

std::string Finish(EVP_MD_CTX* ctx) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned len = 0;
  if (EVP_DigestFinal_ex(ctx, digest, &len) != 1) throw std::runtime_error("EVP_DigestFinal_ex failed");
  return Hex(digest, len);
}

}  // namespace

std::string Md5Hex(std::string_view bytes) {
  EvpCtx c;
  if (!c.ctx || EVP_DigestInit_ex(c.ctx, EVP_md5(), nullptr) != 1 ||
      EVP_DigestUpdate(c.ctx, bytes.data(), bytes.size()) != 1)
    throw std::runtime_error("EVP md5 failed");
  return Finish(c.ctx);
}

std::string Md5File(const std::string& path) {
  RequireNoZeroByte("md5", path);
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
  EvpCtx c;
  if (!c.ctx || EVP_DigestInit_ex(c.ctx, EVP_md5(), nullptr) != 1) throw std::runtime_error("EVP md5 failed");
  std::setvbuf(f.get(), nullptr, _IONBF, 0);  // read straight into the block, no second copy
  thread_local std::vector<unsigned char> block(64 * 1024);
  size_t n;
  while ((n = std::fread(block.data(), 1, block.size(), f.get())) > 0) {
    if (EVP_DigestUpdate(c.ctx, block.data(), n) != 1) throw std::runtime_error("EVP md5 failed");
  }
  if (std::ferror(f.get())) throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
  return Finish(c.ctx);
}

struct Md5Stream::Ctx {
  EvpCtx c;
  bool finished = false;  // a finished EVP context must not be fed or finished again
};

Md5Stream::Md5Stream() : ctx_(std::make_unique<Ctx>()) {
  if (!ctx_->c.ctx || EVP_DigestInit_ex(ctx_->c.ctx, EVP_md5(), nullptr) != 1)
    throw std::runtime_error("EVP md5 failed");
}

Md5Stream::~Md5Stream() = default;

void Md5Stream::Update(const void* data, size_t n) {
  if (ctx_->finished) throw std::logic_error("Md5Stream fed after Finish");
  if (EVP_DigestUpdate(ctx_->c.ctx, data, n) != 1) throw std::runtime_error("EVP md5 failed");
}

std::string Md5Stream::Finish() {
  if (ctx_->finished) throw std::logic_error("Md5Stream finished twice");
  ctx_->finished = true;
  return engine::Finish(ctx_->c.ctx);
}

}  // namespace engine
