/*
 * Keeps a scene node for each integer object ID in the engine context's object table, and offers
 * loading, cloning, placing, animating, morphing and measuring for it. Each loader claims the ID
 * first with an entry that has no node. It then builds the node through the scene manager, and
 * drops the entry again on any failure. A successful node gets its own reference from the entry,
 * which ryDeleteObject later releases. Every other call looks the node up by ID and chooses its
 * path by the node's type: plain mesh, animated mesh, morph or point cache.
 */
#include "RyObjectApi.h"

#include "RyApiTeardown.h"
#include "IRyMDDMesh.h"
#include "IRyMDDMeshSceneNode.h"
#include "IRyMorphMesh.h"
#include "IRyMorphMeshSceneNode.h"
#include "IRySceneManager.h"
#include "IRySceneNodeExt.h"
#include "IRySurface.h"
#include "IRySurfaceManager.h"
#include "RyApiPath.h"
#include "RyApiServices.h"
#include "RyCameraCollision.h"
#include "RyEngineContext.h"
#include "RyLog.h"
#include "RyRegistry.h"
#include "SSkinnedMesh.h"

#include <IAnimatedMeshSceneNode.h>
#include <ICameraSceneNode.h>
#include <IMeshSceneNode.h>
#include <ISkinnedMesh.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace irr;

