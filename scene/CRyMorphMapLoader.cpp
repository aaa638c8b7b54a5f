/*
 * Finds morph data stored beside a mesh file and builds the morph mesh that applies it.
 * loadMorphMesh takes the mesh from the scene manager's cache, prefers a ".rmorph" morph-map file,
 * and falls back to a numbered series of morph meshes. A morph map is parsed by createMorphMap
 * against the mesh's source vertex indices and passed to CRyMorphMeshMorphMapRY. A series is
 * loaded as file-space copies, reduced to per-vertex data and passed to CRyMorphMeshMorphMap.
 * Either morph mesh is set up as skinned only for a skinned mesh with at least two frames;
 * otherwise it is set up as static.
 */
#include "CRyMorphMapLoader.h"

#include "CRyLWRMorphReader.h"
#include "CRyMorphMeshMorphMap.h"
#include "CRyMorphMeshMorphMapRY.h"
#include "RyLog.h"
#include "RyMeshFileSpace.h"

#include <IFileSystem.h>
#include <IMeshBuffer.h>
#include <IMeshCache.h>
#include <IReadFile.h>
#include <ISceneManager.h>
#include <ISkinnedMesh.h>
#include <SMesh.h>
#include <IrrlichtDevice.h>

using namespace irr;

io::path CRyMorphMapLoader::getMorphMapFileName(const io::path& meshFileName)
{
	const s32 dot = meshFileName.findLast('.');
	// For example, "models/box.b3d" gives "models/box.rmorph", and "models/box", which has no '.',
	// keeps the whole name and also gives "models/box.rmorph".
	io::path name = dot < 0 ? meshFileName : meshFileName.subString(0, dot);
	name += ".rmorph";
	return name;
}

io::path CRyMorphMapLoader::getMorphSeriesFileName(const io::path& meshFileName, u32 k)
{
	const s32 dot = meshFileName.findLast('.');
	// A name without a '.' has no series. The empty path returned here is what hasMorphSeries and
	// loadMorphSeries treat as none. For example, "box.b3d" with k = 2 gives "box.morph2.b3d".
	if (dot < 0)
		return io::path();
	io::path name = meshFileName.subString(0, dot);
	name += ".morph";
	name += core::stringc(k);
	name += meshFileName.subString(dot, meshFileName.size() - dot);
	return name;
}

bool CRyMorphMapLoader::hasMorphSeries(IrrlichtDevice* device, const io::path& meshFileName)
{
	// Only the first file of the series is checked.
	const io::path first = getMorphSeriesFileName(meshFileName, 1);
	return device && !first.empty() && device->getFileSystem()->existFile(first);
}

bool CRyMorphMapLoader::hasMorphMap(IrrlichtDevice* device, const io::path& meshFileName)
{
	return hasMorphSeries(device, meshFileName)
		|| (device && device->getFileSystem()->existFile(getMorphMapFileName(meshFileName)));
}

IRyMorphMesh* CRyMorphMapLoader::loadMorphMesh(IrrlichtDevice* device, const io::path& meshFileName)
{
	if (!device)
		return 0;
	scene::IAnimatedMesh* mesh = device->getSceneManager()->getMesh(meshFileName);
	if (!mesh)
		return 0;
	// When both exist, the morph map wins; the series is tried only when there is no morph map.
	if (device->getFileSystem()->existFile(getMorphMapFileName(meshFileName)))
		return createMorphMeshFromMorphMap(device, meshFileName, mesh);
	if (hasMorphSeries(device, meshFileName))
		return createMorphMeshFromSeries(device, meshFileName, mesh);
	return 0;
}

namespace
{

//! Whether the mesh is skinned each frame. A skinned mesh of one frame holds still, in the pose
//! it was loaded in: its morphs are placed by that pose instead.
bool isAnimatedSkin(scene::IAnimatedMesh* mesh)
{
	return mesh->getMeshType() == scene::EAMT_SKINNED && mesh->getFrameCount() >= 2;
}

} // namespace

IRyMorphMesh* CRyMorphMapLoader::createMorphMeshFromMorphMap(IrrlichtDevice* device, const io::path& meshFileName,
	scene::IAnimatedMesh* mesh)
{
	if (!device || !mesh)
		return 0;
	const io::path mapName = getMorphMapFileName(meshFileName);
	io::IReadFile* file = device->getFileSystem()->createAndOpenFile(mapName);
	if (!file)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyMorphMapLoader: failed to open morphmap file %s", mapName.c_str());
		return 0;
	}
	TRyMorphMapData* data = 0;
	const bool read = createMorphMap(data, file, mesh);
	// The file is dropped whether or not it was read; only data is kept.
	file->drop();
	if (!read)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyMorphMapLoader: failed to read morphmap file %s", mapName.c_str());
		return 0;
	}
	CRyMorphMeshMorphMapRY* morph = new CRyMorphMeshMorphMapRY(device->getSceneManager()->getMeshManipulator());
	// setupSkinned and setupStatic both take ownership of data whatever they return, so dropping a
	// morph that failed setup frees the data as well.
	const bool ok = isAnimatedSkin(mesh) ? morph->setupSkinned(static_cast<scene::ISkinnedMesh*>(mesh), data)
		: morph->setupStatic(mesh, data);
	if (!ok)
	{
		// A morph mesh without its copies would draw nothing.
		ryEngineLog(RY_LOG_ERROR, "CRyMorphMapLoader: failed to set up morph mesh for %s", meshFileName.c_str());
		morph->drop();
		return 0;
	}
	return morph;
}

