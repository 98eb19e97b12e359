# Warning flags for the project's own targets (third-party headers come in as SYSTEM).
add_library(cove_warnings INTERFACE)
target_compile_options(cove_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter)
if(COVE_WERROR)
  target_compile_options(cove_warnings INTERFACE -Werror)
endif()
