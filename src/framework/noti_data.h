#pragma once
// What the download worker reports: a notification name and its parameter.
#include <string>

#include "framework/notification.h"

namespace Tessel {

class NotiData {
 public:
  NotiData(std::string name, Body param) : evName(std::move(name)), evParam(std::move(param)) {}
  std::string evName;
  Body evParam;
};

}  // namespace Tessel
