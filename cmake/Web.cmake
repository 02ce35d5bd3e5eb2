# The client for the browser, built with emscripten (emcmake cmake -S . -B build/web) against the libraries that
# scripts/setup --web builds from Debian's sources. Included by the top CMakeLists.txt in place of the desktop
# build.

if(NOT KT_WEB_SYSROOT)
  if(EXISTS ${CMAKE_SOURCE_DIR}/build/web-deps/current)
    file(READ ${CMAKE_SOURCE_DIR}/build/web-deps/current KT_WEB_SYSROOT)
    string(STRIP "${KT_WEB_SYSROOT}" KT_WEB_SYSROOT)
  endif()
endif()
if(NOT EXISTS "${KT_WEB_SYSROOT}/.kt-complete")
  message(FATAL_ERROR "the web libraries are missing: run scripts/setup --web (or set KT_WEB_SYSROOT)")
endif()
set(KT_WEB_SYSROOT ${KT_WEB_SYSROOT} CACHE PATH "the web libraries, built by scripts/web-deps")

# The header-only libraries from the system, without the rest of /usr/include (its C library is not this one).
set(KT_WEB_INCLUDE ${CMAKE_BINARY_DIR}/system-include)
file(MAKE_DIRECTORY ${KT_WEB_INCLUDE})
file(CREATE_LINK /usr/include/nlohmann ${KT_WEB_INCLUDE}/nlohmann SYMBOLIC)
file(CREATE_LINK /usr/include/stb ${KT_WEB_INCLUDE}/stb SYMBOLIC)

# The same settings as the libraries: no threads, C++ exceptions on (the inbound reader throws, the dispatcher
# catches). A different thread setting between the two links but fails at run time.
set(KT_WEB_FLAGS -fexceptions)
# The page is downloaded: code is optimised for size (the game's frame does not need more speed).
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  list(APPEND KT_WEB_FLAGS -Oz)
endif()
set(KT_WEB_WARNINGS -Wall -Wextra -Werror -Wno-deprecated-experimental-coroutine)

