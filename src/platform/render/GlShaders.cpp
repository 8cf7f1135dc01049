/*
 * Holds the GLSL ES 3.00 sources the renderer draws with, as plain string constants. One mesh
 * vertex stage feeds the lit, unlit, see-through, outline and depth fragment stages, so the
 * varyings it writes must keep the names and types those five declare. World-space quads and
 * screen-space quads each have their own vertex and fragment pair. The shared header is pasted in
 * front of each source because #version has to come before anything else in a shader.
 */
#include "platform/render/GlShaders.h"

namespace hop::gl_shaders {

// Colours arrive in display (gamma) space; lighting squares them into roughly linear light and
// takes the square root on the way out, which keeps falloffs and shadows soft.

#define HOP_GLSL_HEADER "#version 300 es\nprecision highp float;\nprecision highp int;\n"

// Fog grows linearly with distance from uEye, and the colour's alpha caps it: with a range of 20
// to 60 and alpha 0.8, a point 30 away gets 0.25 * 0.8 = 0.2 fog. The 0.001 floor avoids dividing
// by zero when both ends are equal. Callers pass display-space colour.
#define HOP_GLSL_FOG                                                                          \
  "uniform vec3 uEye;\n"                                                                      \
  "uniform vec4 uFogColor;\n"                                                                 \
  "uniform vec2 uFogRange;\n"                                                                 \
  "vec3 Fog(vec3 c, vec3 world) {\n"                                                          \
  "  float d = distance(uEye, world);\n"                                                      \
  "  float f = clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);\n" \
  "  return mix(c, uFogColor.rgb, f * uFogColor.a);\n"                                        \
  "}\n"

// The hull scale is clamped, so uExtrude 0.02 gives 0.05 m at 25 m but stops shrinking below 3 m
// and growing beyond 40 m. The uExtrude test also keeps a zero outline normal from being
// normalized on ordinary draws. The shadow offset moves only the lookup position, not the drawn
// vertex. uEyePosition is separate from the fog's uEye, so a program using both needs both set.
const char* const kMeshVertex = HOP_GLSL_HEADER R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec3 aOutlineNormal;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec4 uUvTransform;   // offset xy, scale zw
uniform float uExtrude;      // outline hull: metres along the outline normals at 10 m away
uniform vec3 uEyePosition;
uniform float uNormalOffset; // metres along the normal for the shadow lookup
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLightPos;
void main() {
  vec3 world = (uModel * vec4(aPosition, 1.0)).xyz;
  vec3 normal = normalize(uNormalMatrix * aNormal);
  // The hull grows with distance so the outline keeps about the same width on screen.
  if (uExtrude != 0.0)
    world += normalize(uNormalMatrix * aOutlineNormal) * uExtrude *
             clamp(distance(uEyePosition, world) / 10.0, 0.3, 4.0);
  vWorld = world;
  vNormal = normal;
  vUv = aUv * uUvTransform.zw + uUvTransform.xy;
  vUv.y = 1.0 - vUv.y;  // pictures are stored top row first
  vLightPos = uLightViewProj * vec4(world + normal * uNormalOffset, 1.0);
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// uLightDir must arrive with unit length, as it is used without normalizing. Shadow() returns 1
// outside the map and fades over its outer 4%, so no hard border shows; half-covered samples at
// strength 0.6 give 0.7. Shadow dims only direct light, leaving ambient and rim. Toon mode turns
// the light edge into a narrow band, half lit at ndl 0.03. In the other mode, step() stops
// highlights on surfaces facing away. The shadow sampler needs its precision line because GLSL ES
// gives that type no default.
const char* const kLitFragment =
    HOP_GLSL_HEADER "precision highp sampler2DShadow;\n" HOP_GLSL_FOG R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLightPos;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;  // 0 = no shadows
uniform vec2 uShadowTexel;
uniform vec3 uLightDir;         // toward the light
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform float uToon;
out vec4 outColor;

float Shadow() {
  if (uShadowStrength <= 0.0) return 1.0;
  vec3 p = vLightPos.xyz / vLightPos.w * 0.5 + 0.5;
  vec2 edge = min(p.xy, 1.0 - p.xy);
  if (min(edge.x, edge.y) <= 0.0 || p.z >= 1.0) return 1.0;
  // Four bilinear comparisons (each already a 2×2 PCF) spread over a 3×3-texel area.
  vec2 d = uShadowTexel * 0.75;
  float lit = texture(uShadowMap, vec3(p.xy + vec2(-d.x, -d.y), p.z)) +
              texture(uShadowMap, vec3(p.xy + vec2(d.x, -d.y), p.z)) +
              texture(uShadowMap, vec3(p.xy + vec2(-d.x, d.y), p.z)) +
              texture(uShadowMap, vec3(p.xy + vec2(d.x, d.y), p.z));
  lit *= 0.25;
  float fade = smoothstep(0.0, 0.04, min(edge.x, edge.y));
  return mix(1.0, lit, uShadowStrength * fade);
}

void main() {
  vec4 base = uColor * texture(uTexture, vUv);
  vec3 albedo = base.rgb * base.rgb;
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 v = normalize(uEye - vWorld);
  float ndl = dot(n, uLightDir);
  float shadow = Shadow();
  vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
  vec3 light;
  if (uToon > 0.5) {
    float band = smoothstep(0.0, 0.06, ndl) * shadow;
    light = albedo * (ambient * 1.15 + uLightColor * 0.85 * band);
  } else {
    float diffuse = max(ndl, 0.0) * shadow;
    vec3 h = normalize(uLightDir + v);
    float shine = pow(max(dot(n, h), 0.0), 40.0) * 0.14 * step(0.0, ndl) * shadow;
    float rim = pow(1.0 - max(dot(n, v), 0.0), 4.0) * 0.10;
    light = albedo * (ambient + uLightColor * diffuse) + uLightColor * shine + uSky * rim;
  }
  outColor = vec4(Fog(sqrt(light), vWorld), base.a);
}
)";

// Colour stays in display space here, with no squaring or square root. Graying comes before fog so
// the fog keeps its own hue; pure red at uGray 1 becomes 0.299 in each channel.
const char* const kUnlitFragment = HOP_GLSL_HEADER HOP_GLSL_FOG R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLightPos;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform float uGray;
out vec4 outColor;
void main() {
  vec4 base = uColor * texture(uTexture, vUv);
  float g = dot(base.rgb, vec3(0.299, 0.587, 0.114));
  base.rgb = mix(base.rgb, vec3(g), uGray);
  outColor = vec4(Fog(base.rgb, vWorld), base.a);
}
)";

