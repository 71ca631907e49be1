# Fails when the disassembly of any object in OBJECTS (separated by |) holds a fused multiply-add.
# The sweep's pictures must be identical on every machine, so each product is rounded before the
# sum even when the compiler may use the host's full instruction set.
#   cmake -DOBJDUMP=<objdump> -DOBJECTS=<a.o|b.o> -P no_fused_multiply_add.cmake
# Knows x86-64 (the FMA3 forms vfmadd..., vfnmsub...) and 64-bit ARM (fmadd, fmsub, fnmadd, fnmsub,
# and the vector fmla, fmls); the message names the fused instructions found, sorted, separated by
# commas.

if(NOT OBJDUMP OR NOT OBJECTS)
  message(FATAL_ERROR "usage: cmake -DOBJDUMP=<objdump> -DOBJECTS=<a.o|b.o> -P no_fused_multiply_add.cmake")
endif()
string(REPLACE "|" ";" object_list "${OBJECTS}")
foreach(object IN LISTS object_list)
  execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn "${object}"
                  OUTPUT_VARIABLE disassembly RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed on ${object}: ${errors}")
  endif()
  set(x86 "v(fmadd|fmsub|fnmadd|fnmsub|fmaddsub|fmsubadd)[0-9]*[sp][sd]")
  set(arm64 "[\t ](fmadd|fmsub|fnmadd|fnmsub|fmla|fmls)[\t ]")
  string(REGEX MATCHALL "[^\n]*(${x86}|${arm64})[^\n]*" fused "${disassembly}")
  if(fused)
    list(LENGTH fused count)
    list(GET fused 0 first)
    set(mnemonics "")
    foreach(line IN LISTS fused)
      string(REGEX MATCH "${x86}|${arm64}" mnemonic "${line}")
      string(STRIP "${mnemonic}" mnemonic)
      list(APPEND mnemonics "${mnemonic}")
    endforeach()
    list(REMOVE_DUPLICATES mnemonics)
    list(SORT mnemonics)
    list(JOIN mnemonics "," mnemonics)
    message(FATAL_ERROR "${object}: ${count} fused multiply-add instruction(s) (${mnemonics}), e.g.\n${first}")
  endif()
  if(disassembly MATCHES "mul[sp]d|[\t ]fmul[\t ]")
    set(multiplies TRUE)
  endif()
  message(STATUS "${object}: no fused multiply-add")
endforeach()
# Objects without a single multiplication among them would mean we looked at the wrong thing (some
# of the sweep's files, its threads and its counters, have none of their own).
if(NOT multiplies)
  message(FATAL_ERROR "no floating-point multiplication found in ${OBJECTS}; is this the sweep code?")
endif()
