// Two GLFW 3.3 calls raylib makes that emscripten's GLFW 3.2 lacks, declared for building raylib for the web
#ifndef ORRERY_GLFW33_H
#define ORRERY_GLFW33_H

struct GLFWwindow;

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*GLFWwindowcontentscalefun)(struct GLFWwindow* window, float xscale, float yscale);

void glfwSetWindowAttrib(struct GLFWwindow* window, int attrib, int value);
GLFWwindowcontentscalefun glfwSetWindowContentScaleCallback(struct GLFWwindow* window,
                                                            GLFWwindowcontentscalefun callback);

#ifdef __cplusplus
}
#endif

#endif  // ORRERY_GLFW33_H
