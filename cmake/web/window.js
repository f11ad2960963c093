// orrery in the browser: the window's size as raylib sets it through GLFW. Emscripten's own
// glfwSetWindowSize asks for fullscreen whenever the size equals the screen's, which raylib's
// fit to a resizable page does in any window as large as the screen (a browser in fullscreen,
// a kiosk, a phone): the browser refuses without a gesture and the page fails. Here a size is
// only a size; fullscreen is the player's, from a gesture. Linked into every page with
// --js-library, replacing emscripten's
mergeInto(LibraryManager.library, {
  glfwSetWindowSize__deps: ["$GLFW", "$Browser"],
  // A program drawing at the screen's pixels (FLAG_WINDOW_HIGHDPI, once the run loop has told
  // the page its Module.pixelratio) is sized in window pixels, and its canvas holds the ratio
  // times as many, as the desktop's framebuffer does: the fit to a resizable page keeps it
  // sharp, never at half its size
  glfwSetWindowSize: function (winid, width, height) {
    var win = GLFW.WindowFromId(winid);
    if (!win) return;
    var ratio = Module["pixelratio"] || 1;
    width = Math.round(width * ratio);
    height = Math.round(height * ratio);
    if (GLFW.active.id == win.id) {
      Browser.setCanvasSize(width, height);
      win.width = width;
      win.height = height;
    }
    if (win.windowSizeFunc) {{{ makeDynCall('viii', 'win.windowSizeFunc') }}}(win.id, width, height);
  },
});
