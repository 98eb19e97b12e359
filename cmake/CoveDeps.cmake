# Every dependency is a Debian package (scripts/deps.sh). Nothing is downloaded here.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json REQUIRED)
# The fast JSON reader beside the object model (engine/io/json_text.h).
find_package(simdjson REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(CLI11 REQUIRED)
find_package(glm REQUIRED)
find_package(Freetype REQUIRED)
find_package(Iconv REQUIRED)
find_package(httplib QUIET)
# The game's protocols: libprotobuf (descriptor sets, dynamic messages) and protoc, which
# compiles a content tree's .proto files when it is packed.
find_package(Protobuf REQUIRED)
# Linked statically where Debian ships the archive (libprotobuf-dev does): every run paid the
# shared library's six thousand symbol relocations at its start, also the runs that never
# speak to a game server.
find_library(COVE_PROTOBUF_STATIC NAMES libprotobuf.a)
if(COVE_PROTOBUF_STATIC)
  find_package(ZLIB REQUIRED)
  set_target_properties(protobuf::libprotobuf PROPERTIES IMPORTED_LOCATION "${COVE_PROTOBUF_STATIC}"
    IMPORTED_LOCATION_RELEASE "${COVE_PROTOBUF_STATIC}" IMPORTED_LOCATION_DEBUG "${COVE_PROTOBUF_STATIC}")
  set_property(TARGET protobuf::libprotobuf APPEND PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
endif()
# Debian ships cpp-httplib as a compiled library (with TLS and compression switched on) and a
# pkg-config file but no CMake package; its defines must reach every file that includes it.
if(NOT TARGET httplib::httplib)
  pkg_check_modules(CPPHTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  add_library(httplib::httplib ALIAS PkgConfig::CPPHTTPLIB)
endif()
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
# libasound: only to send its messages to the log instead of stderr (engine/audio/alsa_messages.cpp).
pkg_check_modules(ALSA QUIET IMPORTED_TARGET alsa)

# The scripts' runtime (-DCOVE_LUA=luajit, the default, or 5.4; README "The Lua runtime") and
# its native modules, linked statically (faster calls than the shared library). LuaJIT is
# Debian's libluajit-5.1-dev: the Debian security team patches it (the OpenResty branch,
# libluajit2-5.1-dev, conflicts with it and is an older snapshot without those fixes); its
# `bit` is built in, lpeg is Debian's 5.1 build.
set(COVE_LUA "luajit" CACHE STRING "The Lua runtime the scripts run on: luajit or 5.4")
set_property(CACHE COVE_LUA PROPERTY STRINGS luajit 5.4)
if(COVE_LUA STREQUAL "luajit")
  find_path(COVE_LUAJIT_INCLUDE_DIR luajit.h PATH_SUFFIXES luajit-2.1 REQUIRED)
  find_library(COVE_LUAJIT_STATIC NAMES libluajit-5.1.a REQUIRED)
  find_library(COVE_LUA51_LPEG_STATIC NAMES liblua5.1-lpeg.a REQUIRED)
  set(LUA_INCLUDE_DIR ${COVE_LUAJIT_INCLUDE_DIR})
  set(COVE_LUA_LIBRARIES ${COVE_LUA51_LPEG_STATIC} ${COVE_LUAJIT_STATIC})
  set(COVE_LUA_CJSON_NAME liblua5.1-cjson.a)
elseif(COVE_LUA STREQUAL "5.4")
  find_path(LUA_INCLUDE_DIR lua.h PATH_SUFFIXES lua5.4 REQUIRED)
  find_library(LUA_STATIC NAMES liblua5.4.a REQUIRED)
  find_library(LUA_LPEG_STATIC NAMES liblua5.4-lpeg.a REQUIRED)
  find_library(LUA_BITOP_STATIC NAMES liblua5.4-bitop.a REQUIRED)
  set(COVE_LUA_LIBRARIES ${LUA_LPEG_STATIC} ${LUA_BITOP_STATIC} ${LUA_STATIC})
  set(COVE_LUA_CJSON_NAME liblua5.4-cjson.a)
else()
  message(FATAL_ERROR "COVE_LUA must be 5.4 or luajit, not '${COVE_LUA}'")
endif()
message(STATUS "Lua runtime: ${COVE_LUA}")
# The scripts' cjson is our own (src/lua/json_module.cpp, over RapidJSON's reader); Debian's
# lua-cjson for the same runtime is only the anchor its benchmark runs beside.
find_library(LUA_CJSON_STATIC_${COVE_LUA} NAMES ${COVE_LUA_CJSON_NAME})
set(LUA_CJSON_STATIC ${LUA_CJSON_STATIC_${COVE_LUA}})
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/reader.h REQUIRED)
add_library(cove_lua_runtime INTERFACE)
target_include_directories(cove_lua_runtime SYSTEM INTERFACE ${LUA_INCLUDE_DIR} ${RAPIDJSON_INCLUDE_DIR})
target_link_libraries(cove_lua_runtime INTERFACE ${COVE_LUA_LIBRARIES} m dl)

# Header-only libraries from Debian: stb (stb_image, stb_image_write), tweeny, cpp-httplib.
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
find_path(TWEENY_INCLUDE_DIR tweeny.h PATH_SUFFIXES tweeny)
find_path(HTTPLIB_INCLUDE_DIR httplib.h REQUIRED)
find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)  # standalone asio (libasio-dev): the network thread
add_library(cove_thirdparty_headers INTERFACE)
target_include_directories(cove_thirdparty_headers SYSTEM INTERFACE ${STB_INCLUDE_DIR} ${HTTPLIB_INCLUDE_DIR})
if(TWEENY_INCLUDE_DIR)
  target_include_directories(cove_thirdparty_headers SYSTEM INTERFACE ${TWEENY_INCLUDE_DIR})
endif()
find_library(STB_LIB NAMES stb REQUIRED)
target_link_libraries(cove_thirdparty_headers INTERFACE ${STB_LIB})
