#pragma once
// Draws the interface over the 3D scene, in the portrait reference screen: every item of the UI
// draw list in its order (images with colour, sprite, fill and rounded corners; texts in the baked
// DejaVu Sans), rotated about their pivots and clipped by scroll viewports, then the overlay layer
// (UIOverlay: the ad network's banner and full-screen ad). Quads are batched: one draw call per run of one
// texture and one program. Square pieces that no viewport cuts are drawn by plain programs (flat
// colours by one that samples nothing: the banner, bars; texts and pictures by one sample);
// rounded corners and clipping by a third; radial fills (the only pieces that need an angle per
// pixel) by a fourth. Opaque square pieces are drawn without blending. In the first frame flat
// colours are drawn by the full program, which gives them the same pixels: one program less to make
// before the window shows anything.
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/PortraitView.h"
#include "engine/ui/UIDrawList.h"
#include "engine/ui/UIOverlay.h"
#include "engine/ui/UIRect.h"
#include "render/FontAtlas.h"
#include "render/GLHeaders.h"

class GLRenderer;
class Scene;

class GLUIPainter {
  public:
    explicit GLUIPainter(GLRenderer& renderer) : renderer(renderer) {}
    ~GLUIPainter();
    GLUIPainter(const GLUIPainter&) = delete;
    GLUIPainter& operator=(const GLUIPainter&) = delete;

    /// Compiles the full and the plain program and bakes the font (texts are left out, logged,
    /// without a font file). The flat colours' program is made after the first frame, the radial
    /// fills' for the first frame that draws one.
    bool Initialize();
    /// Draws the interface into the bound framebuffer's portrait view.
    void Paint(Scene& scene, const PortraitView& view);

    const FontAtlas& font() const { return fontAtlas; }
    /// How many of the interface's programs are made so far.
    int programCount() const;

  private:
    std::vector<UIOverlayShape> overlayShapes;  // reused from frame to frame
    enum Mode { Textured = 0, Glyph = 1, Flat = 2 };
    struct Vertex {
        float position[2];
        float uv[2];
        float color[4];
        float local[2];   // position relative to the element's centre, unrotated
        float half[2];    // half the element's size
        float shape[4];   // corner radius, mode, radial fill on/off, fill amount
        float radial[2];  // start angle, direction (+1 counter-clockwise, -1 clockwise)
        float clip[4];    // xMin, yMin, xMax, yMax of the visible part of the screen
    };
    struct Piece {
        Rect quad;             // where on the screen (before rotation)
        Vector2 uvMin, uvMax;  // texture coordinates of the quad's bottom-left and top-right, GL's v
        Color color;
        Mode mode;
        Rect element;  // the whole element (rounded corners and radial fill refer to it)
        float radius = 0.0f;
        bool radialFill = false;
        float fill = 1.0f, startAngle = 0.0f, direction = 1.0f;
        float rotation = 0.0f;
        Vector2 pivot{0.0f};
        Rect clip{-1e6f, -1e6f, 2e6f, 2e6f};
        bool opaque =
            false;  // no texel of it is see-through (none of a flat colour's): only its colour's alpha
    };

    void AddImage(const UIDrawItem& item);
    void AddText(const UIDrawItem& item);
    void AddOverlay(const UIOverlay& overlay);
    void AddLabel(std::string_view text, float size, bool bold, const Rect& rect, Vector2 align, Color color);
    void AddPiece(const Piece& piece, GLuint texture);
    void Flush();

    GLRenderer& renderer;
    FontAtlas fontAtlas;
    struct Program {
        GLuint id = 0;
        GLint projection = -1, texture = -1, pixelsPerUnit = -1;
    };
    enum ProgramKind { FlatColor = 0, Plain = 1, Shaped = 2, Radial = 3 };
    bool BuildPainterProgram(Program& program, ProgramKind kind);
    Program programs[4];  // by ProgramKind; the flat one after the first frame
    bool programFailed[4] = {};
    int paintedFrames = 0;
    GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0, fontTexture = 0;
    size_t indexQuads = 0, vertexCapacity = 0;

    struct Batch {
        GLuint texture;  // 0: flat colours (the white texel)
        size_t firstQuad, quadCount;
        ProgramKind kind;
        bool opaque;  // drawn without blending
    };
    std::vector<Vertex> vertices;
    std::vector<Batch> batches;
    std::vector<FontAtlas::Quad> glyphs;
    UIDrawList drawList;
};
