/*
 * Turns a RenderFrame into OpenGL 3.3 calls. Create checks the context and has Impl build the
 * programs, buffers and textures. Each Draw then rebuilds the DrawPlan, uploads instances and
 * joint matrices once, fills the shadow map, and draws sky, meshes, unlit strip and UI into the
 * window or an off-screen target. The passes share GL state: the instance buffer serves both mesh
 * passes, texture unit 1 holds the shadow map and unit 2 the joints, and a pass that turns depth
 * writes off turns them on again. ReadPixels copies back what the last Draw left.
 */
#include "engine/render/GLRenderDevice.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <unordered_map>

#include "engine/assets/ModelAsset.h"
#include "engine/render/DrawPlan.h"
#include "engine/render/GLShaders.h"
#include "engine/render/PrimitiveMeshes.h"

namespace engine {

namespace {

// Returns 0 on failure, with the stage and the driver's log in `error`; a log longer than the
// 2048-byte buffer is cut off. On success `error` is left as it was.
GLuint Compile(GLenum kind, const char* src, std::string& error) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Compiles both stages and links them, returning 0 with `error` set if any step fails and deleting
// what it had made by then.
GLuint Link(const char* vs, const char* fs, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Once attached, the shaders can be deleted at once: GL only marks them and frees them
    // together with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("program: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

void SetColor3(GLint loc, Color c) { glUniform3f(loc, c.r, c.g, c.b); }

// Per-instance attributes of the mesh and depth programs: locations and byte offsets in
// InstanceRecord. Locations 0 to 4 are the mesh's own (position, normal, texture coordinates,
// joints, weights).
struct InstanceAttribute {
    // An attribute holds at most four floats, so the model matrix takes four locations (5 to 8, 16
    // bytes apart) and the normal matrix three (9 to 11, 12 bytes apart).
    GLuint location;
    GLint size;
    size_t offset;
};
// With the mesh's own 0 to 4, these entries fill locations 0 to 15, which is all that OpenGL
// guarantees. A further per-instance value has to go into a spare component rather than a new
// location.
constexpr InstanceAttribute kInstanceAttributes[] = {
    {5, 4, offsetof(InstanceRecord, model)},          {6, 4, offsetof(InstanceRecord, model) + 16},
    {7, 4, offsetof(InstanceRecord, model) + 32},     {8, 4, offsetof(InstanceRecord, model) + 48},
    {9, 3, offsetof(InstanceRecord, normal)},         {10, 3, offsetof(InstanceRecord, normal) + 12},
    {11, 3, offsetof(InstanceRecord, normal) + 24},   {12, 4, offsetof(InstanceRecord, color)},
    {13, 4, offsetof(InstanceRecord, patternColor)},  {14, 4, offsetof(InstanceRecord, texture)},
    {15, 4, offsetof(InstanceRecord, flags)},
};

}  // namespace

// Holds the GL objects and the plan. Names start at 0, which the glDelete calls ignore, so Release
// also works after an Init that stopped halfway.
struct GLRenderDevice::Impl {
    std::string description;
    int offW = 0, offH = 0;
    bool offscreen = false;
    GLuint fbo = 0, colorRb = 0, depthRb = 0;
    int fboW = 0, fboH = 0;
    int lastW = 0, lastH = 0;

    GLuint meshProg = 0, skyProg = 0, unlitProg = 0, uiProg = 0, depthProg = 0;
    struct MeshGL {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei count = 0;
        // The frame number of the last draw, read by DropUnusedModels; it is kept up to date for
        // models' meshes and not for the built-in ones.
        uint64_t lastFrame = 0;
    };
    // Indexed by the numeric value of PrimitiveType, as filled in Init and looked up in BindMesh.
    std::array<MeshGL, kPrimitiveTypeCount> meshes{};
    // Models' meshes by id, uploaded on first draw and dropped when unused for a while.
    std::unordered_map<uint64_t, MeshGL> models;
    uint64_t frameNumber = 0;
    GLuint instanceVbo = 0;
    // Joint matrices of the frame's skinned instances, read by the shaders as a buffer texture.
    GLuint jointBuffer = 0, jointTex = 0;
    // The shadow map: depth from the light.
    GLuint shadowFbo = 0, shadowTex = 0;
    GLuint emptyVao = 0;
    GLuint unlitVao = 0, unlitVbo = 0;
    GLuint uiVao = 0, uiVbo = 0;
    GLuint atlasTex = 0;
    // The version of the atlas now in atlasTex. It starts at 0, so an atlas needs a version other
    // than 0 to get its first upload.
    uint64_t atlasVersion = 0;
    int atlasW = 0, atlasH = 0;

