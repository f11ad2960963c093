# Building for the browser with emscripten's toolchain: programs link as web pages on
# orrery's own shell page, and files they read are preloaded into the page's file system

set(ORRERY_SHELL ${CMAKE_CURRENT_LIST_DIR}/shell.html)

# Debian's emscripten finds its acorn only through NODE_PATH, and every link runs it
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")

# Links `target` as NAME.html (with NAME.js and NAME.wasm beside it) on the shell page.
# Debian's HTML minifier fails on optimised links, so the page is left as written
function(orrery_page target)
  set_target_properties(${target} PROPERTIES SUFFIX .html)
  target_link_options(${target} PRIVATE -sUSE_GLFW=3 -sMINIFY_HTML=0 -sALLOW_MEMORY_GROWTH=1
    "SHELL:--shell-file ${ORRERY_SHELL}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${ORRERY_SHELL})
endfunction()

# Preloads a file or a folder into the page of `target` at the same absolute path, so
# the program opens it by the name it has on the desktop (NAME.data, beside the page)
function(orrery_preload target path)
  target_link_options(${target} PRIVATE "SHELL:--preload-file ${path}@${path}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${path})
endfunction()
