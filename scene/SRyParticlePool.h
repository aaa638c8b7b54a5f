// Particle slots: 64-byte aligned records taken from a pool allocated once, so stepping an
// emitter never allocates; one shared pool serves every plain particle node.
#ifndef S_RY_PARTICLE_POOL_H_INCLUDED
#define S_RY_PARTICLE_POOL_H_INCLUDED

#include <irrTypes.h>

//! Four floats that SSE loads and stores in one go.
struct alignas(16) SRyFxVector4
{
	irr::f32 X, Y, Z, W;
};

//! One pool slot. next links the emitter's circular list, its died list or the free list.
struct alignas(64) SRyParticle
{
	SRyParticle* next;
	irr::f32 birthTime;  //!< seconds
	irr::f32 deathTime;  //!< seconds
	SRyFxVector4 position; //!< world space, w 1
	SRyFxVector4 velocity; //!< units per second, w 0
	irr::f32 sortKey;    //!< squared distance to the camera
};
static_assert(sizeof(SRyParticle) == 64, "particle slots are 64 bytes");

struct SRyParticlePool
{
	SRyParticlePool() = default;
	SRyParticlePool(const SRyParticlePool&) = delete;
	SRyParticlePool& operator=(const SRyParticlePool&) = delete;
	~SRyParticlePool();

	//! Allocates n slots in one aligned block, threaded into the free list in address order.
	//! 0 without change when already allocated; -1 for negative n or no memory.
	irr::s32 init(irr::s32 n);

	//! A free slot, or null when none is left.
	SRyParticle* take()
	{
		SRyParticle* slot = freeHead;
		if (slot)
		{
			freeHead = slot->next;
			--freeCount;
		}
		return slot;
	}
	void release(SRyParticle* slot)
	{
		slot->next = freeHead;
		freeHead = slot;
		++freeCount;
	}

	SRyParticle* slots = nullptr;
	irr::u32 slotCount = 0;
	SRyParticle* freeHead = nullptr;
	//! Slots on the free list, so that a spawn count is bounded before it is converted.
	irr::u32 freeCount = 0;
};

//! Slots of the shared pool.
const irr::s32 RY_FX_SHARED_POOL_SLOTS = 0x40000;

//! The shared pool: made on first demand (null when it cannot be allocated), one reference per
//! call; released with ryFxReleaseSharedParticlePool, freed when the last user lets go.
SRyParticlePool* ryFxAcquireSharedParticlePool();
void ryFxReleaseSharedParticlePool();
//! Current users of the shared pool (0 when it does not exist).
irr::u32 ryFxSharedParticlePoolUsers();

#endif
