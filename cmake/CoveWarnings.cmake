# Warning flags for the project's own targets (third-party headers come in as SYSTEM).
add_library(cove_warnings INTERFACE)
target_compile_options(cove_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter)
if(COVE_WERROR)
  target_compile_options(cove_warnings INTERFACE -Werror)
endif()

# Test, fuzz-smoke and benchmark programs keep line tables only (-g1) in RelWithDebInfo: full
# debug info of their template-heavy sources (gtest, the Lua binder) doubled their compile
# time, and a failing test's backtrace still has files and lines. The libraries and the cove
# program keep full debug info.
add_library(cove_light_debug_info INTERFACE)
target_compile_options(cove_light_debug_info INTERFACE $<$<CONFIG:RelWithDebInfo>:-g1>)
