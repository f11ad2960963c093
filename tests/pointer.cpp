// The X pointer moved, the window's X connection synced and its pixels read, from outside raylib
// and GLFW. Apart
// from the other helpers because Xlib's names (Font, Status, ...) clash with raylib's.
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>        // Required for: glfwGetCurrentContext()
#include <GLFW/glfw3native.h>  // Required for: glfwGetX11Display(), glfwGetX11Window(), <X11/Xlib.h>
#include <X11/Xutil.h>         // Required for: XGetPixel(), XDestroyImage()

#include <vector>  // Required for: std::vector

void warppointer(int x, int y) {
    Display* display = glfwGetX11Display();
    XWarpPointer(display, None, glfwGetX11Window(glfwGetCurrentContext()), 0, 0, 0, 0, x, y);
    XFlush(display);
}

void syncwindow() { XSync(glfwGetX11Display(), False); }

unsigned long x11window() { return glfwGetX11Window(glfwGetCurrentContext()); }

std::vector<unsigned long> xpixels(int width, int height) {
    Display* display = glfwGetX11Display();
    XSync(display, False);
    std::vector<unsigned long> pixels;
    XImage* image =
        XGetImage(display, glfwGetX11Window(glfwGetCurrentContext()), 0, 0, static_cast<unsigned>(width),
                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) pixels.push_back(XGetPixel(image, x, y));
    XDestroyImage(image);
    return pixels;
}