namespace
{
const char* const Family = "Object";

// The table is read from the engine context on each call, so every function here works on the
// context's current table.
SRyIdTable* objects()
{
	return ryGetEngineContext()->objects;
}

// A lookup with no report. ryObjectExist, ryGetObjectNode, ryDeleteObject and the clone's source
// check use it, so a free ID stays silent there.
SRyObjectEntry* findEntry(int objectId)
{
	return static_cast<SRyObjectEntry*>(ryRegistryFind(objects(), objectId));
}

//! The node of a used ID; a free one reports with the code.
scene::ISceneNode* getNode(int objectId, int code = 1)
{
	// The code follows the argument's place in the public call. ryCloneObject reports its first ID
	// with 1 and its second with 2, and the loaders report their ID, their second argument, with
	// 2. ryUseAnimationFromObject passes 2 for its source ID in the same way.
	SRyObjectEntry* entry = static_cast<SRyObjectEntry*>(ryRegistryGet(objects(), objectId, Family, code));
	return entry ? entry->Node : nullptr;
}

// Made unsigned so the engine's own node types and the extension's RY_ESNT types compare as one
// type.
u32 nodeKind(scene::ISceneNode* node)
{
	return u32(node->getType());
}

// The four kinds that carry a mesh; ryIsMeshNodeKind and ryGetNodeMesh accept exactly these.
const u32 KindMesh = u32(scene::ESNT_MESH);
const u32 KindAnimated = u32(scene::ESNT_ANIMATED_MESH);
const u32 KindMorph = u32(RY_ESNT_MORPH_MESH);
const u32 KindPointCache = u32(RY_ESNT_MDD_MESH);

//! Registers an empty entry: null with the report (code 2) when the table refuses the ID.
SRyObjectEntry* addEntry(int objectId, int code)
{
	ryRegisterFlatApiTeardowns();
	// Until adoptNode fills Node, the ID is held but empty: ryObjectExist answers false and
	// ryGetObjectNode null for it.
	SRyObjectEntry* entry = new SRyObjectEntry{ nullptr };
	if (!ryRegistryAdd(objects(), objectId, entry, Family, code))
	{
		delete entry;
		return nullptr;
	}
	return entry;
}

// Removes the ID from the table before freeing the entry, so the table never lists a freed
// pointer. It does not touch the node: callers either released it first or never set one.
void dropEntry(int objectId, SRyObjectEntry* entry)
{
	ryRegistryRemove(objects(), objectId);
	delete entry;
}

//! The entry takes its own reference: the parent's alone dies with a setParent(0).
void adoptNode(SRyObjectEntry* entry, scene::ISceneNode* node)
{
	// Balanced by the drop in ryDeleteObject.
	node->grab();
	entry->Node = node;
}

//! Gives every material of the node a LightWave surface made from it.
void attachSurfaces(scene::ISceneNode* node)
{
	// Without either manager, or without an extension for the node, no surface is made and the
	// load still succeeds.
	IRySceneManager* sceneManager = ryApiSceneManager();
	IRySurfaceManager* surfaces = ryApiSurfaceManager();
	if (!sceneManager || !surfaces)
		return;
	IRySceneNodeExt* ext = sceneManager->getSceneNodeExt(node);
	for (u32 j = 0; ext && j < node->getMaterialCount(); ++j)
	{
		// One surface per material index. A failed creation leaves that material without one and
		// goes on to the next.
		IRySurface* surface = surfaces->createSurface(ERYST_LIGHTWAVE);
		if (!surface)
			continue;
		surface->setFromMaterial(node->getMaterial(j));
		ext->setMaterialSurface(j, surface);
		// Gives up the reference that createSurface handed to this function.
		surface->drop();
	}
}

enum class ELoadKind
{
	Plain,
	PointCache,
	PointCloud
};

//! The shared steps of the three loaders.
int loadObject(ELoadKind kind, const char* file, int objectId, const char* pointCacheFile, u32 pointCount,
	u32 flags)
{
	// Each kind has its own buffer that lives past the call, so building a path for one kind never
	// overwrites another kind's.
	static char PathPlain[RY_API_PATH_SIZE];
	static char PathPointCache[RY_API_PATH_SIZE];
	static char PathPointCloud[RY_API_PATH_SIZE];
	char(&path)[RY_API_PATH_SIZE] =
		kind == ELoadKind::Plain ? PathPlain : (kind == ELoadKind::PointCache ? PathPointCache : PathPointCloud);
	const char* failure = kind == ELoadKind::Plain
		? "Failed to load mesh '%s'"
		: (kind == ELoadKind::PointCache ? "Failed to load mesh '%s' as MDD" : "Failed to load mesh '%s' as point cloud");

	// The ID is claimed before any file is read, so a refused ID fails without loading anything.
	SRyObjectEntry* entry = addEntry(objectId, 2);
	if (!entry)
		return -1;
	IRySceneManager* sceneManager = ryApiSceneManager();
	scene::ISceneNode* node = nullptr;
	// False when the full path does not fit the buffer; the scene manager is then never asked.
	const bool fits = ryCopyFullPath(path, file);
	if (fits && sceneManager)
	{
		// A null point-cache file goes in as an empty string. For the point cloud only bit 0 of
		// flags counts: flags 3 gives true, flags 2 false.
		if (kind == ELoadKind::Plain)
			node = sceneManager->addMeshSceneNode(path, nullptr, -1);
		else if (kind == ELoadKind::PointCache)
			node = sceneManager->addMDDMeshSceneNode(path, pointCacheFile ? pointCacheFile : "", nullptr, -1);
		else
			node = sceneManager->addPointCloudSceneNode(path, pointCount, (flags & 1) != 0, nullptr, -1);
	}
	// Reached when there is no scene manager, the path did not fit or the load failed; each of
	// these leaves the ID free again.
	if (!node)
	{
		// A path too long for the buffer fails as the load does, naming the file as given.
		rySetLastError(1, failure, fits ? path : (file ? file : ""));
		dropEntry(objectId, entry);
		return -1;
	}
	adoptNode(entry, node);
	// Only plain loads are checked. A -1 from the check only warns, and the load still answers 0.
	if (kind == ELoadKind::Plain)
		ryCheckObjectSurfacePoints(file, objectId);
	attachSurfaces(node);
	return 0;
}

//! The 'amsh' node's skinned mesh with its named animations, or null with the report.
scene::SSkinnedMesh* namedAnimations(int objectId, int animation)
{
	// An animated mesh that is not an SSkinnedMesh gives null here with no report of its own.
	// Failures inside ryGetObjectAnimatedMesh have already reported.
	scene::SSkinnedMesh* mesh = dynamic_cast<scene::SSkinnedMesh*>(ryGetObjectAnimatedMesh(objectId));
	if (!mesh)
		return nullptr;
	// The sign is tested before the unsigned cast, so -1 is refused rather than read as a huge
	// index. With 3 animations, index 3 is refused as well.
	if (animation < 0 || u32(animation) >= mesh->Animations.size())
	{
		rySetLastError(1, "Object ID %d has no animation %d", objectId, animation);
		return nullptr;
	}
	return mesh;
}
} // namespace

int ryLoadObject(const char* file, int objectId)
{
	return loadObject(ELoadKind::Plain, file, objectId, nullptr, 0, 0);
}

int ryLoadObjectMDD(const char* file, int objectId, const char* pointCacheFile)
{
	return loadObject(ELoadKind::PointCache, file, objectId, pointCacheFile, 0, 0);
}

