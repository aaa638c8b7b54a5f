// The node-extension settings of objects: cube maps, the influence box, selection mask, shadows,
// instances and the vertex texture.
#include "RyObjectApi.h"

#include "IRySceneManager.h"
#include "IRySceneNodeExt.h"
#include "IRyTextureManager.h"
#include "RyApiServices.h"
#include "RyCubeMapApi.h"
#include "RyEngineContext.h"
#include "RyLog.h"
#include "RyRegistry.h"

#include <ISceneNode.h>
#include <IVideoDriver.h>

using namespace irr;

namespace
{
const char* const Family = "Object";

scene::ISceneNode* getNode(int objectId)
{
	// The object ID is the first argument of every call here, hence code 1.
	SRyObjectEntry* entry =
		static_cast<SRyObjectEntry*>(ryRegistryGet(ryGetEngineContext()->objects, objectId, Family, 1));
	return entry ? entry->Node : nullptr;
}

//! The object's extension (every loaded object has one); null after reporting a free ID.
IRySceneNodeExt* getExt(int objectId, scene::ISceneNode** nodeOut = nullptr)
{
	scene::ISceneNode* node = getNode(objectId);
	if (nodeOut)
		*nodeOut = node;
	if (!node)
		return nullptr;
	// The extension lookup goes first and the scene manager second. A node with neither, or no
	// scene manager, gives null with no report, and the setting is skipped.
	IRySceneNodeExt* ext = ryFindSceneNodeExt(node);
	if (!ext)
		if (IRySceneManager* sceneManager = ryApiSceneManager())
			ext = sceneManager->getSceneNodeExt(node);
	return ext;
}

//! The cube map of a used ID, or null with "CubeMap ID %d does not exist. %s" (code 2).
IRyCubeMap* cubeMapOf(int cubeMapId)
{
	// ryRegistryGet is called only for its report, code 2 for the second argument; its result is
	// not used.
	IRyCubeMap* cubeMap = ryGetCubeMap(cubeMapId);
	if (!cubeMap)
		ryRegistryGet(ryGetEngineContext()->cubeMaps, cubeMapId, "CubeMap", 2);
	return cubeMap;
}

//! Culling by bounding box for single instances; instanced draws spread beyond the node's box.
void cullForInstances(scene::ISceneNode* node, u32 instanceCount)
{
	// Counts 0 and 1 keep box culling; 2 and above turn culling off.
	node->setAutomaticCulling(instanceCount < 2 ? scene::EAC_BOX : scene::EAC_OFF);
}
} // namespace

void rySetObjectUseCubeMap(int objectId, int cubeMapId)
{
	IRySceneNodeExt* ext = getExt(objectId);
	if (!ext)
		return;
	// A free cube map ID leaves the current one in place.
	if (IRyCubeMap* cubeMap = cubeMapOf(cubeMapId))
		ext->setCubeMap(cubeMap);
}

void rySetObjectRenderCubeMap(int objectId, int cubeMapId)
{
	IRySceneNodeExt* ext = getExt(objectId);
	if (!ext)
		return;
	// Only -1 clears; any other free ID is reported and leaves the current map.
	if (cubeMapId == -1)
	{
		ext->setCubeMap2(nullptr);
		return;
	}
	if (IRyCubeMap* cubeMap = cubeMapOf(cubeMapId))
		ext->setCubeMap2(cubeMap);
}

void rySetObjectCubeMapAABBEnabled(int objectId, bool enabled)
{
	if (IRySceneNodeExt* ext = getExt(objectId))
		ext->setCubeMapAABBEnabled(enabled);
}

void rySetObjectCubeMapAABB(int objectId, f32 x, f32 y, f32 z, f32 scaleX, f32 scaleY, f32 scaleZ)
{
	if (IRySceneNodeExt* ext = getExt(objectId))
		ext->setCubeMapAABB(core::vector3df(x, y, z), core::vector3df(scaleX, scaleY, scaleZ));
}

