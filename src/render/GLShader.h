#pragma once
// Compiling the renderer's GLSL ES 3.00 programs. Sources are written without the version line,
// which is added here, so every program shares one dialect.
#include <string>

#include "render/GLHeaders.h"

/// A linked program, or 0 after logging the compiler's message (name says which program failed).
/// Defines (lines of "#define X 1") go in front of both sources, for variants of one program.
GLuint BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource,
                    const char* defines = "");