    // Init fills these structs by position from a list of lookups. The members are all GLint, so a
    // changed order here without the same change there still compiles and sends values to the
    // wrong uniforms.
    struct {
        GLint viewProj, lightDir, lightColor, ambientSky, ambientGround, cameraPos, fogMode, fogColor, fogParams,
            joints, shadowMatrix, shadowOn, shadowMap, shadowTexel, shadowOffset;
    } mu{};
    struct {
        GLint viewProj, joints;
    } du{};
    struct {
        GLint right, up, forward, tan, sky, horizon;
    } su{};
    GLint unlitViewProj = -1, uiScreen = -1, uiAtlas = -1;

    DrawPlan plan;

    // Needs a current context. Returns false when a program fails, with the reason in `error`, or
    // when GL has recorded an error, in which case `error` stays empty and Create supplies the
    // text. The caller must run Release after a failure.
    bool Init(std::string& error) {
        meshProg = Link(glsl::kMeshVertex, glsl::kMeshFragment, error);
        // Each link runs only if the one before succeeded, so `error` keeps the first failure and
        // testing depthProg alone covers all five.
        skyProg = meshProg ? Link(glsl::kSkyVertex, glsl::kSkyFragment, error) : 0;
        unlitProg = skyProg ? Link(glsl::kUnlitVertex, glsl::kUnlitFragment, error) : 0;
        uiProg = unlitProg ? Link(glsl::kUIVertex, glsl::kUIFragment, error) : 0;
        depthProg = uiProg ? Link(glsl::kDepthVertex, glsl::kDepthFragment, error) : 0;
        if (!depthProg) return false;

        auto loc = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
        mu = {loc(meshProg, "uViewProj"),    loc(meshProg, "uLightDir"),     loc(meshProg, "uLightColor"),
              loc(meshProg, "uAmbientSky"),  loc(meshProg, "uAmbientGround"), loc(meshProg, "uCameraPos"),
              loc(meshProg, "uFogMode"),     loc(meshProg, "uFogColor"),     loc(meshProg, "uFogParams"),
              loc(meshProg, "uJoints"),      loc(meshProg, "uShadowMatrix"), loc(meshProg, "uShadowOn"),
              loc(meshProg, "uShadowMap"),   loc(meshProg, "uShadowTexel"),  loc(meshProg, "uShadowOffset")};
        du = {loc(depthProg, "uViewProj"), loc(depthProg, "uJoints")};

        glGenTextures(1, &shadowTex);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
                     GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // In compare mode a lookup returns the result of testing a reference depth against the
        // stored one (lit when less or equal) instead of the depth itself. The mesh shader's
        // sampler has to be a shadow sampler to match.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
        // The framebuffer has depth and no colour attachment; without turning off the draw and
        // read buffers, OpenGL 3.3 counts it as incomplete.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        su = {loc(skyProg, "uRight"), loc(skyProg, "uUp"),  loc(skyProg, "uForward"),
              loc(skyProg, "uTan"),   loc(skyProg, "uSky"), loc(skyProg, "uHorizon")};
        unlitViewProj = loc(unlitProg, "uViewProj");
        uiScreen = loc(uiProg, "uScreen");
        uiAtlas = loc(uiProg, "uAtlas");

