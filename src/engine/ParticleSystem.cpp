/*
 * Emits particles in bursts or at a steady rate and moves them each frame. Play resets the clock
 * and fires the burst; Update then emits, ages, moves and removes particles, using
 * Time::deltaTime. Stopping ends only the steady emission, so live particles still run out their
 * lifetimes.
 */
#include "engine/ParticleSystem.h"

#include <algorithm>

#include "engine/Time.h"
#include "engine/Transform.h"

void ParticleSystem::Play() {
    playing = true;
    playTime = 0.0f;
    emitAccumulator = 0.0f;
    if (burstCount > 0) Emit(burstCount);
}

void ParticleSystem::Stop() {
    playing = false;
}

// Xorshift: a zero state would stay zero. The low 24 bits are scaled to 0 to 1, both ends
// included.
float ParticleSystem::NextFloat() {
    rng ^= rng << 13;
    rng ^= rng >> 17;
    rng ^= rng << 5;
    return static_cast<float>(rng & 0xFFFFFF) / 16777215.0f;
}

void ParticleSystem::Emit(int count) {
    const Vector3 origin = transform()->position();
    for (int i = 0; i < count && static_cast<int>(particles.size()) < maxParticles; ++i) {
        // The fixed upward 1 keeps the length above zero for normalize.
        Vector3 dir((NextFloat() * 2 - 1) * spread, 1.0f, (NextFloat() * 2 - 1) * spread);
        dir = glm::normalize(dir);
        particles.push_back({origin, dir * speed * (0.6f + 0.4f * NextFloat()), 0.0f,
                             lifetime * (0.7f + 0.3f * NextFloat()), startSize, startColor});
    }
}

void ParticleSystem::Update() {
    const float dt = Time::deltaTime;
    if (playing) {
        playTime += dt;
        if (!loop && playTime >= duration) playing = false;
        emitAccumulator += emissionRate * dt;
        // The fraction carries over: a rate of 30 at 60 frames a second emits one particle every
        // second frame.
        const int n = static_cast<int>(emitAccumulator);
        emitAccumulator -= static_cast<float>(n);
        if (playing) Emit(n);
    }
    for (Particle& p : particles) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        const float k = std::min(p.age / p.lifetime, 1.0f);
        p.color = startColor + (endColor - startColor) * k;
    }
    particles.erase(std::remove_if(particles.begin(), particles.end(),
                                   [](const Particle& p) { return p.age >= p.lifetime; }),
                    particles.end());
}