int ryLoadObjectPointCloud(const char* file, int objectId, u32 pointCount, u32 flags)
{
	return loadObject(ELoadKind::PointCloud, file, objectId, nullptr, pointCount, flags);
}

int ryCloneObject(int newId, int sourceId)
{
	// The new ID is claimed first, so a taken new ID fails before the source is looked at.
	SRyObjectEntry* entry = addEntry(newId, 1);
	if (!entry)
		return -1;
	SRyObjectEntry* source = findEntry(sourceId);
	// A source entry still without a node counts as missing and is reported with code 2.
	if (!source || !source->Node)
	{
		rySetLastError(2, "Object ID %d does not exist", sourceId);
		dropEntry(newId, entry);
		return -1;
	}
	IRySceneManager* sceneManager = ryApiSceneManager();
	// The clone gets its own reference from adoptNode, separate from the source's.
	scene::ISceneNode* clone = sceneManager ? sceneManager->cloneSceneNode(source->Node) : nullptr;
	if (!clone)
	{
		rySetLastError(-1, "Failed to create the cloned object");
		dropEntry(newId, entry);
		return -1;
	}
	adoptNode(entry, clone);
	return 0;
}

void ryDeleteObject(int objectId)
{
	// A free ID returns silently. For a used one the order is: collision record removed, node
	// detached from its parent, then the entry's reference dropped. The node is freed once no
	// other reference holds it.
	SRyObjectEntry* entry = findEntry(objectId);
	if (!entry)
		return;
	if (entry->Node)
	{
		ryRemoveObjectCollision(objectId);
		entry->Node->remove();
		entry->Node->drop();
	}
	dropEntry(objectId, entry);
}

bool ryObjectExist(int objectId)
{
	SRyObjectEntry* entry = findEntry(objectId);
	return entry && entry->Node;
}

scene::ISceneNode* ryGetObjectNode(int objectId)
{
	SRyObjectEntry* entry = findEntry(objectId);
	return entry ? entry->Node : nullptr;
}

scene::ISceneNode* ryGetObjectMeshNode(int objectId)
{
	scene::ISceneNode* node = ryGetObjectNode(objectId);
	return node && nodeKind(node) == KindMesh ? node : nullptr;
}

bool ryIsMeshNodeKind(scene::ISceneNode* node)
{
	if (!node)
		return false;
	const u32 kind = nodeKind(node);
	return kind == KindMesh || kind == KindAnimated || kind == KindMorph || kind == KindPointCache;
}

scene::IMesh* ryGetNodeMesh(scene::ISceneNode* node)
{
	if (!node)
		return nullptr;
	// Each cast relies on the node's reported type matching its class.
	const u32 kind = nodeKind(node);
	if (kind == KindMesh)
		return static_cast<scene::IMeshSceneNode*>(node)->getMesh();
	if (kind == KindAnimated)
		return static_cast<scene::IAnimatedMeshSceneNode*>(node)->getMesh();
	if (kind == KindMorph)
		return static_cast<IRyMorphMeshSceneNode*>(node)->getMorphMesh();
	if (kind == KindPointCache)
		return static_cast<IRyMDDMeshSceneNode*>(node)->getMDDMesh();
	return nullptr;
}

scene::IAnimatedMesh* ryGetObjectAnimatedMesh(int objectId)
{
	scene::ISceneNode* node = getNode(objectId);
	if (!node)
		return nullptr;
	if (nodeKind(node) != KindAnimated)
	{
		rySetLastError(1, "Object ID %d is not an animated mesh", objectId);
		return nullptr;
	}
	scene::IAnimatedMesh* mesh = static_cast<scene::IAnimatedMeshSceneNode*>(node)->getMesh();
	if (!mesh)
		rySetLastError(1, "Object ID %d has no mesh", objectId);
	return mesh;
}

void ryUnbindCubeMapFromObjects(IRyCubeMap* cubeMap)
{
	if (!cubeMap)
		return;
	// Visits every ID from 0 up to the table's highest, used or not. The two cube map slots are
	// checked separately, so a map bound in both is cleared from both.
	for (int id = 0; id <= ryRegistryHighestId(objects()); ++id)
	{
		IRySceneNodeExt* ext = ryFindSceneNodeExt(ryGetObjectNode(id));
		if (!ext)
			continue;
		if (ext->getCubeMap() == cubeMap)
			ext->setCubeMap(nullptr);
		if (ext->getCubeMap2() == cubeMap)
			ext->setCubeMap2(nullptr);
	}
}