        glGenBuffers(1, &jointBuffer);
        glBindBuffer(GL_TEXTURE_BUFFER, jointBuffer);
        // Room for one matrix gives the buffer texture storage from the start. The texture refers
        // to the buffer object, so the glBufferData calls in Upload need no new glTexBuffer.
        glBufferData(GL_TEXTURE_BUFFER, sizeof(Mat4), nullptr, GL_STREAM_DRAW);
        glGenTextures(1, &jointTex);
        glBindTexture(GL_TEXTURE_BUFFER, jointTex);
        // One RGBA32F texel is four floats, a matrix column, so joint j starts at texel 4 * j.
        glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, jointBuffer);

        // Must exist before the mesh loop, because SetUpInstances records this buffer in every
        // vertex array.
        glGenBuffers(1, &instanceVbo);
        for (int t = 0; t < kPrimitiveTypeCount; ++t) {
            MeshData d = BuildPrimitiveMesh(static_cast<PrimitiveType>(t));
            MeshGL& g = meshes[static_cast<size_t>(t)];
            glGenVertexArrays(1, &g.vao);
            // The vertex array is bound first because it records the element buffer binding and
            // the attribute pointers set after it.
            glBindVertexArray(g.vao);
            glGenBuffers(1, &g.vbo);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertices.size() * sizeof(float)), d.vertices.data(),
                         GL_STATIC_DRAW);
            glGenBuffers(1, &g.ebo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * sizeof(uint32_t)),
                         d.indices.data(), GL_STATIC_DRAW);
            // Eight floats (32 bytes) a vertex: position at byte 0, normal at 12, texture
            // coordinates at 24. Joints and weights (locations 3 and 4) stay disabled for built-in
            // meshes.
            const GLsizei stride = 8 * sizeof(float);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
            SetUpInstances();
            g.count = static_cast<GLsizei>(d.indices.size());
        }
        // The core profile refuses to draw without a vertex array bound, even when no attribute is
        // read, as in DrawSky.
        glGenVertexArrays(1, &emptyVao);

        glGenVertexArrays(1, &unlitVao);
        glBindVertexArray(unlitVao);
        glGenBuffers(1, &unlitVbo);
        glBindBuffer(GL_ARRAY_BUFFER, unlitVbo);
        {
            const GLsizei stride = sizeof(UnlitVertex);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UnlitVertex, x)));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UnlitVertex, r)));
            glEnableVertexAttribArray(2);
            // Reads u, v and round as one attribute. These pointers rely on neighbouring members
            // of UnlitVertex staying in order: position at byte 0, colour at 12, this at 28, 40
            // bytes in all.
            glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UnlitVertex, u)));
        }

        glGenVertexArrays(1, &uiVao);
        glBindVertexArray(uiVao);
        glGenBuffers(1, &uiVbo);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
        {
            const GLsizei stride = sizeof(UIVertex);
            auto attr = [&](GLuint i, GLint n, size_t off) {
                glEnableVertexAttribArray(i);
                glVertexAttribPointer(i, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(off));
            };
            attr(0, 2, offsetof(UIVertex, x));
            attr(1, 2, offsetof(UIVertex, u));
            attr(2, 4, offsetof(UIVertex, r));
            // Packs kind, shape, method and origin into one vec4, and the next line fill, w and h
            // into a vec3, so the member order of UIVertex is part of the shader's interface.
            attr(3, 4, offsetof(UIVertex, kind));
            attr(4, 3, offsetof(UIVertex, fill));
        }
        glBindVertexArray(0);

        glGenTextures(1, &atlasTex);
        glBindTexture(GL_TEXTURE_2D, atlasTex);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // A single texel makes the texture complete before any atlas arrives. atlasW and atlasH
        // stay 0, so the first real atlas takes the path in UploadAtlas that allocates storage.
        const uint8_t zero = 0;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &zero);

        const char* ver = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        const char* ren = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        description = std::string("OpenGL ") + (ver ? ver : "?") + " (" + (ren ? ren : "?") + ")";
        // GL keeps an error flag until it is read, so this one check covers the calls above; an
        // error left in the context before Init fails it too.
        return glGetError() == GL_NO_ERROR;
    }

    // The bound vertex array reads the instance attributes from the instance buffer, one step per
    // instance; each batch points them at its range.
    void SetUpInstances() {
        // glVertexAttribPointer captures whatever is bound to GL_ARRAY_BUFFER, so the instance
        // buffer must be bound here and before every PointInstances call. It is still bound on
        // return.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        for (const InstanceAttribute& a : kInstanceAttributes) {
            glEnableVertexAttribArray(a.location);
            glVertexAttribDivisor(a.location, 1);
        }
        PointInstances(0);
    }

    // Points the bound vertex array's instance attributes at the instance buffer from `first` on.
    void PointInstances(uint32_t first) {
        // Core OpenGL 3.3 has no draw call with a base instance, so the start goes into the
        // pointers. A record is 41 floats, 164 bytes: for first = 10 the base is 1640 and flags,
        // at offset 148, is read from byte 1788.
        const size_t base = static_cast<size_t>(first) * sizeof(InstanceRecord);
        for (const InstanceAttribute& a : kInstanceAttributes)
            glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, sizeof(InstanceRecord),
                                  reinterpret_cast<void*>(base + a.offset));
    }

    // Deletes the objects but leaves the names in `g`, so the entry must be erased or not used
    // again afterwards.
    void ReleaseMesh(MeshGL& g) {
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ebo);
        glDeleteVertexArrays(1, &g.vao);
    }

    // The buffers of a model's mesh: position, normal, (no) texture coordinates, joints, weights.
    MeshGL& ModelMeshGL(const ModelMesh& mesh) {
        // The lookup adds an empty entry for a new id, and a non-zero vao marks one already
        // uploaded. Buffers are keyed by id alone, so changed data under the same id would not be
        // uploaded while the entry lives.
        MeshGL& g = models[mesh.id];
        g.lastFrame = frameNumber;
        if (g.vao) return g;
        const size_t n = mesh.vertexCount();
        // Sixteen floats (64 bytes) a vertex: position at 0, normal at 3, texture coordinates at
        // 6, joints at 8, weights at 12. Filling with zeros covers what the loop leaves out, such
        // as the texture coordinates.
        std::vector<float> v(n * 16, 0.0f);
        for (size_t i = 0; i < n; ++i) {
            float* o = &v[i * 16];
            for (int k = 0; k < 3; ++k) o[k] = mesh.positions[i * 3 + static_cast<size_t>(k)];
            // Tests the vertex's last normal component, so a mesh with missing or short normals
            // gets zeros instead of a read past the end.
            for (int k = 0; k < 3; ++k) o[3 + k] = i * 3 + 2 < mesh.normals.size() ? mesh.normals[i * 3 + static_cast<size_t>(k)] : 0.0f;
            // Joint indices are stored as floats, like the rest of the interleaved vertex. An
            // unskinned vertex gets weights 1, 0, 0, 0, so they still sum to 1.
            if (mesh.skinned())
                for (int k = 0; k < 4; ++k) {
                    o[8 + k] = mesh.joints[i * 4 + static_cast<size_t>(k)];
                    o[12 + k] = mesh.weights[i * 4 + static_cast<size_t>(k)];
                }
            else
                o[12] = 1.0f;
        }
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &g.ebo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        const GLsizei stride = 16 * sizeof(float);
        const GLint sizes[5] = {3, 3, 2, 4, 4};
        const size_t offsets[5] = {0, 3, 6, 8, 12};
        for (GLuint a = 0; a < 5; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsets[a] * sizeof(float)));
        }
        // Comes last so that GL_ARRAY_BUFFER is back on the instance buffer. This method can run
        // in the middle of a pass, and the PointInstances call that follows would otherwise read
        // instances from the mesh's vertices.
        SetUpInstances();
        g.count = static_cast<GLsizei>(mesh.indices.size());
        return g;
    }

    // Buffers of models no frame has drawn for ten seconds or so go.
    void DropUnusedModels() {
        for (auto it = models.begin(); it != models.end();) {
            // Age is counted in frames. Draw calls this every 600 frames, so a mesh goes between
            // 601 and 1200 frames after its last use: last drawn in frame 599 it goes at 1200
            // (601), last drawn in frame 600 it stays then and goes at 1800.
            if (frameNumber - it->second.lastFrame > 600) {
                ReleaseMesh(it->second);
                it = models.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Binds the vertex array of a batch's mesh; returns its index count.
    GLsizei BindMesh(const DrawBatch& b) {
        // A model's mesh is uploaded here on first use and marked as used in this frame, by the
        // shadow pass as well as the view.
        const MeshGL& g = b.custom ? ModelMeshGL(*b.custom) : meshes[static_cast<size_t>(b.mesh)];
        glBindVertexArray(g.vao);
        return g.count;
    }

    // The instance data and the joints of the frame, sent once for both passes.
    void Upload(const RenderFrame& f) {
        // Runs after plan.Build and before either mesh pass. Allocating anew each frame lets the
        // driver keep last frame's storage for draws still in flight.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(plan.instances.size() * sizeof(InstanceRecord)),
                     plan.instances.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_TEXTURE_BUFFER, jointBuffer);
        // At least one matrix is allocated, so a frame without skinning does not leave the buffer
        // texture with an empty store.
        glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(std::max<size_t>(f.joints.size(), 1) * sizeof(Mat4)),
                     f.joints.empty() ? nullptr : f.joints.data(), GL_STREAM_DRAW);
        // Unit 2 keeps this binding through both mesh passes, which set their joint sampler to 2.
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_BUFFER, jointTex);
        glActiveTexture(GL_TEXTURE0);
    }

    void DrawShadowMap() {
        // The old depth stays in the texture when shadows are off; DrawMeshes then sets uShadowOn
        // to 0.
        if (!plan.shadows) return;
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, kShadowMapSize, kShadowMapSize);
        // Clearing depth works only with depth writes enabled. Draw enables them later than this,
        // so it depends on the previous frame's passes having switched them back on.
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_BLEND);
        // Slope-scaled offset: steep faces need more bias than faces square to the light.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        glUseProgram(depthProg);
        glUniformMatrix4fv(du.viewProj, 1, GL_FALSE, &plan.shadowViewProjection.m[0][0]);
        glUniform1i(du.joints, 2);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        for (const DrawBatch& b : plan.batches) {
            // The shadow range and the view range are independent: a batch can hold only casters
            // out of view (count 0) or only instances that cast nothing (shadowCount 0), and each
            // pass skips by its own count.
            if (b.shadowCount == 0) continue;
            const GLsizei count = BindMesh(b);
            PointInstances(b.shadowFirst);
            glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b.shadowCount));
        }
        // Left on, the offset would also shift the depth of the meshes in the view.
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    // Needs the context current and is meant to run once, since most names are not reset. Create
    // and the destructor keep to this by dropping impl_ after a failed start.
    void Release() {
        for (auto& [id, g] : models) ReleaseMesh(g);
        models.clear();
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
        if (shadowTex) glDeleteTextures(1, &shadowTex);
        glDeleteProgram(depthProg);
        glDeleteTextures(1, &jointTex);
        glDeleteBuffers(1, &jointBuffer);
        glDeleteBuffers(1, &instanceVbo);
        for (MeshGL& g : meshes) ReleaseMesh(g);
        glDeleteVertexArrays(1, &emptyVao);
        glDeleteBuffers(1, &unlitVbo);
        glDeleteVertexArrays(1, &unlitVao);
        glDeleteBuffers(1, &uiVbo);
        glDeleteVertexArrays(1, &uiVao);
        glDeleteTextures(1, &atlasTex);
        glDeleteProgram(meshProg);
        glDeleteProgram(skyProg);
        glDeleteProgram(unlitProg);
        glDeleteProgram(uiProg);
        if (fbo) {
            glDeleteFramebuffers(1, &fbo);
            glDeleteRenderbuffers(1, &colorRb);
            glDeleteRenderbuffers(1, &depthRb);
        }
    }

    // Leaves the frame's target bound, which is needed after DrawShadowMap has bound its own
    // framebuffer. Off-screen, the target follows the frame's size and is rebuilt when that
    // changes.
    void EnsureTarget(int w, int h) {
        if (!offscreen) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return;
        }
        if (!fbo || fboW != w || fboH != h) {
            if (fbo) {
                glDeleteFramebuffers(1, &fbo);
                glDeleteRenderbuffers(1, &colorRb);
                glDeleteRenderbuffers(1, &depthRb);
            }
            glGenFramebuffers(1, &fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glGenRenderbuffers(1, &colorRb);
            glBindRenderbuffer(GL_RENDERBUFFER, colorRb);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb);
            glGenRenderbuffers(1, &depthRb);
            glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb);
            fboW = w;
            fboH = h;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    }

    void DrawSky(const RenderFrame& f) {
        // Camera axes are the rows of the view matrix.
        Vec3 right{f.view.m[0][0], f.view.m[1][0], f.view.m[2][0]};
        Vec3 up{f.view.m[0][1], f.view.m[1][1], f.view.m[2][1]};
        Vec3 fwd{f.view.m[0][2], f.view.m[1][2], f.view.m[2][2]};
        // For a symmetric perspective projection these diagonal entries are the reciprocals of the
        // half-angle tangents. With a 90 degree vertical field at 16:9, m[1][1] is 1 and m[0][0]
        // 0.5625, giving tanY = 1 and tanX about 1.78.
        float tanY = 1.0f / f.projection.m[1][1], tanX = 1.0f / f.projection.m[0][0];
        // With fog on, the horizon takes the fog's colour, so distant meshes fade into the sky
        // behind them. A negative fogMode means no fog.
        Color horizon = f.fogMode >= 0 ? f.fogColor : f.horizonColor;
        glUseProgram(skyProg);
        glUniform3f(su.right, right.x, right.y, right.z);
        glUniform3f(su.up, up.x, up.y, up.z);
        glUniform3f(su.forward, fwd.x, fwd.y, fwd.z);
        glUniform2f(su.tan, tanX, tanY);
        SetColor3(su.sky, f.skyColor);
        SetColor3(su.horizon, horizon);
        // The sky covers the colour without testing or writing depth, so whatever follows is drawn
        // over it.
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDepthMask(GL_TRUE);
    }

    void DrawMeshes(const RenderFrame& f, const Mat4& viewProj) {
        if (plan.batches.empty()) return;
        glUseProgram(meshProg);
        glUniformMatrix4fv(mu.viewProj, 1, GL_FALSE, &viewProj.m[0][0]);
        glUniform3f(mu.lightDir, f.lightDirection.x, f.lightDirection.y, f.lightDirection.z);
        SetColor3(mu.lightColor, f.lightColor);
        SetColor3(mu.ambientSky, f.ambientSky);
        SetColor3(mu.ambientGround, f.ambientGround);
        glUniform3f(mu.cameraPos, f.cameraPosition.x, f.cameraPosition.y, f.cameraPosition.z);
        glUniform1i(mu.fogMode, f.fogMode);
        SetColor3(mu.fogColor, f.fogColor);
        glUniform3f(mu.fogParams, f.fogDensity, f.fogStart, f.fogEnd);
        // Maps light clip space from -1..1 to the 0..1 of texture coordinates and stored depth, as
        // x * 0.5 + 0.5: -1 becomes 0, 0 becomes 0.5 and 1 becomes 1.
        Mat4 bias;
        bias.m[0][0] = bias.m[1][1] = bias.m[2][2] = 0.5f;
        bias.m[3][0] = bias.m[3][1] = bias.m[3][2] = 0.5f;
        const Mat4 shadowMatrix = bias * plan.shadowViewProjection;
        glUniformMatrix4fv(mu.shadowMatrix, 1, GL_FALSE, &shadowMatrix.m[0][0]);
        glUniform1i(mu.shadowOn, plan.shadows ? 1 : 0);
        glUniform1i(mu.shadowMap, 1);
        glUniform1f(mu.shadowTexel, 1.0f / kShadowMapSize);
        // About a texel and a half along the normal.
        glUniform1f(mu.shadowOffset, plan.shadowTexelMetres * 1.5f);
        glUniform1i(mu.joints, 2);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glActiveTexture(GL_TEXTURE0);

        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_BLEND);
        bool blending = false;
        for (const DrawBatch& b : plan.batches) {
            if (b.count == 0) continue;
            // Transparent batches follow the opaque ones in the plan, so blending is switched on
            // once and stays on. They are still tested against opaque depth but write none, so a
            // near surface does not hide a transparent one drawn after it.
            if (b.transparent && !blending) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
                blending = true;
            }
            const GLsizei count = BindMesh(b);
            PointInstances(b.first);
            glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b.count));
        }
        // Without this the next frame's shadow map clear would have no effect.
        if (blending) glDepthMask(GL_TRUE);
    }

    void DrawUnlit(const Mat4& viewProj) {
        if (plan.unlit.empty()) return;
        glUseProgram(unlitProg);
        glUniformMatrix4fv(unlitViewProj, 1, GL_FALSE, &viewProj.m[0][0]);
        // Set again because DrawMeshes returns early when there are no batches, and DrawSky leaves
        // the depth test off. Lines and particles are hidden by opaque meshes but write no depth
        // themselves.
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(unlitVao);
        glBindBuffer(GL_ARRAY_BUFFER, unlitVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(plan.unlit.size() * sizeof(UnlitVertex)),
                     plan.unlit.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(plan.unlit.size()));
        glDepthMask(GL_TRUE);
    }

    void UploadAtlas(const GlyphAtlasView& a) {
        // The upload is skipped while the version is unchanged, so new pixels must come with a new
        // version to show up.
        if (!a.pixels || a.version == atlasVersion) return;
        glBindTexture(GL_TEXTURE_2D, atlasTex);
        // Rows of single bytes are tightly packed. With GL's default alignment of 4, a 5-pixel row
        // would be read as 8 bytes and the image would shear.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // A change of size needs new storage; at the same size the texels are replaced in place.
        if (atlasW != a.width || atlasH != a.height) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, a.width, a.height, 0, GL_RED, GL_UNSIGNED_BYTE, a.pixels);
            atlasW = a.width;
            atlasH = a.height;
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, a.width, a.height, GL_RED, GL_UNSIGNED_BYTE, a.pixels);
        }
        atlasVersion = a.version;
    }

    void DrawUI(const RenderFrame& f) {
        if (plan.ui.empty()) return;
        // Comes after the early return, so a frame without UI uploads nothing and a changed atlas
        // waits for the next frame that has some.
        UploadAtlas(f.atlas);
        glUseProgram(uiProg);
        glUniform2f(uiScreen, static_cast<float>(f.width), static_cast<float>(f.height));
        glUniform1i(uiAtlas, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, atlasTex);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        // Alpha has its own factors so that UI over an opaque target leaves it opaque: alpha 0.5
        // over 1 gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
        // ReadPixels returns this alpha.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(plan.ui.size() * sizeof(UIVertex)), plan.ui.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(plan.ui.size()));
    }

    // The plan is built first because every later step reads it. The shadow map is drawn before
    // EnsureTarget, as it binds its own framebuffer and viewport. Without a camera, only the clear
    // and the UI are drawn.
    void Draw(const RenderFrame& f) {
        plan.Build(f);
        // A frame of zero size, as a minimised window may give, still gets a valid 1 by 1 target.
        int w = std::max(1, f.width), h = std::max(1, f.height);
        // Advanced before any mesh is bound, so lastFrame holds this frame's number when
        // DropUnusedModels runs at the end.
        ++frameNumber;
        glDisable(GL_CULL_FACE);
        if (f.hasCamera) {
            Upload(f);
            DrawShadowMap();
        }
        EnsureTarget(w, h);
        lastW = w;
        lastH = h;
        glViewport(0, 0, w, h);
        glDisable(GL_CULL_FACE);
        // glClear obeys the depth mask, so writes must be on before the depth buffer is cleared.
        glDepthMask(GL_TRUE);
        glClearColor(f.clearColor.r, f.clearColor.g, f.clearColor.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (f.hasCamera) {
            if (plan.sky) DrawSky(f);
            Mat4 viewProj = f.projection * f.view;
            DrawMeshes(f, viewProj);
            DrawUnlit(viewProj);
        }
        DrawUI(f);
        glBindVertexArray(0);
        if (frameNumber % 600 == 0) DropUnusedModels();
    }
};

