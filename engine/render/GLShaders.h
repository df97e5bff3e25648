// GLSL 3.30 sources of the OpenGL device's programs.
#pragma once

namespace engine::glsl {

// Meshes, built-in or a model's, drawn instanced: the model and normal matrices and the
// material's values come per instance (DrawPlan's InstanceRecord). Skinned instances blend four
// joint matrices per vertex, read from the frame's joint buffer from their first joint on.
inline constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aJoints;
layout(location = 4) in vec4 aWeights;
layout(location = 5) in mat4 iModel;
layout(location = 9) in mat3 iNormal;
layout(location = 12) in vec4 iColor;
layout(location = 13) in vec4 iPatternColor;
layout(location = 14) in vec4 iTexture;  // scale u, v; offset u, v
layout(location = 15) in vec4 iFlags;    // pattern, emissive, first joint (-1: not skinned)
uniform mat4 uViewProj;
uniform samplerBuffer uJoints;
uniform mat4 uShadowMatrix;
uniform float uShadowOffset;  // metres along the normal: keeps lit faces off their own depth
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vShadow;
flat out vec4 vColor;
flat out vec4 vPatternColor;
flat out vec4 vTexture;
flat out int vPattern;
flat out int vEmissive;
mat4 joint(int i) {
    return mat4(texelFetch(uJoints, i * 4), texelFetch(uJoints, i * 4 + 1), texelFetch(uJoints, i * 4 + 2),
                texelFetch(uJoints, i * 4 + 3));
}
void main() {
    vec4 p = vec4(aPos, 1.0);
    vec3 n = aNormal;
    if (iFlags.z > -0.5) {
        int first = int(iFlags.z + 0.5);
        mat4 skin = aWeights.x * joint(first + int(aJoints.x)) + aWeights.y * joint(first + int(aJoints.y)) +
                    aWeights.z * joint(first + int(aJoints.z)) + aWeights.w * joint(first + int(aJoints.w));
        p = skin * p;
        n = mat3(skin) * n;
    }
    vec4 w = iModel * p;
    vWorld = w.xyz;
    vNormal = iNormal * n;
    vUV = aUV;
    vShadow = uShadowMatrix * vec4(w.xyz + normalize(vNormal) * uShadowOffset, 1.0);
    vColor = iColor;
    vPatternColor = iPatternColor;
    vTexture = iTexture;
    vPattern = int(iFlags.x + 0.5);
    vEmissive = int(iFlags.y + 0.5);
    gl_Position = uViewProj * w;
}
)";

// Depth from the light, for the shadow map: the same instances.
inline constexpr const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 aJoints;
layout(location = 4) in vec4 aWeights;
layout(location = 5) in mat4 iModel;
layout(location = 15) in vec4 iFlags;
uniform mat4 uViewProj;
uniform samplerBuffer uJoints;
mat4 joint(int i) {
    return mat4(texelFetch(uJoints, i * 4), texelFetch(uJoints, i * 4 + 1), texelFetch(uJoints, i * 4 + 2),
                texelFetch(uJoints, i * 4 + 3));
}
void main() {
    vec4 p = vec4(aPos, 1.0);
    if (iFlags.z > -0.5) {
        int first = int(iFlags.z + 0.5);
        mat4 skin = aWeights.x * joint(first + int(aJoints.x)) + aWeights.y * joint(first + int(aJoints.y)) +
                    aWeights.z * joint(first + int(aJoints.z)) + aWeights.w * joint(first + int(aJoints.w));
        p = skin * p;
    }
    gl_Position = uViewProj * (iModel * p);
}
)";