void rySetObjectCubeMapInfluence(int objectId, f32 value)
{
	if (IRySceneNodeExt* ext = getExt(objectId))
		ext->setCubeMapInfluenceLerp(value);
}

void rySetObjectSelectionMask(int objectId, u32 mask)
{
	if (IRySceneNodeExt* ext = getExt(objectId))
		ext->setSelectionMask(mask);
}

void rySetObjectCastShadowsOn(int objectId)
{
	if (IRySceneNodeExt* ext = getExt(objectId))
		ext->setCastShadows(true);
}

void rySetObjectCastShadowsOff(int objectId)
{
	if (IRySceneNodeExt* ext = getExt(objectId))
		ext->setCastShadows(false);
}

void rySetObjectInstanceCount(int objectId, u32 count)
{
	scene::ISceneNode* node = nullptr;
	IRySceneNodeExt* ext = getExt(objectId, &node);
	if (!ext)
		return;
	ext->setInstanceCount(count);
	cullForInstances(node, count);
}

int ryMakeObjectInstanceData(int objectId, const char* instanceFile)
{
	scene::ISceneNode* node = nullptr;
	IRySceneNodeExt* ext = getExt(objectId, &node);
	if (!ext)
		return -1;
	// Old instance data goes first, so a failed load leaves the object with none. A null or empty
	// file only clears it and restores box culling.
	ext->removeInstanceData();
	if (!instanceFile || !instanceFile[0])
	{
		node->setAutomaticCulling(scene::EAC_BOX);
		return 0;
	}
	IRyTextureManager* textures = ryApiTextureManager();
	u32 instanceCount = 0, frameCount = 0;
	f32 frameRate = 0.f;
	s32 startFrame = 0, frameStep = 0;
	video::ITexture* texture = textures
		? textures->createInstanceDataTexture(instanceFile, instanceCount, frameCount, frameRate, startFrame, frameStep,
			  false, 1024)
		: nullptr;
	if (!texture)
	{
		rySetLastError(-1, "Object ID %d failed to create instance data texture", objectId);
		return -1;
	}
	// The signed start frame and step go in as their unsigned patterns.
	ext->setInstanceData(texture, instanceCount, frameCount, frameRate, u32(startFrame), u32(frameStep));
	node->setAutomaticCulling(scene::EAC_OFF);
	return 0;
}

int ryMakeObjectVertexTexture(int objectId, const char* name, u32 flags)
{
	scene::ISceneNode* node = getNode(objectId);
	if (!node)
		return -1;
	scene::IMesh* mesh = ryGetNodeMesh(node);
	// Checking the kind before the mesh reports an unsupported kind first, even when its mesh is
	// null.
	if (!ryIsMeshNodeKind(node))
	{
		rySetLastError(-1, "Object ID %d unsupported mesh type", objectId);
		return -1;
	}
	if (!mesh)
	{
		rySetLastError(-1, "Object ID %d does not have a mesh", objectId);
		return -1;
	}
	// The indices are encoded before the reuse check, so this happens even when an existing
	// texture is reused.
	if (IRySceneManager* sceneManager = ryApiSceneManager())
		sceneManager->encodeVertexIndices(mesh);
	video::IVideoDriver* driver = ryGetEngineContext()->driver;
	// Bit 0 reuses a texture already known by that name and answers 0 without creating one. Bits 1
	// and 2 reach the manager as booleans: flags 5 sets bits 0 and 2.
	if ((flags & 1) && driver && name && driver->findTexture(name))
		return 0;
	IRyTextureManager* textures = ryApiTextureManager();
	video::ITexture* texture =
		textures && name ? textures->createMeshVertexTexture(mesh, name, (flags & 2) != 0, 1024, (flags & 4) != 0) : nullptr;
	if (!texture)
	{
		rySetLastError(-1, "Object ID %d failed to create vertex texture", objectId);
		return -1;
	}
	return 0;
}
