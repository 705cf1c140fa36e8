/*
 * Turns the frame's interface items and overlay shapes into quads and draws them in order with few
 * state changes. Paint empties the shared vertex and batch lists; AddImage, AddText and AddOverlay
 * then reduce their input to Piece values, and AddPiece turns each piece into four vertices and
 * picks the program, texture and blending that decide which batch it joins. Flush uploads all the
 * vertices at once and issues a draw per batch. Initialize must come first, with the GL context
 * current, since Paint draws nothing while the full program is missing.
 */
#include "render/GLUIPainter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <string>

#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIOverlay.h"
#include "render/GLRenderer.h"
#include "render/GLShader.h"
#include "render/GLTextureUpload.h"

namespace {

// The locations must agree with the attribute table in Initialize, which numbers its entries 0 to
// 7. aPosition arrives already rotated and serves as vScreen for the clip test, while aLocal is
// unrotated, so rounded corners and radial fills turn with the element but the viewport's edges
// stay upright.
const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aHalf;
layout(location = 5) in vec4 aShape;
layout(location = 6) in vec2 aRadial;
layout(location = 7) in vec4 aClip;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
#ifdef PLAIN
out float vGlyph;
#else
out vec2 vLocal;
out vec2 vHalf;
out vec4 vShape;
out vec4 vClip;
out vec2 vScreen;
#endif
#ifdef RADIAL
out vec2 vRadial;
#endif
void main() {
    vUv = aUv;
    vColor = aColor;
#ifdef PLAIN
    vGlyph = abs(aShape.y - 1.0) < 0.5 ? 1.0 : 0.0;  // mode 1: the texel's red is the coverage
#else
    vLocal = aLocal;
    vHalf = aHalf;
    vShape = aShape;
    vClip = aClip;
    vScreen = aPosition;
#endif
#ifdef RADIAL
    vRadial = aRadial;
#endif
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// Every fragment of the interface pays for what its program does, so there are four: FLAT for square
// flat colours that no viewport cuts (the banner, bars), the colour alone; PLAIN for such pieces
// with a texture (texts, most pictures): one sample and the colour; the full one adds the rounded
// corners and the viewport's clip; RADIAL the turn.
const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
#ifdef FLAT
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
#elif defined(PLAIN)
in float vGlyph;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 texel = texture(uTexture, vUv);
    // A flat piece samples the white texel, so it is drawn as a textured one.
    vec4 c = vColor * (vGlyph > 0.5 ? vec4(1.0, 1.0, 1.0, texel.r) : texel);
    if (c.a <= 0.0) discard;
    fragColor = c;
}
#else
in vec2 vLocal;
in vec2 vHalf;
in vec4 vShape;
#ifdef RADIAL
in vec2 vRadial;
#endif
in vec4 vClip;
in vec2 vScreen;
uniform sampler2D uTexture;
uniform float uPixelsPerUnit;
out vec4 fragColor;
void main() {
    if (vScreen.x < vClip.x || vScreen.y < vClip.y || vScreen.x > vClip.z || vScreen.y > vClip.w) discard;
    // One sample for every mode: a flat piece's is the white texel, which it ignores.
    vec4 texel = texture(uTexture, vUv);
    int mode = int(vShape.y + 0.5);
    vec4 c = vColor * (mode == 0 ? texel : mode == 1 ? vec4(1.0, 1.0, 1.0, texel.r) : vec4(1.0));
    float r = vShape.x;
    if (r > 0.0) {
        // Distance to the rounded rectangle, smoothed over one framebuffer pixel.
        vec2 q = abs(vLocal) - (vHalf - vec2(r));
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        c.a *= clamp(0.5 - d * uPixelsPerUnit, 0.0, 1.0);
    }
#ifdef RADIAL
    // Radial fill: the part of the turn from the start angle in the fill's direction.
    float a = atan(vLocal.y, vLocal.x);
    float t = fract((a - vRadial.x) * vRadial.y / 6.2831853);
    if (t > vShape.w) discard;
#endif
    if (c.a <= 0.0) discard;
    fragColor = c;
}
#endif
)";