// Writes no colour and no depth of its own, so the depth map gets the depth that kDepthVertex's
// position yields. A discard or a gl_FragDepth write here would change which surfaces cast
// shadows, and would generally cost the early depth test.
inline constexpr const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// Pattern cases 1 to 6 match TexturePattern's values, so both must change together. Stripes
// integrate the band over the pixel: uv.y = 0.5 with w = 0.1 spans 0.45 to 0.55, gives ia = 0 and
// ib = 0.05, and mixes the colours half and half at the band's edge. The shadow map's nine reads
// are skipped on faces turned from the light, which get no direct light anyway. Fog's f is the
// share of surface colour kept: linear fog from 10 to 50 at distance 30 gives (50 - 30) / 40 =
// 0.5, and an unlisted mode leaves 1, meaning no fog.
inline constexpr const char* kMeshFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vShadow;
flat in vec4 vColor;
flat in vec4 vPatternColor;
flat in vec4 vTexture;
flat in int vPattern;
flat in int vEmissive;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPos;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParams;  // density, start, end
uniform int uShadowOn;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
out vec4 fragColor;

float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float vnoise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1, 0)), f.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), f.x), f.y);
}
float pattern(vec2 uv) {
    int kind = vPattern;
    if (kind == 1) return mod(floor(uv.x) + floor(uv.y), 2.0);
    if (kind == 2) {
        // Bands averaged over the pixel's footprint: far off or seen edge-on they blend into
        // their mean colour instead of breaking up into moire.
        float w = max(fwidth(uv.y), 1e-4);
        float a = uv.y - 0.5 * w, b = uv.y + 0.5 * w;
        float ia = floor(a) * 0.5 + max(fract(a) - 0.5, 0.0);
        float ib = floor(b) * 0.5 + max(fract(b) - 0.5, 0.0);
        return clamp((ib - ia) / w, 0.0, 1.0);
    }
    if (kind == 3) {
        vec2 f = fract(uv);
        float l = min(min(f.x, 1.0 - f.x), min(f.y, 1.0 - f.y));
        vec2 w = fwidth(uv);
        return 1.0 - smoothstep(0.03, 0.03 + max(w.x, w.y), l);
    }
    if (kind == 4) return vnoise(uv * 8.0) * 0.6 + vnoise(uv * 23.0) * 0.4;
    if (kind == 5) {
        vec2 b = uv * vec2(2.0, 4.0);
        if (mod(floor(b.y), 2.0) > 0.5) b.x += 0.5;
        vec2 f = fract(b);
        return (f.x < 0.06 || f.y < 0.12) ? 1.0 : 0.0;
    }
    if (kind == 6) return fract(uv.y * 4.0) < 0.35 ? 1.0 : 0.0;
    return 0.0;
}
// Share of the light that reaches this point: 1 lit, 0 in shadow; a 3x3 filter softens the
// edge, and points outside the map are lit.
float lit(vec3 n) {
    if (uShadowOn == 0) return 1.0;
    vec3 p = vShadow.xyz / vShadow.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float s = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y) s += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTexel, p.z));
    return s / 9.0;
}
void main() {
    vec2 uv = vUV * vTexture.xy + vTexture.zw;
    vec3 base = mix(vColor.rgb, vPatternColor.rgb, pattern(uv));
    vec3 c = base;
    if (vEmissive == 0) {
        vec3 n = normalize(vNormal);
        float d = max(dot(n, -uLightDir), 0.0);
        vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
        c = base * (ambient + uLightColor * d * (d > 0.0 ? lit(n) : 1.0));
    }
    float dist = length(vWorld - uCameraPos);
    float f = 1.0;
    if (uFogMode == 0) f = clamp((uFogParams.z - dist) / max(uFogParams.z - uFogParams.y, 1e-3), 0.0, 1.0);
    else if (uFogMode == 1) f = exp(-uFogParams.x * dist);
    else if (uFogMode == 2) { float k = uFogParams.x * dist; f = exp(-k * k); }
    fragColor = vec4(mix(uFogColor, c, f), vColor.a);
}
)";

