#include "CRySceneManager.h"

#include "CRyCubeMap.h"
#include "CRyLightSceneNodeExt.h"
#include "CRyMDDMeshSceneNode.h"
#include "CRyMeshManipulator.h"
#include "CRyMeshSceneNode.h"
#include "CRyMorphMapLoader.h"
#include "CRyMorphMeshMorphMapRY.h"
#include "CRyMorphMeshSceneNode.h"
#include "CRyParticleSystemSceneNode.h"
#include "CRyProbes.h"
#include "CRySceneNodeExt.h"
#include "IRyManager.h"
#include "RyLog.h"

#include <IAnimatedMeshSceneNode.h>
#include <IrrlichtDevice.h>
#include <ISkinnedMesh.h>
#include <SMesh.h>

using namespace irr;

namespace
{
scene::ISceneNode* parentOrRoot(scene::ISceneManager* manager, scene::ISceneNode* parent)
{
	return parent ? parent : manager->getRootSceneNode();
}

//! The node is owned by its parent: the creator's reference goes.
scene::ISceneNode* handToParent(scene::ISceneNode* node)
{
	node->drop();
	return node;
}
} // namespace

CRySceneManager::CRySceneManager(IrrlichtDevice* device, IRyManager* manager) :
	Device(device), Manager(manager), SceneTime(0), SceneStartTime(0), FrameRate(30.f), Probes(nullptr)
{
}

CRySceneManager::~CRySceneManager()
{
	if (Probes)
		Probes->drop();
}

scene::ISceneNode* CRySceneManager::addMeshSceneNode(const io::path& meshFile, scene::ISceneNode* parent, s32 id)
{
	scene::ISceneManager* smgr = Device->getSceneManager();
	parent = parentOrRoot(smgr, parent);

	if (CRyMorphMapLoader::hasMorphMap(Device, meshFile) || CRyMorphMapLoader::hasMorphSeries(Device, meshFile))
	{
		IRyMorphMesh* morph = CRyMorphMapLoader::loadMorphMesh(Device, meshFile);
		if (!morph)
			return nullptr;
		scene::ISceneNode* node = new CRyMorphMeshSceneNode(morph, parent, smgr, id);
		morph->drop();
		return handToParent(node);
	}

	scene::IAnimatedMesh* mesh = smgr->getMesh(meshFile);
	if (!mesh)
		return nullptr;

	const s32 dot = meshFile.findLast('.');
	core::stringc extension = dot < 0 ? core::stringc() : core::stringc(meshFile.subString(dot + 1, meshFile.size()));
	extension.make_lower();
	const bool unreal = extension == "psk" || extension == "psa";

	if (!unreal && mesh->getFrameCount() < 2)
	{
		// Some meshes of one frame answer no buffers themselves, holding them in that frame only
		// (the library's level maps did).
		scene::IMesh* still = mesh->getMeshBufferCount() == 0 ? mesh->getMesh(0) : mesh;
		if (!still)
		{
			ryEngineLog(RY_LOG_ERROR, "CRySceneManager::addMeshSceneNode: the mesh %s has no frame to draw",
				meshFile.c_str());
			return nullptr;
		}
		still->setHardwareMappingHint(scene::EHM_STATIC, scene::EBT_VERTEX_AND_INDEX);
		return handToParent(new CRyMeshSceneNode(still, parent, smgr, id));
	}

	if (!unreal && mesh->getMeshType() == scene::EAMT_SKINNED)
	{
		CRyMorphMeshMorphMapRY* morph = new CRyMorphMeshMorphMapRY(smgr->getMeshManipulator());
		if (!morph->setupSkinned(static_cast<scene::ISkinnedMesh*>(mesh), nullptr))
		{
			// Drawing a mesh that never got its deformable copies would show nothing.
			ryEngineLog(RY_LOG_ERROR, "CRySceneManager::addMeshSceneNode: the skinned mesh %s could not be set up",
				meshFile.c_str());
			morph->drop();
			return nullptr;
		}
		scene::ISceneNode* node = new CRyMorphMeshSceneNode(morph, parent, smgr, id);
		morph->drop();
		return handToParent(node);
	}

	scene::IAnimatedMeshSceneNode* node = smgr->addAnimatedMeshSceneNode(mesh, parent, id);
	if (node)
		node->setAnimationSpeed(0.f);
	return node;
}

scene::ISceneNode* CRySceneManager::addMDDMeshSceneNode(const io::path& meshFile, const io::path& pointCacheFile,
	scene::ISceneNode* parent, s32 id)
{
	IRyMDDMesh* mesh = createMDDMesh(Device, meshFile, pointCacheFile);
	if (!mesh)
		return nullptr;
	scene::ISceneManager* smgr = Device->getSceneManager();
	scene::ISceneNode* node = new CRyMDDMeshSceneNode(mesh, parentOrRoot(smgr, parent), smgr, id);
	mesh->drop();
	return handToParent(node);
}

scene::ISceneNode* CRySceneManager::addPointCloudSceneNode(const io::path& meshFile, u32 pointCount, bool shuffle,
	scene::ISceneNode* parent, s32 id)
{
	scene::ISceneManager* smgr = Device->getSceneManager();
	scene::IAnimatedMesh* mesh = smgr->getMesh(meshFile);
	if (!mesh)
		return nullptr;
	scene::SMesh* cloud = CRyMeshManipulator::createPointCloudMesh(mesh, pointCount, shuffle);
	if (!cloud)
		return nullptr;
	scene::IMeshSceneNode* node = smgr->addMeshSceneNode(cloud, parentOrRoot(smgr, parent), id);
	if (node)
		cloud->setHardwareMappingHint(scene::EHM_STATIC, scene::EBT_VERTEX_AND_INDEX);
	cloud->drop();
	return node;
}

