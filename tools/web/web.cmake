# The browser build's libraries: the ones tools/web.sh built from Debian's sources into
# JANKEN_WEB_PREFIX, and the header-only ones shared with the desktop through JANKEN_WEB_HOST_INCLUDE.
# Defines the same targets the desktop build finds, so the rest of the build is the same.
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(box2d REQUIRED CONFIG)
find_package(Vorbis REQUIRED CONFIG)

add_library(janken_web_host_headers INTERFACE)
target_include_directories(janken_web_host_headers SYSTEM INTERFACE ${JANKEN_WEB_HOST_INCLUDE})
# Boost 1.74's Asio still names std::result_of, which libc++ drops in C++20 unless asked.
target_compile_definitions(janken_web_host_headers INTERFACE _LIBCPP_ENABLE_CXX20_REMOVED_TYPE_TRAITS)
add_library(nlohmann_json::nlohmann_json ALIAS janken_web_host_headers)
add_library(Boost::headers ALIAS janken_web_host_headers)
add_library(Threads::Threads INTERFACE IMPORTED)
add_library(PkgConfig::VORBISFILE INTERFACE IMPORTED)
target_link_libraries(PkgConfig::VORBISFILE INTERFACE Vorbis::vorbisfile)

# <coroutine> for a libc++ that has only the experimental one.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/tools/web/include)
add_compile_options(-Wno-deprecated-experimental-coroutine)
