// Fuzz target for the X mesh loader with the engine's additions: every input is loaded as a
// mesh, animated, and its buffers' engine words and source indices are read.
#include "FuzzDevice.h"

#include <irrlicht.h>

#include <cstdint>
#include <vector>

using namespace irr;

namespace
{
IrrlichtDevice* device() { return fuzzDevice(); }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size > 1u << 24)
		return 0;
	std::vector<uint8_t> bytes(data, data + size);
	io::IReadFile* file = fuzzMemoryFile(bytes, "fuzz.x");
	scene::ISceneManager* scene = device()->getSceneManager();
	scene::IAnimatedMesh* mesh = scene->getMesh(file);
	file->drop();
	if (!mesh)
		return 0;
	const u32 frames = mesh->getFrameCount();
	for (u32 frame : { 0u, frames / 2, frames ? frames - 1 : 0 })
	{
		scene::IMesh* posed = mesh->getMesh(s32(frame));
		if (!posed)
			continue;
		u32 sum = 0;
		for (u32 b = 0; b < posed->getMeshBufferCount(); ++b)
		{
			const scene::IMeshBuffer* buffer = posed->getMeshBuffer(b);
			sum += buffer->getMaterialUVs() + buffer->getMaterialUVChannels();
			if (const u32* sources = buffer->getOriginalVerticesIndices())
				for (u32 v = 0; v < buffer->getVertexCount(); ++v)
					sum += sources[v];
		}
		(void)sum;
	}
	scene->getMeshCache()->removeMesh(mesh);
	return 0;
}
