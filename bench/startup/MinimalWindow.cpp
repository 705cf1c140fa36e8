// The start-up benchmark's peers: the least a GLFW + OpenGL ES 3.0 program does to show a frame.
// It opens a 540 x 960 window, clears and presents frames until it is closed or killed, and, as
// the game does, writes one byte to the pipe KNIT_FIRST_FRAME_FD names once its first frame is
// presented. With --quad it also draws, every frame, one full-screen quad sampling a 256 x 256
// texture through one small shader program: the least a program that draws anything pays (the
// software renderer's shader compiler, one program, one texture). With --audio it also opens the
// default OpenAL device and a context after its first frame, as the game does, and plays nothing:
// what a program that can make a sound pays for the library's mixer. OpenAL is loaded only then,
// so the other peers are not linked with it. With --once it ends after its first frame, as a
// program that closes does (tools/startup-instructions.sh fills the shader cache so).
#include <AL/alc.h>
#include <AL/efx.h>
#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

GLuint Shader(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    return ok == GL_TRUE ? shader : 0;
}

// The quad's program, texture and vertices; false when the context cannot build them.
bool MakeQuad() {
    const GLuint vs = Shader(GL_VERTEX_SHADER, R"(#version 300 es
layout(location = 0) in vec2 aCorner;
out vec2 vUv;
void main() {
    vUv = aCorner * 0.5 + 0.5;
    gl_Position = vec4(aCorner, 0.0, 1.0);
})");
    const GLuint fs = Shader(GL_FRAGMENT_SHADER, R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv);
})");
    if (!vs || !fs) return false;
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) return false;
    glUseProgram(program);
    std::vector<unsigned char> texels(256 * 256 * 4);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<unsigned char>((i * 37) >> 4);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    GLuint vao = 0, buffer = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    return true;
}

// Opens the default device and a context through the library loaded now, without auxiliary sends
// as the game asks; false when either fails.
bool OpenAudio() {
    void* library = ::dlopen("libopenal.so.1", RTLD_NOW);
    if (!library) return false;
    auto openDevice = reinterpret_cast<decltype(&alcOpenDevice)>(::dlsym(library, "alcOpenDevice"));
    auto createContext = reinterpret_cast<decltype(&alcCreateContext)>(::dlsym(library, "alcCreateContext"));
    auto makeCurrent =
        reinterpret_cast<decltype(&alcMakeContextCurrent)>(::dlsym(library, "alcMakeContextCurrent"));
    if (!openDevice || !createContext || !makeCurrent) return false;
    ALCdevice* device = openDevice(nullptr);
    const ALCint noSends[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
    ALCcontext* context = device ? createContext(device, noSends) : nullptr;
    return context && makeCurrent(context);
}

}  // namespace

int main(int argc, char** argv) {
    bool quad = false, audio = false, once = false;
    for (int i = 1; i < argc; ++i) {
        quad = quad || std::strcmp(argv[i], "--quad") == 0;
        audio = audio || std::strcmp(argv[i], "--audio") == 0;
        once = once || std::strcmp(argv[i], "--once") == 0;
    }
    if (!glfwInit()) return 1;
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    GLFWwindow* window = glfwCreateWindow(540, 960, "Minimal window", nullptr, nullptr);
    if (!window) return 1;
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);
    if (quad && !MakeQuad()) return 1;
    const char* fd = std::getenv("KNIT_FIRST_FRAME_FD");
    bool presented = false;
    while (!glfwWindowShouldClose(window)) {
        glClearColor(0.95f, 0.88f, 0.82f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (quad) glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glfwSwapBuffers(window);
        if (!presented && fd) {
            const char byte = '1';
            if (::write(std::atoi(fd), &byte, 1) != 1) return 1;
            ::close(std::atoi(fd));
        }
        if (!presented && audio && !OpenAudio()) return 1;
        presented = true;
        if (once) break;
        glfwWaitEventsTimeout(1.0 / 60.0);
    }
    glfwTerminate();
    return 0;
}
