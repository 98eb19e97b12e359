#pragma once
// A content tree's protocols: the .proto files below SRC/net/, compiled by protoc into one
// descriptor set with its imports (net/protocols.pb), which the scripts load with
// tdr.LoadProtocols("net/protocols.pb").
#include <filesystem>
#include <string>
#include <vector>

namespace pack {

inline constexpr const char* kProtocolsFile = "net/protocols.pb";

// The .proto files of SRC/net/, sorted by name; none when the tree has no protocols.
std::vector<std::filesystem::path> ProtocolFiles(const std::filesystem::path& src);
// What protoc's output depends on besides those files: the protoc that PATH finds (its
// path, size and time), for the pack cache; empty when there is none.
std::string ProtocIdentity();

// False with the reason (protoc's own message, or that protoc is missing). `bytes` stays
// empty when the tree has no .proto files.
bool CompileProtocols(const std::filesystem::path& src, std::string& bytes, std::string& error);

}  // namespace pack
