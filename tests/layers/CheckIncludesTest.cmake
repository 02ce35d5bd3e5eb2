# The layer check run on a small tree with a fault of each kind: it fails and names exactly the offending lines.
#   cmake -DCHECK=cmake/CheckIncludes.cmake -DSRC=tests/fixtures/layers/src -P tests/layers/CheckIncludesTest.cmake
cmake_minimum_required(VERSION 3.25)

set(expected
  # an interface at platform's root includes an implementation
  "platform/Screen.h:3: platform may not include platform/sdl"
  # a layer includes one above it
  "core/Ledger.h:5: core may not include net"
  "net/Link.h:3: net may not include lobby"
  "table/Seat.h:5: table may not include app"
  # game code includes an implementation folder
  "core/Ledger.h:6: core may not include platform/desktop"
  "table/Seat.h:4: table may not include platform/tape"
  "lobby/Home.h:3: lobby may not include platform/socketio"
  # a game area includes another (here both ways, a cycle), or the shared kit one of them
  "lobby/Home.h:2: lobby may not include table"
  "table/Seat.h:3: table may not include lobby"
  "common/Kit.h:3: common may not include lobby")

execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${SRC} -P ${CHECK} RESULT_VARIABLE rc ERROR_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with faults:\n${out}")
endif()
string(REGEX REPLACE "(^|\n)src/" "\\1" out "${out}")
string(REGEX MATCHALL "[^\n]+:[0-9]+: [^:]+" found "${out}")
list(SORT found)
list(SORT expected)
if(NOT found STREQUAL expected)
  string(REPLACE ";" "\n  " found "${found}")
  string(REPLACE ";" "\n  " expected "${expected}")
  message(FATAL_ERROR "named:\n  ${found}\nexpected:\n  ${expected}")
endif()
