#pragma once
// OpenGL ES 3.0 renderer of the engine layer's scene (the same shaders serve WebGL2). It draws what
// the scene holds and nothing else:
//   - every active, enabled MeshRenderer with its mesh, drawn material (own or shared), own colour
//     and main texture; opaque first, then transparent and additive ones by sortingOrder and from
//     far to near;
//   - lit per vertex with a soft wrap light (Material::softness) plus a faint rim, so yarn reads as
//     soft; unlit and emissive materials as they say. Fill is what a software renderer pays for, so
//     the fragments do as little as they can: an untextured surface's colour is finished per
//     vertex and only passed on, a textured one takes one sample (without mipmaps where the
//     texture says so) and one multiply-add;
//   - renderers sharing a mesh and a look (texture, blend, lighting settings) are drawn as one
//     instanced call, whatever their colours: the 500 stitches cost one or two calls;
//   - what is wholly out of view, under the overlay's strip, or behind the solid of a large opaque
//     mesh (Mesh::solidBox: the table hides the customer standing behind it) is left out, with
//     the same pixels;
//   - the live particles of every active ParticleSystem as camera-facing discs, one call per system;
//   - from the scene's first active camera, in the portrait reference aspect with bars;
//   - then the interface over it (GLUIPainter).
// Under a software renderer the backdrop (MeshRenderer::backdrop: the table and the board's plate)
// is kept: once it, the camera, the light and the target have held still for a frame it is drawn
// into a colour and depth buffer of its own, and from then on copied in (a copy of memory) instead
// of being drawn, until one of them changes. The rest is drawn over the copy as it would be over
// the drawn backdrop. A multisampled target, or one whose formats the buffer cannot match, keeps
// nothing.
// Meshes and textures are uploaded on first use and again when their version changes; GPU copies
// of meshes and textures that no longer exist are freed a few frames later.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/FrameRenderer.h"
#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Mesh.h"
#include "engine/PortraitView.h"
#include "engine/Screen.h"
#include "engine/Texture.h"
#include "render/GLHeaders.h"

class Scene;
class SceneObject;
class GLUIPainter;

/// What the last frame cost. Tests bound drawCalls; the benchmark reports them.
struct RenderStats {
    int drawCalls = 0;  // glDraw* calls issued
    int instances = 0;  // meshes drawn, summed over the instanced calls
    int triangles = 0;
    int meshUploads = 0;  // mesh (re)uploads this frame
    int textureUploads = 0;
    int particles = 0;
    int culled = 0;               // meshes left out, wholly outside the camera's view
    int hidden = 0;               // meshes left out, wholly behind a solid drawn in front of them
    int backdropDraws = 0;        // the kept backdrop drawn into its buffer this frame
    bool backdropCopied = false;  // the kept backdrop copied in
};

class GLRenderer : public FrameRenderer {
  public:
    GLRenderer();
    ~GLRenderer() override;
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    /// Compiles the shaders of the first frame and makes the buffers in the current context. False
    /// (logged) when the context cannot run them; Render then does nothing. The particles' program
    /// waits for the first frame that has particles: every program costs start-up time and memory.
    bool Initialize();
    bool isReady() const { return ready; }

    /// The size of the framebuffer drawn into (the window's, or an offscreen target's).
    /// Also sets the screen the game is laid out on (Screen.h) from the framebuffer's shape.
    void SetFramebufferSize(int width, int height);
    /// The display's unsafe edges (notch, home bar) in framebuffer pixels: the interface keeps
    /// clear of them, the 3D view does not.
    void SetSafeInsets(float topPixels, float bottomPixels);
    const PortraitView& view() const { return portrait; }

    /// Draws one frame of the scene into the bound framebuffer.
    void Render(Scene& scene) override;
    const RenderStats& stats() const { return lastStats; }

    /// Whether the backdrop is kept (see above): on by default under a software renderer, told by
    /// GL_RENDERER when the renderer starts. Switching it drops what was kept.
    void SetBackdropKept(bool keep);
    bool backdropKept() const { return keepBackdrop; }

    /// Where the key light comes from (world space, towards the light).
    Vector3 lightDirection{-0.35f, 0.85f, 0.55f};
    /// Colour of the bars beside the portrait view.
    Color barColor{0.12f, 0.10f, 0.11f, 1.0f};

