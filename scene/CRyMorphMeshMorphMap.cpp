#include "CRyMorphMeshMorphMap.h"

#include "CRyMeshRY.h"
#include "RyLog.h"
#include "RyMeshFileSpace.h"

#include <IMeshManipulator.h>
#include <ISkinnedMesh.h>
#include <SMesh.h>

using namespace irr;

CRyMorphMeshMorphMap::CRyMorphMeshMorphMap(scene::IMeshManipulator* manipulator)
	: Manipulator(manipulator), Box(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f)
{
}

CRyMorphMeshMorphMap::~CRyMorphMeshMorphMap()
{
	release();
}

void CRyMorphMeshMorphMap::release()
{
	if (MeshCopy)
		MeshCopy->drop();
	MeshCopy = nullptr;
	if (PoseCopy)
		PoseCopy->drop();
	PoseCopy = nullptr;
	if (SourceMesh)
		SourceMesh->drop();
	SourceMesh = nullptr;
	if (SkinnedMesh)
		SkinnedMesh->drop();
	SkinnedMesh = nullptr;
	if (StillPose)
		StillPose->drop();
	StillPose = nullptr;
	delete MorphData;
	MorphData = nullptr;
}

scene::IMesh* CRyMorphMeshMorphMap::drawn() const
{
	return PoseCopy ? PoseCopy : MeshCopy;
}

u32 CRyMorphMeshMorphMap::getMeshBufferCount() const
{
	return drawn() ? drawn()->getMeshBufferCount() : 0;
}

scene::IMeshBuffer* CRyMorphMeshMorphMap::getMeshBuffer(u32 nr) const
{
	return drawn() ? drawn()->getMeshBuffer(nr) : 0;
}

scene::IMeshBuffer* CRyMorphMeshMorphMap::getMeshBuffer(const video::SMaterial& material) const
{
	return drawn() ? drawn()->getMeshBuffer(material) : 0;
}

const core::aabbox3d<f32>& CRyMorphMeshMorphMap::getBoundingBox() const
{
	return Box;
}

void CRyMorphMeshMorphMap::setBoundingBox(const core::aabbox3df& box)
{
	Box = box;
}

void CRyMorphMeshMorphMap::setMaterialFlag(video::E_MATERIAL_FLAG flag, bool newvalue)
{
	if (drawn())
		drawn()->setMaterialFlag(flag, newvalue);
}

void CRyMorphMeshMorphMap::setHardwareMappingHint(scene::E_HARDWARE_MAPPING newMappingHint, scene::E_BUFFER_TYPE buffer)
{
	if (drawn())
		drawn()->setHardwareMappingHint(newMappingHint, buffer);
}

void CRyMorphMeshMorphMap::setDirty(scene::E_BUFFER_TYPE buffer)
{
	if (drawn())
		drawn()->setDirty(buffer);
}

u32 CRyMorphMeshMorphMap::getMorphCount() const
{
	return MeshCopy && MorphData ? MorphData->size() : 0;
}

u32 CRyMorphMeshMorphMap::getFrameCount() const
{
	return SkinnedMesh ? SkinnedMesh->getFrameCount() : 0;
}

bool CRyMorphMeshMorphMap::setupStatic(scene::IMesh* mesh, TRyMorphSeriesData* data)
{
	release();
	MorphData = data;
	if (!mesh || !Manipulator)
		return false;
	MeshCopy = Manipulator->createMeshCopy(mesh);
	if (!MeshCopy)
		return false;
	Box = MeshCopy->getBoundingBox();
	StillPose = ryPosedAtLoad(mesh);
	if (StillPose)
	{
		// The morphs are added where the file writes the vertices, and each morphed pose is
		// placed as the mesh's own vertices were at load.
		StillPose->grab();
		SourceMesh = ryCreateFileSpaceCopy(Manipulator, mesh);
		if (!SourceMesh)
		{
			release();
			return false;
		}
		return true;
	}
	SourceMesh = mesh;
	SourceMesh->grab();
	return true;
}

bool CRyMorphMeshMorphMap::setupSkinned(scene::ISkinnedMesh* mesh, TRyMorphSeriesData* data)
{
	// A skin that holds still was posed at load; its morphs are placed as that pose placed it.
	if (ryPosedAtLoad(mesh))
		return setupStatic(mesh, data);
	release();
	MorphData = data;
	if (!mesh || !Manipulator)
		return false;
	// On and off again: the buffers return to the rest pose, and the library skins them from now on.
	mesh->setHardwareSkinning(false);
	mesh->setHardwareSkinning(true);
	MeshCopy = Manipulator->createMeshCopy(mesh);
	PoseCopy = Manipulator->createMeshCopy(mesh);
	mesh->setHardwareSkinning(false);
	if (!MeshCopy || !PoseCopy)
	{
		release();
		return false;
	}
	Box = MeshCopy->getBoundingBox();
	SourceMesh = mesh;
	SourceMesh->grab();
	SkinnedMesh = mesh;
	SkinnedMesh->grab();
	return true;
}

