# One static library per layer and subsystem, and a build-time check that each uses only the
# folders it may (README, "Architecture").
#
# Why a check and not only link lists: every folder's headers sit below the one include root
# src/ (includes read "update/game_manager.h"), and a static library's missing symbols are
# resolved by whatever the final program links, so neither the include path nor the link list
# alone refuses an upward dependency. The check does: before a library compiles, every
# #include "<folder>/..." in its folder is compared with the folders it may use (itself and
# its DEPS, transitively); anything else fails the build with the file and line.
# (Angle-bracket includes are libraries and are not checked.)

set(COVE_LAYER_FOLDERS engine lua framework update assets ui richtext sound sdk scheduling datatools
    match net shell app pack serve game_server)
set(COVE_LAYER_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/CoveCheckIncludes.cmake)

# cove_library(NAME DIR dir [DEPS names...] [INCLUDES names...] [PUBLIC libs...] [PRIVATE libs...]
#              [EXCLUDE files...])
#   Target cove_<NAME> from every .cpp below DIR (globbed: a new file needs no edit), linking
#   cove_<dep> for each DEPS entry. An empty folder still gets its target, so others can link it.
#   INCLUDES narrows what its files may include to those folders (and its own): a library that
#   links the whole shell but should only speak to its front (the app: shell and the tools).
function(cove_library name)
  cmake_parse_arguments(A "" "DIR" "DEPS;INCLUDES;PUBLIC;PRIVATE;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${A_DIR}/*.cpp)
  set(checked ${sources})  # an excluded file (the app's main.cpp) still keeps its folder's rule
  if(A_EXCLUDE)
    list(REMOVE_ITEM sources ${A_EXCLUDE})
  endif()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${A_DIR}/*.h)
  if(NOT sources)
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/cove_${name}_empty.cpp)
    file(WRITE ${sources} "// ${A_DIR} has no sources yet\n")
  endif()
  add_library(cove_${name} STATIC ${sources})
  target_link_libraries(cove_${name} PRIVATE cove_warnings ${A_PRIVATE} PUBLIC ${A_PUBLIC})
  foreach(dep IN LISTS A_DEPS)
    target_link_libraries(cove_${name} PUBLIC cove_${dep})
  endforeach()

  # Folders this library may include from: its own and its dependencies', transitively.
  set(allowed ${name})
  foreach(dep IN LISTS A_DEPS)
    get_property(dep_allowed GLOBAL PROPERTY COVE_ALLOWED_${dep})
    list(APPEND allowed ${dep} ${dep_allowed})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set_property(GLOBAL PROPERTY COVE_ALLOWED_${name} ${allowed})
  if(A_INCLUDES)
    set(allowed ${name} ${A_INCLUDES})
  endif()
  cove_check_includes(cove_${name} "${checked};${headers}" "${allowed}")
endfunction()

# Adds the include check to TARGET over FILES: only folders in ALLOWED (of the known ones).
function(cove_check_includes target files allowed)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_includes.stamp)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_includes.files)
  string(REPLACE ";" "\n" lines "${files}")
  file(WRITE ${list_file} "${lines}\n")
  string(REPLACE ";" "," allowed_csv "${allowed}")
  string(REPLACE ";" "," known_csv "${COVE_LAYER_FOLDERS}")
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFILES=${list_file} -DALLOWED=${allowed_csv} -DKNOWN=${known_csv}
            -DTARGET=${target} -DSTAMP=${stamp} -P ${COVE_LAYER_CHECK_SCRIPT}
    DEPENDS ${files} ${COVE_LAYER_CHECK_SCRIPT}
    COMMENT "Checking the includes of ${target}"
    VERBATIM)
  add_custom_target(${target}_includes DEPENDS ${stamp})
  if(TARGET ${target})
    add_dependencies(${target} ${target}_includes)
  endif()
endfunction()
