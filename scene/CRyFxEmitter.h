// The CPU particle simulation behind every particle FX item: emission from a shape, a mesh or
// another emitter, forces, deaths and the back-to-front order. Particles live in world space.
#ifndef C_RY_FX_EMITTER_H_INCLUDED
#define C_RY_FX_EMITTER_H_INCLUDED

#include "IRyFxEmitter.h"
#include "SRyParticlePool.h"

#include <xmmintrin.h>

//! The emitter's whole state, in one record that child emitters read directly.
struct SRyFxEmitterState
{
	irr::f32 birthRate = 100.0f;
	irr::f32 generatorSize[3] = { 1.0f, 1.0f, 1.0f };
	irr::u32 particleLimit = 0;
	irr::f32 weight = 1.0f, weightRange = 0.0f;
	irr::f32 particleSize = 0.0f, particleSizeRange = 0.0f;
	irr::f32 resistance = 1.0f, resistanceRange = 0.0f;
	irr::f32 lifeTime = 2.0f, lifeTimeRange = 0.0f;
	SRyFxVector4 velocity = { 0, 0, 0, 0 };
	irr::f32 explosion = 0.0f;
	irr::f32 vibration = 0.0f, vibrationRange = 0.0f;
	SRyFxVector4 gravity = { 0, 0, 0, 0 };
	irr::f32 extraVector[3] = { 0, 0, 0 };
	irr::f32 extraFactor = 1.0f;
	irr::f32 parentMotion = 1.0f;
	irr::f32 velocityJitter = 0.0f;
	irr::f32 randomVelocity = 0.0f;
	irr::f32 curlNoisePower = 0.0f;
	irr::f32 curlNoiseFrequency = 4.0f;
	irr::core::matrix4 worldMatrix;
	SRyFxVector4 cameraPosition = { 0, 0, 0, 1 };
	bool sortParticles = false;
	irr::s32 nozzle = ERY_FX_NOZZLE_BOX;
	//! Mesh of nozzles 2 to 4; a reference is held so that it cannot go while emitting from it.
	irr::scene::IMesh* sourceMesh = nullptr;
	irr::u32 sourceBuffer = 0, sourceVertex = 0;
	//! State of the parent emitter (nozzles 5 and 6); not owned.
	SRyFxEmitterState* parent = nullptr;
	bool sharedPool = false;
	SRyParticlePool* pool = nullptr;
	irr::u32 lastTimeMs = 0;
	SRyFxVector4 sampledPosition = { 0, 0, 0, 0 };
	irr::u32 sampleTimeMs = 0;
	SRyFxVector4 emitterVelocity = { 0, 0, 0, 0 };
	SRyFxVector4 inheritedVelocity = { 0, 0, 0, 0 };
	//! worldMatrix as of the last spawn of nozzles 0 to 4; all zero before the first.
	irr::core::matrix4 previousWorldMatrix = irr::core::matrix4(irr::core::matrix4::EM4CONST_NOTHING);
	irr::f32 birthCarry = 0.0f;
	//! Last particle of the circular list; its next is the first.
	SRyParticle* tail = nullptr;
	irr::u32 liveCount = 0;
	irr::u32 emittedCount = 0;
	irr::u32 parentCursorIndex = 0;
	SRyParticle* parentCursor = nullptr;
	//! Particles removed in the last step, null-terminated; kept for nozzle-6 children.
	SRyParticle* died = nullptr;
};

class CRyFxEmitter : public IRyFxEmitter
{
public:
	CRyFxEmitter();
	~CRyFxEmitter();
	CRyFxEmitter(const CRyFxEmitter&) = delete;
	CRyFxEmitter& operator=(const CRyFxEmitter&) = delete;

	void setBirthRate(irr::f32 rate) override;
	void setGeneratorSize(irr::f32 x, irr::f32 y, irr::f32 z) override;
	void setParticleLimit(irr::u32 limit) override;
	void setWeight(irr::f32 value, irr::f32 range) override;
	void setParticleSize(irr::f32 value, irr::f32 range) override;
	void setResistance(irr::f32 value, irr::f32 range) override;
	void setLifeTime(irr::f32 seconds, irr::f32 range) override;
	void setVelocity(irr::f32 x, irr::f32 y, irr::f32 z) override;
	void setExplosion(irr::f32 speed) override;
	void setVibration(irr::f32 value, irr::f32 range) override;
	void setGravity(irr::f32 x, irr::f32 y, irr::f32 z) override;
	void setExtraVector(irr::f32 x, irr::f32 y, irr::f32 z) override;
	void setExtraFactor(irr::f32 factor) override;
	void setParentMotion(irr::f32 share) override;
	void setVelocityJitter(irr::f32 jitter) override;
	void setRandomVelocity(irr::f32 amount) override;
	void setCurlNoisePower(irr::f32 power) override;
	void setCurlNoiseFrequency(irr::f32 frequency) override;
	void setTransform(const irr::core::matrix4& world) override;
	void setCameraPosition(irr::f32 x, irr::f32 y, irr::f32 z) override;
	void setSortParticles(bool sort) override;
	void setNozzle(irr::s32 nozzle) override;
	void setSourceMesh(irr::scene::IMesh* mesh) override;
	void setParentEmitter(IRyFxEmitter* parent) override;
	irr::u32 getParticleCount() override;
	void reset() override;
	void resetEmittedCount() override;

	//! Attaches the pool, once: shared = the shared pool; otherwise a private pool of count slots
	//! (65536 when count is 0). -1 for a negative count or a second call (the first pool stays).
	irr::s32 allocateParticles(irr::s32 count, bool shared);
	//! One simulation step at timeMs. The first step (or the first after a clear) only samples
	//! the emitter's position.
	void update(irr::u32 timeMs);
	//! Returns the died list to the pool, then, unless onlyShared and the pool is private, every
	//! live particle too, after which the next step is again a first step.
	void clearParticles(bool onlyShared);
	//! Skips first particles from the head, then writes up to maxCount records of nine floats:
	//! position x, y, z, birth, death, 0, velocity x, y, z. Answers the number written.
	irr::u32 copyParticles(irr::f32* out, irr::u32 maxCount, irr::u32 first) const;
	//! Appends a particle at rest (nothing when the pool is empty); it is neither emitted nor
	//! live until the next step.
	void addParticle(irr::f32 x, irr::f32 y, irr::f32 z, irr::u32 birthMs, irr::u32 deathMs);

	const SRyFxEmitterState& getState() const { return *State; }

private:
	irr::u32 spawn(irr::f32 t, irr::f32 dt, irr::u32 remaining);
	irr::u32 spawnFromShape(irr::f32 t, irr::u32 count, __m128 inherited, __m128 previousInherited);
	irr::u32 spawnFromParent(irr::f32 t, irr::u32 count);
	bool pickVertex(__m128& point, __m128& normal);
	bool pickSurfacePoint(__m128& point);
	irr::u32 updateParticles(irr::f32 t, irr::f32 dt);
	void sortBackToFront();
	void releaseDied();
	bool Allocated = false;
	SRyFxEmitterState* State;
};

#endif
