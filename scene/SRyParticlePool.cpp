/*
 * Allocates a pool's slots in one aligned block threaded into a free list, and keeps one
 * reference-counted shared pool. The first acquire creates and fills it, later acquires only count
 * users, and the release that brings the count to zero deletes it.
 */
#include "SRyParticlePool.h"

#include "RyLog.h"

#include <cstdlib>
#include <new>

SRyParticlePool::~SRyParticlePool()
{
	std::free(slots);
}

irr::s32 SRyParticlePool::init(irr::s32 n)
{
	if (slots)
		return 0;
	if (n < 0)
		return -1;
	if (n == 0)
		return 0;
	// The size is n times 64 with alignment 64, so it is a multiple of the alignment, as
	// aligned_alloc requires.
	void* block = std::aligned_alloc(alignof(SRyParticle), size_t(n) * sizeof(SRyParticle));
	if (!block)
		return -1;
	slots = static_cast<SRyParticle*>(block);
	slotCount = irr::u32(n);
	for (irr::u32 i = 0; i < slotCount; ++i)
	{
		// Placement new starts each slot's life in the raw block; the last slot ends the free list
		// with null.
		new (&slots[i]) SRyParticle();
		slots[i].next = i + 1 < slotCount ? &slots[i + 1] : nullptr;
	}
	freeHead = slots;
	freeCount = slotCount;
	return 0;
}

namespace
{
SRyParticlePool* gSharedPool = nullptr;
irr::u32 gSharedPoolUsers = 0;
} // namespace

SRyParticlePool* ryFxAcquireSharedParticlePool()
{
	if (gSharedPool)
	{
		++gSharedPoolUsers;
		return gSharedPool;
	}
	ryEngineLog(RY_LOG_DEBUG, "CRyFxEmitter: Allocate Shared ParticleBuffer");
	SRyParticlePool* pool = new (std::nothrow) SRyParticlePool();
	if (!pool)
		return nullptr;
	if (pool->init(RY_FX_SHARED_POOL_SLOTS) != 0)
	{
		delete pool;
		return nullptr;
	}
	gSharedPool = pool;
	gSharedPoolUsers = 1;
	return gSharedPool;
}

void ryFxReleaseSharedParticlePool()
{
	// A release with no pool or no users does nothing, so extra releases cannot underflow the
	// count.
	if (!gSharedPool || gSharedPoolUsers == 0)
		return;
	if (--gSharedPoolUsers == 0)
	{
		delete gSharedPool;
		gSharedPool = nullptr;
	}
}

irr::u32 ryFxSharedParticlePoolUsers()
{
	return gSharedPool ? gSharedPoolUsers : 0;
}
