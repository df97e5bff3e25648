// RenderFrame: everything one frame draws, collected from the scene by Graphics::BuildFrame and
// handed to a RenderDevice. Plain data, so the collection can be tested without a GPU. Only what
// the camera can see is in it, and what may cast a shadow into the shadowed square: renderers
// whose bounds lie outside both are left out.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Primitive.h"

namespace engine {

class ModelAsset;
struct ModelMesh;

// What the mesh shader needs of a Material: plain values, so frames copy no names or handles.
struct DrawMaterial {
    Color color = Color::White();
    Color patternColor{0.2f, 0.2f, 0.2f, 1.0f};
    Vec2 texScale{1.0f, 1.0f};
    Vec2 texOffset{0.0f, 0.0f};  // fractional part only: patterns repeat
    int32_t pattern = 0;         // TexturePattern as int
    int32_t emissive = 0;

    static DrawMaterial From(const Material& m);
    bool opaque() const { return color.a >= 0.999f; }
};

// Upper 3x3 of a model matrix's inverse transpose, column-major: normals stay perpendicular
// under non-uniform scale.
struct NormalMatrix {
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    static NormalMatrix Of(const Mat4& model);
};

// One instance of a mesh, built-in or a model's. Devices draw all instances of one mesh in one
// call, so the frame's order among opaque meshes is not the drawing order.
struct MeshDraw {
    PrimitiveType mesh = PrimitiveType::Box;
    // A model's mesh instead of the built-in one (RenderFrame::models keeps it alive).
    const ModelMesh* custom = nullptr;
    Mat4 model;  // skinned meshes: the skeleton's frame
    NormalMatrix normal;
    DrawMaterial material;
    // Skinned meshes: their joint matrices start here in RenderFrame::joints.
    int32_t firstJoint = -1;
    // In the camera's view; otherwise the mesh is in the frame for its shadow alone.
    bool inView = true;
    bool castShadows = true;
};

struct LineDraw {
    std::vector<Vec3> points;  // world space
    float width = 0.05f;
    Color color = Color::White();
};

struct ParticleDraw {
    Vec3 position;
    float size = 0.2f;
    Color color = Color::White();
    bool cube = false;
};

// One rectangle of the UI pass, in screen pixels with the origin at the bottom-left.
struct UIQuad {
    enum class Kind : int32_t { Shape = 0, Glyph = 1 };
    Kind kind = Kind::Shape;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Color color = Color::White();
    // Shape quads: the sprite shape (Sprite::Shape as int) and the fill.
    int32_t shape = 0;
    int32_t fillMethod = -1;  // -1 none, else Image::FillMethod as int
    int32_t fillOrigin = 0;
    float fillAmount = 1.0f;
    // Glyph quads: atlas texture coordinates, (u0, v0) at the top-left corner (x0, y1) and
    // (u1, v1) at the bottom-right (x1, y0): atlas rows run top-down.
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

// The glyph atlas the UI's text is drawn from: one 8-bit coverage channel. `version` changes
// whenever glyphs were added, so a device knows when to upload it again.
struct GlyphAtlasView {
    const uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    uint64_t version = 0;
};

struct RenderFrame {
    int width = 0;
    int height = 0;

    // 3D pass; without a camera only the clear colour and the UI are drawn.
    bool hasCamera = false;
    Mat4 view;
    Mat4 projection;
    Vec3 cameraPosition;
    float farClip = 1000.0f;
    bool skybox = true;
    Color clearColor{0.19f, 0.30f, 0.47f, 1.0f};
    Color skyColor, horizonColor;
    Color ambient{0.38f, 0.40f, 0.45f, 1.0f};
    // Hemisphere ambient: what faces up gets the sky's, what faces down the ground's.
    Color ambientSky{0.44f, 0.48f, 0.56f, 1.0f};
    Color ambientGround{0.30f, 0.29f, 0.27f, 1.0f};
    // Shadows of the light over a square of `shadowRange` metres centred on `shadowFocus`.
    bool shadows = false;
    Vec3 shadowFocus{};
    float shadowRange = 80.0f;
    Vec3 lightDirection{0.3f, -1.0f, 0.4f};  // travel direction, unit length
    Color lightColor = Color::Black();          // colour × intensity; black without a light
    int fogMode = -1;                           // -1 off, else RenderSettings::FogMode as int
    Color fogColor;
    float fogDensity = 0.0f, fogStart = 0.0f, fogEnd = 1.0f;

    std::vector<MeshDraw> meshes;
    std::vector<Mat4> joints;
    // The models the meshes come from, held for the frame (the frame keeps no scene object
    // alive, but a model's meshes must outlive the renderer that drew them until drawn).
    std::vector<std::shared_ptr<const ModelAsset>> models;
    void KeepAlive(const std::shared_ptr<const ModelAsset>& model);
    std::vector<LineDraw> lines;
    std::vector<ParticleDraw> particles;

    // UI pass, drawn over the 3D view in order.
    std::vector<UIQuad> ui;
    GlyphAtlasView atlas;

    // Collection statistics: renderers looked at, those left out as outside the view and the
    // shadowed square, and those kept for their shadow alone.
    int renderersConsidered = 0;
    int renderersCulled = 0;
    int renderersShadowOnly = 0;

    void Clear();
};

// The sun's shadow map covers the shadowed square with this many texels a side.
inline constexpr int kShadowMapSize = 2048;

// The light's view and orthographic projection over the frame's shadowed square, snapped to
// whole texels of the shadow map so its edges do not crawl as the camera moves. Shared by the
// collection, which keeps the meshes that may cast into it, and the devices, which draw them.
Mat4 ShadowViewProjection(const RenderFrame& f, float* texelMetres = nullptr);

}  // namespace engine