// The caller passes the cosine and sine so that they are worked out once for four corners. With y
// up, a positive angle turns counter-clockwise: for c = 0, s = 1 the offset (1, 0) from the pivot
// becomes (0, 1).
Vector2 Rotate(Vector2 p, Vector2 pivot, float c, float s) {
    const Vector2 d = p - pivot;
    return pivot + Vector2(d.x * c - d.y * s, d.x * s + d.y * c);
}

}  // namespace

// Needs the GL context the objects were made in to be current still. The checks skip whatever was
// never made, such as the radial program when no radial fill was drawn.
GLUIPainter::~GLUIPainter() {
    for (const Program& p : programs)
        if (p.id) glDeleteProgram(p.id);
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vertexBuffer) glDeleteBuffers(1, &vertexBuffer);
    if (indexBuffer) glDeleteBuffers(1, &indexBuffer);
    if (fontTexture) glDeleteTextures(1, &fontTexture);
}

// Fails only when one of the two programs does not build, and then before any buffer exists. A
// font that does not load is no failure: fontTexture stays 0 and the text paths check isLoaded
// instead.
bool GLUIPainter::Initialize() {
    // The full program draws flat colours with the pixels of the flat one: the first frame draws
    // them by it, and the flat program is made after that frame (a software renderer compiles the
    // vertex stage of a program in the frame that first draws with it). Not the plain one: texts
    // and pictures drawn by the full program made Mesa's software renderer fragment variants that
    // its shader cache missed from one start to the next.
    for (ProgramKind kind : {Plain, Shaped})
        if (!BuildPainterProgram(programs[kind], kind)) return false;

    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &indexBuffer);
    // The vertex array records the attribute layout, the vertex buffer each attribute reads and
    // the index buffer, so Flush only has to bind this one object to get them all back.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    struct Attribute {
        GLint size;
        size_t offset;
    };
    // The position in this table is the shader location. A new Vertex field needs an entry here, a
    // matching input in kVertex and a higher count in the loop below.
    const Attribute attributes[] = {
        {2, offsetof(Vertex, position)}, {2, offsetof(Vertex, uv)},   {4, offsetof(Vertex, color)},
        {2, offsetof(Vertex, local)},    {2, offsetof(Vertex, half)}, {4, offsetof(Vertex, shape)},
        {2, offsetof(Vertex, radial)},   {4, offsetof(Vertex, clip)},
    };
    for (GLuint i = 0; i < 8; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, attributes[i].size, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(attributes[i].offset));
    }
    // Bound while vao is still bound, because the index buffer binding is part of the vertex
    // array's state; after glBindVertexArray(0) it would not be recorded there.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBindVertexArray(0);

    if (fontAtlas.Load()) {
        glGenTextures(1, &fontTexture);
        glBindTexture(GL_TEXTURE_2D, fontTexture);
        std::vector<uint8_t> levels;
        UploadTexture2D(GL_R8, GL_RED, 1, fontAtlas.width(), fontAtlas.height(), fontAtlas.pixels().data(),
                        true, false, levels);
        // This filter reads the smaller levels, so the upload above has to ask for mipmaps;
        // without a full chain the texture would be incomplete and could not be sampled properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The glyphs' boxes are all the layout needs from here on.
        fontAtlas.ReleasePixels();
    }
    return true;
}

int GLUIPainter::programCount() const {
    return static_cast<int>(
        std::count_if(std::begin(programs), std::end(programs), [](const Program& p) { return p.id != 0; }));
}

// FLAT is defined together with PLAIN because the vertex shader knows only PLAIN: that is what
// makes it leave out the corner and clip outputs, which the flat fragment shader does not read. On
// failure the id stays 0, which the rest of the class takes as "not available".
bool GLUIPainter::BuildPainterProgram(Program& p, ProgramKind kind) {
    switch (kind) {
        case FlatColor:
            p.id = BuildProgram("interface, flat", kVertex, kFragment, "#define PLAIN 1\n#define FLAT 1\n");
            break;
        case Plain:
            p.id = BuildProgram("interface, plain", kVertex, kFragment, "#define PLAIN 1\n");
            break;
        case Shaped:
            p.id = BuildProgram("interface", kVertex, kFragment);
            break;
        case Radial:
            p.id = BuildProgram("interface, radial fill", kVertex, kFragment, "#define RADIAL 1\n");
            break;
    }
    if (!p.id) return false;
    // A uniform that a program does not use gets location -1, and GL ignores writes to -1. That
    // lets Paint set all three on every program without asking which kind it is.
    p.projection = glGetUniformLocation(p.id, "uProjection");
    p.texture = glGetUniformLocation(p.id, "uTexture");
    p.pixelsPerUnit = glGetUniformLocation(p.id, "uPixelsPerUnit");
    return true;
}