int ryCheckMeshSurfacePoints(scene::IMesh* mesh, int objectId, const char* file)
{
	if (!mesh)
		return 0;
	int result = 0;
	// Every buffer is checked, so each oversized one gets its own warning. A buffer of 70000
	// vertices warns and sets -1, while one of exactly 65536 does not. Buffers with 32-bit indices
	// or no indices are skipped.
	for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
	{
		scene::IMeshBuffer* buffer = mesh->getMeshBuffer(i);
		if (!buffer || buffer->getIndexType() != video::EIT_16BIT || !buffer->getIndexCount())
			continue;
		if (buffer->getVertexCount() > RY_OBJECT_MAX_16BIT_VERTICES)
		{
			ryLog(RY_LOG_WARN | RY_LOG_MESSAGE_BOX,
				"Object %d '%s' has too much points on surface %d ;\n%d points > maximum 65536.\nRender artifacts will occur.",
				objectId, file ? file : "", int(i), int(buffer->getVertexCount()));
			result = -1;
		}
	}
	return result;
}

int ryCheckObjectSurfacePoints(const char* file, int objectId)
{
	// A free ID or a kind without a mesh gives a null mesh, which the check answers with 0.
	return ryCheckMeshSurfacePoints(ryGetNodeMesh(ryGetObjectNode(objectId)), objectId, file);
}

void ryShowObject(int objectId)
{
	// A free ID is reported by getNode and nothing changes.
	if (scene::ISceneNode* node = getNode(objectId))
		node->setVisible(true);
}

void ryHideObject(int objectId)
{
	if (scene::ISceneNode* node = getNode(objectId))
		node->setVisible(false);
}

bool ryObjectVisible(int objectId)
{
	scene::ISceneNode* node = getNode(objectId);
	return node && node->isVisible();
}

void ryPositionObject(int objectId, f32 x, f32 y, f32 z)
{
	if (scene::ISceneNode* node = getNode(objectId))
		node->setPosition(core::vector3df(x, y, z));
}

void ryRotateObject(int objectId, f32 x, f32 y, f32 z)
{
	if (scene::ISceneNode* node = getNode(objectId))
		node->setRotation(core::vector3df(x, y, z));
}

void ryScaleObject(int objectId, f32 x, f32 y, f32 z)
{
	// Percent to factor: 250 becomes 2.5, and 100 keeps the mesh's own size.
	if (scene::ISceneNode* node = getNode(objectId))
		node->setScale(core::vector3df(x / 100.f, y / 100.f, z / 100.f));
}

void ryLockObjectOn(int objectId)
{
	scene::ISceneNode* node = getNode(objectId);
	// Does nothing, without a report, when the context has no camera. Once parented, the node's
	// position and rotation are read relative to the camera.
	scene::ICameraSceneNode* camera = ryGetEngineContext()->camera;
	if (node && camera)
		node->setParent(camera);
}

void ryLockObjectOff(int objectId)
{
	if (scene::ISceneNode* node = getNode(objectId))
		node->setParent(nullptr);
}

void rySetAlphaMappingOn(int objectId, f32)
{
	getNode(objectId);
}

// Morph, point-cache and animated nodes answer their mesh's frame count. Every other kind, or one
// of these without a mesh, answers 1; a free ID answers 0.
int ryTotalObjectFrames(int objectId)
{
	scene::ISceneNode* node = getNode(objectId);
	if (!node)
		return 0;
	const u32 kind = nodeKind(node);
	scene::IMesh* mesh = ryGetNodeMesh(node);
	if (kind == KindMorph && mesh)
		return int(static_cast<IRyMorphMesh*>(mesh)->getFrameCount());
	if (kind == KindPointCache && mesh)
		return int(static_cast<IRyMDDMesh*>(mesh)->getFrameCount());
	if (kind == KindAnimated && mesh)
		return int(static_cast<scene::IAnimatedMesh*>(mesh)->getFrameCount());
	return 1;
}

void rySetObjectFrame(int objectId, f32 frame)
{
	// Morph and animated frames count from the node's start frame (start 10 and frame 5 give 15);
	// point-cache frames are absolute. Other kinds are ignored.
	scene::ISceneNode* node = getNode(objectId);
	if (!node)
		return;
	const u32 kind = nodeKind(node);
	if (kind == KindMorph)
	{
		IRyMorphMeshSceneNode* morph = static_cast<IRyMorphMeshSceneNode*>(node);
		morph->setFrame(f32(morph->getStartFrame()) + frame);
	}
	else if (kind == KindPointCache)
	{
		static_cast<IRyMDDMeshSceneNode*>(node)->setFrame(frame);
	}
	else if (kind == KindAnimated)
	{
		scene::IAnimatedMeshSceneNode* animated = static_cast<scene::IAnimatedMeshSceneNode*>(node);
		animated->setCurrentFrame(f32(animated->getStartFrame()) + frame);
	}
}

