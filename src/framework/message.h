/*
 * Implements IMessage as a plain value holder: the name is fixed at construction, while body and
 * type can be replaced as the message passes from one receiver to the next.
 */
#pragma once
#include <optional>

#include "framework/notification.h"

namespace Tessel {

class Message : public IMessage {
 public:
  explicit Message(std::string name) : m_name(std::move(name)) {}
  Message(std::string name, Body body) : m_name(std::move(name)), m_body(std::move(body)) {}
  Message(std::string name, Body body, std::optional<std::string> type)
      : m_name(std::move(name)), m_type(std::move(type)), m_body(std::move(body)) {}

  std::string ToString() const override;
  const std::string& Name() const override { return m_name; }
  const Body& GetBody() const override { return m_body; }
  void SetBody(Body body) override { m_body = std::move(body); }
  // The pointer leads into m_type, so do not keep it past SetType or the message's life. An empty
  // string is still a type; null means none was set.
  const std::string* Type() const override { return m_type ? &*m_type : nullptr; }
  void SetType(std::string type) override { m_type = std::move(type); }

 private:
  std::string m_name;
  std::optional<std::string> m_type;
  Body m_body;
};

}  // namespace Tessel
