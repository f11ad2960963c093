# Building for the browser with emscripten's toolchain: programs link as web pages on
# orrery's own shell page, and files they read are preloaded into the page's file system

set(ORRERY_SHELL ${CMAKE_CURRENT_LIST_DIR}/shell.html)
# Keeps the user's config folder in IndexedDB, for orrery::settings and orrery::savefile
set(ORRERY_WEBSETTINGS ${CMAKE_CURRENT_LIST_DIR}/settings.js)
# Sizes the canvas as raylib asks, never asking for fullscreen, at the screen's pixels when asked
set(ORRERY_WEBWINDOW ${CMAKE_CURRENT_LIST_DIR}/window.js)
# Makes a bundle's index.html the page to publish
set(ORRERY_WEBPLAIN ${CMAKE_CURRENT_LIST_DIR}/plain.cmake)

# Debian's emscripten finds its acorn only through NODE_PATH, and every link runs it
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")

# Links `target` as NAME.html (with NAME.js and NAME.wasm beside it) on the shell page,
# which fits the canvas to the page:
#   orrery_page(target [PLAIN] [INTEGER] [TITLE text])
#   PLAIN    a page to publish: no status line and no output below the canvas
#   INTEGER  scaled in whole steps only, for pixel art (below the program's size, as needed)
#   TITLE    the page's title until the program opens its window (default: the target's name)
# Debian's HTML minifier fails on optimised links, so the page is left as written
function(orrery_page target)
  cmake_parse_arguments(PARSE_ARGV 1 page "PLAIN;INTEGER" "TITLE" "")
  set(ORRERY_PLAIN false)
  set(ORRERY_INTEGER false)
  if(page_PLAIN)
    set(ORRERY_PLAIN true)
  endif()
  if(page_INTEGER)
    set(ORRERY_INTEGER true)
  endif()
  set(ORRERY_TITLE ${target})
  if(DEFINED page_TITLE)
    set(ORRERY_TITLE ${page_TITLE})
  endif()
  set(shell ${CMAKE_CURRENT_BINARY_DIR}/${target}.shell.html)
  configure_file(${ORRERY_SHELL} ${shell} @ONLY)
  set_target_properties(${target} PROPERTIES SUFFIX .html)
  set_property(GLOBAL APPEND PROPERTY ORRERY_PAGES ${target})
  target_link_options(${target} PRIVATE -sUSE_GLFW=3 -sMINIFY_HTML=0 -sALLOW_MEMORY_GROWTH=1
    "SHELL:--shell-file ${shell}")
  target_link_options(${target} PRIVATE -lidbfs.js "SHELL:--js-library ${ORRERY_WEBSETTINGS}"
    "SHELL:--js-library ${ORRERY_WEBWINDOW}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${shell} ${ORRERY_WEBSETTINGS} ${ORRERY_WEBWINDOW})
endfunction()

# Preloads a file or a folder into the page of `target` at the same absolute path, so
# the program opens it by the name it has on the desktop (NAME.data, beside the page).
# A path that is not there, or a folder with no file in it, stops the configuration
function(orrery_preload target path)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "orrery_preload(${target} ${path}): no such file or folder")
  endif()
  # A folder's own time does not change with its files': the page depends on each of them
  set(files ${path})
  if(IS_DIRECTORY ${path})
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${path}/*)
    if(NOT files)
      message(FATAL_ERROR "orrery_preload(${target} ${path}): the folder has no file to preload")
    endif()
  endif()
  target_link_options(${target} PRIVATE "SHELL:--preload-file ${path}@${path}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${files})
endfunction()

# Writes NAME.zip beside the page of `target` each time the page is linked, holding what a
# game portal takes: the page to publish as index.html (PLAIN, however orrery_page() was
# called, so the page beside it can keep its status line for development), and NAME.js,
# NAME.wasm and NAME.data (when something is preloaded, by orrery_preload() or
# orrery_assets() calls made before this one), nothing else
function(orrery_bundle target)
  set(staging ${CMAKE_CURRENT_BINARY_DIR}/${target}.bundle)
  set(files index.html ${target}.js ${target}.wasm)
  set(built $<TARGET_FILE_DIR:${target}>/${target}.js $<TARGET_FILE_DIR:${target}>/${target}.wasm)
  get_target_property(options ${target} LINK_OPTIONS)
  if(options MATCHES "--preload-file")
    list(APPEND files ${target}.data)
    list(APPEND built $<TARGET_FILE_DIR:${target}>/${target}.data)
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${staging}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${staging}
    COMMAND ${CMAKE_COMMAND} -DPAGE=$<TARGET_FILE:${target}> -DOUT=${staging}/index.html -P ${ORRERY_WEBPLAIN}
    COMMAND ${CMAKE_COMMAND} -E copy ${built} ${staging}
    COMMAND ${CMAKE_COMMAND} -E chdir ${staging} ${CMAKE_COMMAND} -E tar cf ${CMAKE_CURRENT_BINARY_DIR}/${target}.zip --format=zip ${files}
    COMMENT "Bundling ${target}.zip"
    VERBATIM)
endfunction()

# Writes index.html at the top of the build, linking every page orrery_page() made:
#   orrery_index([TITLE text] [NOTE html])   (default title: the project's name)
function(orrery_index)
  cmake_parse_arguments(PARSE_ARGV 0 index "" "TITLE;NOTE" "")
  set(title ${PROJECT_NAME})
  if(DEFINED index_TITLE)
    set(title ${index_TITLE})
  endif()
  get_property(pages GLOBAL PROPERTY ORRERY_PAGES)
  set(links "")
  foreach(target ${pages})
    get_target_property(dir ${target} BINARY_DIR)
    file(RELATIVE_PATH page ${PROJECT_BINARY_DIR} ${dir}/${target}.html)
    string(APPEND links "  <li><a href=\"${page}\">${target}</a></li>\n")
  endforeach()
  set(note "")
  if(DEFINED index_NOTE)
    set(note "<p>${index_NOTE}</p>\n")
  endif()
  file(WRITE ${PROJECT_BINARY_DIR}/index.html "<!doctype html>
<html lang=\"en\">
<head><meta charset=\"utf-8\"><link rel=\"icon\" href=\"data:,\"><title>${title}</title></head>
<body style=\"font: 16px sans-serif; margin: 2em\">
<h1>${title}</h1>
<ul>
${links}</ul>
${note}</body>
</html>
")
endfunction()
