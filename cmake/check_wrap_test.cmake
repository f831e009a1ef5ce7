# cmake -DCHECK=<check_wrap.cmake> -DWORK=<folder> -P check_wrap_test.cmake: the wrap check
# itself, fed one command at a time, passes a command that wraps and fails one that does not,
# whatever flag comes later.
set(cases
  "pass|c++ -O2 -fwrapv -c a.cpp"
  "fail|c++ -O2 -c a.cpp"
  "fail|c++ -fwrapv -fno-wrapv -c a.cpp"
  "pass|c++ -fno-wrapv -fwrapv -c a.cpp"
  "fail|c++ -fwrapv -fstrict-overflow -c a.cpp"
  "pass|c++ -fno-strict-overflow -c a.cpp"
  "fail|c++ -fno-wrapv -fno-strict-overflow -c a.cpp"
  "fail|c++ -fwrapv -ftrapv -c a.cpp"
  "fail|c++ -ftrapv -fwrapv -c a.cpp"
  "pass|c++ -ftrapv -fno-trapv -fwrapv -c a.cpp"
  "fail|c++ -fwrapv-pointer -DX=-fwrapv -c a.cpp"
  "fail|[\"c++\", \"-fwrapv\", \"-fno-wrapv\", \"a.cpp\"]"
  "pass|[\"c++\", \"-fno-wrapv\", \"-fwrapv\", \"a.cpp\"]")
file(MAKE_DIRECTORY "${WORK}")
set(wrong "")
foreach(case IN LISTS cases)
  string(FIND "${case}" "|" bar)
  string(SUBSTRING "${case}" 0 ${bar} expected)
  math(EXPR start "${bar} + 1")
  string(SUBSTRING "${case}" ${start} -1 command)
  if(command MATCHES "^\\[")
    set(entry "{\"file\": \"a.cpp\", \"arguments\": ${command}}")
  else()
    set(entry "{\"file\": \"a.cpp\", \"command\": \"${command}\"}")
  endif()
  file(WRITE "${WORK}/compile_commands.json" "[${entry}]")
  execute_process(COMMAND ${CMAKE_COMMAND} -DCOMMANDS=${WORK}/compile_commands.json -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(result EQUAL 0)
    set(got pass)
  else()
    set(got fail)
  endif()
  if(NOT got STREQUAL expected)
    string(APPEND wrong "\n  ${command}: the check would ${got}, not ${expected}")
  endif()
endforeach()
if(wrong)
  message(FATAL_ERROR "the wrap check misjudges:${wrong}")
endif()
message(STATUS "the wrap check judges each command by the last flag that decides it")