scene::ISceneNode* CRySceneManager::addParticleSystemSceneNodeOnMDDMesh(scene::ISceneNode* source,
	scene::ISceneNode* parent, s32 id)
{
	scene::ISceneManager* smgr = Device->getSceneManager();
	return handToParent(new CRyParticleSystemSceneNode(source, parentOrRoot(smgr, parent), smgr, id));
}

scene::ISceneNode* CRySceneManager::addParticleSystemSceneNodeOnMorphMesh(scene::ISceneNode* source,
	scene::ISceneNode* parent, s32 id)
{
	return addParticleSystemSceneNodeOnMDDMesh(source, parent, id);
}

scene::ISceneNode* CRySceneManager::addParticleSystemSceneNodeOnAnimatedMesh(scene::ISceneNode* source,
	scene::ISceneNode* parent, s32 id)
{
	return addParticleSystemSceneNodeOnMDDMesh(source, parent, id);
}

scene::ISceneNode* CRySceneManager::addParticleSystemSceneNodeOnMesh(scene::IMeshSceneNode* meshNode,
	scene::ISceneNode* parent, s32 id)
{
	scene::ISceneManager* smgr = Device->getSceneManager();
	return handToParent(new CRyParticleSystemSceneNode(meshNode, parentOrRoot(smgr, parent), smgr, id));
}

scene::ISceneNode* CRySceneManager::addParticleSystemSceneNode(scene::ISceneNode* parent, s32 id)
{
	scene::ISceneManager* smgr = Device->getSceneManager();
	return handToParent(new CRyParticleSystemSceneNode(parentOrRoot(smgr, parent), smgr, id));
}

scene::ISceneNode* CRySceneManager::cloneSceneNode(scene::ISceneNode* node)
{
	if (!node)
		return nullptr;
	scene::ISceneNode* copy = node->clone();
	if (!copy)
		return nullptr;
	IRySceneNodeExt* ext = ryFindSceneNodeExt(copy);
	if (ext && !ext->updateMaterials())
	{
		if (copy->getParent())
			copy->remove();
		else
			copy->drop();
		return nullptr;
	}
	return copy;
}

IRySceneNodeExt* CRySceneManager::getSceneNodeExt(scene::ISceneNode* node)
{
	if (!node)
		return nullptr;
	if (IRySceneNodeExt* ext = ryFindSceneNodeExt(node))
		return ext;
	CRySceneNodeExt* ext = new CRySceneNodeExt(node);
	node->addAnimator(ext);
	ext->drop();
	return ext;
}

IRyLightSceneNodeExt* CRySceneManager::getLightSceneNodeExt(scene::ILightSceneNode* light)
{
	if (!light)
		return nullptr;
	for (scene::ISceneNodeAnimator* animator : light->getAnimators())
		if (u32(animator->getType()) == RY_LIGHT_SCENE_NODE_EXT_TYPE)
			return static_cast<IRyLightSceneNodeExt*>(animator);
	CRyLightSceneNodeExt* ext = new CRyLightSceneNodeExt(light);
	light->addAnimator(ext);
	ext->drop();
	return ext;
}

IRyMorphMesh* CRySceneManager::getMorphMesh(const io::path& meshFile)
{
	return CRyMorphMapLoader::loadMorphMesh(Device, meshFile);
}

bool CRySceneManager::engineServices(SRyEngineServices& services, const char* operation) const
{
	if (Manager)
	{
		services.DriverExt = Manager->getVideoDriverExt();
		services.TextureManager = Manager->getTextureManager();
		services.RenderServices = Manager->getRenderServices();
	}
	if (services.DriverExt && services.TextureManager && services.RenderServices)
		return true;
	ryEngineLog(RY_LOG_ERROR, "CRySceneManager::%s: the engine's driver extension, texture manager or render services "
		"are missing", operation);
	return false;
}

IRyCubeMap* CRySceneManager::createCubeMap(const io::path& name, u32 faceSize, video::ECOLOR_FORMAT format,
	bool filtered, bool latLong)
{
	SRyEngineServices services;
	if (!engineServices(services, "createCubeMap"))
		return nullptr;
	CRyCubeMap* cubeMap = new CRyCubeMap(Device->getVideoDriver(), services);
	if (!cubeMap->create(name, faceSize, format, filtered, latLong))
	{
		cubeMap->drop();
		return nullptr;
	}
	return cubeMap;
}

IRyProbes* CRySceneManager::createProbes(const io::path& name)
{
	SRyEngineServices services;
	if (!engineServices(services, "createProbes"))
		return nullptr;
	CRyProbes* probes = new CRyProbes(name, Device->getVideoDriver(), services);
	if (!probes->isValid())
	{
		probes->drop();
		return nullptr;
	}
	return probes;
}

void CRySceneManager::setProbes(IRyProbes* probes)
{
	// Grab first: the new set may be the current one.
	if (probes)
		probes->grab();
	if (Probes)
		Probes->drop();
	Probes = probes;
}

void CRySceneManager::encodeVertexIndices(scene::IMesh* mesh)
{
	if (mesh)
		CRyMeshManipulator::setVertexColorsToIndex(mesh);
}
