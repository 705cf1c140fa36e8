/*
 * Draws a scene with OpenGL: walks the object tree, uploads meshes and textures on first use or
 * when their version changes, and turns visible renderers into items that share instanced calls.
 * The items are sorted, thinned of what large boxes hide, and only then copied into one instance
 * buffer, because draws find their instances by index. Where it is enabled, a backdrop that holds
 * still is drawn once into its own buffer and copied in. Blended items, particles and the
 * interface follow in that order. Initialize must succeed before Render does anything.
 */
#include "render/GLRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIOverlay.h"
#include "render/GLShader.h"
#include "render/GLTextureUpload.h"
#include "render/GLUIPainter.h"

namespace {

// Two variants: with TEXTURED the fragments sample the material's texture; without, the colour is
// finished per vertex and the fragments only pass it on (most of the scene: yarn, needles, balls).
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec3 uLightDir;
uniform float uSoftness;
uniform float uEmission;
uniform int uUnlit;
#ifdef TEXTURED
layout(location = 2) in vec2 aUv;
out vec2 vUv;
out vec3 vAdd;  // what is added on top of the lit texel
#endif
out vec4 vColor;  // what multiplies the texel (alpha included), or the finished colour
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    gl_Position = uViewProj * world;
    vec3 light = vec3(1.0);
    vec3 sheen = vec3(0.0);
    if (uUnlit == 0) {
        mat3 m = mat3(model);
        // The cofactor matrix is the inverse transpose up to the determinant: normals stay right
        // under non-uniform scales, and the determinant's sign keeps mirrored objects' normals outward.
        mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
        float det = dot(m[0], cofactor[0]);
        vec3 n = normalize(cofactor * aNormal * (det < 0.0 ? -1.0 : 1.0));
        vec3 v = normalize(uCameraPos - world.xyz);
        // Seen from behind (a double-sided surface): light the side that faces the camera.
        if (dot(n, v) < 0.0) n = -n;
        float w = clamp(uSoftness, 0.0, 1.0);
        // Wrap lighting: the light reaches past the terminator by w, so wool has no hard shadow line.
        float diffuse = max((dot(n, uLightDir) + w) / (1.0 + w), 0.0);
        vec3 ambient = mix(vec3(0.40, 0.37, 0.40), vec3(0.50, 0.50, 0.54), 0.5 + 0.5 * n.y);
        light = ambient + diffuse * vec3(0.60, 0.58, 0.54) + vec3(uEmission);
        // A faint sheen at grazing angles, as fibres catch the light at a yarn's silhouette.
        float edge = 1.0 - max(dot(n, v), 0.0);
        sheen = vec3(edge * edge * edge * w * 0.45);
    }
    // lit = base * light + sheen * (0.5 * base + 0.5), base the texel times the colour.
#ifdef TEXTURED
    // Texture rows are stored from the top; uv (0, 0) is the bottom-left of the image.
    vUv = vec2(aUv.x, 1.0 - aUv.y);
    vColor = vec4(aColor.rgb * (light + 0.5 * sheen), aColor.a);
    vAdd = 0.5 * sheen;
#else
    vColor = vec4(min(aColor.rgb * (light + 0.5 * sheen) + 0.5 * sheen, vec3(1.0)), aColor.a);
#endif
}
)";

// The per-vertex light and sheen arrive interpolated. The textured variant must finish the sum
// here, as the texel is known only per fragment: texel * vColor + vAdd gives the same formula that
// the untextured variant completes in its vertex stage.
const char* kMeshFragment = R"(
in vec4 vColor;
#ifdef TEXTURED
in vec2 vUv;
in vec3 vAdd;
uniform sampler2D uTexture;
#endif
out vec4 fragColor;
void main() {
#ifdef TEXTURED
    vec4 texel = texture(uTexture, vUv);
    // Written to 8-bit colour, which holds 0 to 1 and clamps (before blending too): no min here.
    fragColor = vec4(texel.rgb * vColor.rgb + vAdd, texel.a * vColor.a);
#else
    fragColor = vColor;
#endif
}
)";

// Turns the shared quad towards the camera: its corners run from -1 to 1 along the camera's right
// and up vectors, and half the size scales them. A particle of size 2 thus reaches one unit to
// each side of its position and is 2 wide. The locations 0 to 2 match the attributes set up on
// particleVao.
const char* kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aPositionSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec3 p = aPositionSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * (aPositionSize.w * 0.5);
    vCorner = aCorner;
    vColor = aColor;
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// Without a texture the spark is a disc: full alpha up to a distance of 0.55 from the centre,
// fading to none at 1. At 0.775, halfway, smoothstep gives 0.5 and so does the alpha. The quad's
// corners lie at about 1.41 and are discarded. With a texture, the corner range -1 to 1 becomes 0
// to 1, with v flipped because rows are stored from the top.
const char* kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uTextured;
out vec4 fragColor;
void main() {
    if (uTextured != 0) {
        vec2 uv = vCorner * 0.5 + 0.5;
        fragColor = texture(uTexture, vec2(uv.x, 1.0 - uv.y)) * vColor;
    } else {
        // A soft round spark.
        float d = length(vCorner);
        float a = 1.0 - smoothstep(0.55, 1.0, d);
        if (a <= 0.0) discard;
        fragColor = vec4(vColor.rgb, vColor.a * a);
    }
}
)";

// Counted in rendered frames: Render looks for dead meshes and textures on frames 300, 600 and so
// on, so that the walk over both caches is not paid every frame.
constexpr int kSweepInterval = 300;

// Colour and alpha are blended by separate factors to keep the target's alpha meaningful.
// Transparent accumulates coverage: alpha 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. Additive adds
// the colour weighted by its alpha and leaves the target's alpha as it was, so a glow does not
// change how opaque the picture is.
void SetBlend(BlendMode mode) {
    switch (mode) {
        case BlendMode::Opaque:
            glDisable(GL_BLEND);
            break;
        case BlendMode::Transparent:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
    }
}

}  // namespace

GLRenderer::GLRenderer() = default;

GLRenderer::~GLRenderer() {
    // The painter was built with a reference to this renderer, so it goes first, while the
    // renderer's own GL objects still exist.
    uiPainter.reset();
    if (!ready) return;
    for (auto& [key, m] : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [key, t] : textures) glDeleteTextures(1, &t.id);
    glDeleteTextures(1, &whiteTexture);
    glDeleteBuffers(1, &instanceBuffer);
    glDeleteBuffers(1, &particleBuffer);
    glDeleteBuffers(1, &particleQuad);
    glDeleteVertexArrays(1, &particleVao);
    for (const MeshProgram& p : meshPrograms) glDeleteProgram(p.id);
    FreeBackdrop();
    if (particleProgram) glDeleteProgram(particleProgram);
}