GLRenderDevice::GLRenderDevice() : impl_(std::make_unique<Impl>()) {}

// impl_ is null when Create gave up, which has then done its own cleaning up. Otherwise the
// context must still be current here.
GLRenderDevice::~GLRenderDevice() {
    if (impl_) impl_->Release();
}

// Needs a current context. Returns null with a reason in `error` on failure. The target is
// off-screen only if both sizes are above zero; its actual size comes from each frame.
std::unique_ptr<GLRenderDevice> GLRenderDevice::Create(std::string& error, int offscreenWidth, int offscreenHeight) {
    std::unique_ptr<GLRenderDevice> d(new GLRenderDevice());
    d->impl_->offscreen = offscreenWidth > 0 && offscreenHeight > 0;
    d->impl_->offW = offscreenWidth;
    d->impl_->offH = offscreenHeight;
    // epoxy gives the version as ten times the major number plus the minor, so 33 is 3.3 and a 2.1
    // context reports 21.
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed, the context offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        // Dropped without Release, since Init has not run and there is nothing in GL to free.
        d->impl_.reset();
        return nullptr;
    }
    if (!d->impl_->Init(error)) {
        if (error.empty()) error = "OpenGL reported an error while setting up";
        // Frees whatever Init made before it failed; the reset after it keeps the destructor from
        // releasing the same names again.
        d->impl_->Release();
        d->impl_.reset();
        return nullptr;
    }
    return d;
}

