// Data-tool classes the scripts use: the xorshift generator KvRand (with its shared
// instance) and KvUtil's random-number group. The JSON tool and cursor are C++ only.
#include "datatools/kv_rand.h"
#include "datatools/kv_util_random.h"
#include "lua/binder.h"

namespace lua::bind {

namespace {
// The shared instance goes out as a pointer: a reference to a copyable class would be copied
// and the scripts would seed a copy.
KvRand* SharedRand() { return &KvRand::Instance(); }
}  // namespace

void Datatools(State& state) {
  Class<KvRand>(state, "KvRand")
      .Constructor<>()
      .StaticProperty<&SharedRand>("Instance")
      .Field<&KvRand::x>("x")
      .Field<&KvRand::y>("y")
      .Field<&KvRand::z>("z")
      .Field<&KvRand::w>("w")
      .Method<&KvRand::SetSeed>("SetSeed")
      .Method<&KvRand::Get>("Get")
      .Method<&KvRand::GetFloat>("GetFloat")
      .Static<&KvRand::GetFloatFromInt>("GetFloatFromInt")
      .Static<&KvRand::GetByteFromInt>("GetByteFromInt");

  StaticClass(state, "KvUtil")
      .StaticField<&KvUtil::SR_A>("SR_A")
      .StaticField<&KvUtil::SR_C>("SR_C")
      .StaticField<&KvUtil::SR_M>("SR_M")
      .StaticField<&KvUtil::Xn>("Xn")
      .Static<&KvUtil::InitRandom>("InitRandom")
      .Static<&KvUtil::l_Random>("l_Random")
      .Static<&KvUtil::int_Random>("int_Random")
      .Static<&KvUtil::s_Random>("s_Random")
      .Static<&KvUtil::setSeed>("setSeed")
      .Static<&KvUtil::RangedRandom>("RangedRandom")
      .Static<&KvUtil::RangedRandomInt>("RangedRandomInt")
      .Static<&KvUtil::Range>("Range")
      .Static<&KvUtil::Vec3ConvertVec2>("Vec3ConvertVec2")
      .Static<&KvUtil::Vec2ConvertVec3>("Vec2ConvertVec3");
}

}  // namespace lua::bind