// Builds what each frame needs and sets ready last, so Render stays a no-op until every step has
// succeeded. A second call after success returns at once. The particle program is not built here
// but on first use, and its failure does not stop the renderer. Needs a current GL context.
bool GLRenderer::Initialize() {
    if (ready) return true;
    meshPrograms[0].id = BuildProgram("mesh", kMeshVertex, kMeshFragment);
    meshPrograms[1].id = BuildProgram("textured mesh", kMeshVertex, kMeshFragment, "#define TEXTURED 1\n");
    if (!meshPrograms[0].id || !meshPrograms[1].id) return false;
    for (MeshProgram& p : meshPrograms) {
        p.viewProj = glGetUniformLocation(p.id, "uViewProj");
        p.cameraPos = glGetUniformLocation(p.id, "uCameraPos");
        p.lightDir = glGetUniformLocation(p.id, "uLightDir");
        // The untextured variant has no uTexture, so its location is -1. GL ignores a uniform set
        // at -1, which lets Render set the same uniforms on both programs without asking which one
        // it has.
        p.texture = glGetUniformLocation(p.id, "uTexture");
        p.softness = glGetUniformLocation(p.id, "uSoftness");
        p.emission = glGetUniformLocation(p.id, "uEmission");
        p.unlit = glGetUniformLocation(p.id, "uUnlit");
    }

    // Only the name is made here; Render gives the buffer its store, sized to the frame's
    // instances.
    glGenBuffers(1, &instanceBuffer);

    const uint8_t white[4] = {255, 255, 255, 255};
    // One white texel stands in wherever a texture is absent or has no pixels: multiplying by it
    // leaves the colour unchanged. Its id also serves as the answer "no real texture" that
    // TextureIsOpaque compares against.
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // Particles: one quad, and per particle its position, size and colour.
    const float corners[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
    // The four corners are in fan order, counter-clockwise from the bottom-left, as DrawParticles
    // draws them with GL_TRIANGLE_FAN. The vertex array keeps the corner pointer, so it is set
    // just this once.
    glGenVertexArrays(1, &particleVao);
    glBindVertexArray(particleVao);
    glGenBuffers(1, &particleQuad);
    glBindBuffer(GL_ARRAY_BUFFER, particleQuad);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &particleBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    // Position with size, and colour, advance once per particle instead of once per corner. Their
    // pointers are left unset here because DrawParticles aims them at each batch's first particle.
    glVertexAttribDivisor(1, 1);
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);

    // A software renderer pays for every pixel it shades and copies memory fast: it keeps the
    // backdrop. A graphics chip draws the table for less than a copy of the screen costs it.
#ifndef KNIT_NO_KEPT_BACKDROP
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString may return null, and building a string from null is undefined, so an unnamed
    // renderer becomes an empty string and matches none of the names.
    const std::string renderer = name ? name : "";
    for (const char* software : {"llvmpipe", "softpipe", "SwiftShader", "swrast", "Software"})
        if (renderer.find(software) != std::string::npos) keepBackdrop = true;
#endif

    uiPainter = std::make_unique<GLUIPainter>(*this);
    if (!uiPainter->Initialize()) return false;
    ready = true;
    return true;
}

// Refits the portrait rectangle and tells Screen about it, from which the interface takes its
// layout on the next Render. Sizes are raised to at least 1, since a minimised window can report 0
// and later code divides by the size.
void GLRenderer::SetFramebufferSize(int width, int height) {
    framebufferWidth = std::max(width, 1);
    framebufferHeight = std::max(height, 1);
    portrait = PortraitView::Fit(framebufferWidth, framebufferHeight, safeTopPixels, safeBottomPixels);
    Screen::Set(portrait.screenHeight, portrait.insetBottom, portrait.insetTop);
}

// The insets are stored before the refit because SetFramebufferSize reads them from the fields.
// Negative values count as no inset.
void GLRenderer::SetSafeInsets(float topPixels, float bottomPixels) {
    safeTopPixels = std::max(topPixels, 0.0f);
    safeBottomPixels = std::max(bottomPixels, 0.0f);
    SetFramebufferSize(framebufferWidth, framebufferHeight);
}

// Returns the GL texture for an engine texture, uploading it when it is new or its version has
// moved on. Null, zero-sized or too short pixel data gives the white texel, never 0. An upload
// leaves the texture bound to the active unit, but a cache hit binds nothing, so callers bind the
// result themselves.
GLuint GLRenderer::TextureFor(const TexturePtr& texture) {
    if (!texture || texture->width <= 0 || texture->height <= 0) return whiteTexture;
    auto found = textures.find(texture.get());
    // The cache is keyed by address, and a new texture may be allocated where a dead one stood.
    // Comparing ownership both ways tells whether the stored weak reference and the caller's
    // pointer share one control block, which a reused address does not.
    const bool same = found != textures.end() && !found->second.source.owner_before(texture) &&
                      !texture.owner_before(found->second.source) && found->second.id != 0;
    if (same && found->second.version == texture->version) return found->second.id;
    texture->Ready();
    // Four bytes per texel are read below, so a buffer shorter than that would be read past its
    // end. A 16 by 16 texture needs 1024 bytes. The check follows Ready so that it sees the pixels
    // as Ready left them.
    if (texture->pixels.size() < static_cast<size_t>(texture->width) * texture->height * 4)
        return whiteTexture;
    GpuTexture& gpu = textures[texture.get()];
    if (!gpu.id) glGenTextures(1, &gpu.id);
    glBindTexture(GL_TEXTURE_2D, gpu.id);
    const bool mipmaps = texture->mipmaps && !texture->nearestFilter;
    // Existing storage may be written over only if it was made for this same texture, at this size
    // and with this mipmap choice. An entry taken over from a dead texture keeps its GL name but
    // counts as not the same, so it is specified afresh.
    const bool replace =
        same && gpu.width == texture->width && gpu.height == texture->height && gpu.mipmaps == mipmaps;
    UploadTexture2D(GL_RGBA8, GL_RGBA, 4, texture->width, texture->height, texture->pixels.data(), mipmaps,
                    replace, uploadScratch);
    const GLint wrap = texture->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    const GLint filter = texture->nearestFilter ? GL_NEAREST : GL_LINEAR;
    // Only minification can use mipmaps; GL accepts just nearest or linear for magnification. A
    // nearest-filtered texture never gets mipmaps, as decided above, so its texels stay hard-edged
    // when it shrinks too.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gpu.mipmaps = mipmaps;
    gpu.source = texture;
    gpu.version = texture->version;
    gpu.width = texture->width;
    gpu.height = texture->height;
    gpu.translucent = false;
    const size_t texels = static_cast<size_t>(texture->width) * texture->height;
    // Stops at the first texel with alpha below 255. The scan has to run before ReleasePixels, and
    // its answer is kept with the entry because the pixels may be gone when TextureIsOpaque asks.
    for (size_t i = 0; i < texels && !gpu.translucent; ++i)
        gpu.translucent = texture->pixels[i * 4 + 3] < 255;
    // A deferred texture is drawn again when it is needed again: its CPU copy goes.
    texture->ReleasePixels();
    ++frameStats.textureUploads;
    return gpu.id;
}

