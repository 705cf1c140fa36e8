#pragma once
// A simple particle emitter: sparks for the gold rush, speed lines, confetti. It has a random source
// of its own so that effects never change the game's random draws.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Math.h"

class ParticleSystem : public ComponentBase<ParticleSystem> {
  public:
    struct Particle {
        Vector3 position;  // world
        Vector3 velocity;
        float age;
        float lifetime;
        float size;
        Color color;
    };

    Color startColor{1.0f, 0.85f, 0.2f, 1.0f};
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
    float emissionRate = 30.0f;  // per second while playing
    float lifetime = 0.8f;
    float speed = 1.0f;
    float spread = 0.6f;  // how far directions stray from up (0 straight up, 1 hemisphere)
    float startSize = 0.05f;
    Vector3 gravity{0.0f, -1.5f, 0.0f};
    int maxParticles = 200;
    int burstCount = 0;  // emitted at once on Play
    bool loop = true;
    float duration = 1.0f;  // emitting time of a non-looping system
    MaterialPtr material;

    void Play();
    void Stop();
    void Clear() { particles.clear(); }
    /// Makes room for maxParticles now, so that emitting in play allocates nothing.
    void ReserveParticles() { particles.reserve(static_cast<size_t>(std::max(0, maxParticles))); }
    bool isPlaying() const { return playing; }
    const std::vector<Particle>& liveParticles() const { return particles; }

    void Update() override;

  private:
    void Emit(int count);
    float NextFloat();

    std::vector<Particle> particles;
    bool playing = false;
    float emitAccumulator = 0.0f;
    float playTime = 0.0f;
    uint32_t rng = 0x1234567u;
};
