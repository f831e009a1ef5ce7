# cmake -DCOMMANDS=<compile_commands.json> -P check_wrap.cmake: fails unless every source the
# build compiles is compiled with signed arithmetic that wraps, so that it wraps at its width in
# every library, tool and test of the project (see flags.cmake).
#
# What decides it is the flags of each command in their order, read as both compilers read them:
# the last of -fwrapv, -fno-wrapv, -fno-strict-overflow and -fstrict-overflow turns wrapping on
# (-fwrapv, -fno-strict-overflow) or off; clang takes -fno-wrapv over a later
# -fno-strict-overflow, so a -fno-wrapv needs a -fwrapv after it; and -ftrapv traps instead of
# wrapping wherever it stands (in clang), unless a later -fno-trapv takes it back.
file(READ "${COMMANDS}" json)
string(JSON count LENGTH "${json}")
if(count EQUAL 0)
  message(FATAL_ERROR "${COMMANDS} lists no sources")
endif()

# Sets ${out} to TRUE when the command's flags (a list) leave signed arithmetic wrapping.
function(tw_wraps out)
  set(wraps FALSE)
  set(wrapv "")
  set(trapv FALSE)
  foreach(flag IN LISTS ARGN)
    if(flag STREQUAL "-fwrapv" OR flag STREQUAL "-fno-strict-overflow")
      set(wraps TRUE)
    elseif(flag STREQUAL "-fno-wrapv" OR flag STREQUAL "-fstrict-overflow")
      set(wraps FALSE)
    elseif(flag STREQUAL "-ftrapv")
      set(trapv TRUE)
    elseif(flag STREQUAL "-fno-trapv")
      set(trapv FALSE)
    endif()
    if(flag STREQUAL "-fwrapv" OR flag STREQUAL "-fno-wrapv")
      set(wrapv "${flag}")
    endif()
  endforeach()
  if(wrapv STREQUAL "-fno-wrapv" OR trapv)
    set(wraps FALSE)
  endif()
  set(${out} ${wraps} PARENT_SCOPE)
endfunction()

math(EXPR last "${count} - 1")
set(missing "")
foreach(i RANGE ${last})
  string(JSON file GET "${json}" ${i} file)
  string(JSON command ERROR_VARIABLE no_command GET "${json}" ${i} command)
  if(no_command)
    # The command as a list of its arguments.
    set(flags "")
    string(JSON length LENGTH "${json}" ${i} arguments)
    if(length GREATER 0)
      math(EXPR end "${length} - 1")
      foreach(k RANGE ${end})
        string(JSON argument GET "${json}" ${i} arguments ${k})
        list(APPEND flags "${argument}")
      endforeach()
    endif()
  else()
    separate_arguments(flags UNIX_COMMAND "${command}")
  endif()
  tw_wraps(wraps ${flags})
  if(NOT wraps)
    string(APPEND missing "\n  ${file}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "compiled without signed arithmetic that wraps (-fwrapv):${missing}")
endif()
message(STATUS "${count} sources, each compiled with -fwrapv")
