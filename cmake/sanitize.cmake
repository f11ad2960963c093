# A game's sanitized build and its memcheck runs, clean with no hand work
#   orrery_sanitize(target)
# builds target with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer (any report
# ends the program), and links the driver keeper, which holds the GL library and Mesa's
# software driver loaded to the end: unloaded when the window closes, what they left allocated
# would be reported as a leak from frames without a name. On an INTERFACE library, every target
# linking it is built so.
#   orrery_memcheck(NAME name COMMAND program [args...])
# adds a ctest test running the program under valgrind's memcheck: any error or definite leak
# fails it, but those of Mesa's driver and the dynamic loader, named in the suppressions
# installed with orrery. ORRERY_MEMCHECK is the command to put before a program elsewhere.
if(NOT DEFINED ORRERY_SANITIZEDIR)
  set(ORRERY_SANITIZEDIR ${CMAKE_CURRENT_LIST_DIR}/sanitize)
endif()
set(ORRERY_MEMCHECK valgrind --error-exitcode=9 --keep-debuginfo=yes --leak-check=full --show-leak-kinds=definite
  --errors-for-leak-kinds=definite --num-callers=30 --suppressions=${ORRERY_SANITIZEDIR}/memcheck.supp)

function(orrery_sanitize target)
  get_target_property(kind ${target} TYPE)
  set(scope PRIVATE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  endif()
  target_compile_options(${target} ${scope} -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(${target} ${scope} -fsanitize=address,undefined)
  find_file(ORRERY_MESA_SWRAST swrast_dri.so PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri /usr/lib/dri)
  target_sources(${target} ${scope} ${ORRERY_SANITIZEDIR}/keepdrivers.cpp)
  target_compile_definitions(${target} ${scope}
    $<$<BOOL:${ORRERY_MESA_SWRAST}>:ORRERY_MESA_SWRAST="${ORRERY_MESA_SWRAST}">)
  target_link_libraries(${target} ${scope} ${CMAKE_DL_LIBS})
endfunction()

function(orrery_memcheck)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME" "COMMAND")
  # softpipe rasterises without a JIT, so memcheck sees only ordinary code; set in the command,
  # so the test's own environment may be set as it likes
  add_test(NAME ${arg_NAME} COMMAND ${CMAKE_COMMAND} -E env GALLIUM_DRIVER=softpipe ${ORRERY_MEMCHECK} ${arg_COMMAND})
endfunction()
