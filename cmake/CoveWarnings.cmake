# Warning flags for the project's own targets (third-party headers come in as SYSTEM).
add_library(cove_warnings INTERFACE)
target_compile_options(cove_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter)
if(COVE_WERROR)
  target_compile_options(cove_warnings INTERFACE -Werror)
endif()

# Test, fuzz-smoke and benchmark programs keep line tables only (-g1) in RelWithDebInfo: full
# debug info of their template-heavy sources (gtest, the Lua binder) doubled their compile
# time, and a failing test's backtrace still has files and lines.
add_library(cove_light_debug_info INTERFACE)
target_compile_options(cove_light_debug_info INTERFACE $<$<CONFIG:RelWithDebInfo>:-g1>)

# The libraries and the cove program too, unless COVE_FULL_DEBUG_INFO=ON: full debug info
# cost a quarter of their compile time (a seventh of a clean build), and in optimised code
# most variables show as "optimised out" anyway. Backtraces keep files and lines; to step
# through code with its variables, `./cove test --debug` builds -O0 with full debug info in
# build-debug/.
option(COVE_FULL_DEBUG_INFO "Full debug info (-g) for the libraries and programs in RelWithDebInfo" OFF)
if(NOT COVE_FULL_DEBUG_INFO)
  add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)
endif()
