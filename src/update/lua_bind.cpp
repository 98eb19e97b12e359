// The private-chat group of KvUtil, as the scripts see it (the other KvUtil groups are bound
// by their own subsystems; a class bound in two places gets the members of both).
#include "lua/binder.h"
#include "update/kv_util_private_chat.h"

namespace lua::bind {

void Update(State& s) {
  StaticClass(s, "KvUtil")
      .Static<&KvUtil::ReadPrivateChat>("ReadPrivateChat")
      .Static<&KvUtil::SavePrivateChat>("SavePrivateChat");
}

}  // namespace lua::bind
