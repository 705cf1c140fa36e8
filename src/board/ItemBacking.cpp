/*
 * Paints the current item's unknitted stitches into one texture and switches their own renderers
 * off in exchange. A new item runs the whole path: the old stitches are released, the board is
 * posed and sized, each cell's colour is collected, the stitch mesh is traced into runs of texels,
 * and those runs are stamped once per cell. Later recolourings touch one renderer and paint again
 * only when a see-through colour changed. The slot ties it together: while it is -1, recolourings
 * and repaints do nothing, so it is set only after the previous item has been released.
 */
#include "board/ItemBacking.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "board/Pattern.h"
#include "core/BusSystem.h"
#include "engine/MeshRenderer.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace {

// A stitch may reach past its own cell, so its outline gets a neighbouring cell on each side: 3
// cells of 16 texels make a 48 by 48 grid with the stitch's centre at 24.
constexpr int kOutlineCells = 3;
constexpr int kOutlineTexels = ItemBacking::kCellTexels * kOutlineCells;

uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

MeshRenderer* RendererOf(SceneObject* stitch) {
    return stitch ? stitch->GetComponent<MeshRenderer>() : nullptr;
}

// A stitch that is not knitted yet shows its target colour see-through.
bool ShowsTarget(const MeshRenderer& renderer) {
    // Alpha below 1 is the only mark of an unknitted stitch here; a renderer without a colour of
    // its own counts as drawn by itself.
    return renderer.hasColor() && renderer.color().a < 1.0f;
}

// Twice the signed area of the triangle (a, b, p).
float Edge(const Vector2& a, const Vector2& b, const Vector2& p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

}  // namespace

void ItemBacking::OnEnable() {
    subs.Add(BusSystem::OnLevelPatternInit, this, &ItemBacking::HandleItemInit);
    subs.Add(BusSystem::OnClientCanSkip, this, &ItemBacking::Hide);
    subs.Add(BusSystem::OnClientDone, this, &ItemBacking::Hide);
}

void ItemBacking::HandleItemInit() {
    // Comes before every early return and before the slot changes: it needs the old slot to find
    // the stitches that were switched off, and it leaves -1 behind if there is nothing to paint.
    Release();
    if (!scene() || !backing || !board || !board->thisT) return;
    const Vector2 grid = board->GetMatrixData();
    const Vector2 spacing = board->objDistance;
    if (grid.x < 1.0f || grid.y < 1.0f) return;
    // Stitch (x, y) lies at (x * spacing.x, 0, y * spacing.y) of its holder.
    Transform* t = backing->transform();
    t->SetParent(board->thisT, false);
    t->SetLocalPosition(
        Vector3((grid.x - 1.0f) * spacing.x * 0.5f, -depth, (grid.y - 1.0f) * spacing.y * 0.5f));
    t->SetLocalEulerAngles(Vector3(0.0f));
    // The outermost stitch centres are one spacing fewer than the stitches apart, and the margin
    // is added on both sides: 10 stitches with a margin of 0.5 give 9 + 1 = 10 spacings.
    t->SetLocalScale(Vector3((grid.x - 1.0f + 2.0f * margin) * spacing.x, 1.0f,
                             (grid.y - 1.0f + 2.0f * margin) * spacing.y));
    backing->SetActive(true);

    const int lookSlot = board->LookSlot();
    rows = static_cast<int>(grid.x);
    columns = static_cast<int>(grid.y);
    painted.assign(static_cast<size_t>(rows) * static_cast<size_t>(columns), boardColor);
    // Without stitches the board is painted plain.
    slot = lookSlot >= 0 && lookSlot < static_cast<int>(board->objectMatrix.size()) ? lookSlot : -1;
    // An empty matrix that outlives the call, so that the reference below can bind to it and the
    // loop simply does not run when there is no slot.
    static const std::vector<std::vector<SceneObject*>> kNone;
    const auto& stitches = slot >= 0 ? board->objectMatrix[static_cast<size_t>(slot)] : kNone;
    for (int x = 0; x < rows && x < static_cast<int>(stitches.size()); ++x)
        for (int y = 0; y < columns && y < static_cast<int>(stitches[static_cast<size_t>(x)].size()); ++y) {
            MeshRenderer* renderer = RendererOf(stitches[static_cast<size_t>(x)][static_cast<size_t>(y)]);
            if (!renderer) continue;
            // Read once and used twice, so the cell's colour and the renderer's switch agree: a
            // stitch is either shown by the board or drawn by itself.
            const bool target = ShowsTarget(*renderer);
            // A knitted or marked stitch is drawn over its target.
            painted[static_cast<size_t>(x * columns + y)] =
                target ? renderer->color() : board->TranslucentTarget(slot, x, y);
            renderer->SetEnabled(!target);
        }

    // The same extent as the board's scale, counted in texels, so that a spacing is 16 texels
    // along both sides whatever the item's size: 10 stitches with a margin of 0.5 give 160. At
    // least 1 keeps the texture from being empty.
    const int width =
        std::max(1, static_cast<int>(std::lround((grid.x - 1.0f + 2.0f * margin) * kCellTexels)));
    const int height =
        std::max(1, static_cast<int>(std::lround((grid.y - 1.0f + 2.0f * margin) * kCellTexels)));
    if (!chartTexture) {
        chartTexture = std::make_shared<Texture>();
        chartTexture->name = "TargetChart";
        // Seen close up, never much smaller than its texels.
        chartTexture->mipmaps = false;
    }
    // Only the size is set here; the pixel buffer still has the previous item's length until Paint
    // resizes it.
    chartTexture->width = width;
    chartTexture->height = height;
    if (MeshRenderer* renderer = backing->GetComponent<MeshRenderer>())
        if (renderer->sharedMaterial) renderer->sharedMaterial->mainTexture = chartTexture;
    // Must run before the position below, which needs the lowest point it finds, and before Paint,
    // which stamps the runs it builds.
    TraceOutline();
    t->SetLocalPosition(
        Vector3((grid.x - 1.0f) * spacing.x * 0.5f, lowest - depth, (grid.y - 1.0f) * spacing.y * 0.5f));
    Paint();
}

