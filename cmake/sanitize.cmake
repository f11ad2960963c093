# A game's sanitized build and its memcheck runs, clean with no hand work, the same from an
# installed orrery, a FetchContent build and add_subdirectory
#   orrery_sanitize(target)
# builds target with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer (any report
# ends the program), and links the driver keeper, which holds the GL library and Mesa's
# software driver loaded to the end: unloaded when the window closes, what they left allocated
# would be reported as a leak from frames without a name. On an INTERFACE library, every target
# linking it is built so. On a static or shared library, the programs linking it (a game's unit
# tests) get the sanitizers' runtime and the driver keeper, though they are not sanitized.
#   orrery_memcheck(NAME name [XVFB] COMMAND program [args...])
# adds a ctest test running the program under valgrind's memcheck: any error or definite leak
# fails it, but those of Mesa's driver and the dynamic loader, named in the suppressions
# installed with orrery. XVFB runs it in an X server of its own (ORRERY_XVFB, the helper a
# game's window tests use as `${ORRERY_XVFB} program args`), which memcheck never wraps: a
# command starting with the helper has it moved outside. Without valgrind the test fails,
# saying so. ORRERY_MEMCHECK is the command to put before a program elsewhere.
if(NOT DEFINED ORRERY_SANITIZEDIR)
  set(ORRERY_SANITIZEDIR ${CMAKE_CURRENT_LIST_DIR}/sanitize)
endif()
# Read by the functions wherever they are called: a parent project's directory sees none of
# orrery's own variables
set_property(GLOBAL PROPERTY ORRERY_SANITIZEDIR ${ORRERY_SANITIZEDIR})
find_program(ORRERY_VALGRIND valgrind)
set(ORRERY_MEMCHECK valgrind --error-exitcode=9 --keep-debuginfo=yes --leak-check=full --show-leak-kinds=definite
  --errors-for-leak-kinds=definite --num-callers=30 --suppressions=${ORRERY_SANITIZEDIR}/memcheck.supp
  CACHE INTERNAL "The command to put before a program to run it under memcheck")

function(orrery_sanitize target)
  get_property(dir GLOBAL PROPERTY ORRERY_SANITIZEDIR)
  get_target_property(kind ${target} TYPE)
  # Compiled so, the target itself; linked so, whatever runs it
  set(compile PRIVATE)
  set(link PRIVATE)
  set(keeper PRIVATE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    set(compile INTERFACE)
    set(link INTERFACE)
    set(keeper INTERFACE)
  elseif(NOT kind STREQUAL "EXECUTABLE")
    # A library's own link does not make a program: the program linking it needs the runtime,
    # and the keeper in its own sources, where no archive member can be left out
    set(link PUBLIC)
    set(keeper INTERFACE)
  endif()
  target_compile_options(${target} ${compile} -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(${target} ${link} -fsanitize=address,undefined)
  find_file(ORRERY_MESA_SWRAST swrast_dri.so PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri /usr/lib/dri)
  target_sources(${target} ${keeper} ${dir}/keepdrivers.cpp)
  target_compile_definitions(${target} ${keeper}
    $<$<BOOL:${ORRERY_MESA_SWRAST}>:ORRERY_MESA_SWRAST="${ORRERY_MESA_SWRAST}">)
  target_link_libraries(${target} ${link} ${CMAKE_DL_LIBS})
endfunction()

function(orrery_memcheck)
  cmake_parse_arguments(PARSE_ARGV 0 arg "XVFB" "NAME" "COMMAND")
  set(command ${arg_COMMAND})
  set(outside "")
  list(GET command 0 first)
  if(arg_XVFB OR (DEFINED ORRERY_XVFB AND first STREQUAL ORRERY_XVFB))
    if(NOT DEFINED ORRERY_XVFB)
      message(FATAL_ERROR "orrery_memcheck(NAME ${arg_NAME} XVFB): ORRERY_XVFB is not set")
    endif()
    if(first STREQUAL ORRERY_XVFB)
      list(REMOVE_AT command 0)
    endif()
    set(outside ${ORRERY_XVFB})
  endif()
  if(NOT ORRERY_VALGRIND)
    # A failure of its own, whatever the test's properties ask of its output
    set(refusal ${CMAKE_BINARY_DIR}/orrery-novalgrind.cmake)
    file(WRITE ${refusal} "message(FATAL_ERROR \"\${NAME}: valgrind is not installed, so memcheck cannot run\")\n")
    add_test(NAME ${arg_NAME} COMMAND ${CMAKE_COMMAND} -DNAME=${arg_NAME} -P ${refusal})
    return()
  endif()
  # softpipe rasterises without a JIT, so memcheck sees only ordinary code; set in the command,
  # so the test's own environment may be set as it likes
  add_test(NAME ${arg_NAME} COMMAND ${outside} ${CMAKE_COMMAND} -E env GALLIUM_DRIVER=softpipe ${ORRERY_MEMCHECK} ${command})
endfunction()