// Calls TextureFor first, which may upload, so that the translucent flag belongs to the current
// version. Whatever is drawn with the white texel, a missing texture included, counts as opaque.
// Past that test the entry is sure to exist, so the lookup adds none.
bool GLRenderer::TextureIsOpaque(const TexturePtr& texture) {
    if (TextureFor(texture) == whiteTexture) return true;
    return !textures[texture.get()].translucent;
}

// Returns the cached GL copy of a mesh, uploading it when it is new or changed, or null when there
// is nothing to draw. Items hold the returned pointer for the rest of the frame while further
// meshes are added, so the container must not move its entries on insertion.
GLRenderer::GpuMesh* GLRenderer::MeshFor(const MeshPtr& mesh) {
    if (!mesh || mesh->vertices.empty() || mesh->indices.size() < 3) return nullptr;
    // Creates an empty entry for an unknown mesh; its vao of 0 marks it as not yet uploaded. The
    // ownership test is the one TextureFor uses against reused addresses.
    GpuMesh& gpu = meshes[mesh.get()];
    const bool same = !gpu.source.owner_before(mesh) && !mesh.owner_before(gpu.source) && gpu.vao != 0;
    // An entry whose indices were rejected keeps an index count of 0 under its version, so the
    // mesh is neither checked nor warned about again until its version changes.
    if (same && gpu.version == mesh->version) return gpu.indexCount > 0 ? &gpu : nullptr;
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ibo);
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, position)));
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, normal)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, uv)));
        // The element buffer binding is part of the vertex array's state, so it must be made while
        // gpu.vao is bound. That is also why a later upload only needs to bind the vertex array
        // again to reach the right index buffer.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
        // Locations 3 to 6 are the columns of the model matrix and 7 is the colour, each advancing
        // once per instance. DrawItems sets their pointers before each call, since the place in
        // the instance buffer differs from run to run.
        for (GLuint a = 3; a <= 7; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    } else {
        glBindVertexArray(gpu.vao);
    }
    // Indices that point past the vertices would read outside the buffer: draw nothing instead.
    const uint32_t vertexCount = static_cast<uint32_t>(mesh->vertices.size());
    // Rounds down to whole triangles: 8 indices give 8 / 3 * 3 = 6, and the last two are left out.
    size_t valid = mesh->indices.size() / 3 * 3;
    for (size_t i = 0; i < valid; ++i)
        if (mesh->indices[i] >= vertexCount) {
            LogWarning("mesh " + mesh->name + " has an index past its vertices; not drawn");
            // Zero also ends the loop, so one bad index gives one warning.
            valid = 0;
        }
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(Vertex)),
                 mesh->vertices.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(valid * sizeof(uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
    // Unbinding keeps a later element buffer binding from landing in this mesh's vertex array.
    glBindVertexArray(0);
    gpu.source = mesh;
    gpu.version = mesh->version;
    gpu.indexCount = static_cast<GLsizei>(valid);
    gpu.convex = mesh->convex;
    gpu.bounds = mesh->bounds;
    gpu.solidBox = mesh->solidBox;
    ++frameStats.meshUploads;
    return gpu.indexCount > 0 ? &gpu : nullptr;
}

// Prepares the six planes that OutsideView tests. The y limits narrow the view to the rows really
// drawn: with lowY at -0.8 the bottom plane is row1 + 0.8 * row3, which is negative for points
// projected below -0.8. With -1 and 1 it is the ordinary frustum.
void GLRenderer::SetViewPlanes(const glm::mat4& viewProj, float lowY, float highY) {
    // Each plane is a row combination of the view-projection (w +- x, y - low w, high w - y,
    // w +- z >= 0 inside), normalised so that the distance of a point to it is in world units.
    const glm::vec4 row0(viewProj[0][0], viewProj[1][0], viewProj[2][0], viewProj[3][0]);
    const glm::vec4 row1(viewProj[0][1], viewProj[1][1], viewProj[2][1], viewProj[3][1]);
    const glm::vec4 row2(viewProj[0][2], viewProj[1][2], viewProj[2][2], viewProj[3][2]);
    const glm::vec4 row3(viewProj[0][3], viewProj[1][3], viewProj[2][3], viewProj[3][3]);
    const glm::vec4 planes[6] = {row3 + row0,         row3 - row0, row1 - lowY * row3,
                                 highY * row3 - row1, row3 + row2, row3 - row2};
    for (int i = 0; i < 6; ++i) {
        const float length = glm::length(Vector3(planes[i]));
        // A plane without a normal cannot be scaled to world units. The substitute (0, 0, 0, 1)
        // puts every point at distance 1 inside it, so it rejects nothing.
        viewPlanes[i] = length > 0.0f ? planes[i] / length : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    }
}

// True only when the sphere lies wholly behind one plane. A sphere near a corner of the view can
// be outside and still pass every single plane; it is then drawn for nothing, but no visible
// object is lost.
bool GLRenderer::OutsideView(const Vector3& center, float radius) const {
    for (const glm::vec4& plane : viewPlanes)
        if (glm::dot(Vector3(plane), center) + plane.w < -radius) return true;
    return false;
}

// Walks the tree depth first, multiplying each local matrix onto its parent's, and fills the
// opaque, blended and particle lists. An inactive object ends its whole branch; a disabled
// component is skipped alone. Camera position, forward direction and view planes must be set
// before the first call, as depth and culling use them.
void GLRenderer::Collect(SceneObject& object, const glm::mat4& parentWorld) {
    if (!object.activeInHierarchy()) return;
    const glm::mat4 world = parentWorld * object.transform()->localMatrix();
    for (const auto& component : object.components()) {
        Component* c = component.get();
        if (!c->enabled()) continue;
        if (auto* r = dynamic_cast<MeshRenderer*>(c)) {
            // The mesh is fetched before the view test, so one that is out of view is still
            // uploaded and its first appearance costs no upload.
            GpuMesh* gpu = MeshFor(r->mesh);
            if (!gpu) continue;
            const Material* material = r->drawnMaterial();
            Item item;
            item.mesh = gpu;
            item.material = material;
            item.look = material ? Look{material->mainTexture.get(), material->blend, material->softness,
                                        material->emission,          material->unlit, material->doubleSided}
                                 : Look{nullptr, BlendMode::Opaque, 0.5f, 0.0f, false, false};
            item.world = world;
            // A negative determinant means an odd number of mirrored axes, which reverses the
            // winding of the triangles. The flag belongs to the look so that mirrored and plain
            // instances never share a call: DrawItems picks one front face per run.
            item.look.mirrored = glm::determinant(glm::mat3(world)) < 0.0f;
            // A colour set on the renderer wins over the material's, and white is used when there
            // is neither.
            item.color = r->hasColor() ? r->color() : (material ? material->color : Color(1.0f));
            const Vector3 center = Vector3(world * glm::vec4(r->mesh->bounds.center, 1.0f));
            const float scale = std::max({glm::length(Vector3(world[0])), glm::length(Vector3(world[1])),
                                          glm::length(Vector3(world[2]))});
            // Half the diagonal of the bounds, grown by the longest of the three scaled axes so
            // that uneven scales stay covered. Bounds of 3 by 4 by 12 have a diagonal of 13, so a
            // radius of 6.5, and 13 under a largest scale of 2.
            const float radius = 0.5f * glm::length(r->mesh->bounds.size) * scale;
            if (OutsideView(center, radius)) {
                ++frameStats.culled;
                continue;
            }
            // Measured along the viewing direction, not as the distance to the eye. The far side,
            // depth plus radius, is what orders the opaque groups later.
            item.depth = glm::dot(center - cameraPosition, cameraForward);
            item.farDepth = item.depth + radius;
            item.sortingOrder = r->sortingOrder;
            item.center = center;
            item.radius = radius;
            item.backdrop = r->backdrop;
            // A see-through material showing a wholly opaque colour and texture looks the same
            // drawn opaque, and then it hides what lies behind it from the fill.
            if (item.look.blend == BlendMode::Transparent && item.color.a >= 1.0f && item.sortingOrder == 0 &&
                TextureIsOpaque(material->mainTexture))
                item.look.blend = BlendMode::Opaque;
            if (item.look.blend == BlendMode::Opaque)
                opaque.push_back(item);
            else
                blended.push_back(item);
        } else if (auto* ps = dynamic_cast<ParticleSystem*>(c)) {
            const auto& live = ps->liveParticles();
            if (live.empty()) continue;
            const Material* material = ps->material.get();
            const Color tint = material ? material->color : Color(1.0f);
            // The batch records where its particles start in the shared array, so it must be made
            // before any of them are pushed. With 40 already there and 10 live, it covers 40 to
            // 49.
            ParticleBatch batch{material, particleData.size(), live.size(), 0.0f};
            Vector3 sum(0.0f);
            for (const ParticleSystem::Particle& p : live) {
                const Color col = p.color * tint;
                particleData.push_back(
                    {{p.position.x, p.position.y, p.position.z, p.size}, {col.r, col.g, col.b, col.a}});
                sum += p.position;
            }
            // The whole system gets the depth of its particles' mean position. Systems are sorted
            // against each other by it; the particles inside one keep their own order. The count
            // is not zero here, as empty systems were skipped above.
            batch.depth = glm::dot(sum / static_cast<float>(live.size()) - cameraPosition, cameraForward);
            particleBatches.push_back(batch);
        }
    }
    for (int i = 0; i < object.childCount(); ++i) Collect(*object.GetChild(i), world);
}

// Draws items whose instance data already lies in instanceBuffer, with items[0] at index
// instanceBase. With 7 opaque items, the blended list starts at 7. The caller must keep list and
// buffer in the same order. Depth writes may be left off on return, so callers set the mask again
// before they need it.
void GLRenderer::DrawItems(std::span<const Item> items, size_t instanceBase, bool laterReadDepth) {
    // Consecutive items with the same mesh and look become one instanced call.
    size_t i = 0;
    while (i < items.size()) {
        size_t j = i + 1;
        while (j < items.size() && items[j].mesh == items[i].mesh && items[j].look == items[i].look) ++j;
        const Item& first = items[i];
        const Look& look = first.look;
        SetBlend(look.blend);
        if (look.doubleSided)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        glFrontFace(look.mirrored ? GL_CW : GL_CCW);
        // The program is switched only when the variant changes between runs. Render sets
        // currentProgram to null beforehand because other code binds programs between frames.
        const MeshProgram& program = meshPrograms[look.texture ? 1 : 0];
        if (&program != currentProgram) {
            glUseProgram(program.id);
            currentProgram = &program;
        }
        if (look.texture) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, TextureFor(first.material->mainTexture));
        }
        glUniform1f(program.softness, look.softness);
        glUniform1f(program.emission, look.emission);
        glUniform1i(program.unlit, look.unlit ? 1 : 0);

        glBindVertexArray(first.mesh->vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        // ES 3.0 has no base instance for a draw, so the attribute pointers are moved to the run's
        // first instance instead. They capture the buffer bound at that moment, hence the binding
        // just above. The matrix is taken to be the first member of Instance, its columns 16 bytes
        // apart.
        const size_t offset = (instanceBase + i) * sizeof(Instance);
        for (GLuint a = 0; a < 4; ++a)
            glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<const void*>(offset + a * 4 * sizeof(float)));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(offset + offsetof(Instance, color)));
        const GLsizei count = static_cast<GLsizei>(j - i);
        // The last run is the one behind the others (the table, a screenful of depth writes). When
        // nothing after it reads depth it needs its depth only for itself, and one one-sided
        // instance of a convex mesh never covers itself.
        if (!laterReadDepth && j == items.size() && count == 1 && first.mesh->convex && !look.doubleSided)
            glDepthMask(GL_FALSE);
        glDrawElementsInstanced(GL_TRIANGLES, first.mesh->indexCount, GL_UNSIGNED_INT, nullptr, count);
        ++frameStats.drawCalls;
        frameStats.instances += count;
        frameStats.triangles += first.mesh->indexCount / 3 * count;
        i = j;
    }
}

