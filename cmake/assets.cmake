# A program's own files, put where orrery::assetdir() finds them on every platform: an
# `assets` folder beside the executable on the desktop, /assets in a browser's page
#   orrery_assets(target folder [FILES pattern...])
# FILES takes glob patterns relative to the folder (default: every file in it), so only the
# files asked for go along; each keeps its path below the folder. A folder that is not there,
# or a pattern no file matches, stops the configuration with a message saying which
function(orrery_assets target folder)
  cmake_parse_arguments(PARSE_ARGV 2 assets "" "" "FILES")
  if(NOT IS_DIRECTORY ${folder})
    message(FATAL_ERROR "orrery_assets(${target} ${folder}): no such folder")
  endif()
  set(patterns "*")
  if(assets_FILES)
    set(patterns ${assets_FILES})
  endif()
  set(files "")
  foreach(pattern ${patterns})
    file(GLOB_RECURSE found RELATIVE ${folder} CONFIGURE_DEPENDS ${folder}/${pattern})
    if(NOT found)
      message(FATAL_ERROR "orrery_assets(${target} ${folder}): no file matches ${pattern}")
    endif()
    list(APPEND files ${found})
  endforeach()
  list(REMOVE_DUPLICATES files)
  foreach(file ${files})
    if(EMSCRIPTEN)
      # Named by its place below the folder alone: no path of the building machine is shipped
      target_link_options(${target} PRIVATE "SHELL:--preload-file ${folder}/${file}@/assets/${file}")
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${folder}/${file})
    else()
      get_filename_component(below ${file} DIRECTORY)
      add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${target}>/assets/${below}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${folder}/${file} $<TARGET_FILE_DIR:${target}>/assets/${file}
        VERBATIM)
    endif()
  endforeach()
endfunction()
