# Runs chaosgame-render's poster of poster_golden_test.cpp (through EMULATOR, its words separated by
# |, when given) and fails unless its --grid file is the golden one: the same counts, written by the
# program itself.
#   cmake -DTOOL=<chaosgame-render> -DOUTPUT=<file> [-DEMULATOR=<emulator|arguments>] -P render_tool_poster.cmake

if(NOT TOOL OR NOT OUTPUT)
  message(FATAL_ERROR "usage: cmake -DTOOL=<chaosgame-render> -DOUTPUT=<file> [-DEMULATOR=<emulator|arguments>] -P "
                      "render_tool_poster.cmake")
endif()
string(REPLACE "|" ";" emulator "${EMULATOR}")
file(REMOVE "${OUTPUT}")
execute_process(COMMAND ${emulator} "${TOOL}" --vertex 0,0 --vertex 499,0 --vertex 250,499
                        --from 0.45 --to 0.55 --step 0.01 --quality 2 --poster 4 --grid "${OUTPUT}"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "chaosgame-render failed (${status}): ${err}")
endif()
file(SHA256 "${OUTPUT}" digest)
file(REMOVE "${OUTPUT}")
if(NOT digest STREQUAL "ee03b600bacd993020875daa6167183da4c1efd344cbfe3d9eae2ab16cd2952d")
  message(FATAL_ERROR "chaosgame-render's poster grid has the SHA-256 ${digest}")
endif()
message(STATUS "chaosgame-render: ${out}")
