/*
 * Turns a pair of GLSL sources into a linked program. BuildProgram sends both stages through
 * Compile, then attaches and links them. Zero stands for failure at either step, and the objects
 * made up to then are deleted first, so a caller that gets 0 has nothing to release. A GL context
 * has to be current.
 */
#include "render/GLShader.h"

#include <string>
#include <vector>

#include "engine/Log.h"

namespace {

const char* kPrelude = "#version 300 es\nprecision highp float;\nprecision highp int;\n";

GLuint Compile(const char* name, GLenum kind, const char* source, const char* defines) {
    GLuint shader = glCreateShader(kind);
    // The version directive must lead a GLSL ES 3.00 source, so the defines come after the
    // prelude. With null lengths GL reads each string up to its zero byte.
    const char* parts[3] = {kPrelude, defines, source};
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The reported length includes the closing zero; keeping at least one byte makes an absent
        // log an empty string.
        std::vector<char> text(static_cast<size_t>(length > 1 ? length : 1));
        glGetShaderInfoLog(shader, static_cast<GLsizei>(text.size()), nullptr, text.data());
        LogError(std::string("shader ") + name + (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                 " does not compile: " + text.data());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GLuint BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource,
                    const char* defines) {
    const GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource, defines);
    const GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource, defines);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked here and lives on until its program is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> text(static_cast<size_t>(length > 1 ? length : 1));
        glGetProgramInfoLog(program, static_cast<GLsizei>(text.size()), nullptr, text.data());
        LogError(std::string("shader ") + name + " does not link: " + text.data());
        glDeleteProgram(program);
        return 0;
    }
    return program;
}