f32 ryGetObjectFrameTime(int objectId, u32 frame)
{
	// Only point-cache objects have frame times; any other kind is reported with code 1 and
	// answers 0.
	scene::ISceneNode* node = getNode(objectId);
	if (!node)
		return 0.f;
	scene::IMesh* mesh = ryGetNodeMesh(node);
	if (nodeKind(node) != KindPointCache || !mesh)
	{
		rySetLastError(1, "Object ID %d frame time not supported. %s", objectId, "");
		return 0.f;
	}
	return static_cast<IRyMDDMesh*>(mesh)->getFrameTime(frame);
}

void rySetObjectMDDLooping(int objectId, bool looping)
{
	// Ignored, without a report, for any kind but point cache.
	scene::ISceneNode* node = getNode(objectId);
	if (!node || nodeKind(node) != KindPointCache)
		return;
	if (scene::IMesh* mesh = ryGetNodeMesh(node))
		static_cast<IRyMDDMesh*>(mesh)->setLooping(looping);
}

void ryUseAnimationFromObject(int objectId, int sourceId)
{
	// The target is checked fully (exists, animated) with code 1 before the source is looked up
	// with code 2.
	scene::ISceneNode* node = getNode(objectId);
	if (!node)
		return;
	if (nodeKind(node) != KindAnimated)
	{
		rySetLastError(1, "Object ID %d is not an animated mesh", objectId);
		return;
	}
	scene::ISceneNode* source = getNode(sourceId, 2);
	if (!source)
		return;
	if (nodeKind(source) != KindAnimated)
	{
		rySetLastError(2, "Object ID %d is not an animated mesh", sourceId);
		return;
	}
	scene::IAnimatedMeshSceneNode* animated = static_cast<scene::IAnimatedMeshSceneNode*>(node);
	scene::IAnimatedMesh* mesh = animated->getMesh();
	if (!mesh)
	{
		rySetLastError(1, "Object ID %d has no mesh", objectId);
		return;
	}
	scene::IAnimatedMesh* sourceMesh = static_cast<scene::IAnimatedMeshSceneNode*>(source)->getMesh();
	if (!sourceMesh)
	{
		rySetLastError(2, "Object ID %d has no mesh", sourceId);
		return;
	}
	// Only skinned meshes share their animation; other kinds keep their own.
	if (mesh->getMeshType() != scene::EAMT_SKINNED || sourceMesh->getMeshType() != scene::EAMT_SKINNED)
		return;
	static_cast<scene::ISkinnedMesh*>(mesh)->useAnimationFrom(static_cast<scene::ISkinnedMesh*>(sourceMesh));
	// The target then loops over the source's whole range: a source of 120 frames gives a loop of
	// 0 to 120.
	animated->setFrameLoop(0, s32(sourceMesh->getFrameCount()));
}

int ryObjectAnimationCount(int objectId)
{
	scene::SSkinnedMesh* mesh = dynamic_cast<scene::SSkinnedMesh*>(ryGetObjectAnimatedMesh(objectId));
	return mesh ? int(mesh->Animations.size()) : 0;
}

const char* ryObjectAnimationName(int objectId, int animation)
{
	scene::SSkinnedMesh* mesh = namedAnimations(objectId, animation);
	// The name points into the mesh's own string.
	return mesh ? mesh->Animations[u32(animation)].Name.c_str() : nullptr;
}

int ryObjectAnimationBegin(int objectId, int animation)
{
	scene::SSkinnedMesh* mesh = namedAnimations(objectId, animation);
	return mesh ? mesh->Animations[u32(animation)].FirstFrame : 0;
}

int ryObjectAnimationEnd(int objectId, int animation)
{
	scene::SSkinnedMesh* mesh = namedAnimations(objectId, animation);
	return mesh ? mesh->Animations[u32(animation)].EndFrame : 0;
}

f32 ryObjectAnimationSpeed(int objectId, int animation)
{
	scene::SSkinnedMesh* mesh = namedAnimations(objectId, animation);
	return mesh ? mesh->Animations[u32(animation)].AnimRate : 0.f;
}

