// The two GLFW 3.3 calls of glfw33.h, doing nothing: a canvas has no window attributes to set,
// and its content scale never changes under the page
#include "glfw33.h"

#include <stddef.h>  // Required for: NULL

void glfwSetWindowAttrib(struct GLFWwindow* window, int attrib, int value) {
    (void)window;
    (void)attrib;
    (void)value;
}

GLFWwindowcontentscalefun glfwSetWindowContentScaleCallback(struct GLFWwindow* window,
                                                            GLFWwindowcontentscalefun callback) {
    (void)window;
    (void)callback;
    return NULL;
}