file(GLOB_RECURSE KT_WEB_GAME CONFIGURE_DEPENDS src/*.cpp)
# What the browser does itself, or that only a desktop has: sockets and HTTP on Boost, the window module's loader,
# the loopback sign-in listener and OpenSSL's keys (the page's are WebCrypto's), the desktop's file chooser,
# notifier and secret store, the desktop's main() and its part of the wiring.
list(FILTER KT_WEB_GAME EXCLUDE REGEX
  "src/(platform/(socketio/(BeastSocketIo|WebSocketCodec)|desktop/(BeastHttp|DesktopModule|DesktopFacebook|OAuthRedirectKeys|DesktopGallery|SecretServiceCredentials)|sdl/(DesktopEntry|DesktopNotifier)|web/.*)|app/(main(_web)?|Wiring(Desktop|Web)?|BackendChoice|FrameLoop))\\.cpp$")
file(GLOB KT_WEB_PLATFORM CONFIGURE_DEPENDS src/platform/web/*.cpp)

add_library(kt_web_game STATIC ${KT_WEB_GAME} ${KT_WEB_PLATFORM})
target_include_directories(kt_web_game PUBLIC src/platform/web/compat src ${CMAKE_BINARY_DIR}/generated
  ${KT_WEB_SYSROOT}/include ${KT_WEB_SYSROOT}/include/SDL2)
target_include_directories(kt_web_game SYSTEM PUBLIC ${KT_WEB_INCLUDE} ${KT_WEB_INCLUDE}/stb)
target_compile_options(kt_web_game PUBLIC ${KT_WEB_FLAGS} PRIVATE ${KT_WEB_WARNINGS})

set(KT_WEB_LIBS ${KT_WEB_SYSROOT}/lib/libSDL2_ttf.a ${KT_WEB_SYSROOT}/lib/libSDL2_mixer.a
  ${KT_WEB_SYSROOT}/lib/libSDL2.a ${KT_WEB_SYSROOT}/lib/libfreetype.a ${KT_WEB_SYSROOT}/lib/libpng16.a
  ${KT_WEB_SYSROOT}/lib/libjpeg.a ${KT_WEB_SYSROOT}/lib/libz.a)
# One face: the bold is drawn from it (as where a bold face is missing), which halves the fonts' download and
# leaves every character that a player's name may hold.
set(KT_WEB_FONTS /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)

add_executable(kalvo-tenri src/app/main_web.cpp src/app/Wiring.cpp src/app/WiringWeb.cpp)
set_target_properties(kalvo-tenri PROPERTIES OUTPUT_NAME index SUFFIX .html
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/play)
target_compile_options(kalvo-tenri PRIVATE ${KT_WEB_WARNINGS})
target_link_libraries(kalvo-tenri PRIVATE kt_web_game ${KT_WEB_LIBS})
file(WRITE ${CMAKE_BINARY_DIR}/sdl-js-functions.rsp "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=['$autoResumeAudioContext','$dynCall']\n")
set(KT_WEB_LINK ${KT_WEB_FLAGS} -sALLOW_MEMORY_GROWTH=1 -sFETCH=1 -lwebsocket.js -lidbfs.js -sEXIT_RUNTIME=0
  "-sEXPORTED_RUNTIME_METHODS=['ccall','UTF8ToString']"
  "-sEXPORTED_FUNCTIONS=['_main','_htons','_ntohs','_kt_storage_loaded','_kt_command','_kt_page_hide','_kt_page_visible','_kt_field_at','_kt_place_of','_kt_input_text','_kt_input_done','_kt_gallery_file']"
  # SDL's audio and event code calls these from JavaScript; emscripten leaves them out unless asked. (A response
  # file: the build tool would double the dollar signs.)
  @${CMAKE_BINARY_DIR}/sdl-js-functions.rsp
  # Debian's emscripten fails to run its page minifier; the page is small.
  -sMINIFY_HTML=0
  "SHELL:--shell-file ${CMAKE_SOURCE_DIR}/src/platform/web/shell.html")
foreach(font ${KT_WEB_FONTS})
  list(APPEND KT_WEB_LINK "SHELL:--preload-file ${font}@${font}")
endforeach()
target_link_options(kalvo-tenri PRIVATE ${KT_WEB_LINK})
set_property(TARGET kalvo-tenri APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/shell.html)

# The unit tests that need neither the desktop's sockets and HTTP on Boost nor its window, OpenSSL or threads, as a
# program for Node (node --no-experimental-fetch build/web/kt_web_tests.js): the game through the browser's C++
# library. Files are the machine's own (the tests' fixtures and temporary folders).
if(EXISTS ${KT_WEB_SYSROOT}/lib/libgtest.a)
  file(GLOB_RECURSE KT_WEB_TEST_SOURCES CONFIGURE_DEPENDS tests/*.cpp)
  list(FILTER KT_WEB_TEST_SOURCES EXCLUDE REGEX
    "tests/(e2e/.*|support/(ChildProcess|TestCertificate|peers/.*)|platform/(MainQueueTest|socketio/(BeastSocketIo|WebSocketCodec)Test|desktop/(BeastHttp|DesktopFacebook|DesktopGallery|SecretServiceCredentials|OAuthRedirect)Test|sdl/SceneRendererTest))\\.cpp$")
  add_executable(kt_web_tests ${KT_WEB_TEST_SOURCES})
  set_target_properties(kt_web_tests PROPERTIES SUFFIX .js)
  target_include_directories(kt_web_tests PRIVATE tests)
  target_compile_options(kt_web_tests PRIVATE ${KT_WEB_WARNINGS})
  target_link_libraries(kt_web_tests PRIVATE kt_web_game ${KT_WEB_SYSROOT}/lib/libgmock.a
    ${KT_WEB_SYSROOT}/lib/libgtest_main.a ${KT_WEB_SYSROOT}/lib/libgtest.a ${KT_WEB_LIBS})
  target_link_options(kt_web_tests PRIVATE -fexceptions -sALLOW_MEMORY_GROWTH=1 -sNODERAWFS=1 -sEXIT_RUNTIME=1
    -sFETCH=1 -lwebsocket.js @${CMAKE_BINARY_DIR}/sdl-js-functions.rsp)
endif()
