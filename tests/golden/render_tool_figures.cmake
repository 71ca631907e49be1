# Runs chaosgame-render over the triangle's full range (through EMULATOR, its words separated by |,
# when given) and fails unless it succeeds with the golden figures of golden_values_test.cpp.
#   cmake -DTOOL=<chaosgame-render> [-DEMULATOR=<emulator|arguments>] -P render_tool_figures.cmake

if(NOT TOOL)
  message(FATAL_ERROR "usage: cmake -DTOOL=<chaosgame-render> [-DEMULATOR=<emulator|arguments>] -P "
                      "render_tool_figures.cmake")
endif()
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} "${TOOL}" --vertex 0,0 --vertex 499,0 --vertex 250,499
                        --from 0.01 --to 2.00 --step 0.001
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "chaosgame-render failed (${status}): ${err}")
endif()
if(NOT out MATCHES "\"maxHits\":1385998[,}]" OR NOT out MATCHES "\"iterationCount\":199100000[,}]")
  message(FATAL_ERROR "chaosgame-render printed other figures: ${out}")
endif()
message(STATUS "chaosgame-render: ${out}")
