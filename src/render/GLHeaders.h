#pragma once
// OpenGL ES 3.0: Mesa's libGLESv2 on desktop, WebGL2 under emscripten. One API, one shader dialect.
#include <GLES3/gl3.h>