void ItemBacking::Hide() {
    // Ahead of the checks, so the stitches are drawn again even when there is no board object to
    // put away. On a second call the slot is already -1 and the stitches are left alone.
    Release();
    if (!scene() || !backing) return;
    backing->SetActive(false);
    if (home) backing->transform()->SetParent(home, false);
}

void ItemBacking::Follow(int lookSlot, int x, int y) {
    // Recolourings of other items' stitches end here, as do all of them while the board is put
    // away. The range checks also guard the index into the painted colours, which has rows *
    // columns entries.
    if (lookSlot != slot || slot < 0 || !board || x < 0 || x >= rows || y < 0 || y >= columns) return;
    if (slot >= static_cast<int>(board->objectMatrix.size())) return;
    const auto& stitches = board->objectMatrix[static_cast<size_t>(slot)];
    if (x >= static_cast<int>(stitches.size()) ||
        y >= static_cast<int>(stitches[static_cast<size_t>(x)].size()))
        return;
    MeshRenderer* renderer = RendererOf(stitches[static_cast<size_t>(x)][static_cast<size_t>(y)]);
    if (!renderer) return;
    const bool target = ShowsTarget(*renderer);
    renderer->SetEnabled(!target);
    Color& cell = painted[static_cast<size_t>(x * columns + y)];
    // A repaint redoes the whole chart, so it is kept for a real change of colour. A stitch that
    // becomes see-through again in the colour already painted needs only its renderer switched
    // off.
    if (target && cell != renderer->color()) {
        cell = renderer->color();
        Paint();
    }
}

void ItemBacking::Repaint() {
    if (slot < 0) return;
    // The painted colours per cell stay as they are; only the shape stamped with them is taken
    // from the mesh again.
    TraceOutline();
    Paint();
}

void ItemBacking::Release() {
    // The slot is checked against the matrix again, since the board may hold fewer slots now than
    // when the item was painted.
    if (slot >= 0 && board && slot < static_cast<int>(board->objectMatrix.size()))
        for (const auto& row : board->objectMatrix[static_cast<size_t>(slot)])
            for (SceneObject* stitch : row)
                if (MeshRenderer* renderer = RendererOf(stitch)) renderer->SetEnabled(true);
    slot = -1;
}

