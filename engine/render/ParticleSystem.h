#pragma once
// A particle system stand-in: it counts particles rather than drawing them. While playing it
// emits `RateOverTime` particles per second and each burst's count when its time comes round,
// every particle living `StartLifetime` seconds, at most `MaxParticles` at once. A looping
// system starts its cycle of `Duration` seconds over (bursts fire again); a one-shot system
// stops emitting after one cycle and stops playing when its last particle dies. It advances
// on the scaled frame time. A ParticleSystemRenderer beside it carries its sorting.
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Renderer.h"

namespace dh::engine {

class ParticleSystemRenderer : public Renderer {};

struct ParticleBurst {
    float time = 0;  // seconds into the cycle
    int count = 0;
};

class ParticleSystem : public Component {
  public:
    float Duration = 5;
    bool Loop = true;
    bool PlayOnAwake = true;
    float StartLifetime = 5;
    int MaxParticles = 1000;
    float RateOverTime = 10;
    std::vector<ParticleBurst> Bursts;

    void Play();
    // Stops emitting; living particles stay (unless `clear`).
    void Stop(bool clear = false);
    void Pause() { paused_ = true; }
    void Clear() { ages_.clear(); }
    // Advances by `seconds` as frames would.
    void Simulate(float seconds);

    bool IsPlaying() const { return playing_ && !paused_; }
    bool IsEmitting() const { return emitting_ && !paused_; }
    bool IsPaused() const { return paused_; }
    int ParticleCount() const { return static_cast<int>(ages_.size()); }
    // Seconds into the current cycle.
    float Time() const { return time_; }

  protected:
    void Start() override;
    void Update() override;

  private:
    void Emit(int count);
    void Age(float seconds);
    void EmitOver(float from, float to);

    std::vector<float> ages_;
    float time_ = 0;
    float rateCarry_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
    bool paused_ = false;
};

}  // namespace dh::engine