// Pieces must be added in drawing order, back to front, since nothing is sorted later.
void GLUIPainter::AddPiece(const Piece& p, GLuint texture) {
    const float c = std::cos(glm::radians(p.rotation)), s = std::sin(glm::radians(p.rotation));
    const Vector2 centre = p.element.center();
    const Vector2 half = p.element.size() * 0.5f;
    // Bottom-left, bottom-right, top-right, top-left. The uvs below and the index pattern in Flush
    // rely on this same order.
    const Vector2 corners[4] = {
        p.quad.min(), {p.quad.xMax(), p.quad.y}, p.quad.max(), {p.quad.x, p.quad.yMax()}};
    Vector2 placed[4];
    bool inside = true;  // wholly inside its viewport: the clip cuts nothing
    for (int k = 0; k < 4; ++k) {
        placed[k] = p.rotation != 0.0f ? Rotate(corners[k], p.pivot, c, s) : corners[k];
        inside = inside && placed[k].x >= p.clip.xMin() && placed[k].x <= p.clip.xMax() &&
                 placed[k].y >= p.clip.yMin() && placed[k].y <= p.clip.yMax();
    }
    // A radius above half the shorter side would make the corner arcs overlap: an element of 100 x
    // 20 with radius 30 gets 10, which rounds its ends into half circles.
    const float radius = std::min(p.radius, std::min(half.x, half.y));
    // A flat piece samples the white texel where it samples at all: sampling the texture of a
    // batch it joined (a font's mipmaps) would cost every one of its pixels as much as a picture's.
    if (p.mode == Flat) texture = 0;
    // Radial is tested first because its program also contains the rounding and the clip, so a
    // radial piece that is rounded or cut needs nothing else. Shaped comes before the two simple
    // kinds, which can do neither.
    ProgramKind kind = p.radialFill                 ? Radial
                       : (radius > 0.0f || !inside) ? Shaped
                       : p.mode == Flat             ? FlatColor
                                                    : Plain;
    // This happens before opaque is worked out, so such a piece counts as Shaped and is blended;
    // at full alpha that gives the same pixels.
    if (kind == FlatColor && !programs[FlatColor].id) kind = Shaped;  // not made yet
    // Square, uncut and wholly opaque: drawn without blending, which changes none of its pixels.
    const bool opaque = (kind == Plain || kind == FlatColor) && p.opaque && p.color.a >= 1.0f;
    // Only the last batch is compared, as joining an earlier one would draw the piece beneath
    // those added since. Pieces with textures A, A, B, A therefore make three batches. firstQuad
    // is read before this piece's vertices are pushed, so it is the piece's own index.
    if (batches.empty() || batches.back().kind != kind || batches.back().texture != texture ||
        batches.back().opaque != opaque)
        batches.push_back({texture, vertices.size() / 4, 0, kind, opaque});
    ++batches.back().quadCount;

    const Vector2 uvs[4] = {p.uvMin, {p.uvMax.x, p.uvMin.y}, p.uvMax, {p.uvMin.x, p.uvMax.y}};
    for (int k = 0; k < 4; ++k) {
        const Vector2 at = placed[k];
        Vertex v;
        v.position[0] = at.x;
        v.position[1] = at.y;
        v.uv[0] = uvs[k].x;
        v.uv[1] = uvs[k].y;
        v.color[0] = p.color.r;
        v.color[1] = p.color.g;
        v.color[2] = p.color.b;
        v.color[3] = p.color.a;
        // Measured from the centre of the whole element, not of the quad, so a partly filled bar
        // keeps the rounding of the full one. For an element 100 wide filled to 0.3 from the left,
        // local x runs from -50 to -20 and only the left corners appear.
        v.local[0] = corners[k].x - centre.x;
        v.local[1] = corners[k].y - centre.y;
        v.half[0] = half.x;
        v.half[1] = half.y;
        v.shape[0] = radius;
        v.shape[1] = static_cast<float>(p.mode);
        v.shape[2] = p.radialFill ? 1.0f : 0.0f;
        v.shape[3] = p.fill;
        v.radial[0] = p.startAngle;
        v.radial[1] = p.direction;
        v.clip[0] = p.clip.xMin();
        v.clip[1] = p.clip.yMin();
        v.clip[2] = p.clip.xMax();
        v.clip[3] = p.clip.yMax();
        vertices.push_back(v);
    }
}

