# Writes the page PAGE as the page to publish, PLAIN's, to OUT: orrery_bundle()'s index.html,
# from the page as linked, whichever way orrery_page() made it
#   cmake -DPAGE=NAME.html -DOUT=index.html -P plain.cmake
cmake_policy(VERSION 3.16)
file(READ ${PAGE} page)
string(REGEX MATCHALL "var PLAIN = (true|false)" marks "${page}")
list(LENGTH marks count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "${PAGE}: not a page of orrery's shell (no single PLAIN option in it)")
endif()
string(REPLACE "var PLAIN = false" "var PLAIN = true" page "${page}")
file(WRITE ${OUT} "${page}")
