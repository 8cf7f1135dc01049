/*
 * Registers the light's settings by name for reflection and copies them into an Environment. The
 * direction is not a setting of its own: it comes from the transform each time ToEnvironment runs.
 */
#include "platform/render/Light.h"

#include "platform/core/Object.h"
#include "platform/core/ReflectCodecs.h"

namespace hop {

HOP_COMPONENT(Light)

void Light::Reflect(TypeBuilder<Light>& t) {
  t.Field("enabled", &Light::enabled);
  t.Field("color", &Light::color);
  t.Field("intensity", &Light::intensity);
  t.Field("shadows", &Light::shadows);
  t.Field("shadowStrength", &Light::shadowStrength);
  t.Field("shadowDistance", &Light::shadowDistance);
  t.Field("ambientSky", &Light::ambientSky);
  t.Field("ambientGround", &Light::ambientGround);
  t.Field("fogColor", &Light::fogColor);
  t.Field("fogStart", &Light::fogStart);
  t.Field("fogEnd", &Light::fogEnd);
}

// The enabled flag is neither tested nor passed on, so a caller has to choose the light before
// converting it. The result is a snapshot and does not follow later changes.
Environment Light::ToEnvironment() const {
  Environment e;
  e.lightDirection = transform().forward();
  e.lightColor = color;
  e.lightIntensity = intensity;
  e.shadows = shadows;
  e.shadowStrength = shadowStrength;
  e.shadowDistance = shadowDistance;
  e.skyAmbient = ambientSky;
  e.groundAmbient = ambientGround;
  e.fogColor = fogColor;
  e.fogStart = fogStart;
  e.fogEnd = fogEnd;
  return e;
}

}  // namespace hop