// Fully transparent images and empty rectangles add nothing; the size check also keeps the aspect
// division below from dividing by zero.
void GLUIPainter::AddImage(const UIDrawItem& item) {
    const Image& image = *item.image;
    Piece p;
    p.color = image.drawColor();
    if (p.color.a <= 0.0f) return;
    Rect r = item.screen;
    if (r.width <= 0.0f || r.height <= 0.0f) return;
    const TexturePtr& sprite = image.sprite;
    const bool textured = sprite && sprite->width > 0 && sprite->height > 0;
    if (textured && image.preserveAspect) {
        const float aspect = static_cast<float>(sprite->width) / static_cast<float>(sprite->height);
        // Shrinks the side that is too long and centres the result. A 100 x 50 sprite (aspect 2)
        // in a 300 x 100 rectangle (ratio 3) becomes 200 wide and moves right by 50.
        if (r.width / r.height > aspect) {
            const float w = r.height * aspect;
            r = Rect{r.x + (r.width - w) * 0.5f, r.y, w, r.height};
        } else {
            const float h = r.width / aspect;
            r = Rect{r.x, r.y + (r.height - h) * 0.5f, r.width, h};
        }
    }
    // The element stays the whole fitted rectangle, while the quad may be cut down by a fill
    // below.
    p.element = r;
    p.quad = r;
    p.mode = textured ? Textured : Flat;
    p.opaque = !textured || renderer.TextureIsOpaque(sprite);
    p.radius = image.cornerRadius * item.rect->screenScale().y;
    p.rotation = item.rotation;
    p.pivot = item.pivot;
    if (item.clip) p.clip = *item.clip;
    // Texture v runs from the top row in GL's terms: the quad's bottom samples the image's bottom.
    Vector2 uvLo(0.0f, 0.0f), uvHi(1.0f, 1.0f);  // bottom-up
    const float fill = image.drawnFill();
    using Fill = Image::FillMethod;
    // The quad and its texture range are cut by the same share, so the picture is uncovered rather
    // than squeezed. With width 200, fill 0.25 and origin 1, the quad is the last 50 units and
    // samples u from 0.75 to 1.
    if (image.fillMethod == Fill::Horizontal || image.fillMethod == Fill::Vertical) {
        if (fill <= 0.0f) return;
        const bool horizontal = image.fillMethod == Fill::Horizontal;
        const bool fromEnd = image.fillOrigin == 1;
        if (horizontal) {
            const float w = r.width * fill;
            p.quad = Rect{fromEnd ? r.xMax() - w : r.x, r.y, w, r.height};
            uvLo.x = fromEnd ? 1.0f - fill : 0.0f;
            uvHi.x = fromEnd ? 1.0f : fill;
        } else {
            const float h = r.height * fill;
            p.quad = Rect{r.x, fromEnd ? r.yMax() - h : r.y, r.width, h};
            uvLo.y = fromEnd ? 1.0f - fill : 0.0f;
            uvHi.y = fromEnd ? 1.0f : fill;
        }
    } else if (image.fillMethod == Fill::Radial) {
        if (fill <= 0.0f) return;
        // A full turn hides nothing, so it is left as an ordinary piece and avoids the radial
        // program.
        if (fill < 1.0f) {
            p.radialFill = true;
            p.fill = fill;
            // The shader keeps a pixel when its share of the turn from the start angle is at most
            // fill. From the top, clockwise, with fill 0.25, a pixel straight to the right has
            // angle 0 and gives (0 - pi/2) * -1 / 2pi = 0.25, so the quarter between top and right
            // stays. The clamp keeps the origin within the table.
            const float starts[4] = {-0.5f * kPi, 0.0f, 0.5f * kPi, kPi};  // bottom, right, top, left
            p.startAngle = starts[std::clamp(image.fillOrigin, 0, 3)];
            p.direction = image.fillClockwise ? -1.0f : 1.0f;
        }
    }
    p.uvMin = Vector2(uvLo.x, 1.0f - uvLo.y);
    p.uvMax = Vector2(uvHi.x, 1.0f - uvHi.y);
    AddPiece(p, textured ? renderer.TextureFor(sprite) : 0);
}