void CRyMorphMeshMorphMap::placeRigidParts(scene::IMesh* pose, scene::ISkinnedMesh* skinned)
{
	// The library puts a part that hangs rigidly from a joint by the buffer's transformation,
	// which only its own node applies when drawing; the pose carries it in its vertices.
	const core::array<scene::SSkinMeshBuffer*>& buffers = skinned->getMeshBuffers();
	const u32 count = core::min_(buffers.size(), pose->getMeshBufferCount());
	for (u32 b = 0; b < count; ++b)
	{
		if (buffers[b]->Transformation.isIdentity())
			continue;
		scene::IMeshBuffer* mb = pose->getMeshBuffer(b);
		const u32 pitch = ryDeformableVertexPitch(mb->getVertexType());
		if (!pitch)
			continue;
		SRyRigidPlacementRY rigid;
		rigid.set(buffers[b]->Transformation);
		const bool tangents = mb->getVertexType() == video::EVT_TANGENTS;
		u8* d = static_cast<u8*>(mb->getVertices());
		for (u32 i = 0; i < mb->getVertexCount(); ++i, d += pitch)
		{
			video::S3DVertex& v = *reinterpret_cast<video::S3DVertex*>(d);
			rigid.place(v.Pos, v.Normal);
			if (tangents)
			{
				video::S3DVertexTangents& t = reinterpret_cast<video::S3DVertexTangents&>(v);
				rigid.placeTangents(t.Tangent, t.Binormal);
			}
		}
		mb->setDirty(scene::EBT_VERTEX);
	}
}

bool CRyMorphMeshMorphMap::copyBuffers(scene::IMesh* destination, const scene::IMesh* source)
{
	if (!rySameMeshLayout(destination, source, "CRyMorphMeshMorphMap::copyBuffers"))
		return false;
	for (u32 b = 0; b < destination->getMeshBufferCount(); ++b)
	{
		scene::IMeshBuffer* dst = destination->getMeshBuffer(b);
		const scene::IMeshBuffer* src = source->getMeshBuffer(b);
		const u32 pitch = ryDeformableVertexPitch(dst->getVertexType());
		if (!pitch)
			continue;
		const bool tangents = dst->getVertexType() == video::EVT_TANGENTS;
		u8* d = static_cast<u8*>(dst->getVertices());
		const u8* s = static_cast<const u8*>(src->getVertices());
		for (u32 i = 0; i < dst->getVertexCount(); ++i, d += pitch, s += pitch)
		{
			video::S3DVertex& dv = *reinterpret_cast<video::S3DVertex*>(d);
			const video::S3DVertex& sv = *reinterpret_cast<const video::S3DVertex*>(s);
			dv.Pos = sv.Pos;
			dv.Normal = sv.Normal;
			if (tangents)
			{
				reinterpret_cast<video::S3DVertexTangents&>(dv).Tangent = reinterpret_cast<const video::S3DVertexTangents&>(sv).Tangent;
				reinterpret_cast<video::S3DVertexTangents&>(dv).Binormal = reinterpret_cast<const video::S3DVertexTangents&>(sv).Binormal;
			}
		}
		dst->setDirty(scene::EBT_VERTEX);
	}
	return true;
}

void CRyMorphMeshMorphMap::setMorphWeights(u32 count, const u32* numbers, const f32* weights, f32 frame)
{
	if (!MeshCopy)
		return;
	if (SkinnedMesh)
	{
		const core::aabbox3df cachedBox = SkinnedMesh->getBoundingBox();
		if (!copyBuffers(SkinnedMesh, MeshCopy))
			return;
		if (MorphData)
			ryApplyMorphSeriesMorphs(MorphData, SkinnedMesh, count, numbers, weights);
		SkinnedMesh->refreshJointCache();
		SkinnedMesh->animateMesh(frame, 1.0f);
		SkinnedMesh->skinMesh();
		if (copyBuffers(PoseCopy, SkinnedMesh))
			placeRigidParts(PoseCopy, SkinnedMesh);
		PoseCopy->setDirty(scene::EBT_VERTEX);
		// The skinned mesh is the mesh cache's: it goes back to its rest geometry and rest pose,
		// which the next mesh made on it (the scene loaded again) takes as its own, and which a
		// plain node on the same file draws.
		copyBuffers(SkinnedMesh, MeshCopy);
		SkinnedMesh->refreshJointCache();
		SkinnedMesh->setBoundingBox(cachedBox);
		// The box of this mesh's own pose: the shared skinned mesh's box is the last pose
		// skinned by any mesh on it.
		Box = ryRecalculateMeshBox(PoseCopy);
		return;
	}
	if (!copyBuffers(MeshCopy, SourceMesh))
		return;
	if (MorphData)
		ryApplyMorphSeriesMorphs(MorphData, MeshCopy, count, numbers, weights);
	if (StillPose)
		StillPose->placeAsLoaded(MeshCopy);
	MeshCopy->setDirty(scene::EBT_VERTEX);
	Box = ryRecalculateMeshBox(MeshCopy);
}

IRyMorphMesh* CRyMorphMeshMorphMap::clone()
{
	CRyMorphMeshMorphMap* copy = new CRyMorphMeshMorphMap(Manipulator);
	if (MeshCopy && Manipulator)
		copy->MeshCopy = Manipulator->createMeshCopy(MeshCopy);
	copy->Box = getBoundingBox();
	if (MorphData)
		copy->MorphData = new TRyMorphSeriesData(*MorphData);
	// Without a skeleton the clone restores its rest geometry from the source mesh. A skinned
	// source holds the last pose, so the clone's source is then a copy of the rest geometry.
	if (SkinnedMesh && MeshCopy && Manipulator)
		copy->SourceMesh = Manipulator->createMeshCopy(MeshCopy);
	else if (SourceMesh)
	{
		copy->SourceMesh = SourceMesh;
		SourceMesh->grab();
	}
	copy->StillPose = StillPose;
	if (StillPose)
		StillPose->grab();
	return copy;
}
