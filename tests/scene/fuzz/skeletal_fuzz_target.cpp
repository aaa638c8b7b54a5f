// Fuzz target for the skeletal loaders, the one taking files named RY_FUZZ_SKELETAL_NAME (built
// once per format): every input is loaded through the scene manager, as the engine's start sets
// it up, and posed at its first, middle and last frame.
#include "CPSAMeshFileLoader.h"
#include "CPSKMeshFileLoader.h"
#include "FuzzDevice.h"
#include "FuzzLogger.h"

#include <irrlicht.h>

#include <cstdint>
#include <vector>

using namespace irr;

namespace
{
scene::ISceneManager* sceneManager()
{
	static scene::ISceneManager* const smgr = [] {
		IrrlichtDevice* device = fuzzDevice();
		scene::ISceneManager* s = device->getSceneManager();
		for (scene::IMeshLoader* loader : { static_cast<scene::IMeshLoader*>(new scene::CPSKMeshFileLoader(s, device->getFileSystem())),
				 static_cast<scene::IMeshLoader*>(new scene::CPSAMeshFileLoader(s, device->getFileSystem())) })
		{
			s->addExternalMeshLoader(loader);
			loader->drop();
		}
		return s;
	}();
	return smgr;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static CFuzzLogger logger;
	if (size > 1u << 24)
		return 0;
	std::vector<uint8_t> bytes(data, data + size);
	io::IReadFile* file = fuzzMemoryFile(bytes, RY_FUZZ_SKELETAL_NAME);
	scene::ISceneManager* scene = sceneManager();
	scene::IAnimatedMesh* mesh = scene->getMesh(file);
	file->drop();
	if (!mesh)
		return 0;
	const u32 frames = mesh->getFrameCount();
	for (u32 frame : { 0u, frames / 2, frames ? frames - 1 : 0 })
		mesh->getMesh(s32(frame));
	scene->getMeshCache()->removeMesh(mesh);
	return 0;
}