// The occluded pass keeps the 8 of 16 Bayer cells below 8, which form a checkerboard fixed to
// screen pixels, and uses alpha 0.75 whatever uAlpha says. The normal pass turns more opaque
// toward the silhouette: uAlpha 0.4 rises to 0.7 there, before the texture's alpha.
const char* const kSeeThroughFragment = HOP_GLSL_HEADER HOP_GLSL_FOG R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLightPos;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform vec3 uLightDir;
uniform float uAlpha;
uniform float uOccluded;  // 1: the pass over whatever hides the object
out vec4 outColor;
const float kBayer[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0,
                                   3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);
void main() {
  vec4 base = uColor * texture(uTexture, vUv);
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 v = normalize(uEye - vWorld);
  float rim = pow(1.0 - abs(dot(n, v)), 2.0);
  if (uOccluded > 0.5) {
    ivec2 q = ivec2(gl_FragCoord.xy) & 3;
    if (kBayer[q.x + q.y * 4] >= 8.0) discard;
    outColor = vec4(Fog(mix(base.rgb, vec3(1.0), 0.3 + 0.3 * rim), vWorld), 0.75);
  } else {
    float light = 0.6 + 0.4 * max(dot(n, uLightDir), 0.0);
    outColor = vec4(Fog(base.rgb * light, vWorld), clamp(uAlpha + rim * 0.3, 0.0, 1.0) * base.a);
  }
}
)";

