#pragma once
// The game's protocols for one Lua state: protobuf descriptor sets (as `protoc
// --descriptor_set_out --include_imports` writes them) loaded into one pool, and the
// messages made from them, by full type name ("demo.LoginRequest").
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace google::protobuf {
class Descriptor;
class DescriptorPool;
class DynamicMessageFactory;
class FileDescriptorProto;
class Message;
}  // namespace google::protobuf

namespace net {

class Protocols {
 public:
  Protocols();
  ~Protocols();

  // Largest descriptor-set file and largest message decoded or encoded, in bytes.
  static constexpr size_t kMaxDescriptorSet = 16 * 1024 * 1024;
  static constexpr size_t kMaxMessage = 64 * 1024 * 1024;
  // Deepest nesting of messages (and of tables) read or written.
  static constexpr int kMaxDepth = 64;

  // Adds the files of a descriptor set; false with the reason. A file already loaded is
  // skipped when it is the same and refused when it differs; nothing is added on failure.
  bool Load(const std::string& path, std::string& error);
  // The same for a descriptor set's bytes; `origin` names them in the error.
  bool Add(const std::string& bytes, const std::string& origin, std::string& error);
  size_t fileCount() const;

  // The type, or null when no loaded file defines it.
  const google::protobuf::Descriptor* Find(const std::string& fullName) const;
  // An empty message of the type, made once and cleared for every use (the main thread's).
  google::protobuf::Message& Scratch(const google::protobuf::Descriptor* type);

 private:
  std::unique_ptr<google::protobuf::DescriptorPool> pool_;
  std::unique_ptr<google::protobuf::DynamicMessageFactory> factory_;
  std::unordered_map<const google::protobuf::Descriptor*, std::unique_ptr<google::protobuf::Message>> scratch_;
  std::vector<google::protobuf::FileDescriptorProto> files_;  // every file loaded, in build order
};

}  // namespace net
