#pragma once
// The notification interfaces of the app framework: messages, commands, views, controller.
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tessel {

// A message body is any value or none (an empty std::any).
using Body = std::any;
// The body's text form: strings as they are, numbers in decimal, "null" for none.
std::string BodyText(const Body& body);

class IMessage {
 public:
  virtual ~IMessage() = default;
  virtual const std::string& Name() const = 0;
  virtual const Body& GetBody() const = 0;
  virtual void SetBody(Body body) = 0;
  virtual const std::string* Type() const = 0;  // null: no sub-type
  virtual void SetType(std::string type) = 0;
  virtual std::string ToString() const = 0;
};

class ICommand {
 public:
  virtual ~ICommand() = default;
  virtual void Execute(IMessage& message) = 0;
};

class IView {
 public:
  virtual ~IView() = default;
  virtual void OnMessage(IMessage& message) = 0;
};

// A command "type": makes a fresh command instance for each dispatch.
using CommandType = std::function<std::unique_ptr<ICommand>()>;
template <class T>
CommandType CommandTypeOf() {
  return [] { return std::make_unique<T>(); };
}

class IController {
 public:
  virtual ~IController() = default;
  virtual void RegisterCommand(const std::string& messageName, CommandType commandType) = 0;
  virtual void RegisterViewCommand(IView* view, const std::vector<std::string>& commandNames) = 0;
  virtual void ExecuteCommand(IMessage& message) = 0;
  virtual void RemoveCommand(const std::string& messageName) = 0;
  virtual void RemoveViewCommand(IView* view, const std::vector<std::string>& commandNames) = 0;
  virtual bool HasCommand(const std::string& messageName) const = 0;
};

}  // namespace Tessel