void ItemBacking::TraceOutline() {
    outline.assign(static_cast<size_t>(kOutlineTexels) * kOutlineTexels, 0);
    // Cleared before the early returns, so that an item without a usable mesh leaves nothing to
    // stamp and the board stays plain.
    runs.clear();
    lowest = 0.0f;
    if (slot < 0 || !board) return;
    // The first stitch of the item: all of them share the skin's mesh and the board's tilt.
    SceneObject* first = nullptr;
    for (const auto& row : board->objectMatrix[static_cast<size_t>(slot)])
        for (SceneObject* stitch : row)
            if (!first && stitch) first = stitch;
    MeshRenderer* renderer = RendererOf(first);
    if (!renderer || !renderer->mesh) return;
    const Mesh& mesh = *renderer->mesh;
    const glm::mat4 local = first->transform()->localMatrix();
    const Vector3 centre(local[3]);
    const Vector2 spacing = board->objDistance;
    if (spacing.x <= 0.0f || spacing.y <= 0.0f) return;
    // Holder x and z, relative to the stitch's centre, in outline texels from the outline's corner.
    auto toTexels = [&](const Vector3& p) {
        // Taking the centre away makes the outline independent of the cell the first stitch lies
        // in. A point half a spacing to the side then lands at 0.5 * 16 + 24 = 32.
        const Vector3 q = Vector3(local * glm::vec4(p, 1.0f)) - centre;
        return Vector2(q.x / spacing.x * kCellTexels + kOutlineTexels * 0.5f,
                       q.z / spacing.y * kCellTexels + kOutlineTexels * 0.5f);
    };
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        if (mesh.indices[i + 2] >= mesh.vertices.size() || mesh.indices[i] >= mesh.vertices.size() ||
            mesh.indices[i + 1] >= mesh.vertices.size())
            continue;
        // Done before the area test below, so that triangles seen edge-on from above, which cover
        // no texels, still count towards the lowest point.
        for (size_t k = i; k < i + 3; ++k)
            lowest =
                std::min(lowest, Vector3(local * glm::vec4(mesh.vertices[mesh.indices[k]].position, 1.0f)).y);
        const Vector2 a = toTexels(mesh.vertices[mesh.indices[i]].position);
        const Vector2 b = toTexels(mesh.vertices[mesh.indices[i + 1]].position);
        const Vector2 c = toTexels(mesh.vertices[mesh.indices[i + 2]].position);
        const float area = Edge(a, b, c);
        if (std::fabs(area) < 1e-6f) continue;
        // The triangle's bounding box, cut to the grid. A triangle wholly outside gives an empty
        // range, and whatever reaches past the 3 cells is cut off.
        const int u0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        const int u1 = std::min(kOutlineTexels - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
        const int v0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        const int v1 = std::min(kOutlineTexels - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int v = v0; v <= v1; ++v)
            for (int u = u0; u <= u1; ++u) {
                const Vector2 p(u + 0.5f, v + 0.5f);
                // Dividing by the signed area makes the test hold for either winding. With a (0,
                // 0), b (4, 0), c (0, 4) the area term is 16, and the point (0.5, 0.5) gives
                // 0.125, 0.75 and 0.125, none negative, so it is inside.
                const float e0 = Edge(a, b, p) / area, e1 = Edge(b, c, p) / area, e2 = Edge(c, a, p) / area;
                if (e0 >= 0.0f && e1 >= 0.0f && e2 >= 0.0f)
                    outline[static_cast<size_t>(v * kOutlineTexels + u)] = 1;
            }
    }
    // The rim: the texels of the outline beside one outside it.
    auto inside = [&](int u, int v) {
        // Tests for non-zero rather than 1, because the loop below turns texels into 2 as it goes
        // and those must still count as inside for their neighbours. Beyond the grid is outside,
        // so a shape cut off there gets a rim too.
        return u >= 0 && v >= 0 && u < kOutlineTexels && v < kOutlineTexels &&
               outline[static_cast<size_t>(v * kOutlineTexels + u)] != 0;
    };
    for (int v = 0; v < kOutlineTexels; ++v)
        for (int u = 0; u < kOutlineTexels; ++u)
            if (inside(u, v) &&
                (!inside(u - 1, v) || !inside(u + 1, v) || !inside(u, v - 1) || !inside(u, v + 1)))
                outline[static_cast<size_t>(v * kOutlineTexels + u)] = 2;
    runs.clear();
    for (int v = 0; v < kOutlineTexels; ++v)
        for (int u = 0; u < kOutlineTexels;) {
            // A row reading 0 2 1 1 1 2 0 becomes the runs [1, 2) rim, [2, 5) inner and [5, 6)
            // rim; stretches of 0 are skipped.
            const uint8_t kind = outline[static_cast<size_t>(v * kOutlineTexels + u)];
            int end = u + 1;
            while (end < kOutlineTexels && outline[static_cast<size_t>(v * kOutlineTexels + end)] == kind)
                ++end;
            if (kind != 0)
                runs.push_back(
                    {static_cast<int16_t>(v), static_cast<int16_t>(u), static_cast<int16_t>(end), kind == 2});
            u = end;
        }
}