void GLRenderDevice::Draw(const RenderFrame& frame) { impl_->Draw(frame); }

// Returns false before the first Draw, while lastW and lastH are 0. For a window, call it after
// Draw and before the buffers are swapped, as a swap leaves the back buffer's contents undefined.
bool GLRenderDevice::ReadPixels(PixelImage& out) {
    Impl& m = *impl_;
    if (m.lastW <= 0 || m.lastH <= 0) return false;
    out.width = m.lastW;
    out.height = m.lastH;
    out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, m.offscreen ? m.fbo : 0);
    if (!m.offscreen) glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    // OpenGL's rows run bottom-up; images run top-down.
    const size_t row = static_cast<size_t>(out.width) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from the outside in, up to half the height: with 5 rows, 0 and 4 then 1 and 3
    // change places, and the middle row 2 stays.
    for (int y = 0; y < out.height / 2; ++y) {
        uint8_t* a = &out.rgba[static_cast<size_t>(y) * row];
        uint8_t* b = &out.rgba[static_cast<size_t>(out.height - 1 - y) * row];
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
    return glGetError() == GL_NO_ERROR;
}

const std::string& GLRenderDevice::description() const { return impl_->description; }

// Takes effect at the next Draw, when the plan is rebuilt; the current plan and its call count
// stay as they are.
void GLRenderDevice::SetBatching(bool on) { impl_->plan.batching = on; }

// Worked out from the plan of the last Draw, not counted as GL calls are made.
int GLRenderDevice::lastDrawCalls() const { return impl_->plan.drawCalls(); }

}  // namespace engine