// Labels keep Piece's defaults: no rotation, and a clip so wide that ordinary screen positions
// fall inside it. The caller checks that the font is loaded.
void GLUIPainter::AddLabel(std::string_view text, float size, bool bold, const Rect& rect, Vector2 align,
                           Color color) {
    Piece base;
    base.color = color;
    base.mode = Glyph;
    glyphs.clear();
    fontAtlas.Layout(text, size, bold, true, rect, align, glyphs);
    for (const FontAtlas::Quad& g : glyphs) {
        Piece p = base;
        p.quad = p.element = g.screen;
        // Piece.uvMin belongs to the bottom-left corner, so the glyph's uvMax.y goes there and its
        // uvMin.y to the top; unswapped, letters would stand on their heads.
        p.uvMin = Vector2(g.uvMin.x, g.uvMax.y);
        p.uvMax = Vector2(g.uvMax.x, g.uvMin.y);
        AddPiece(p, fontTexture);
    }
}

// Each glyph becomes its own piece, but all turn about the item's pivot, so a rotated text moves
// as one. The pieces stay non-opaque, because a glyph's coverage has to be blended.
void GLUIPainter::AddText(const UIDrawItem& item) {
    const Text& text = *item.text;
    if (!fontAtlas.isLoaded()) return;
    const Color color = text.drawColor();
    if (color.a <= 0.0f) return;
    const float size = text.fontSize * item.rect->screenScale().y;
    glyphs.clear();
    fontAtlas.Layout(text.text, size, text.bold, text.wrap, item.screen,
                     Vector2(text.horizontalAlign(), text.verticalAlign()), glyphs);
    for (const FontAtlas::Quad& g : glyphs) {
        Piece p;
        p.color = color;
        p.mode = Glyph;
        p.quad = p.element = g.screen;
        p.uvMin = Vector2(g.uvMin.x, g.uvMax.y);
        p.uvMax = Vector2(g.uvMax.x, g.uvMin.y);
        p.rotation = item.rotation;
        p.pivot = item.pivot;
        // The clip is judged glyph by glyph: in a scrolled text, the glyphs wholly inside the
        // viewport keep the plain program and the others go to the full one.
        if (item.clip) p.clip = *item.clip;
        AddPiece(p, fontTexture);
    }
}

// A shape with a label draws only its text, and one without draws only its rectangle, so a
// captioned button takes two shapes, the rectangle first.
void GLUIPainter::AddOverlay(const UIOverlay& overlay) {
    overlayShapes.clear();
    overlay.Draw(overlayShapes);
    for (const UIOverlayShape& shape : overlayShapes) {
        if (shape.label.empty()) {
            Piece p;
            p.quad = p.element = shape.rect;
            p.color = shape.color;
            p.mode = Flat;
            p.opaque = true;
            p.radius = shape.radius;
            AddPiece(p, 0);
        } else if (fontAtlas.isLoaded()) {
            AddLabel(shape.label, shape.fontSize, shape.bold, shape.rect, shape.alignment, shape.color);
        }
    }
}