#ifndef KNIT_NO_HIDDEN_CULLING
// Turns the sides of the item's solid box that face the eye into occluders and returns whether any
// was added. Each one is stored as its own plane plus up to four planes through the eye and its
// edges, which together bound the space hidden behind it. Items without a solid box are refused,
// and so are those whose radius is under a fifth of their depth: at depth 10 it must be at least
// 2.
bool GLRenderer::AddOccluder(Item& item) {
    const GpuMesh& mesh = *item.mesh;
    const Vector3 size = mesh.solidBox.size;
    if (!(size.x > 0.0f && size.y > 0.0f && size.z > 0.0f)) return false;
    // Small on screen, it hides little: not worth the tests.
    if (item.radius < 0.2f * item.depth) return false;
    // The ray to a hidden point meets the mesh's front surface between the eye and the box: that
    // surface must lie wholly beyond the near plane, or it could be clipped away there.
    const Vector3 lo = mesh.bounds.min(), extent = mesh.bounds.size;
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner = lo + extent * Vector3(i & 1, (i >> 1) & 1, (i >> 2) & 1);
        const glm::vec4 clip = viewProj * (item.world * glm::vec4(corner, 1.0f));
        // In clip space the near plane is z = -w, and w above 0 puts the corner in front of the
        // eye. All eight corners of the bounds must pass, and the box they span then does too.
        if (!(clip.w > 0.0f && clip.z > -clip.w)) return false;
    }
    Vector3 corners[8];
    Vector3 middle(0.0f);
    const Vector3 boxLo = mesh.solidBox.min();
    // The bits of i choose low or high along x, y and z: corner 5, binary 101, is high in x and z
    // and low in y. The face loop below relies on this numbering.
    for (int i = 0; i < 8; ++i) {
        const Vector3 local = boxLo + size * Vector3(i & 1, (i >> 1) & 1, (i >> 2) & 1);
        corners[i] = Vector3(item.world * glm::vec4(local, 1.0f));
        middle += corners[i] * 0.125f;
    }
    const Vector3 eye = cameraPosition;
    bool added = false;
    for (int axis = 0; axis < 3; ++axis) {
        // Walks round the four corners of one side of the box. For axis 0 and side 1 the base is
        // 1, b is 2 and c is 4, which gives corners 1, 3, 7 and 5: all high in x, each sharing an
        // edge with the next.
        const int b = 1 << ((axis + 1) % 3), c = 1 << ((axis + 2) % 3);
        for (int side = 0; side < 2; ++side) {
            const int base = side << axis;
            const Vector3 q[4] = {corners[base], corners[base | b], corners[base | b | c], corners[base | c]};
            const Vector3 center = (q[0] + q[1] + q[2] + q[3]) * 0.25f;
            Vector3 n = glm::cross(q[1] - q[0], q[3] - q[0]);
            const float length = glm::length(n);
            if (!(length > 0.0f)) continue;
            n /= length;
            // The cross product may point either way, depending on the side and on mirroring, so
            // the normal is turned away from the box's middle.
            if (glm::dot(n, center - middle) < 0.0f) n = -n;
            if (glm::dot(n, eye - center) <= 0.0f) continue;  // turned away, or edge on
            // Zero on the face, positive towards the eye and negative behind it, in world units
            // because the normal has length 1.
            OccluderFace face{glm::vec4(n, -glm::dot(n, center)), {}, 0};
            bool sound = true;
            for (int k = 0; k < 4 && sound; ++k) {
                Vector3 m = glm::cross(q[k] - eye, q[(k + 1) % 4] - eye);
                const float l = glm::length(m);
                // An edge in line with the eye spans no plane with it. Such a face is dropped
                // whole, since leaving out just that side would make it seem to hide more than it
                // does.
                sound = l > 1e-6f;
                if (!sound) break;
                m /= l;
                // Each side plane is turned so that the face's centre is on its positive side;
                // LeaveOutHidden takes positive distances as inside.
                if (glm::dot(m, center - eye) < 0.0f) m = -m;
                // An edge beyond the view (the table's far edge above the screen's top) has all
                // of the view on its inner side: what is in view is inside it, whatever the mesh.
                bool viewInside = true;
                for (const Vector3& d : viewCorners) viewInside = viewInside && glm::dot(m, d) >= 0.0f;
                if (!viewInside) face.sides[face.sideCount++] = glm::vec4(m, -glm::dot(m, eye));
            }
            if (!sound) continue;
            occluderFaces.push_back(face);
            added = true;
        }
    }
    item.hides = added;
    return added;
}

