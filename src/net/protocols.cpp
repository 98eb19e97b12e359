/*
 * Keeps a growing set of protobuf file descriptors and makes messages from them at run time. Load
 * reads a file and passes its bytes to Add, which merges them with the files already held, builds
 * a fresh pool and swaps it in. Find and Scratch then work on the current pool, so descriptors and
 * messages obtained earlier are invalid after a successful Add.
 */
#include "net/protocols.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/stubs/logging.h>

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "engine/core/log.h"
#include "engine/io/files.h"

namespace net {

namespace gp = google::protobuf;

namespace {

// The library's own complaints go to the engine log, not to standard error.
void RouteProtobufLog() {
  // The log handler is global to the process, so it is installed once however many Protocols
  // objects exist.
  static std::once_flag once;
  std::call_once(once, [] {
    gp::SetLogHandler([](gp::LogLevel level, const char* file, int line, const std::string& message) {
      if (level >= gp::LOGLEVEL_ERROR)
        engine::Log::Errorf("protobuf: {} ({}:{})", message, file, line);
      else
        engine::Log::Warningf("protobuf: {}", message);
    });
  });
}

class Collector : public gp::DescriptorPool::ErrorCollector {
 public:
  void AddError(const std::string& file, const std::string& element, const gp::Message*, ErrorLocation,
                const std::string& message) override {
    // Keeps the first error only, since later ones often just follow from it.
    if (first.empty()) first = file + ": " + (element.empty() ? "" : element + ": ") + message;
  }
  std::string first;
};

}  // namespace

Protocols::Protocols()
    : pool_(std::make_unique<gp::DescriptorPool>()),
      factory_(std::make_unique<gp::DynamicMessageFactory>(pool_.get())) {
  RouteProtobufLog();
}

Protocols::~Protocols() {
  scratch_.clear();  // before the factory whose prototypes they came from
}

bool Protocols::Load(const std::string& path, std::string& error) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = "cannot read " + path + ": " + ec.message();
    return false;
  }
  // Checked before reading, so an oversized file is never brought into memory.
  if (size > kMaxDescriptorSet) {
    error = path + ": " + std::to_string(size) + " bytes, over the limit of " + std::to_string(kMaxDescriptorSet);
    return false;
  }
  std::string bytes;
  if (!engine::ReadFile(path, bytes, &error)) return false;
  return Add(bytes, path, error);
}

bool Protocols::Add(const std::string& bytes, const std::string& origin, std::string& error) {
  gp::FileDescriptorSet set;
  if (bytes.size() > kMaxDescriptorSet || !set.ParseFromString(bytes)) {
    error = origin + ": not a descriptor set (protoc --descriptor_set_out --include_imports writes one)";
    return false;
  }
  // A new pool with what was loaded and the new files: it replaces the old one only when
  // every file builds, so a set that cannot load leaves the protocols as they were.
  std::vector<gp::FileDescriptorProto> files = files_;
  // Two sets written with their imports often share a file; the second identical copy is skipped
  // by name and content. The same test covers a name repeated within one set.
  for (const gp::FileDescriptorProto& file : set.file()) {
    auto same = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.name() == file.name(); });
    if (same == files.end()) {
      files.push_back(file);
    } else if (same->SerializeAsString() != file.SerializeAsString()) {
      error = origin + ": " + file.name() + " is already loaded with other content";
      return false;
    }
  }
  auto pool = std::make_unique<gp::DescriptorPool>();
  // The pool needs a file's imports built before the file itself, so the order of `files` matters
  // and new ones go at the end.
  for (const gp::FileDescriptorProto& file : files) {
    Collector errors;
    if (!pool->BuildFileCollectingErrors(file, &errors)) {
      error = origin + ": " + errors.first;
      return false;
    }
  }
  // Order matters: messages go before the factory that made them, and the old factory goes while
  // its pool still exists. Moving `pool` keeps its address, so the new factory's pointer stays
  // valid.
  scratch_.clear();
  factory_ = std::make_unique<gp::DynamicMessageFactory>(pool.get());
  pool_ = std::move(pool);
  files_ = std::move(files);
  return true;
}

size_t Protocols::fileCount() const { return files_.size(); }

const gp::Descriptor* Protocols::Find(const std::string& fullName) const {
  return pool_->FindMessageTypeByName(fullName);
}

// Returns the same object for the same type, so a second call wipes what the first caller put
// there.
gp::Message& Protocols::Scratch(const gp::Descriptor* type) {
  auto& m = scratch_[type];
  if (!m) m.reset(factory_->GetPrototype(type)->New());
  m->Clear();
  return *m;
}

}  // namespace net
