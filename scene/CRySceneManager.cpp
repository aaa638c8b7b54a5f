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

//! How the engine draws a file's mesh, morph files aside.
enum class EMeshDrawing
{
	//! One frame: the mesh itself, by the engine's mesh node.
	Still,
	//! Animated and skinned: the engine's deformable copy, posed on the CPU by its morph node.
	Skinned,
	//! Any other animated mesh (and Unreal's skeletal files): by the library's animated node.
	Library
};

EMeshDrawing drawingOf(scene::IAnimatedMesh* mesh, const io::path& meshFile)
{
	const s32 dot = meshFile.findLast('.');
	core::stringc extension = dot < 0 ? core::stringc() : core::stringc(meshFile.subString(dot + 1, meshFile.size()));
	extension.make_lower();
	if (extension == "psk" || extension == "psa")
		return EMeshDrawing::Library;
	if (mesh->getFrameCount() < 2)
		return EMeshDrawing::Still;
	return mesh->getMeshType() == scene::EAMT_SKINNED ? EMeshDrawing::Skinned : EMeshDrawing::Library;
}

//! The mesh a still file's node draws, or null with a log line. Some meshes of one frame answer
//! no buffers themselves, holding them in that frame only (the library's level maps did).
scene::IMesh* stillMeshOf(scene::IAnimatedMesh* mesh, const io::path& meshFile, const char* operation)
{
	scene::IMesh* still = mesh->getMeshBufferCount() == 0 ? mesh->getMesh(0) : mesh;
	if (!still)
		ryEngineLog(RY_LOG_ERROR, "CRySceneManager::%s: the mesh %s has no frame to draw", operation, meshFile.c_str());
	return still;
}

//! The engine's deformable copy of an animated skinned mesh, not posed yet; null with a log line
//! when its copies cannot be made.
CRyMorphMeshMorphMapRY* createSkinnedCopy(scene::ISceneManager* smgr, scene::IAnimatedMesh* mesh,
	const io::path& meshFile, const char* operation)
{
	CRyMorphMeshMorphMapRY* morph = new CRyMorphMeshMorphMapRY(smgr->getMeshManipulator());
	if (!morph->setupSkinned(static_cast<scene::ISkinnedMesh*>(mesh), nullptr))
	{
		// A mesh that never got its deformable copies would show nothing.
		ryEngineLog(RY_LOG_ERROR, "CRySceneManager::%s: the skinned mesh %s could not be set up", operation,
			meshFile.c_str());
		morph->drop();
		return nullptr;
	}
	return morph;
}

//! Poses a morph mesh as its node shows it when made: no morphs, the first frame. Until it is
//! posed, its copy holds the rest geometry, its rigid parts where the file wrote them (their
//! frames aside) and its skinned parts in the bind pose, and so would everything that reads the
//! node before its first step (its box and radius, emitters, triangle selectors) or the mesh
//! without a node (point clouds).
void poseAsFirstShown(IRyMorphMesh* mesh)
{
	mesh->setMorphWeights(0, nullptr, nullptr, 0.f);
}

//! A morph node on the mesh, which is posed first; the mesh's creator reference goes.
scene::ISceneNode* addMorphNode(IRyMorphMesh* mesh, scene::ISceneManager* smgr, scene::ISceneNode* parent, s32 id)
{
	poseAsFirstShown(mesh);
	scene::ISceneNode* node = new CRyMorphMeshSceneNode(mesh, parent, smgr, id);
	mesh->drop();
	return handToParent(node);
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
		return morph ? addMorphNode(morph, smgr, parent, id) : nullptr;
	}

	scene::IAnimatedMesh* mesh = smgr->getMesh(meshFile);
	if (!mesh)
		return nullptr;

	switch (drawingOf(mesh, meshFile))
	{
	case EMeshDrawing::Still:
	{
		scene::IMesh* still = stillMeshOf(mesh, meshFile, "addMeshSceneNode");
		if (!still)
			return nullptr;
		still->setHardwareMappingHint(scene::EHM_STATIC, scene::EBT_VERTEX_AND_INDEX);
		return handToParent(new CRyMeshSceneNode(still, parent, smgr, id));
	}
	case EMeshDrawing::Skinned:
	{
		CRyMorphMeshMorphMapRY* morph = createSkinnedCopy(smgr, mesh, meshFile, "addMeshSceneNode");
		return morph ? addMorphNode(morph, smgr, parent, id) : nullptr;
	}
	case EMeshDrawing::Library:
		break;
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
	// The points lie on the geometry the file's node shows when made (its first frame), not on the
	// library's buffers as they are: those of an animated skinned mesh hold the bind pose and its
	// rigid parts where the file wrote them (their frames are left to each buffer's
	// transformation), and those of any other animated mesh the frame last asked for.
	scene::IMesh* shown = nullptr;
	switch (drawingOf(mesh, meshFile))
	{
	case EMeshDrawing::Still:
		shown = stillMeshOf(mesh, meshFile, "addPointCloudSceneNode");
		if (shown)
			shown->grab();
		break;
	case EMeshDrawing::Skinned:
	{
		CRyMorphMeshMorphMapRY* morph = createSkinnedCopy(smgr, mesh, meshFile, "addPointCloudSceneNode");
		if (morph)
			poseAsFirstShown(morph);
		shown = morph;
		break;
	}
	case EMeshDrawing::Library:
		shown = mesh->getMesh(0);
		if (shown)
			shown->grab();
		break;
	}
	if (!shown)
		return nullptr;
	scene::SMesh* cloud = CRyMeshManipulator::createPointCloudMesh(shown, pointCount, shuffle);
	shown->drop();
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