// Alpha is forced to 1, so uColor's alpha has no effect. The widening itself happens in the mesh
// vertex stage through uExtrude.
const char* const kOutlineFragment = HOP_GLSL_HEADER HOP_GLSL_FOG R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLightPos;
uniform vec4 uColor;
out vec4 outColor;
void main() { outColor = vec4(Fog(uColor.rgb, vWorld), 1.0); }
)";

// Depth is written without any shader code. No texture is read, so transparent texels still count
// as solid. Rendering from the light needs its matrix in uViewProj, since gl_Position ignores
// uLightViewProj.
const char* const kDepthFragment = HOP_GLSL_HEADER R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLightPos;
void main() {}
)";

// Positions are already in world space, so there is no model matrix. Tint and grayness travel per
// vertex, letting differently styled quads share one draw.
const char* const kQuad3DVertex = HOP_GLSL_HEADER R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aGray;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
out float vGray;
void main() {
  vWorld = aPosition;
  vUv = vec2(aUv.x, 1.0 - aUv.y);
  vColor = aColor;
  vGray = aGray;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// The cutoff drops alpha up to about 1/255, so nearly invisible pixels cannot write depth.
const char* const kQuad3DFragment = HOP_GLSL_HEADER HOP_GLSL_FOG R"(
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
in float vGray;
uniform sampler2D uTexture;
out vec4 outColor;
void main() {
  vec4 c = vColor * texture(uTexture, vUv);
  if (c.a < 0.004) discard;
  float g = dot(c.rgb, vec3(0.299, 0.587, 0.114));
  c.rgb = mix(c.rgb, vec3(g), vGray);
  outColor = vec4(Fog(c.rgb, vWorld), c.a);
}
)";

// Positions are pixels with y growing upward: on an 800 by 600 screen, (200, 150) maps to (-0.5,
// -0.5). aRadial is interpolated, so a quad's corners must all carry the same values.
const char* const kQuad2DVertex = HOP_GLSL_HEADER R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aRadial;  // amount, start angle, clockwise, grayscale
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec4 vRadial;
void main() {
  vUv = vec2(aUv.x, 1.0 - aUv.y);
  vColor = aColor;
  vLocal = aLocal;
  vRadial = aRadial;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// For a partial fill, t is the angle travelled from the start, wrapped to one turn, and cover
// softens both edges over about a pixel. With amount 0.25, start at a quarter turn and clockwise,
// a pixel at angle 0 lies on the end edge and gets 0.5. Past a quarter turn the ray's nearest
// point is the centre, hence the min in RayDistance. Amounts of 0 and 1 bypass this, or the soft
// edges would leave a faint line or seam at the start angle.
const char* const kQuad2DFragment = HOP_GLSL_HEADER R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec4 vRadial;
uniform sampler2D uTexture;
out vec4 outColor;
const float kTurn = 6.2831853;
// Distance in pixels from p to the ray leaving the centre at an angle `delta` away.
float RayDistance(float r, float delta) { return r * sin(min(delta, 1.5707963)); }
void main() {
  vec4 c = vColor * texture(uTexture, vUv);
  float g = dot(c.rgb, vec3(0.299, 0.587, 0.114));
  c.rgb = mix(c.rgb, vec3(g), vRadial.w);
  float amount = vRadial.x;
  if (amount < 1.0) {
    if (amount <= 0.0) discard;
    float r = length(vLocal);
    float a = atan(vLocal.y, vLocal.x);
    float t = mod(vRadial.z > 0.5 ? vRadial.y - a : a - vRadial.y, kTurn);
    float sweep = amount * kTurn;
    float cover;
    if (t <= sweep)
      cover = clamp(min(RayDistance(r, sweep - t), RayDistance(r, t)) + 0.5, 0.0, 1.0);
    else
      cover = clamp(0.5 - min(RayDistance(r, t - sweep), RayDistance(r, kTurn - t)), 0.0, 1.0);
    c.a *= cover;
  }
  if (c.a <= 0.0) discard;
  outColor = c;
}
)";

}  // namespace hop::gl_shaders
