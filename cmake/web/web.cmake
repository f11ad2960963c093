# Building for the browser with emscripten's toolchain: programs link as web pages on
# orrery's own shell page, and files they read are preloaded into the page's file system

set(ORRERY_SHELL ${CMAKE_CURRENT_LIST_DIR}/shell.html)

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
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${shell})
endfunction()

# Preloads a file or a folder into the page of `target` at the same absolute path, so
# the program opens it by the name it has on the desktop (NAME.data, beside the page)
function(orrery_preload target path)
  target_link_options(${target} PRIVATE "SHELL:--preload-file ${path}@${path}")
  # A folder's own time does not change with its files': the page depends on each of them
  set(files ${path})
  if(IS_DIRECTORY ${path})
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${path}/*)
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${files})
endfunction()

# Writes index.html at the top of the build, linking every page orrery_page() made
function(orrery_index)
  get_property(pages GLOBAL PROPERTY ORRERY_PAGES)
  set(links "")
  foreach(target ${pages})
    get_target_property(dir ${target} BINARY_DIR)
    file(RELATIVE_PATH page ${PROJECT_BINARY_DIR} ${dir}/${target}.html)
    string(APPEND links "  <li><a href=\"${page}\">${target}</a></li>\n")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/index.html "<!doctype html>
<html lang=\"en\">
<head><meta charset=\"utf-8\"><title>orrery in the browser</title></head>
<body style=\"font: 16px sans-serif; margin: 2em\">
<h1>orrery in the browser</h1>
<ul>
${links}</ul>
<p>A page takes its program's arguments from the address: <code>example-ticks.html?--tickrate=30</code>.</p>
</body>
</html>
")
endfunction()