// Removes items that lie wholly behind a solid box. It runs after SortOpaqueFrontToBack, so the
// four occluder places go to the nearest groups that qualify, and before the instance buffer is
// filled, so the removal shifts no index already in use. Blended items can be hidden, but only
// opaque ones hide.
void GLRenderer::LeaveOutHidden() {
    constexpr size_t kMaxOccluders = 4;
    occluderFaces.clear();
    size_t occluders = 0;
    for (Item& item : opaque)
        if (occluders < kMaxOccluders && AddOccluder(item)) ++occluders;
    if (occluderFaces.empty()) return;
    auto hidden = [this](const Item& item) {
        // An occluder is kept without a test, which also rules out its being hidden by its own
        // faces.
        if (item.hides) return false;
        // A little more than the sphere, for the rounding of the tests.
        const float r = item.radius * 1.001f + 1e-4f;
        const glm::vec4 p(item.center, 1.0f);
        for (const OccluderFace& f : occluderFaces) {
            // The whole sphere has to be behind the face. With r = 1 and a centre 0.5 behind it,
            // the distance is -0.5, which is above -1: the sphere reaches through and this face
            // cannot hide it.
            if (glm::dot(f.face, p) > -r) continue;
            bool inside = true;
            for (int k = 0; k < f.sideCount; ++k) inside = inside && glm::dot(f.sides[k], p) >= r;
            if (inside) {
                ++frameStats.hidden;
                return true;
            }
        }
        return false;
    };
    // Erasing keeps the order of what remains, so the sorted runs stay together and blended items
    // stay sorted by the rules applied later.
    opaque.erase(std::remove_if(opaque.begin(), opaque.end(), hidden), opaque.end());
    blended.erase(std::remove_if(blended.begin(), blended.end(), hidden), blended.end());
}
#else
// Built for WebGL (render.cmake): the page's every byte is counted, and what its graphics chip
// spends on the vertices of a hidden customer is little.
void GLRenderer::LeaveOutHidden() {}
#endif

