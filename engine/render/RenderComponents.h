#pragma once
// Makes the render components available to object templates: "MeshRenderer" and
// "ParticleSystemRenderer" with "material" (an inline material, MaterialJson.h),
// "sortingLayerName" and "sortingOrder"; "SortingGroup" with the two sorting fields;
// "ParticleSystem" with "duration", "loop", "playOnAwake", "startLifetime", "maxParticles",
// "rateOverTime" and "bursts" ([[time, count], ...]).
namespace dh::engine {

void RegisterRenderComponents();

}  // namespace dh::engine
