# Flags shared by every target of the project.
#  - warnings are errors;
#  - game logic must compute the same doubles everywhere: no contraction into FMA, no fast-math;
#  - signed integers wrap at their width (-fwrapv): the game's files hold any 32-bit value and
#    the games were made against arithmetic that wraps, so a sum, difference, product or
#    negation that leaves the range gives the wrapped value wherever it is computed, never
#    undefined behaviour (the wrap helpers of foundation/play_math.h stay, and say so where
#    a wrap is expected);
#  - narrow string literals are cp932 bytes, as the game's data files are.
set(TW_WARNINGS -Wall -Wextra -Werror -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ 12 with optimisation reports overlaps and overflows inside the standard library's own
  # copies that cannot happen (its known false positives); they would stop every optimised
  # build. The sanitizer build checks every access for real.
  list(APPEND TW_WARNINGS -Wno-restrict -Wno-stringop-overflow
       -Wno-stringop-overread -Wno-array-bounds)
endif()
set(TW_CODE_FLAGS -ffp-contract=off -fno-fast-math -fwrapv)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # __FILE__ names a source by its path inside the project: the folder the project lies in may
  # have a name that cp932 cannot hold, and that string would be turned into cp932 too.
  set(TW_CHARSET_FLAGS -finput-charset=UTF-8 -fexec-charset=CP932
                       -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)
else()
  # Another compiler has no execution character set: tools/cp932_compile.sh, its launcher,
  # writes the literals of the sources that need it as escapes of their cp932 bytes.
  set(TW_CHARSET_FLAGS)
  set(TW_CP932_LAUNCHER ${PROJECT_SOURCE_DIR}/tools/cp932_compile.sh ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

option(TW_FUZZ "Build the fuzz targets with libFuzzer (clang only)" OFF)

# The sanitizers check what -fwrapv leaves undefined: shifts by a negative count or past the
# width, INT_MIN / -1 and INT_MIN % -1 (the processor traps; the undefined sanitizer's
# signed-integer-overflow check reports them, and with -fwrapv, under g++ and clang up to 18,
# only them), division by zero, bounds, null and misaligned accesses, float-to-integer
# conversions out of range. Clang 19 and later report a wrap the flag defines as well: there
# the check is left out, and the division traps go unchecked.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 19)
  set(TW_UNDEFINED_OFF -fno-sanitize=signed-integer-overflow)
else()
  set(TW_UNDEFINED_OFF)
endif()
if(TW_FUZZ)
  # Undefined behaviour stops the run like a memory error, so that it is kept as a finding.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined ${TW_UNDEFINED_OFF}
                      -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(TW_SANITIZE)
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow ${TW_UNDEFINED_OFF}
                      -fno-omit-frame-pointer -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

# tw_target_defaults(target): applies the project's flags to one of its own targets.
function(tw_target_defaults target)
  target_compile_options(${target} PRIVATE ${TW_WARNINGS} ${TW_CODE_FLAGS} ${TW_CHARSET_FLAGS})
  if(TW_CP932_LAUNCHER)
    set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER ${TW_CP932_LAUNCHER})
  endif()
endfunction()

# The host layer speaks UTF-8 to the host's libraries: its literals stay UTF-8.
function(tw_host_target_defaults target)
  target_compile_options(${target} PRIVATE ${TW_WARNINGS} ${TW_CODE_FLAGS} -finput-charset=UTF-8)
endfunction()

# tw_path_literal(out path): a narrow string literal of the host path's own bytes, each written
# as an escape, which no execution character set changes (the folder the project or its build
# lies in may have a name in any script, or bytes that are not UTF-8).
function(tw_path_literal out path)
  string(HEX "${path}" hex)
  string(REGEX REPLACE "(..)" "\\\\x\\1" escaped "${hex}")
  set(${out} "\"${escaped}\"" PARENT_SCOPE)
endfunction()