int ryGetObjectMorphCount(int objectId)
{
	scene::ISceneNode* node = getNode(objectId);
	// Other kinds answer 0 without a report.
	if (!node || nodeKind(node) != KindMorph)
		return 0;
	IRyMorphMesh* mesh = static_cast<IRyMorphMeshSceneNode*>(node)->getMorphMesh();
	return mesh ? int(mesh->getMorphCount()) : 0;
}

void rySetObjectMorph(int objectId, u32 count, const s32* morphs, const f32* weights)
{
	scene::ISceneNode* node = getNode(objectId);
	if (!node || nodeKind(node) != KindMorph)
		return;
	static_assert(sizeof(s32) == sizeof(u32), "morph numbers pass as they are");
	// A negative morph number reaches the node as its unsigned bit pattern: -1 arrives as
	// 4294967295.
	static_cast<IRyMorphMeshSceneNode*>(node)->setMorphWeights(count, reinterpret_cast<const u32*>(morphs), weights);
}

namespace
{
//! The object's mesh and node, or null with the report of ryGetObjectRadius.
scene::IMesh* measuredMesh(int objectId, scene::ISceneNode*& node)
{
	// The node is written even when no mesh follows, so callers read it only after a non-null
	// mesh.
	node = getNode(objectId);
	if (!node)
		return nullptr;
	if (!ryIsMeshNodeKind(node))
	{
		rySetLastError(1, "Object ID %d is not of supported type", objectId);
		return nullptr;
	}
	scene::IMesh* mesh = ryGetNodeMesh(node);
	if (!mesh)
		rySetLastError(1, "Object ID %d has no mesh", objectId);
	return mesh;
}

//! A measure worked out in double, as a float: one beyond the float range answers the largest
//! float of its sign, so a box of finite corners always has finite measures.
f32 toFiniteFloat(double value)
{
	// A finite value beyond the range is clamped: 5e38 becomes about 3.4028235e38. Infinities and
	// NaN pass through unchanged.
	const double largest = std::numeric_limits<f32>::max();
	return f32(std::isfinite(value) ? std::max(-largest, std::min(value, largest)) : value);
}
} // namespace

f32 ryGetObjectRadius(int objectId)
{
	scene::ISceneNode* node = nullptr;
	scene::IMesh* mesh = measuredMesh(objectId, node);
	if (!mesh)
		return 0.f;
	// Half the diagonal of the mesh's box, in the node's own scale: the box's corner lies that
	// far from its centre. In double: in floats the extent's squares overflow from an edge of
	// about 1.8e19 on, the extent itself from one of 3.4e38.
	const core::aabbox3df& box = mesh->getBoundingBox();
	const core::vector3df& scale = node->getScale();
	// Scaling multiplies the extent, and the square removes its sign. For x from -1 to 3 at scale
	// 2, with y and z flat, x is 8 and the radius 4.
	const double x = (double(box.MaxEdge.X) - box.MinEdge.X) * scale.X;
	const double y = (double(box.MaxEdge.Y) - box.MinEdge.Y) * scale.Y;
	const double z = (double(box.MaxEdge.Z) - box.MinEdge.Z) * scale.Z;
	return toFiniteFloat(0.5 * std::sqrt(x * x + y * y + z * z));
}

void ryGetObjectBoxCentre(int objectId, f32* x, f32* y, f32* z)
{
	scene::ISceneNode* node = nullptr;
	scene::IMesh* mesh = measuredMesh(objectId, node);
	core::vector3df centre;
	if (mesh)
	{
		// In double, as the radius: the sum of two large corners overflows a float.
		const core::aabbox3df& box = mesh->getBoundingBox();
		const core::vector3df& scale = node->getScale();
		// The midpoint is scaled like the extent: min -1, max 3 and scale 2 give 2.
		centre.X = toFiniteFloat((double(box.MinEdge.X) + box.MaxEdge.X) * 0.5 * scale.X);
		centre.Y = toFiniteFloat((double(box.MinEdge.Y) + box.MaxEdge.Y) * 0.5 * scale.Y);
		centre.Z = toFiniteFloat((double(box.MinEdge.Z) + box.MaxEdge.Z) * 0.5 * scale.Z);
	}
	// Each output is optional. On failure the zero vector is written, since centre starts as the
	// origin.
	if (x)
		*x = centre.X;
	if (y)
		*y = centre.Y;
	if (z)
		*z = centre.Z;
}
