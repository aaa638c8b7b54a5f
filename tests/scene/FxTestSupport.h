// Test support for the FX emitters: small meshes built in memory and the particles of an
// emitter read back as records.
#ifndef FX_TEST_SUPPORT_H_INCLUDED
#define FX_TEST_SUPPORT_H_INCLUDED

#include "CRyFxEmitter.h"

#include <CDynamicMeshBuffer.h>
#include <SMesh.h>
#include <SMeshBuffer.h>

#include <cmath>
#include <initializer_list>
#include <vector>

struct SFxParticleRecord
{
	irr::f32 x, y, z, birth, death, zero, vx, vy, vz;
	bool finite() const
	{
		const irr::f32 v[9] = { x, y, z, birth, death, zero, vx, vy, vz };
		for (irr::f32 f : v)
			if (!std::isfinite(f))
				return false;
		return true;
	}
};

//! Every particle of the emitter's list, head first.
inline std::vector<SFxParticleRecord> fxParticles(const CRyFxEmitter& emitter)
{
	std::vector<SFxParticleRecord> records;
	for (;;)
	{
		SFxParticleRecord batch[256];
		const irr::u32 n = emitter.copyParticles(&batch[0].x, 256, irr::u32(records.size()));
		if (n == 0)
			break;
		records.insert(records.end(), batch, batch + n);
	}
	return records;
}

//! A 16-bit buffer with the given positions (normals along +y unless given) and indices.
inline irr::scene::SMeshBuffer* fxBuffer(std::initializer_list<irr::core::vector3df> positions,
	std::initializer_list<irr::u16> indices = {})
{
	irr::scene::SMeshBuffer* buffer = new irr::scene::SMeshBuffer();
	for (const irr::core::vector3df& p : positions)
		buffer->Vertices.push_back(irr::video::S3DVertex(p, irr::core::vector3df(0, 1, 0), irr::video::SColor(255, 255, 255, 255),
			irr::core::vector2df(0, 0)));
	for (irr::u16 i : indices)
		buffer->Indices.push_back(i);
	return buffer;
}

//! A buffer with 32-bit indices.
inline irr::scene::CDynamicMeshBuffer* fxBuffer32(std::initializer_list<irr::core::vector3df> positions,
	std::initializer_list<irr::u32> indices)
{
	irr::scene::CDynamicMeshBuffer* buffer = new irr::scene::CDynamicMeshBuffer(irr::video::EVT_STANDARD, irr::video::EIT_32BIT);
	for (const irr::core::vector3df& p : positions)
		buffer->getVertexBuffer().push_back(irr::video::S3DVertex(p, irr::core::vector3df(0, 1, 0),
			irr::video::SColor(255, 255, 255, 255), irr::core::vector2df(0, 0)));
	for (irr::u32 i : indices)
		buffer->getIndexBuffer().push_back(i);
	return buffer;
}

//! A mesh of the buffers (it takes over the caller's references).
inline irr::scene::SMesh* fxMesh(std::initializer_list<irr::scene::IMeshBuffer*> buffers)
{
	irr::scene::SMesh* mesh = new irr::scene::SMesh();
	for (irr::scene::IMeshBuffer* b : buffers)
	{
		mesh->addMeshBuffer(b);
		b->drop();
	}
	return mesh;
}

//! An emitter with a private pool whose first (sampling) step ran at startMs and whose first
//! emission step at startMs + 1 with birth rate 0 put its previous pose where the current one
//! is, so the next batch is not spread from the world origin.
inline void fxPrime(CRyFxEmitter& emitter, irr::u32 startMs)
{
	const irr::f32 rate = emitter.getState().birthRate;
	emitter.setBirthRate(0.0f);
	emitter.update(startMs);
	emitter.update(startMs + 1);
	emitter.setBirthRate(rate);
}

#endif
