# Building for the browser with emscripten's toolchain: programs link as web pages on
# orrery's own shell page, and files they read are preloaded into the page's file system

set(ORRERY_SHELL ${CMAKE_CURRENT_LIST_DIR}/shell.html)
# Keeps the user's config folder in IndexedDB, for orrery::settings and orrery::savefile
set(ORRERY_WEBSETTINGS ${CMAKE_CURRENT_LIST_DIR}/settings.js)

# Debian's emscripten finds its acorn only through NODE_PATH, and every link runs it
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")

# Links `target` as NAME.html (with NAME.js and NAME.wasm beside it) on the shell page.
# Debian's HTML minifier fails on optimised links, so the page is left as written
function(orrery_page target)
  set_target_properties(${target} PROPERTIES SUFFIX .html)
  set_property(GLOBAL APPEND PROPERTY ORRERY_PAGES ${target})
  target_link_options(${target} PRIVATE -sUSE_GLFW=3 -sMINIFY_HTML=0 -sALLOW_MEMORY_GROWTH=1
    "SHELL:--shell-file ${ORRERY_SHELL}")
  target_link_options(${target} PRIVATE -lidbfs.js "SHELL:--js-library ${ORRERY_WEBSETTINGS}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${ORRERY_SHELL} ${ORRERY_WEBSETTINGS})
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
