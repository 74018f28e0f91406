# The browser build's libraries: the ones tools/web.sh built from Debian's sources into
# JANKEN_WEB_PREFIX, and the header-only ones shared with the desktop through JANKEN_WEB_HOST_INCLUDE.
# Defines the same targets the desktop build finds, so the rest of the build is the same.
find_package(SDL2 REQUIRED CONFIG)
# SDL2_image decodes PNG with its own stb_image here, yet its package file still asks for libpng.
add_library(PNG::PNG INTERFACE IMPORTED)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(box2d REQUIRED CONFIG)
find_package(Vorbis REQUIRED CONFIG)
find_package(zstd REQUIRED CONFIG)
# Static builds name their targets "-static"; the game links the plain names.
foreach(lib SDL2_image SDL2_ttf)
  if(NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} INTERFACE IMPORTED)
    target_link_libraries(${lib}::${lib} INTERFACE ${lib}::${lib}-static)
  endif()
endforeach()

add_library(janken_web_host_headers INTERFACE)
target_include_directories(janken_web_host_headers SYSTEM INTERFACE ${JANKEN_WEB_HOST_INCLUDE})
# Boost 1.74's Asio still names std::result_of, which libc++ drops in C++20 unless asked.
target_compile_definitions(janken_web_host_headers INTERFACE _LIBCPP_ENABLE_CXX20_REMOVED_TYPE_TRAITS)
add_library(nlohmann_json::nlohmann_json ALIAS janken_web_host_headers)
add_library(Boost::headers ALIAS janken_web_host_headers)
add_library(Threads::Threads INTERFACE IMPORTED)
add_library(PkgConfig::VORBISFILE INTERFACE IMPORTED)
target_link_libraries(PkgConfig::VORBISFILE INTERFACE Vorbis::vorbisfile)
add_library(PkgConfig::ZSTD INTERFACE IMPORTED)
target_link_libraries(PkgConfig::ZSTD INTERFACE zstd::libzstd_static)

# <coroutine> for a libc++ that has only the experimental one.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/tools/web/include)
add_compile_options(-Wno-deprecated-experimental-coroutine)
# The game catches exceptions where the desktop does (a missing key in a stored file, a bad
# number): emscripten leaves catching off unless asked, and an exception that nothing catches
# ends the page's main loop without a word, so the page stops taking taps.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Coroutines hand over to each other by tail calls (symmetric transfer); current browsers have them.
add_compile_options(-mtail-call)
add_link_options(-mtail-call)

# The page's program: janken.js/.wasm and janken.data (the assets and the fonts, at the paths the
# desktop build reads them from). tools/web/index.html is the page.
function(janken_web_page target)
  set(fonts /usr/share/fonts/opentype/mplus)
  # "SHELL:" keeps CMake from merging the repeated option.
  set(preload "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets")
  # The fonts cut down to what the first screens show (tools/web.sh); the page writes the full
  # ones over them once they have arrived.
  foreach(font Mplus1-Black Mplus1-Bold Mplus2-Black Mplus2-Bold)
    list(APPEND preload "SHELL:--preload-file ${JANKEN_WEB_FIRST_FONTS}/${font}.otf@${fonts}/${font}.otf")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${JANKEN_WEB_FIRST_FONTS}/${font}.otf)
  endforeach()
  # What the page fetches after its first frame stays out (tools/web/arriving_later.txt).
  file(STRINGS ${CMAKE_SOURCE_DIR}/tools/web/arriving_later.txt later REGEX "^[^#]")
  foreach(pattern IN LISTS later)
    list(APPEND preload "SHELL:--exclude-file */assets/${pattern}")
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/arriving_later.txt)
  # A changed, added or removed asset makes janken.data again.
  file(GLOB_RECURSE assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${assets})
  set_target_properties(${target} PROPERTIES SUFFIX .js)
  target_link_options(${target} PRIVATE
    ${preload}
    "SHELL:--exclude-file *.md"
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/tools/web/pre.js"
    # SDL's device pixel ratio is the page's ratio in use (capped; tools/web/resolution.js).
    "SHELL:--js-library ${CMAKE_SOURCE_DIR}/tools/web/pixel_ratio.lib.js"
    -lidbfs.js
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=128MB
    -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=1
    # What the page calls into the game for (web.js, pre.js, the browser tests).
    -sEXPORTED_FUNCTIONS=@${CMAKE_SOURCE_DIR}/tools/web/exported_functions.json
    -sEXPORTED_RUNTIME_METHODS=ccall,FS,UTF8ToString
    # SDL2's own JavaScript calls these (audio resumes at the player's first key or tap).
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/tools/web/sdl_library_funcs.json
    -sENVIRONMENT=web)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    ${CMAKE_SOURCE_DIR}/tools/web/pre.js ${CMAKE_SOURCE_DIR}/tools/web/exported_functions.json
    ${CMAKE_SOURCE_DIR}/tools/web/pixel_ratio.lib.js)
endfunction()
