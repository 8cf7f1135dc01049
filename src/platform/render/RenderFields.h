#pragma once
// Reflection glue for render types held as component fields: the enums' names and a Material
// field. In scene data a Material field is either an object of material keys, applied over the
// component's current material (so a template override can change just the colour), or a
// string naming a material asset.
#include "platform/core/Reflect.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Particles.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Text.h"
#include "platform/render/TextMesh.h"

HOP_ENUM(hop::Look, lit, unlit, simple, outline, seeThrough, grayscale)
HOP_ENUM(hop::MeshKind, box, sphere, capsule, cylinder, plane, wedge)
HOP_ENUM(hop::ParticleShape, sphere, hemisphere, cone, ring)
HOP_ENUM(hop::ParticleFacing, billboard, flat)
HOP_ENUM(hop::TextAlign, left, center, right)
HOP_ENUM(hop::SpriteFacing, object, camera, cameraUpright)
HOP_ENUM(hop::TextAnchor, upperLeft, upperCenter, upperRight, middleLeft, middleCenter, middleRight,
         lowerLeft, lowerCenter, lowerRight)
HOP_ENUM(hop::CameraClear, solidColor, depthOnly)

template <>
struct hop::FieldCodec<hop::Material> {
  static bool Read(const json& j, Material& out, ReadContext&, std::string& why) {
    std::optional<Material> m =
        j.is_string() ? Material::Load(j.get<std::string>(), why) : Material::FromJson(j, why, out);
    if (!m) return false;
    out = std::move(*m);
    return true;
  }
  static json Write(const Material& m) { return m.ToJson(); }
};
