if(COVE_ASAN AND COVE_TSAN)
  message(FATAL_ERROR "COVE_ASAN and COVE_TSAN cannot be combined")
endif()
if(COVE_ASAN)
  # Undefined behaviour ends the process: otherwise a report inside a passing test, or in a
  # cove child process a test runs, goes by unseen.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(COVE_TSAN)
  add_compile_options(-fsanitize=thread)
  add_link_options(-fsanitize=thread)
endif()
if(COVE_FUZZ)
  # Coverage instrumentation for everything the fuzz targets link.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined)
endif()
if((COVE_FUZZ OR COVE_ASAN) AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # clang 14's backend fails on the coroutine files when the undefined-behaviour sanitizer's
  # `function` check meets coverage counters; the flag must come after the sanitizer flags.
  add_compile_options(-fno-sanitize=function)
endif()