core::array<scene::IMesh*>* CRyMorphMapLoader::loadMorphSeries(IrrlichtDevice* device, const io::path& meshFileName,
	scene::IAnimatedMesh* /*mesh*/)
{
	if (!device)
		return 0;
	core::array<scene::IMesh*>* meshes = new core::array<scene::IMesh*>();
	// Files are tried for k = 1, 2, ... and the first missing name ends the series, so a gap hides
	// any later files. With no first file, an empty array is returned, not null.
	for (u32 k = 1;; ++k)
	{
		const io::path name = getMorphSeriesFileName(meshFileName, k);
		if (name.empty() || !device->getFileSystem()->existFile(name))
			break;
		scene::IAnimatedMesh* m = device->getSceneManager()->getMesh(name);
		// Only their differences are kept, taken where each file writes its vertices (before the
		// pose a still file is loaded in): the series meshes leave the cache, and the copies go
		// when the caller drops them.
		scene::SMesh* copy = m ? ryCreateFileSpaceCopy(device->getSceneManager()->getMeshManipulator(), m) : nullptr;
		// The cached series mesh is removed whether or not its copy was made.
		if (m)
			device->getSceneManager()->getMeshCache()->removeMesh(m);
		if (!copy)
		{
			ryEngineLog(RY_LOG_ERROR, "Failed to load morph mesh '%s'", name.c_str());
			// A file that fails to load discards the copies already made, so the caller gets
			// either the whole series or null.
			for (u32 i = 0; i < meshes->size(); ++i)
				(*meshes)[i]->drop();
			delete meshes;
			return 0;
		}
		meshes->push_back(copy);
	}
	return meshes;
}

IRyMorphMesh* CRyMorphMapLoader::createMorphMeshFromSeries(IrrlichtDevice* device, const io::path& meshFileName,
	scene::IAnimatedMesh* mesh)
{
	if (!device || !mesh)
		return 0;
	core::array<scene::IMesh*>* meshes = loadMorphSeries(device, meshFileName, mesh);
	if (!meshes)
		return 0;
	TRyMorphSeriesData* data = 0;
	// The offsets are applied by vertex index to this mesh, which must be laid out as the series.
	if (!meshes->empty() && rySameMeshLayout(mesh, (*meshes)[0], "CRyMorphMapLoader: morph series"))
		data = ryCreateMorphSeriesData(*meshes);
	// The copies are dropped once the data has been taken from them, and also when the layout
	// check failed. An empty series or a layout mismatch leaves data null, and the function
	// returns null.
	for (u32 i = 0; i < meshes->size(); ++i)
		(*meshes)[i]->drop();
	delete meshes;
	if (!data)
		return 0;
	CRyMorphMeshMorphMap* morph = new CRyMorphMeshMorphMap(device->getSceneManager()->getMeshManipulator());
	const bool ok = isAnimatedSkin(mesh) ? morph->setupSkinned(static_cast<scene::ISkinnedMesh*>(mesh), data)
		: morph->setupStatic(mesh, data);
	if (!ok)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyMorphMapLoader: failed to set up morph mesh for %s", meshFileName.c_str());
		morph->drop();
		return 0;
	}
	return morph;
}

bool CRyMorphMapLoader::createMorphMap(TRyMorphMapData*& out, io::IReadFile* file, const scene::IMesh* mesh)
{
	out = 0;
	if (!mesh)
		return false;
	const u32 bufferCount = mesh->getMeshBufferCount();
	core::array<bool> ordered;
	// Every buffer with vertices must carry a source vertex index for each vertex. A null or empty
	// buffer counts as ordered.
	for (u32 b = 0; b < bufferCount; ++b)
	{
		const scene::IMeshBuffer* mb = mesh->getMeshBuffer(b);
		const u32 n = mb ? mb->getVertexCount() : 0;
		const u32* s = mb ? mb->getOriginalVerticesIndices() : 0;
		if (n && !s)
		{
			ryEngineLog(RY_LOG_ERROR, "CRyMorphMapLoader::createMorphMap: OriginalVerticesIndices not found in mesh");
			return false;
		}
		bool increasing = true;
		// A buffer is ordered when its indices strictly increase: 0,2,5 is ordered, but 0,2,2 is
		// not. The per-buffer flags go to CRyMeshMorphMapRY::create.
		for (u32 i = 1; i < n && increasing; ++i)
			increasing = s[i] > s[i - 1];
		if (!increasing)
			ryEngineLog(RY_LOG_WARN, "CRyMorphMapLoader::createMorphMap: Warning, OriginalVerticesIndices are not ordered in meshbuffer %d, slower load", int(b));
		ordered.push_back(increasing);
	}
	CRyLWRMorphReader reader;
	if (!reader.open(file))
	{
		ryEngineLog(RY_LOG_ERROR, "CRyMorphMapLoader: failed to open morphmap file");
		return false;
	}
	TRyMorphMapData* data = new TRyMorphMapData();
	// The reader's MorphCount morphs are read in turn and each is added to data by create. Any
	// failure deletes data and leaves out null.
	for (u32 m = 0; m < reader.MorphCount; ++m)
	{
		if (!reader.readNext())
		{
			ryEngineLog(RY_LOG_ERROR, "CRyMorphMapLoader: failed to read next morph");
			delete data;
			return false;
		}
		if (!CRyMeshMorphMapRY::create(*data, mesh, bufferCount, ordered.const_pointer(), reader.PointCount,
			reader.Indices.const_pointer(), reader.Positions.const_pointer(), reader.Normals.const_pointer()))
		{
			delete data;
			return false;
		}
	}
	reader.popForm();
	reader.close();
	out = data;
	return true;
}
