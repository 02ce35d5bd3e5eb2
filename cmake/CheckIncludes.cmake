# The layer check: every quoted include under SRC (default: the src/ beside this folder) must name a room that the
# including file's room may depend on. Fails naming each offending line as FILE:LINE.
#   cmake -P cmake/CheckIncludes.cmake            or  cmake -DSRC=some/src -P cmake/CheckIncludes.cmake
#
# A room is a folder of src/: platform's root (the interfaces and the engine), each of its implementation folders,
# and each area above it. The table says what a room may include besides itself; a room missing from it may
# include nothing but itself.
cmake_minimum_required(VERSION 3.25)

set(KT_IMPLEMENTATIONS platform/desktop platform/sdl platform/socketio platform/tape platform/web)
set(KT_GAME_BASE platform core net common)

set(KT_MAY_platform)
foreach(impl IN LISTS KT_IMPLEMENTATIONS)
  set(KT_MAY_${impl} platform ${KT_IMPLEMENTATIONS})
endforeach()
set(KT_MAY_core platform)
set(KT_MAY_net platform core)
# What the game areas share: the picture loader, the palette, the popup tween, the tabs.
set(KT_MAY_common platform core net)
# The game areas never include each other: what two share is in common/, and app/ wires them together.
foreach(area identity lobby social table)
  set(KT_MAY_${area} ${KT_GAME_BASE})
endforeach()
set(KT_MAY_app platform ${KT_IMPLEMENTATIONS} core net common identity lobby social table)

if(NOT SRC)
  set(SRC "${CMAKE_CURRENT_LIST_DIR}/../src")
endif()
get_filename_component(SRC "${SRC}" ABSOLUTE)

# The room of a path below src/ ("platform/desktop/ads/AdStage.h" -> platform/desktop), or "" when none.
function(kt_room path out)
  string(REGEX MATCH "^platform/[^/]+/" sub "${path}")
  if(sub)
    string(REGEX REPLACE "/$" "" sub "${sub}")
    set(${out} "${sub}" PARENT_SCOPE)
  elseif(path MATCHES "^platform/")
    set(${out} platform PARENT_SCOPE)
  elseif(path MATCHES "^([^/]+)/")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# Places are named from the folder that holds src/, as a reader of the tree names them.
get_filename_component(shown "${SRC}" NAME)
file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.cpp" "${SRC}/*.h.in")
list(SORT files)
set(faults 0)
foreach(file IN LISTS files)
  kt_room("${file}" from)
  if(NOT from)
    continue()
  endif()
  # One list element a line: what a CMake list would split or join on is masked first (an include has none).
  file(READ "${SRC}/${file}" text)
  string(REGEX REPLACE "[][;\\]" "_" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(target "${CMAKE_MATCH_1}")
    kt_room("${target}" to)
    if(to STREQUAL from OR to IN_LIST KT_MAY_${from})
      continue()
    endif()
    if(NOT to)
      set(to "no room")
    endif()
    message("${shown}/${file}:${number}: ${from} may not include ${to}: #include \"${target}\"")
    math(EXPR faults "${faults} + 1")
  endforeach()
endforeach()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) break the layers (table in ${CMAKE_CURRENT_LIST_FILE})")
endif()