// A clear obeys the scissor but not the viewport. The first one therefore runs with the scissor
// off to paint the bars over the whole framebuffer, and the second is cut to the portrait
// rectangle. Depth is cleared only inside that rectangle. Leaves the scissor test on and the
// viewport set for the scene.
void GLRenderer::ClearFrame(const Color& background) {
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, framebufferWidth, framebufferHeight);
    glClearColor(barColor.r, barColor.g, barColor.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(portrait.x, portrait.y, portrait.width, portrait.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(portrait.x, portrait.y, portrait.width, portrait.height);
    glClearColor(background.r, background.g, background.b, 1.0f);
    // glClear skips depth while depth writes are off, and DrawItems or the blended pass may have
    // left them off.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

#ifndef KNIT_NO_KEPT_BACKDROP
bool GLRenderer::BackdropKey::operator==(const BackdropKey& o) const {
    return target == o.target && width == o.width && height == o.height && scissor == o.scissor &&
           viewProj == o.viewProj && camera == o.camera && light == o.light && bars == o.bars &&
           background == o.background && parts == o.parts;
}

// Decides whether the backdrop can be copied in this frame, and returns how many items at the
// front of the opaque list belong to it, or 0 for none. When it returns more than 0 it has
// reordered the list, so it must run after sorting and culling and before the instances are
// written.
size_t GLRenderer::PrepareBackdrop(const Color& background) {
    if (!keepBackdrop || backdropFailed) return 0;
    BackdropKey& key = backdropScratch;
    key.parts.clear();
    for (const Item& item : opaque)
        if (item.backdrop) {
            const Texture* texture = item.material ? item.material->mainTexture.get() : nullptr;
            // The parts are compared in list order with last frame's, so a part that moves,
            // changes colour, gets a new mesh or texture version, or is culled makes the key
            // differ.
            key.parts.push_back({item.mesh, item.mesh->version, item.look, texture ? texture->version : 0,
                                 item.world, item.color});
        }
    if (key.parts.empty()) {
        // Forgetting the old parts means a backdrop that returns has to hold still again before it
        // is kept.
        lastBackdrop.parts.clear();
        return 0;
    }
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    key.target = target;
    key.width = framebufferWidth;
    key.height = framebufferHeight;
    key.scissor = sceneScissor;
    key.viewProj = viewProj;
    key.camera = cameraPosition;
    key.light = lightDirection;
    key.bars = barColor;
    key.background = background;
    // Kept only once it has held still for a frame: a moving camera costs no copies.
    const bool still = key == lastBackdrop;
    // The swap keeps the storage of both part lists for reuse and makes this frame's key the one
    // to compare with next time. For a backdrop first seen in frame 1 and unchanged, frame 1
    // returns 0 and frame 2 can keep it.
    std::swap(lastBackdrop, key);
    if (!still || !BackdropBufferReady()) return 0;
    // The backdrop first, each side in the order it was sorted into.
    sortScratch.clear();
    for (int backdrop = 1; backdrop >= 0; --backdrop)
        for (const Item& item : opaque)
            if (item.backdrop == (backdrop == 1)) sortScratch.push_back(item);
    opaque.swap(sortScratch);
    return lastBackdrop.parts.size();
}

// Makes sure a backdrop buffer exists that matches the current target in size and formats. The
// target must be bound for drawing, as the queries ask about the bound framebuffer. On success the
// caller may blit between the two.
bool GLRenderer::BackdropBufferReady() {
    const BackdropKey& key = lastBackdrop;
    if (backdropFbo && key.target == backdropTarget && key.width == backdropWidth &&
        key.height == backdropHeight)
        return true;
    // A target already found unfit at this size is turned down without asking the driver again
    // each frame.
    if (backdropTarget == key.target && backdropWidth == key.width && backdropHeight == key.height &&
        backdropUnfit)
        return false;
    FreeBackdrop();
    backdropTarget = key.target;
    backdropWidth = key.width;
    backdropHeight = key.height;
    // Set before the checks so that each early return below leaves the refusal on record; only
    // reaching the end clears it.
    backdropUnfit = true;
    // A copy is a plain copy of memory only between buffers of the same formats, and a
    // multisampled target takes no copies at all.
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    if (samples > 0) return false;
    const bool window = key.target == 0;
    auto attachment = [&](GLenum which, GLenum what) {
        GLint type = GL_NONE;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, which,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        // Where nothing is attached the other queries are an error in GL, so an absent buffer is
        // reported as 0 bits.
        if (type == GL_NONE) return 0;
        GLint value = 0;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, which, what, &value);
        return static_cast<int>(value);
    };
    // The window's own framebuffer names its buffers GL_BACK, GL_DEPTH and GL_STENCIL, whereas a
    // framebuffer object names attachment points.
    const GLenum colour = window ? GL_BACK : GL_COLOR_ATTACHMENT0;
    const int red = attachment(colour, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE);
    const int green = attachment(colour, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE);
    const int blue = attachment(colour, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE);
    const int alpha = attachment(colour, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE);
    const int depth =
        attachment(window ? GL_DEPTH : GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE);
    const int stencil =
        attachment(window ? GL_STENCIL : GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE);
    if (red != 8 || green != 8 || blue != 8 || (alpha != 8 && alpha != 0)) return false;
    GLenum depthFormat = GL_NONE;
    // The depth formats have to be equal for a depth blit. A window with 24 bits of depth and 8 of
    // stencil gets the packed format; a combination not listed here counts as unfit.
    if (depth == 24 && stencil == 8) depthFormat = GL_DEPTH24_STENCIL8;
    if (depth == 24 && stencil == 0) depthFormat = GL_DEPTH_COMPONENT24;
    if (depth == 16 && stencil == 0) depthFormat = GL_DEPTH_COMPONENT16;
    if (depthFormat == GL_NONE) return false;
    glGenFramebuffers(1, &backdropFbo);
    glGenRenderbuffers(1, &backdropDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, backdropDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, key.width, key.height);
    glBindFramebuffer(GL_FRAMEBUFFER, backdropFbo);
    glGenRenderbuffers(1, &backdropColor);
    glBindRenderbuffer(GL_RENDERBUFFER, backdropColor);
    glRenderbufferStorage(GL_RENDERBUFFER, alpha ? GL_RGBA8 : GL_RGB8, key.width, key.height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, backdropColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                              GL_RENDERBUFFER, backdropDepth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Creating the buffer bound its own framebuffer, so the frame's target is put back before
    // either outcome returns.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(key.target));
    if (!complete) {
        FreeBackdrop();
        return false;
    }
    backdropMask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | (stencil ? GL_STENCIL_BUFFER_BIT : 0);
    backdropUnfit = false;
    backdropDrawn = false;
    return true;
}

// Fills the target with the kept backdrop, colour and depth, and redraws the kept copy first if it
// is out of date. The depth comes along so that later items are still tested against the backdrop.
// Leaves the target bound, the scene's scissor on and the portrait viewport set.
bool GLRenderer::CopyBackdrop(std::span<const Item> parts, const Color& background) {
    const auto target = static_cast<GLuint>(lastBackdrop.target);
    if (!backdropDrawn || !(backdropKey == lastBackdrop)) {
        glBindFramebuffer(GL_FRAMEBUFFER, backdropFbo);
        ClearFrame(background);
        glScissor(sceneScissor[0], sceneScissor[1], sceneScissor[2], sceneScissor[3]);
        // The parts lie at the start of the instance buffer, where PrepareBackdrop moved them,
        // hence the base of 0. Depth writes stay on for all of them, since the copy's depth will
        // be read by what is drawn later.
        DrawItems(parts, 0, true);
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        backdropKey = lastBackdrop;
        backdropDrawn = true;
        ++frameStats.backdropDraws;
    }
    // Empties the queue of older errors, so that the check after the blit speaks of the blit
    // alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    // The scissor also cuts blits; left on, it would keep the bars and the rows under a strip from
    // being copied.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, backdropFbo);
    glBlitFramebuffer(0, 0, backdropWidth, backdropHeight, 0, 0, backdropWidth, backdropHeight, backdropMask,
                      GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
    glEnable(GL_SCISSOR_TEST);
    glViewport(portrait.x, portrait.y, portrait.width, portrait.height);
    glScissor(sceneScissor[0], sceneScissor[1], sceneScissor[2], sceneScissor[3]);
    if (glGetError() != GL_NO_ERROR) {
        LogWarning("the backdrop cannot be copied into this framebuffer; it is drawn every frame");
        // A driver that refuses the copy is not asked again until SetBackdropKept clears this
        // flag.
        backdropFailed = true;
        FreeBackdrop();
        return false;
    }
    frameStats.backdropCopied = true;
    return true;
}

#else
// Built for WebGL (render.cmake): a canvas's framebuffer is multisampled and names no renderer, so
// nothing would ever be kept, and the page's every byte is counted.
bool GLRenderer::BackdropKey::operator==(const BackdropKey&) const {
    return false;
}
// With 0 as the answer, Render goes straight to clearing and drawing and never calls CopyBackdrop.
size_t GLRenderer::PrepareBackdrop(const Color&) {
    return 0;
}
bool GLRenderer::BackdropBufferReady() {
    return false;
}
bool GLRenderer::CopyBackdrop(std::span<const Item>, const Color&) {
    return false;
}
#endif

// The names go back to 0, so a repeated call deletes nothing. The target, size and unfit mark are
// left alone, because BackdropBufferReady uses them to remember a refusal.
void GLRenderer::FreeBackdrop() {
    if (backdropFbo) glDeleteFramebuffers(1, &backdropFbo);
    if (backdropColor) glDeleteRenderbuffers(1, &backdropColor);
    if (backdropDepth) glDeleteRenderbuffers(1, &backdropDepth);
    backdropFbo = backdropColor = backdropDepth = 0;
    backdropDrawn = false;
}

// Overrides the choice Initialize made from the renderer's name, so it has to come after it to
// last. A past copy failure is forgotten, and the backdrop must hold still anew before it is kept.
void GLRenderer::SetBackdropKept(bool keep) {
    keepBackdrop = keep;
    backdropFailed = false;
    lastBackdrop.parts.clear();
    if (!keep) FreeBackdrop();
}

void GLRenderer::SortOpaqueFrontToBack() {
    // Grouped by mesh and look, so that equal renderers share one call, near to far inside a group.
    std::sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) {
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        const Look &x = a.look, &y = b.look;
        if (x.texture != y.texture) return x.texture < y.texture;
        if (x.softness != y.softness) return x.softness < y.softness;
        if (x.emission != y.emission) return x.emission < y.emission;
        if (x.unlit != y.unlit) return x.unlit < y.unlit;
        if (x.doubleSided != y.doubleSided) return x.doubleSided < y.doubleSided;
        if (x.mirrored != y.mirrored) return x.mirrored < y.mirrored;
        return a.depth < b.depth;
    });
    // The groups in the order of their nearest far side: small things in front come first, the
    // large surfaces behind them (the table) last, so that the depth test rejects what is hidden.
    runs.clear();
    for (size_t i = 0; i < opaque.size();) {
        size_t j = i + 1;
        // A group is placed by the smallest far side among its items. Far sides of 4 and 9 give 4,
        // so that group is drawn before one whose nearest far side is 6.
        float farDepth = opaque[i].farDepth;
        while (j < opaque.size() && opaque[j].mesh == opaque[i].mesh && opaque[j].look == opaque[i].look) {
            farDepth = std::min(farDepth, opaque[j].farDepth);
            ++j;
        }
        runs.push_back({i, j - i, farDepth});
        i = j;
    }
    std::stable_sort(runs.begin(), runs.end(),
                     [](const Run& a, const Run& b) { return a.farDepth < b.farDepth; });
    sortScratch.clear();
    for (const Run& run : runs)
        sortScratch.insert(sortScratch.end(), opaque.begin() + static_cast<std::ptrdiff_t>(run.first),
                           opaque.begin() + static_cast<std::ptrdiff_t>(run.first + run.count));
    opaque.swap(sortScratch);
}

// Builds the particle program the first time particles are drawn, so a scene without any never
// compiles it. A failure is remembered, as otherwise each frame would compile and log it again.
bool GLRenderer::ParticleProgramReady() {
    if (particleProgram) return true;
    if (particleProgramFailed) return false;
    particleProgram = BuildProgram("particles", kParticleVertex, kParticleFragment);
    if (!particleProgram) {
        // Logged by BuildProgram; the sparks are left out from here on, the rest is drawn.
        particleProgramFailed = true;
        return false;
    }
    particleUniforms.viewProj = glGetUniformLocation(particleProgram, "uViewProj");
    particleUniforms.right = glGetUniformLocation(particleProgram, "uRight");
    particleUniforms.up = glGetUniformLocation(particleProgram, "uUp");
    particleUniforms.texture = glGetUniformLocation(particleProgram, "uTexture");
    particleUniforms.textured = glGetUniformLocation(particleProgram, "uTextured");
    return true;
}

// Draws the batches far to near, one instanced call each, tested against the opaque depth but not
// writing any, so sparks do not cut holes into each other. The depth test must already be on.
void GLRenderer::DrawParticles(const glm::mat4& viewProj, const glm::mat4& cameraWorld) {
    if (particleBatches.empty() || !ParticleProgramReady()) return;
    std::stable_sort(particleBatches.begin(), particleBatches.end(),
                     [](const ParticleBatch& a, const ParticleBatch& b) { return a.depth > b.depth; });
    glUseProgram(particleProgram);
    glUniformMatrix4fv(particleUniforms.viewProj, 1, GL_FALSE, &viewProj[0][0]);
    // The first two columns of the camera's world matrix are its right and up directions, which
    // the vertex shader uses to face each quad to the viewer.
    const Vector3 right(cameraWorld[0]), up(cameraWorld[1]);
    glUniform3f(particleUniforms.right, right.x, right.y, right.z);
    glUniform3f(particleUniforms.up, up.x, up.y, up.z);
    glUniform1i(particleUniforms.texture, 0);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer);
    const size_t bytes = particleData.size() * sizeof(ParticleInstance);
    // The capacity only grows. Giving the buffer a new empty store of that size first means the
    // write need not wait for draws still reading the old one.
    particleCapacity = std::max(particleCapacity, bytes);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), particleData.data());
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    for (const ParticleBatch& b : particleBatches) {
        // Particles are always blended: a spark's soft rim exists only in its alpha, so an opaque
        // or missing material falls back to ordinary transparency.
        SetBlend(b.material && b.material->blend != BlendMode::Opaque ? b.material->blend
                                                                      : BlendMode::Transparent);
        const bool textured = b.material && b.material->mainTexture;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, textured ? TextureFor(b.material->mainTexture) : whiteTexture);
        glUniform1i(particleUniforms.textured, textured ? 1 : 0);
        const size_t offset = b.first * sizeof(ParticleInstance);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                              reinterpret_cast<const void*>(offset));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                              reinterpret_cast<const void*>(offset + offsetof(ParticleInstance, color)));
        glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(b.count));
        ++frameStats.drawCalls;
        frameStats.triangles += 2 * static_cast<int>(b.count);
        frameStats.particles += static_cast<int>(b.count);
    }
    glBindVertexArray(0);
}