    /// The interface drawn over the scene (UI images and texts, the ad overlay).
    GLUIPainter* ui() const { return uiPainter.get(); }

    // Shared with the interface painter ---------------------------------------------------------
    /// The GL texture of a texture, uploaded or refreshed if needed (a white texel for null).
    GLuint TextureFor(const TexturePtr& texture);
    /// Whether every texel of the texture is opaque (true for null: the white texel).
    bool TextureIsOpaque(const TexturePtr& texture);
    void CountDraw(int triangles) {
        ++frameStats.drawCalls;
        frameStats.triangles += triangles;
    }

  private:
    struct GpuMesh {
        std::weak_ptr<Mesh> source;
        uint32_t version = 0;
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
        bool convex = false;      // Mesh::convex
        Bounds bounds, solidBox;  // Mesh::bounds, Mesh::solidBox
    };
    struct GpuTexture {
        std::weak_ptr<Texture> source;
        uint32_t version = 0;
        GLuint id = 0;
        int width = 0, height = 0;
        bool translucent = false;  // some texel has alpha below 1
        bool mipmaps = false;
    };
    // The look that decides whether two renderers can share one draw call; colour is per instance.
    struct Look {
        const Texture* texture;
        BlendMode blend;
        float softness;
        float emission;
        bool unlit;
        bool doubleSided;
        bool mirrored = false;  // a transform that turns the mesh inside out: its front faces wind clockwise
        bool operator==(const Look& o) const {
            return texture == o.texture && blend == o.blend && softness == o.softness &&
                   emission == o.emission && unlit == o.unlit && doubleSided == o.doubleSided &&
                   mirrored == o.mirrored;
        }
    };
    struct Item {
        GpuMesh* mesh;
        const Material* material;  // null: a default white material
        Look look;
        glm::mat4 world;
        Color color;
        float depth;     // distance along the camera's view direction
        float farDepth;  // depth of the far side of the bounds' sphere
        int sortingOrder;
        Vector3 center;  // of the bounds' sphere, in the world
        float radius;
        bool hides = false;     // an occluder of this frame (LeaveOutHidden)
        bool backdrop = false;  // MeshRenderer::backdrop
    };
    struct Instance {
        float model[16];
        float color[4];
    };
    struct ParticleInstance {
        float positionSize[4];
        float color[4];
    };

    void Collect(SceneObject& object, const glm::mat4& parentWorld);
    /// Whether a bounding sphere lies wholly outside the camera's view (then it is not drawn).
    bool OutsideView(const Vector3& center, float radius) const;
    /// lowY and highY: the rows of the view drawn in (-1 to 1 from its bottom), less than all of it
    /// when the overlay holds a strip.
    void SetViewPlanes(const glm::mat4& viewProj, float lowY, float highY);
    GpuMesh* MeshFor(const MeshPtr& mesh);
    /// laterReadDepth false: nothing drawn after these reads the depth they leave.
    void DrawItems(std::span<const Item> items, size_t instanceBase, bool laterReadDepth = true);
    /// The bars' colour over the framebuffer, the background's and the far depth over the view.
    void ClearFrame(const Color& background);
    /// How many of the opaque items are the backdrop, put first, to be copied in this frame (0:
    /// the frame is drawn as a whole).
    size_t PrepareBackdrop(const Color& background);
    /// The backdrop's buffer for the current target, made when it changed. False when it cannot be.
    bool BackdropBufferReady();
    /// Draws the backdrop into its buffer if it changed and copies it into the target. False when
    /// the copy fails (the frame is then cleared and drawn as a whole, and nothing is kept again).
    bool CopyBackdrop(std::span<const Item> parts, const Color& background);
    void FreeBackdrop();
    void SortOpaqueFrontToBack();
    /// Leaves out the meshes wholly behind the solid box of a large opaque mesh (the table hides
    /// the customer standing behind it): for each face of the box turned to the camera, a mesh's
    /// sphere beyond the face's plane and inside the pyramid from the eye through the face is seen
    /// only through the face, so every pixel of it is covered by the solid's nearer front surface.
    void LeaveOutHidden();
    bool AddOccluder(Item& item);
    /// Compiles the particle program the first time a frame has sparks to draw (most frames,
    /// the first among them, have none). False when it does not build (logged once).
    bool ParticleProgramReady();
    void DrawParticles(const glm::mat4& viewProj, const glm::mat4& cameraWorld);
    void SweepDeadResources();

