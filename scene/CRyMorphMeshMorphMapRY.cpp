#include "CRyMorphMeshMorphMapRY.h"

#include "RyLog.h"
#include "RyMeshFileSpace.h"

#include <IMeshManipulator.h>
#include <ISkinnedMesh.h>
#include <SMesh.h>

using namespace irr;

namespace
{

bool hasTangentBuffer(const scene::IMesh* mesh)
{
	for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
		if (mesh->getMeshBuffer(b)->getVertexType() == video::EVT_TANGENTS)
			return true;
	return false;
}

} // namespace

CRyMorphMeshMorphMapRY::CRyMorphMeshMorphMapRY(scene::IMeshManipulator* manipulator)
	: Manipulator(manipulator), Box(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f)
{
}

CRyMorphMeshMorphMapRY::~CRyMorphMeshMorphMapRY()
{
	release();
}

void CRyMorphMeshMorphMapRY::release()
{
	if (MeshCopy)
		MeshCopy->drop();
	MeshCopy = nullptr;
	if (SkinnedMesh)
		SkinnedMesh->drop();
	SkinnedMesh = nullptr;
	if (StillPose)
		StillPose->drop();
	StillPose = nullptr;
	Rest.Buffers.clear();
	Deform.Buffers.clear();
	Deform.JointMatrices.free();
	Deform.JointCount = 0;
	delete MorphData;
	MorphData = nullptr;
}

u32 CRyMorphMeshMorphMapRY::getMeshBufferCount() const
{
	return MeshCopy ? MeshCopy->getMeshBufferCount() : 0;
}

scene::IMeshBuffer* CRyMorphMeshMorphMapRY::getMeshBuffer(u32 nr) const
{
	return MeshCopy ? MeshCopy->getMeshBuffer(nr) : 0;
}

scene::IMeshBuffer* CRyMorphMeshMorphMapRY::getMeshBuffer(const video::SMaterial& material) const
{
	return MeshCopy ? MeshCopy->getMeshBuffer(material) : 0;
}

const core::aabbox3d<f32>& CRyMorphMeshMorphMapRY::getBoundingBox() const
{
	return Box;
}

void CRyMorphMeshMorphMapRY::setBoundingBox(const core::aabbox3df& box)
{
	Box = box;
}

void CRyMorphMeshMorphMapRY::setMaterialFlag(video::E_MATERIAL_FLAG flag, bool newvalue)
{
	if (MeshCopy)
		MeshCopy->setMaterialFlag(flag, newvalue);
}

void CRyMorphMeshMorphMapRY::setHardwareMappingHint(scene::E_HARDWARE_MAPPING newMappingHint, scene::E_BUFFER_TYPE buffer)
{
	if (MeshCopy)
		MeshCopy->setHardwareMappingHint(newMappingHint, buffer);
}

void CRyMorphMeshMorphMapRY::setDirty(scene::E_BUFFER_TYPE buffer)
{
	if (MeshCopy)
		MeshCopy->setDirty(buffer);
}

u32 CRyMorphMeshMorphMapRY::getMorphCount() const
{
	return MeshCopy && MorphData ? MorphData->size() : 0;
}

u32 CRyMorphMeshMorphMapRY::getFrameCount() const
{
	return SkinnedMesh ? SkinnedMesh->getFrameCount() : 0;
}

bool CRyMorphMeshMorphMapRY::setupStatic(scene::IMesh* mesh, TRyMorphMapData* data)
{
	release();
	MorphData = data;
	if (!mesh || !Manipulator)
		return false;
	// The copies this class deforms first: their allocations are checked, the library's copy
	// would not survive a mesh too large for memory.
	if (!Rest.createBuffers(mesh) || !Deform.createBuffers(mesh))
	{
		release();
		return false;
	}
	MeshCopy = Manipulator->createMeshCopy(mesh);
	if (!MeshCopy)
		return false;
	Box = MeshCopy->getBoundingBox();
	if (const scene::ISkinnedMesh* posed = ryPosedAtLoad(mesh))
	{
		// The morphs are written where the file writes the vertices: the rest copy holds those,
		// and each morphed pose is placed as the mesh's own vertices were at load.
		StillPose = posed;
		StillPose->grab();
		StillPose->copyFileVertices(MeshCopy);
		const bool rest = Rest.createBuffers(MeshCopy);
		StillPose->placeAsLoaded(MeshCopy);
		if (!rest)
		{
			release();
			return false;
		}
	}
	return true;
}

bool CRyMorphMeshMorphMapRY::setupSkinned(scene::ISkinnedMesh* mesh, TRyMorphMapData* data)
{
	// A skin that holds still was posed at load; its morphs are placed as that pose placed it.
	if (ryPosedAtLoad(mesh))
		return setupStatic(mesh, data);
	release();
	MorphData = data;
	if (!mesh || !Manipulator)
		return false;
	// Switching hardware skinning on puts the buffers back into the rest pose; left on, the
	// library only computes the joint matrices and this class poses the vertices.
	mesh->setHardwareSkinning(false);
	mesh->setHardwareSkinning(true);
	if (!Rest.createBuffers(mesh) || !Deform.create(mesh))
	{
		release();
		return false;
	}
	MeshCopy = Manipulator->createMeshCopy(mesh);
	if (!MeshCopy)
		return false;
	Box = MeshCopy->getBoundingBox();
	SkinnedMesh = mesh;
	SkinnedMesh->grab();
	return true;
}

void CRyMorphMeshMorphMapRY::setMorphWeights(u32 count, const u32* numbers, const f32* weights, f32 frame)
{
	if (!MeshCopy)
		return;
	Deform.resetFromStatic(Rest);
	if (MorphData)
		ryApplyMorphMapMorphs(MorphData, Deform, count, numbers, weights);
	if (SkinnedMesh)
	{
		// Another mesh on the same cached skinned mesh may have animated it to another frame
		// since; animating is cheap next to posing the vertices.
		SkinnedMesh->animateMesh(frame, 1.0f);
		SkinnedMesh->skinMesh();
		Deform.updateJointMatrices(SkinnedMesh);
		// The box of the pose drawn: the skinned mesh's own stays in its rest pose.
		Deform.skinMesh(MeshCopy, &Box);
	}
	else if (StillPose)
	{
		// Tangents and binormals, which the morphs leave alone, go back to the file's as well
		// before the whole vertex is placed.
		if (hasTangentBuffer(MeshCopy))
			StillPose->copyFileVertices(MeshCopy);
		Deform.copyToMesh(MeshCopy);
		StillPose->placeAsLoaded(MeshCopy);
		Box = ryRecalculateMeshBox(MeshCopy);
	}
	else
		Deform.copyToMesh(MeshCopy, &Box);
	MeshCopy->setDirty(scene::EBT_VERTEX);
}

IRyMorphMesh* CRyMorphMeshMorphMapRY::clone()
{
	CRyMorphMeshMorphMapRY* copy = new CRyMorphMeshMorphMapRY(Manipulator);
	if (MeshCopy && Manipulator)
		copy->MeshCopy = Manipulator->createMeshCopy(MeshCopy);
	copy->Box = getBoundingBox();
	if (MorphData)
		copy->MorphData = new TRyMorphMapData(*MorphData);
	copy->Rest = Rest;
	copy->Deform = Deform;
	copy->StillPose = StillPose;
	if (StillPose)
		StillPose->grab();
	return copy;
}