// Makes one triangle from gl_VertexID alone, so it needs no vertex attributes but must be drawn as
// three vertices starting at 0. The corners are (-1, -1), (3, -1) and (-1, 3); clipping leaves
// exactly the screen, without the diagonal seam of two triangles. With z equal to w the depth
// lands on the far plane, 1.0 in the default depth range, so the depth function in use decides
// whether it passes over a buffer cleared to 1.
inline constexpr const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Rebuilds the view ray of each pixel from the camera's axes; uRight, uUp and uForward must be
// unit length and perpendicular, or the gradient skews. After normalizing, d.y is the sine of the
// ray's elevation. The exponent 0.6 speeds up the blend near the horizon: d.y = 0.5 is already
// about 0.66 of the way to uSky. Below, the colour darkens to 55 percent of uHorizon, reached at
// d.y = -1/3. Both branches give uHorizon at d.y = 0, so no line shows where they meet.
inline constexpr const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uForward;
uniform vec2 uTan;  // tan(fov/2) * aspect, tan(fov/2)
uniform vec3 uSky;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
    vec3 d = normalize(uForward + vNdc.x * uTan.x * uRight + vNdc.y * uTan.y * uUp);
    vec3 c;
    if (d.y >= 0.0) c = mix(uHorizon, uSky, pow(d.y, 0.6));
    else c = mix(uHorizon, uHorizon * 0.55, min(-d.y * 3.0, 1.0));
    fragColor = vec4(c, 1.0);
}
)";