    bool ready = false;
    int framebufferWidth = 1, framebufferHeight = 1;
    float safeTopPixels = 0.0f, safeBottomPixels = 0.0f;
    int followedScreen = Screen::version();  // the screen the scene's canvases were last moved to
    PortraitView portrait;

    struct MeshProgram {
        GLuint id = 0;
        GLint viewProj = -1, cameraPos = -1, lightDir = -1, texture = -1, softness = -1, emission = -1,
              unlit = -1;
    };
    MeshProgram meshPrograms[2];  // plain colours, textured
    const MeshProgram* currentProgram = nullptr;
    GLuint particleProgram = 0;  // 0 until the first frame with particles
    bool particleProgramFailed = false;
    struct {
        GLint viewProj, right, up, texture, textured;
    } particleUniforms{};
    GLuint instanceBuffer = 0;
    size_t instanceCapacity = 0;
    GLuint particleVao = 0, particleQuad = 0, particleBuffer = 0;
    size_t particleCapacity = 0;
    GLuint whiteTexture = 0;

    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<const Texture*, GpuTexture> textures;
    std::vector<uint8_t> uploadScratch;  // the mipmap levels of the last upload

    // Per-frame lists, kept to reuse their memory.
    std::vector<Item> opaque, blended, sortScratch;
    struct Run {
        size_t first, count;
        float farDepth;
    };
    std::vector<Run> runs;
    std::vector<Instance> instances;
    struct ParticleBatch {
        const Material* material;
        size_t first, count;
        float depth;
    };
    std::vector<ParticleBatch> particleBatches;
    std::vector<ParticleInstance> particleData;
    glm::mat4 viewMatrix{1.0f}, projection{1.0f};
    Vector3 cameraPosition{0.0f}, cameraForward{0.0f, 0.0f, -1.0f};
    glm::vec4 viewPlanes[6] = {};  // the view's sides, inside where dot(xyz, p) + w >= 0
    glm::mat4 viewProj{1.0f};
    Vector3 viewCorners[4] = {};  // from the eye along the edges of the view drawn in
    // A face of an occluder's solid box turned to the camera: its plane, outward, and the planes
    // through the eye and those of its edges that the view reaches past, inward (all normalised).
    struct OccluderFace {
        glm::vec4 face;
        glm::vec4 sides[4];
        int sideCount;
    };
    std::vector<OccluderFace> occluderFaces;

    // The kept backdrop: what it was drawn from, what the last frame showed, and its buffer.
    struct BackdropPart {
        const GpuMesh* mesh;
        uint32_t meshVersion;
        Look look;
        uint32_t textureVersion;
        glm::mat4 world;
        Color color;
        bool operator==(const BackdropPart& o) const {
            return mesh == o.mesh && meshVersion == o.meshVersion && look == o.look &&
                   textureVersion == o.textureVersion && world == o.world && color == o.color;
        }
    };
    struct BackdropKey {
        std::vector<BackdropPart> parts;
        GLint target = -1;  // the framebuffer drawn into
        int width = 0, height = 0;
        std::array<GLint, 4> scissor{};
        glm::mat4 viewProj{1.0f};
        Vector3 camera{0.0f}, light{0.0f};
        Color bars{0.0f}, background{0.0f};
        bool operator==(const BackdropKey& o) const;
    };
    std::array<GLint, 4> sceneScissor{};  // x, y, width, height the scene is drawn in this frame
    BackdropKey backdropKey, lastBackdrop, backdropScratch;
    bool keepBackdrop = false, backdropFailed = false;
    GLuint backdropFbo = 0, backdropColor = 0, backdropDepth = 0;
    GLint backdropTarget = -1;  // the target the buffer was made for
    int backdropWidth = 0, backdropHeight = 0;
    bool backdropUnfit = false;  // that target cannot take copies
    bool backdropDrawn = false;  // the buffer holds backdropKey's picture
    GLbitfield backdropMask = 0;

    RenderStats frameStats, lastStats;
    std::unique_ptr<GLUIPainter> uiPainter;
    int frameCounter = 0;
};
