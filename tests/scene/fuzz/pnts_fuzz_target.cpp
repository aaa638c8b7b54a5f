// Fuzz target for point-lookup files: the input is read as a lookup file and, when it is one,
// its indices are checked against a cache and mapped onto a small skinned mesh.
#include "SRyPntsLookup.h"
#include "FuzzDevice.h"
#include "FuzzLogger.h"

#include <irrlicht.h>

#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

using namespace irr;

namespace
{
io::IFileSystem* fileSystem() { return fuzzDevice()->getFileSystem(); }

//! Three buffer vertices made from X vertices 0, 2 and 1.
scene::SMesh* smallMesh()
{
	scene::SMesh* mesh = new scene::SMesh();
	scene::SSkinMeshBuffer* buffer = new scene::SSkinMeshBuffer();
	for (u32 source : { 0u, 2u, 1u })
	{
		buffer->Vertices_Standard.push_back(video::S3DVertex());
		buffer->OriginalVerticesIndices.push_back(source);
	}
	mesh->addMeshBuffer(buffer);
	buffer->drop();
	return mesh;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static CFuzzLogger logger;
	// The reader opens files by name: the input goes into one anonymous memory file.
	static const int fd = memfd_create("ryno-fuzz-rpnts", MFD_CLOEXEC);
	static const std::string name = "/proc/self/fd/" + std::to_string(fd);
	static const struct SMeshHolder
	{
		scene::SMesh* Mesh = smallMesh();
		~SMeshHolder() { Mesh->drop(); }
	} meshHolder;
	scene::SMesh* const mesh = meshHolder.Mesh;
	if (fd < 0 || ftruncate(fd, 0) != 0 || (size && pwrite(fd, data, size, 0) != ssize_t(size)))
		return 0;
	core::array<u32> pnts;
	if (SRyPntsLookup::readPnts(fileSystem(), name.c_str(), pnts) && SRyPntsLookup::checkPnts(pnts, 1000))
	{
		SRyPntsLookup* lookup = new SRyPntsLookup();
		lookup->setup(mesh, pnts.size(), pnts.const_pointer());
		lookup->drop();
	}
	return 0;
}
