// The X pointer moved, and the window's X connection synced, from outside raylib and GLFW. Apart
// from the other helpers because Xlib's names (Font, Status, ...) clash with raylib's.
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>        // Required for: glfwGetCurrentContext()
#include <GLFW/glfw3native.h>  // Required for: glfwGetX11Display(), glfwGetX11Window(), <X11/Xlib.h>

void warppointer(int x, int y) {
    Display* display = glfwGetX11Display();
    XWarpPointer(display, None, glfwGetX11Window(glfwGetCurrentContext()), 0, 0, 0, 0, x, y);
    XFlush(display);
}

void syncwindow() { XSync(glfwGetX11Display(), False); }

unsigned long x11window() { return glfwGetX11Window(glfwGetCurrentContext()); }
