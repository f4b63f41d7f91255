/*
 * Models emission by keeping one age per living particle. Each frame Simulate ages the particles,
 * then walks the emission clock forward, and EmitOver turns every stretch of time into a count
 * that Emit caps. Play restarts the cycle unless it is resuming from a pause.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"

namespace dh::engine {

void ParticleSystem::Start() {
    if (PlayOnAwake && !playing_) Play();
}

void ParticleSystem::Update() {
    Simulate(Engine::Current().GetTime().deltaTime);
}

void ParticleSystem::Play() {
    if (paused_) {
        paused_ = false;
        return;
    }
    if (playing_ && emitting_) return;
    playing_ = emitting_ = true;
    time_ = 0;
    rateCarry_ = 0;
    EmitOver(-1, 0);  // bursts at time 0 fire at once
}

void ParticleSystem::Stop(bool clear) {
    emitting_ = false;
    paused_ = false;
    if (clear) ages_.clear();
    // With particles left, playing_ stays set so that Simulate can age them out and clear it
    // later.
    if (ages_.empty()) playing_ = false;
}

void ParticleSystem::Simulate(float seconds) {
    if (!playing_ || paused_ || seconds <= 0) return;
    // Aging comes before emission, so particles born in this call start at age 0.
    Age(seconds);
    if (emitting_) {
        float remaining = seconds;
        // Steps are cut at the cycle's end. With Duration 5 and time_ 4.5, one second runs 0.5 to
        // the end, wraps, fires the time 0 bursts and runs 0.5 of the next cycle.
        while (remaining > 0 && emitting_) {
            const float step = std::min(remaining, Duration - time_);
            EmitOver(time_, time_ + step);
            time_ += step;
            remaining -= step;
            if (time_ >= Duration) {
                if (Loop && Duration > 0) {
                    time_ = 0;
                    EmitOver(-1, 0);
                } else {
                    emitting_ = false;
                    time_ = Duration;
                }
            }
        }
    }
    if (!emitting_ && ages_.empty()) playing_ = false;
}

// Covers times after `from` up to and including `to`, so adjoining steps never fire a burst twice.
// A negative `from` means bursts only.
void ParticleSystem::EmitOver(float from, float to) {
    int count = 0;
    if (to > from && from >= 0) {
        // The fraction is carried over: at 10 per second, steps of 0.25 emit 2, then 3.
        rateCarry_ += RateOverTime * (to - from);
        const float whole = std::floor(rateCarry_);
        count += static_cast<int>(whole);
        rateCarry_ -= whole;
    }
    for (const ParticleBurst& burst : Bursts)
        if (burst.time > from && burst.time <= to) count += burst.count;
    Emit(count);
}

void ParticleSystem::Emit(int count) {
    const int room = MaxParticles - ParticleCount();
    for (int i = 0; i < std::min(count, room); ++i) ages_.push_back(0);
}

void ParticleSystem::Age(float seconds) {
    for (float& age : ages_) age += seconds;
    std::erase_if(ages_, [&](float age) { return age >= StartLifetime; });
}

}  // namespace dh::engine