// Deletes the GL copies of meshes and textures whose owners are gone. The caches hold weak
// references and so never keep an engine object alive. It must not run between Collect and the
// draws, because items point at the mesh entries it erases.
void GLRenderer::SweepDeadResources() {
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (it->second.source.expired()) {
            // A new mesh may come at the freed one's address: the backdrop is drawn again.
            backdropDrawn = false;
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.source.expired()) {
            backdropDrawn = false;
            glDeleteTextures(1, &it->second.id);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

// Draws one frame into whichever framebuffer is bound. The order is fixed: collect, sort, drop the
// hidden, choose the backdrop, write the instances, and only then draw.
void GLRenderer::Render(Scene& scene) {
    if (!ready) return;
    // The interface is refitted only when Screen has changed, and before anything is drawn, so
    // that this frame already uses the new size.
    if (followedScreen != Screen::version()) {
        UICanvas::FollowScreen(scene);
        followedScreen = Screen::version();
    }
    frameStats = RenderStats();
    opaque.clear();
    blended.clear();
    instances.clear();
    particleBatches.clear();
    particleData.clear();

    glBindVertexArray(0);
    // The overlay layer is opaque and drawn over everything: nothing is drawn beneath it. Covering
    // the screen (a full-screen ad) it hides the scene; a strip it holds (a banner) is left out of it.
    const UIOverlay* overlay = CurrentUIOverlay();
    const bool adScreen = overlay && overlay->CoversScreen();

    const Camera* camera = scene.FindObjectOfType<Camera>();
    const Color background = camera ? camera->backgroundColor : barColor;

    // The rows of the view the scene is drawn in, from -1 (its bottom) to 1 (its top), and the
    // scissor that holds them.
    float lowY = -1.0f, highY = 1.0f;
    sceneScissor = {portrait.x, portrait.y, portrait.width, portrait.height};
    if (const std::optional<Rect> held = overlay && !adScreen ? overlay->Strip() : std::nullopt) {
        const Rect strip = *held;
        const Vector2 low = portrait.ScreenToFramebuffer(strip.min());
        const Vector2 high = portrait.ScreenToFramebuffer(strip.max());
        // Rounded towards the strip, so that no row of the scene beside it goes undrawn.
        const int bottom = static_cast<int>(std::ceil(low.y)), top = static_cast<int>(std::floor(high.y));
        // A strip along the bottom may stand above a home bar's inset, so the side it holds is
        // told by its middle.
        const auto viewY = [&](int row) { return 2.0f * (row - portrait.y) / portrait.height - 1.0f; };
        // Takes the strip's rows from the scene. With portrait.y 100, height 1000 and a bottom
        // strip whose top is at row 200, the scissor starts at 200 with height 900, and viewY
        // gives 2 * 100 / 1000 - 1 = -0.8 as the new lower limit for culling.
        if (strip.center().y < Screen::height() * 0.5f) {
            sceneScissor = {portrait.x, top, portrait.width, portrait.y + portrait.height - top};
            lowY = std::max(lowY, viewY(top));
        } else {
            sceneScissor = {portrait.x, portrait.y, portrait.width, bottom - portrait.y};
            highY = std::min(highY, viewY(bottom));
        }
    }
    if (!camera || adScreen) ClearFrame(background);
    if (camera && !adScreen) {
        viewMatrix = camera->viewMatrix();
        projection = camera->projectionMatrix();
        const glm::mat4 cameraWorld = glm::inverse(viewMatrix);
        cameraPosition = Vector3(cameraWorld[3]);
        // A camera looks along its negative z axis, so the forward direction is the third column
        // of its world matrix, reversed.
        cameraForward = -glm::normalize(Vector3(cameraWorld[2]));
        viewProj = projection * viewMatrix;

        // What lies wholly under the strip is cut by the scissor: it is culled as if out of view.
        SetViewPlanes(viewProj, lowY, highY);
        // The rays through the corners of the rows drawn in (the camera looks down its -z).
        for (int k = 0; k < 4; ++k)
            viewCorners[k] =
                glm::mat3(cameraWorld) * Vector3((k & 1 ? 1.0f : -1.0f) / projection[0][0],
                                                 (k & 2 ? highY : lowY) / projection[1][1], -1.0f);
        Collect(*scene.root(), glm::mat4(1.0f));

        SortOpaqueFrontToBack();
        LeaveOutHidden();
        // Blended: by sorting order, then far to near; equal neighbours still share a call.
        std::stable_sort(blended.begin(), blended.end(), [](const Item& a, const Item& b) {
            if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
            return a.depth > b.depth;
        });

        // The backdrop comes first when it is copied in: it has to be in the instances' order.
        const size_t backdropCount = PrepareBackdrop(background);

        // From here on neither list may be reordered or thinned: opaque items come first and
        // blended ones after them, and DrawItems finds each instance by its place in that
        // sequence.
        instances.reserve(opaque.size() + blended.size());
        for (const std::vector<Item>* list : {&opaque, &blended})
            for (const Item& item : *list) {
                Instance inst;
                std::memcpy(inst.model, &item.world[0][0], sizeof(inst.model));
                inst.color[0] = item.color.r;
                inst.color[1] = item.color.g;
                inst.color[2] = item.color.b;
                inst.color[3] = item.color.a;
                instances.push_back(inst);
            }
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        const size_t bytes = instances.size() * sizeof(Instance);
        // A fresh store every frame, so the driver never waits for last frame's draws to read it.
        instanceCapacity = std::max(instanceCapacity, bytes);
        if (instanceCapacity)
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
        if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());

        // The shader uses the direction in a dot product as it is, so it must have length 1.
        const Vector3 l = glm::normalize(lightDirection);
        for (const MeshProgram& p : meshPrograms) {
            glUseProgram(p.id);
            glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, &viewProj[0][0]);
            glUniform3f(p.cameraPos, cameraPosition.x, cameraPosition.y, cameraPosition.z);
            glUniform3f(p.lightDir, l.x, l.y, l.z);
            glUniform1i(p.texture, 0);
        }
        // The loop above bound both programs in turn without recording it, and the interface or
        // the particles may have bound theirs since the last frame.
        currentProgram = nullptr;  // the first run binds its own
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glFrontFace(GL_CCW);
        glCullFace(GL_BACK);

        glDepthMask(GL_TRUE);
        const std::span<const Item> all(opaque);
        if (!backdropCount || !CopyBackdrop(all.first(backdropCount), background)) {
            ClearFrame(background);
            glScissor(sceneScissor[0], sceneScissor[1], sceneScissor[2], sceneScissor[3]);
        }
        // Nothing after the opaque parts reads depth when nothing blended and no spark is drawn.
        DrawItems(all.subspan(backdropCount), backdropCount, !blended.empty() || !particleBatches.empty());
        // Blended surfaces are tested against the opaque depth but write none, so one behind
        // another is not lost whatever their overlap.
        glDepthMask(GL_FALSE);
        DrawItems(blended, opaque.size());
        // The last run may have been a mirrored one, which leaves clockwise triangles as the
        // front.
        glFrontFace(GL_CCW);
        DrawParticles(viewProj, cameraWorld);
        glBindVertexArray(0);
    }

    // The interface over everything, in the same portrait rectangle.
    glScissor(portrait.x, portrait.y, portrait.width, portrait.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Puts depth writes back on after the blended pass, since a later depth clear would otherwise
    // do nothing.
    glDepthMask(GL_TRUE);
    if (uiPainter) uiPainter->Paint(scene, portrait);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);

    // Comes after the last draw, when the item lists are no longer read; they are cleared at the
    // start of the next frame.
    if (++frameCounter % kSweepInterval == 0) SweepDeadResources();
    lastStats = frameStats;
}
