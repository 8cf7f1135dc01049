#pragma once
// GLSL ES 3.00 sources of the GL back end (internal to it).
namespace hop::gl_shaders {

extern const char* const kMeshVertex;
extern const char* const kLitFragment;
extern const char* const kUnlitFragment;
extern const char* const kSeeThroughFragment;
extern const char* const kOutlineFragment;
extern const char* const kDepthFragment;
extern const char* const kQuad3DVertex;
extern const char* const kQuad3DFragment;
extern const char* const kQuad2DVertex;
extern const char* const kQuad2DFragment;

}  // namespace hop::gl_shaders
