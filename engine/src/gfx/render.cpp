// orrery: the frame's clear through the platform's GL, and the engine's shader
#include <orrery/render>

#include <rlgl.h>  // Required for: rlClearColor(), rlGetProcAddress(), rlGetVersion(), rlSetShader(), rlDrawRenderBatchActive()

#include <chrono>  // Required for: std::chrono::steady_clock
#include <string>  // Required for: std::string
#if defined(__EMSCRIPTEN__)
#include <GLES2/gl2.h>  // Required for: glClear()
#endif
#if defined(ORRERY_WINDOWHINTS)
#include <GLFW/glfw3.h>  // Required for: glfwWindowHint(), GLFWwindow, GLFWmonitor
#include <dlfcn.h>       // Required for: dlsym(), RTLD_NEXT
#endif

namespace {

// GL's own bits, as the desktop's and the browser's headers both define them
constexpr unsigned int DEPTHBIT = 0x00000100, COLORBIT = 0x00004000;

// Whether the GL clear could be called: false before the window opens
bool glclear(unsigned int mask) {
#if defined(__EMSCRIPTEN__)
    if (!IsWindowReady()) return false;
    glClear(mask);
    return true;
#else
    using clearfunction = void (*)(unsigned int);
    // The loader's entry point is the same for every context it creates
    static clearfunction clear = nullptr;
    if (clear == nullptr && IsWindowReady())
        clear = reinterpret_cast<clearfunction>(rlGetProcAddress("glClear"));
    if (clear == nullptr) return false;
    clear(mask);
    return true;
#endif
}

// Each of the engine's shaders is written once, in the words these headers give it in the two
// languages a platform may take: GLSL 3.30 on the desktop, GLSL ES 1.00 in a page
const char* const VERTEX330 = "#version 330\n#define IN in\n#define OUT out\n";
const char* const FRAGMENT330 =
    "#version 330\n#define IN in\n#define TEXTURE texture\nout vec4 finalColor;\n";
const char* const VERTEX100 = "#version 100\n#define IN attribute\n#define OUT varying\n";
const char* const FRAGMENT100 =
    "#version 100\nprecision mediump float;\n#define IN varying\n#define TEXTURE texture2D\n"
    "#define finalColor gl_FragColor\n";

// The same fragment shader as raylib's default, less the multiply by colDiffuse
const char* const TINTEDFRAGMENT = R"(IN vec2 fragTexCoord;
IN vec4 fragColor;
uniform sampler2D texture0;
void main() { finalColor = TEXTURE(texture0, fragTexCoord)*fragColor; }
)";

// The texel alone: no colour passed on from the vertices, so none to interpolate
const char* const TEXTUREVERTEX = R"(IN vec3 vertexPosition;
IN vec2 vertexTexCoord;
OUT vec2 fragTexCoord;
uniform mat4 mvp;
void main() { fragTexCoord = vertexTexCoord; gl_Position = mvp*vec4(vertexPosition, 1.0); }
)";

const char* const TEXTUREFRAGMENT = R"(IN vec2 fragTexCoord;
uniform sampler2D texture0;
void main() { finalColor = TEXTURE(texture0, fragTexCoord); }
)";

double steadyseconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// When the current window opened, on the steady clock, or a negative value when a read
// was interrupted each time: GetTime() counts from there, so a window opened anew (whose
// context knows nothing of what the old one held) shows as a new start
double windowstart() {
    for (int attempt = 0; attempt < 4; attempt++) {
        const double before = steadyseconds(), since = GetTime(), after = steadyseconds();
        if (after - before < 1e-4) return before - since;
    }
    return -1;
}

struct windowed {
    double start = -1;       // When the current window opened
    unsigned int count = 0;  // Windows seen
};
windowed window;

// One of the engine's shaders, for the window it was loaded for
struct loaded {
    Shader shader{};
    unsigned int window = 0;  // That window's count
};
loaded tinted, plain;

// The shader of these sources (no vertex source: raylib's default) for the current window:
// loaded at its first use in each window, id 0 where the GL takes neither language
Shader shaderfor(loaded& l, const char* vertex, const char* fragment) {
    const unsigned int count = orrery::windowcount();
    if (count == 0 || count == l.window) return l.shader;
    // Whatever the old window held went with its context, and raylib's default shader with it
    l.window = count;
    MemFree(l.shader.locs);
    l.shader = {};
    const int version = rlGetVersion();
    const bool desktop = version == RL_OPENGL_33 || version == RL_OPENGL_43;
    if (!desktop && version != RL_OPENGL_ES_20 && version != RL_OPENGL_ES_30) return l.shader;
    const std::string v = std::string(desktop ? VERTEX330 : VERTEX100) + (vertex != nullptr ? vertex : "");
    const std::string f = std::string(desktop ? FRAGMENT330 : FRAGMENT100) + fragment;
    const Shader s = LoadShaderFromMemory(vertex != nullptr ? v.c_str() : nullptr, f.c_str());
    // raylib hands back its default shader when a load fails: that is no engine shader
    if (s.id != rlGetShaderIdDefault()) l.shader = s;
    return l.shader;
}

}  // namespace

unsigned int orrery::windowcount() {
    if (!IsWindowReady()) return window.count;
    const double start = windowstart();
    // Ten milliseconds: far more than the two clocks' disagreement, far less than a window's
    // opening. A start that could not be read is the same window's.
    if (window.start >= 0 && (start < 0 || (start - window.start < 1e-2 && window.start - start < 1e-2)))
        return window.count;
    if (start < 0) return window.count;
    window.start = start;
    return ++window.count;
}

Shader orrery::engineshader() { return shaderfor(tinted, nullptr, TINTEDFRAGMENT); }

Shader orrery::textureshader() { return shaderfor(plain, TEXTUREVERTEX, TEXTUREFRAGMENT); }

void orrery::clearframe(Color c) {
    rlClearColor(c.r, c.g, c.b, c.a);
    if (!glclear(COLORBIT)) {
        ClearBackground(c);
        return;
    }
    const Shader s = engineshader();
    if (s.id != 0) rlSetShader(s.id, s.locs);
}

namespace {
bool depthwanted = false;
}  // namespace

void orrery::windowdepth(bool wanted) { depthwanted = wanted; }

bool orrery::windowdepth() {
#if defined(ORRERY_WINDOWHINTS)
    return depthwanted;
#else
    return true;
#endif
}

#if defined(ORRERY_WINDOWHINTS)
// raylib's InitWindow() sets GLFW's default hints, 24 depth bits and 8 stencil bits among them,
// then calls this through the dynamic linker, which finds the program's definition before its
// own: the hints are set last here, and the window is opened by GLFW's own glfwCreateWindow()
extern "C" GLFWwindow* glfwCreateWindow(int width, int height, const char* title, GLFWmonitor* monitor,
                                        GLFWwindow* share) {
    using create = GLFWwindow* (*)(int, int, const char*, GLFWmonitor*, GLFWwindow*);
    static const auto real = reinterpret_cast<create>(dlsym(RTLD_NEXT, "glfwCreateWindow"));
    if (real == nullptr) return nullptr;
    if (!depthwanted) {
        glfwWindowHint(GLFW_DEPTH_BITS, 0);
        glfwWindowHint(GLFW_STENCIL_BITS, 0);
    }
    return real(width, height, title, monitor, share);
}
#endif

void orrery::cleardepth() {
    // What is batched was drawn against the old depth
    rlDrawRenderBatchActive();
    glclear(DEPTHBIT);
}