void ItemBacking::Paint() {
    if (!chartTexture) return;
    const size_t texels =
        static_cast<size_t>(chartTexture->width) * static_cast<size_t>(chartTexture->height);
    chartTexture->pixels.resize(texels * 4);
    const uint8_t ground[4] = {ToByte(boardColor.r), ToByte(boardColor.g), ToByte(boardColor.b), 255};
    uint8_t* const pixels = chartTexture->pixels.data();
    // The whole chart goes back to the plain colour first, so nothing of an earlier item or colour
    // shows between the stamps.
    for (size_t i = 0; i < texels; ++i) std::memcpy(pixels + i * 4, ground, 4);
    if (slot >= 0 && board) {
        const IntGrid& pattern = board->GetMatrixPattern();
        // Stamps can overlap, being up to 48 texels wide at a pitch of 16. They overwrite rather
        // than blend, so the later cell in this order lies on top.
        for (int x = 0; x < rows && x < static_cast<int>(pattern.size()); ++x)
            for (int y = 0; y < columns && y < static_cast<int>(pattern[static_cast<size_t>(x)].size()); ++y)
                if (pattern[static_cast<size_t>(x)][static_cast<size_t>(y)] != 0)
                    Stamp(x, y, painted[static_cast<size_t>(x * columns + y)]);
    }
    chartTexture->Touch();
}

void ItemBacking::Stamp(int x, int y, const Color& color) {
    Texture& chart = *chartTexture;
    // As strong as where two see-through layers of the yarn overlapped on the board.
    const float clear = 1.0f - std::clamp(color.a, 0.0f, 1.0f);
    // An alpha of 0.5 leaves 0.5 * 0.5 = 0.25 of the board showing, so the yarn's share is 0.75.
    // The mix is done here and stored opaque.
    const float a = 1.0f - clear * clear;
    const Color fill = boardColor * (1.0f - a) + color * a;
    const Color rim = color * rimShade;
    const uint8_t inner[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), 255};
    const uint8_t edge[4] = {ToByte(rim.r), ToByte(rim.g), ToByte(rim.b), 255};
    // The stitch's centre on the board, in texels.
    const int left = static_cast<int>(std::lround((x + margin) * kCellTexels - kOutlineTexels * 0.5f));
    const int top = static_cast<int>(std::lround((y + margin) * kCellTexels - kOutlineTexels * 0.5f));
    // The outline's runs, each cut to the chart's columns.
    const int uBegin = std::max(0, -left);
    const int uEnd = std::min(kOutlineTexels, chart.width - left);
    uint8_t* const pixels = chart.pixels.data();
    for (const Run& run : runs) {
        const int row = top + run.row;
        // Rows off the chart are skipped one by one. Together with the column limits this keeps
        // every write within the pixel buffer, which Paint has sized beforehand.
        if (row < 0 || row >= chart.height) continue;
        const int from = std::max<int>(run.from, uBegin), to = std::min<int>(run.to, uEnd);
        if (from >= to) continue;
        const uint8_t* texel = run.rim ? edge : inner;
        uint8_t* out = pixels + (static_cast<size_t>(row) * static_cast<size_t>(chart.width) +
                                 static_cast<size_t>(left + from)) *
                                    4;
        for (int u = from; u < to; ++u, out += 4) std::memcpy(out, texel, 4);
    }
}