// Expects Paint to have set the uniforms and enabled blending, and the batches to cover the
// vertices in order.
void GLUIPainter::Flush() {
    if (vertices.empty()) return;
    const size_t quads = vertices.size() / 4;
    glBindVertexArray(vao);
    // The indices depend only on a quad's number (quad 1 is 4, 5, 6, 4, 6, 7), so they are kept
    // between frames and rebuilt only when there are more quads than ever before. Growing at least
    // twofold keeps that rare: from 100, a need for 120 makes room for 200.
    if (quads > indexQuads) {
        indexQuads = std::max(quads, indexQuads * 2);
        std::vector<uint32_t> indices(indexQuads * 6);
        for (uint32_t q = 0; q < indexQuads; ++q) {
            const uint32_t v = q * 4;
            const uint32_t quad[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
            std::copy(quad, quad + 6, indices.begin() + q * 6);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    const size_t bytes = vertices.size() * sizeof(Vertex);
    vertexCapacity = std::max(vertexCapacity, bytes);
    // Passing no data gives the buffer fresh storage, so the driver need not wait for draws still
    // reading the last frame's vertices. The size never shrinks, and only the bytes in use are
    // filled afterwards.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
    glActiveTexture(GL_TEXTURE0);
    GLuint used = 0;
    bool blending = true;  // as Paint leaves it
    for (const Batch& b : batches) {
        const GLuint program = programs[b.kind].id;
        if (!program) continue;  // the radial fills' program does not build (logged)
        if (program != used) glUseProgram(program);
        used = program;
        // Equal values mean the current state is the wrong one for this batch, so GL is touched
        // only when a run of opaque batches begins or ends.
        if (blending == b.opaque) {
            blending = !b.opaque;
            if (blending)
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
        }
        glBindTexture(GL_TEXTURE_2D, b.texture ? b.texture : renderer.TextureFor(nullptr));
        // The last argument is a byte offset into the index buffer: a batch starting at quad 3
        // begins at 3 * 6 * 4 = 72.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(b.firstQuad * 6 * sizeof(uint32_t)));
        renderer.CountDraw(static_cast<int>(b.quadCount * 2));
    }
    glBindVertexArray(0);
}

// The order matters: the flat program is made before pieces are added, since AddPiece looks at its
// id, and the radial one after, when the batches show whether it is needed. A failed build is
// remembered, so it is not tried again every frame.
void GLUIPainter::Paint(Scene& scene, const PortraitView& view) {
    if (!programs[Shaped].id) return;
    // The flat program after the first frame (when it fails, logged, flat colours stay with the full one).
    if (paintedFrames++ > 0 && !programs[FlatColor].id && !programFailed[FlatColor])
        programFailed[FlatColor] = !BuildPainterProgram(programs[FlatColor], FlatColor);
    vertices.clear();
    batches.clear();
    // An overlay covering the screen is opaque: the interface beneath it is not drawn.
    const UIOverlay* overlay = CurrentUIOverlay();
    if (!overlay || !overlay->CoversScreen()) {
        drawList.Build(scene);
        for (const UIDrawItem& item : drawList.items()) {
            if (item.image)
                AddImage(item);
            else if (item.text)
                AddText(item);
        }
    }
    if (overlay) AddOverlay(*overlay);
    if (vertices.empty()) return;
    // Radial fills are rare (timers): their program is compiled the first time one is drawn.
    const bool radial =
        std::any_of(batches.begin(), batches.end(), [](const Batch& b) { return b.kind == Radial; });
    if (radial && !programs[Radial].id && !programFailed[Radial])
        programFailed[Radial] = !BuildPainterProgram(programs[Radial], Radial);

    // The reference screen: x right, y up from the bottom-left.
    const float w = Screen::width(), h = Screen::height();
    // Stored column by column, as GL expects. The last column moves the origin to the corner: x =
    // 0 gives -1 and x = w gives 2 - 1 = 1, and likewise for y.
    const float projection[16] = {2.0f / w, 0, 0, 0, 0, 2.0f / h, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    // Uniform values belong to the program in use when they are set, so each one needs its own
    // copy, including a program built a moment ago.
    for (const Program& p : programs) {
        if (!p.id) continue;
        glUseProgram(p.id);
        glUniformMatrix4fv(p.projection, 1, GL_FALSE, projection);
        glUniform1i(p.texture, 0);
        // Converts distances in reference units to framebuffer pixels for the corner smoothing.
        // With 2 pixels a unit, a point 0.25 units outside the edge gets 0.5 - 0.25 * 2 = 0
        // coverage.
        glUniform1f(p.pixelsPerUnit, view.height > 0 ? static_cast<float>(view.height) / h : 1.0f);
    }
    glEnable(GL_BLEND);
    // Alpha has its own source factor so that an opaque framebuffer stays opaque: drawing alpha
    // 0.5 over 1 gives 0.5 + 0.5 = 1, where GL_SRC_ALPHA would leave 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    Flush();
}
