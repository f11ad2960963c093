// The two GLFW 3.3 calls of glfw33.h: a canvas has no window attributes to set, and its
// content scale is the page's device pixel ratio, told at once to whoever asks
#include "glfw33.h"

#include <emscripten/em_asm.h>  // Required for: EM_ASM_DOUBLE()
#include <stddef.h>             // Required for: NULL

void glfwSetWindowAttrib(struct GLFWwindow* window, int attrib, int value) {
    (void)window;
    (void)attrib;
    (void)value;
}

// raylib asks only with FLAG_WINDOW_HIGHDPI, and scales what it draws by what it is told
GLFWwindowcontentscalefun glfwSetWindowContentScaleCallback(struct GLFWwindow* window,
                                                            GLFWwindowcontentscalefun callback) {
    if (callback != NULL) {
        const float ratio = (float)EM_ASM_DOUBLE({ return window.devicePixelRatio || 1; }, 0);
        callback(window, ratio, ratio);
    }
    return NULL;
}