// There is no model matrix, so positions must arrive in world space, with ribbons and billboards
// already expanded into triangles. aUV.z is a flag that tells the fragment stage whether to shape
// a disc. It is interpolated rather than flat, so the vertices of one triangle must carry the same
// value, or the shape would switch partway across it.
inline constexpr const char* kUnlitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec3 aUV;
uniform mat4 uViewProj;
out vec4 vColor;
out vec3 vUV;
void main() {
    vColor = aColor;
    vUV = aUV;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

inline constexpr const char* kUnlitFragment = R"(#version 330 core
in vec4 vColor;
in vec3 vUV;
out vec4 fragColor;
void main() {
    float a = vColor.a;
    // Billboards are soft discs; lines are solid.
    if (vUV.z > 0.5) a *= smoothstep(1.0, 0.5, length(vUV.xy * 2.0 - 1.0));
    if (a <= 0.003) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";

// Maps pixels to clip space with the origin at the bottom left and y upwards: on a screen 1280
// wide, x = 960 gives 0.75 * 2 - 1 = 0.5. Both parts of uScreen must be above zero. Every vertex
// gets the same depth, so overlap is settled by draw order, not by distance. aParams goes through
// flat, taking one vertex's value for the triangle, while aFill is interpolated and must be equal
// on all its corners to stay constant.
inline constexpr const char* kUIVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aParams;  // kind, shape, fill method, fill origin
layout(location = 4) in vec3 aFill;    // fill amount, width and height in pixels
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
flat out vec4 vParams;
out vec3 vFill;
void main() {
    vUV = aUV;
    vColor = aColor;
    vParams = aParams;
    vFill = aFill;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Kind 1 takes its coverage from the atlas's red channel and returns before any fill or shape.
// Otherwise the fill cuts first, then a signed distance in pixels gives the edge: d = 0 is half
// covered, d = -0.5 fully. Shape 0 keeps d = -1 and fills the rect. The method is rounded with
// floor because int() truncates towards zero: -1 + 0.5 would become 0, a horizontal fill, instead
// of -1, no cut. Radial fill starts a quarter turn clockwise per origin step, so origin 1 starts
// at the right.
inline constexpr const char* kUIFragment = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
flat in vec4 vParams;
in vec3 vFill;
uniform sampler2D uAtlas;
out vec4 fragColor;
const float PI = 3.14159265;

float sdBox(vec2 p, vec2 b) { vec2 d = abs(p) - b; return length(max(d, 0.0)) + min(max(d.x, d.y), 0.0); }
float sdSegment(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a, ba = b - a;
    float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
    return length(pa - ba * h);
}
float sdStar5(vec2 p, float r, float rf) {
    const vec2 k1 = vec2(0.809016994375, -0.587785252292);
    const vec2 k2 = vec2(-k1.x, k1.y);
    p.x = abs(p.x);
    p -= 2.0 * max(dot(k1, p), 0.0) * k1;
    p -= 2.0 * max(dot(k2, p), 0.0) * k2;
    p.x = abs(p.x);
    p.y -= r;
    vec2 ba = rf * vec2(-k1.y, k1.x) - vec2(0, 1);
    float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
    return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}
float sdTriangle(vec2 p) {
    // Isosceles, pointing up, filling [-1, 1].
    vec2 a = vec2(0.0, 1.0), b = vec2(1.0, -1.0), c = vec2(-1.0, -1.0);
    float d = min(min(sdSegment(p, a, b), sdSegment(p, b, c)), sdSegment(p, c, a));
    bool inside = p.y >= -1.0 && abs(p.x) <= (1.0 - p.y) * 0.5;
    return inside ? -d : d;
}

void main() {
    int kind = int(vParams.x + 0.5);
    if (kind == 1) {
        fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUV).r);
        return;
    }
    vec2 uv = vUV;
    int method = int(floor(vParams.z + 0.5));
    int origin = int(vParams.w + 0.5);
    float fill = vFill.x;
    if (method == 0) { if (origin == 0 ? uv.x > fill : uv.x < 1.0 - fill) discard; }
    else if (method == 1) { if (origin == 0 ? uv.y > fill : uv.y < 1.0 - fill) discard; }
    else if (method == 2) {
        vec2 d = uv - 0.5;
        float t = atan(d.x, d.y) / (2.0 * PI);  // 0 at the top, growing clockwise
        t = fract(t - float(origin) * 0.25 + 1.0);
        if (t > fill) discard;
    }
    vec2 size = max(vFill.yz, vec2(1.0));
    vec2 p = (uv - 0.5) * size;
    float m = min(size.x, size.y) * 0.5;
    vec2 q = p / m;                 // square units: shapes keep their proportions
    vec2 e = p / (size * 0.5);      // stretched units: ellipses fill the rect
    int shape = int(vParams.y + 0.5);
    float d = -1.0;  // signed distance in pixels, negative inside
    if (shape == 1) { float r = m * 0.45; d = sdBox(p, size * 0.5 - r) - r; }
    else if (shape == 2) d = (length(e) - 1.0) * m;
    else if (shape == 3) d = (abs(length(e) - 0.82) - 0.18) * m;
    else if (shape == 4) d = sdTriangle(q) * m * 0.6;
    else if (shape == 5) d = (min(sdSegment(q, vec2(-0.7, -0.7), vec2(0.7, 0.7)), sdSegment(q, vec2(-0.7, 0.7), vec2(0.7, -0.7))) - 0.2) * m;
    else if (shape == 6) d = sdStar5(q, 0.95, 0.45) * m;
    else if (shape == 7) {
        float head = length(q - vec2(0.0, 0.15)) - 0.72;
        float jaw = sdBox(q - vec2(0.0, -0.6), vec2(0.38, 0.3));
        float s = min(head, jaw);
        float eyes = min(length(q - vec2(-0.3, 0.12)) - 0.2, length(q - vec2(0.3, 0.12)) - 0.2);
        float nose = sdTriangle((q - vec2(0.0, -0.22)) * 8.0) / 8.0;
        s = max(s, -min(eyes, nose));
        d = s * m;
    } else if (shape == 8) {
        float ring = abs(length(q) - 0.85) - 0.12;
        float hands = min(sdSegment(q, vec2(0.0), vec2(0.0, 0.6)), sdSegment(q, vec2(0.0), vec2(0.42, 0.0))) - 0.08;
        d = min(ring, hands) * m;
    } else if (shape == 9) {
        // A padlock: a rounded body with a keyhole under an arched shackle.
        float body = sdBox(q - vec2(0.0, -0.32), vec2(0.62, 0.5) - 0.12) - 0.12;
        vec2 s = q - vec2(0.0, 0.18);
        float shackle = s.y > 0.0 ? abs(length(s) - 0.4) - 0.12 : abs(abs(s.x) - 0.4) - 0.12;
        shackle = max(shackle, -(s.y + 0.2));
        float hole = min(length(q - vec2(0.0, -0.25)) - 0.12, sdBox(q - vec2(0.0, -0.45), vec2(0.05, 0.16)));
        d = max(min(body, shackle), -hole) * m;
    }
    float a = clamp(0.5 - d, 0.0, 1.0);
    if (a <= 0.0) discard;
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

}  // namespace engine::glsl
