#pragma once
// A content tree's protocols: the .proto files below SRC/net/, compiled by protoc into one
// descriptor set with its imports (net/protocols.pb), which the scripts load with
// tdr.LoadProtocols("net/protocols.pb").
#include <filesystem>
#include <string>

namespace pack {

inline constexpr const char* kProtocolsFile = "net/protocols.pb";

// False with the reason (protoc's own message, or that protoc is missing). `bytes` stays
// empty when the tree has no .proto files.
bool CompileProtocols(const std::filesystem::path& src, std::string& bytes, std::string& error);

}  // namespace pack
