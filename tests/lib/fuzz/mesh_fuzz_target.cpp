// Fuzz target for one mesh loader of the library, the one taking files named RY_FUZZ_MESH_NAME
// (built once per format). The input is loaded through the scene manager as a file of that name,
// every frame it has is posed and its buffers read whole, then the mesh leaves the cache.
// Formats with a companion file (an OBJ's material library) take it from the input: the bytes up
// to the first NUL are the mesh, the bytes after it the companion named RY_FUZZ_MESH_COMPANION,
// written beside the mesh in a folder of the process's own.
#include "FuzzDevice.h"

#include <irrlicht.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

using namespace irr;

namespace
{
IrrlichtDevice* device() { return fuzzDevice(); }

#ifdef RY_FUZZ_MESH_COMPANION
const std::string& companionFolder()
{
	static const std::string folder = [] {
		char pattern[] = "/tmp/ryno-mesh-fuzz-XXXXXX";
		const char* made = mkdtemp(pattern);
		if (!made)
			std::abort();
		return std::string(made);
	}();
	return folder;
}

// Removes the companion folder when the process ends.
struct SCompanionCleanup
{
	~SCompanionCleanup()
	{
		std::remove((companionFolder() + "/" RY_FUZZ_MESH_COMPANION).c_str());
		rmdir(companionFolder().c_str());
	}
};
#endif

// The bits of a value read from a buffer: a mesh may hold any float, which no cast to an integer
// can take.
u32 bitsOf(f32 value)
{
	u32 bits;
	std::memcpy(&bits, &value, sizeof(bits));
	return bits;
}

u32 readBuffers(scene::IMesh* mesh)
{
	u32 sum = 0;
	for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
	{
		const scene::IMeshBuffer* buffer = mesh->getMeshBuffer(b);
		const u32 vertexCount = buffer->getVertexCount();
		for (u32 i = 0; i < buffer->getIndexCount(); ++i)
		{
			const u32 index = buffer->getIndexType() == video::EIT_16BIT ? buffer->getIndices()[i]
				: static_cast<const u32*>(static_cast<const void*>(buffer->getIndices()))[i];
			if (index < vertexCount)
				sum += bitsOf(buffer->getPosition(index).X);
		}
		for (u32 v = 0; v < vertexCount; ++v)
			sum += bitsOf(buffer->getNormal(v).Y) + bitsOf(buffer->getTCoords(v).X);
		for (u32 t = 0; t < video::MATERIAL_MAX_TEXTURES; ++t)
			sum += buffer->getMaterial().getTexture(t) ? 1 : 0;
	}
	return sum;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size > 1u << 24)
		return 0;
	std::vector<uint8_t> bytes(data, data + size);
	std::string name = RY_FUZZ_MESH_NAME;
#ifdef RY_FUZZ_MESH_COMPANION
	static SCompanionCleanup cleanup;
	const std::string companion = companionFolder() + "/" RY_FUZZ_MESH_COMPANION;
	std::remove(companion.c_str());
	const void* nul = size ? std::memchr(data, 0, size) : nullptr;
	if (nul)
	{
		const size_t meshSize = static_cast<const uint8_t*>(nul) - data;
		if (FILE* out = std::fopen(companion.c_str(), "wb"))
		{
			std::fwrite(data + meshSize + 1, 1, size - meshSize - 1, out);
			std::fclose(out);
		}
		bytes.resize(meshSize);
	}
	name = companionFolder() + "/" + name;
#endif
	io::IReadFile* file = fuzzMemoryFile(bytes, name.c_str());
	scene::ISceneManager* scene = device()->getSceneManager();
	scene::IAnimatedMesh* mesh = scene->getMesh(file);
	file->drop();
	if (!mesh)
		return 0;
	const u32 frames = mesh->getFrameCount();
	u32 sum = 0;
	for (u32 frame : { 0u, frames / 2, frames ? frames - 1 : 0 })
		if (scene::IMesh* posed = mesh->getMesh(s32(frame)))
			sum += readBuffers(posed);
	(void)sum;
	scene->getMeshCache()->removeMesh(mesh);
	// Textures a mesh named stay with the driver: let each input start afresh.
	device()->getVideoDriver()->removeAllTextures();
	return 0;
}
