/*
 * A per-node extension, used as a scene node animator, that keeps one record per node material,
 * created at construction. Each record holds an effect with a technique and pass, and a surface.
 * applyFull and applyShort write these into the node's SMaterial and point its MaterialExt back at
 * the record. updateMaterials may first swap a plain mesh for one with tangents when a surface or
 * effect needs them, then applies every record. Cube maps and instance data are exposed through
 * indirect texture proxies that live as long as the extension.
 */
#include "CRySceneNodeExt.h"

#include "CRyMeshManipulator.h"
#include "IRyCubeMap.h"
#include "IRyMDDMeshSceneNode.h"
#include "IRyMDDMesh.h"
#include "IRyMorphMesh.h"
#include "IRyMorphMeshSceneNode.h"
#include "IRyEffect.h"
#include "IRySurface.h"
#include "ITextureIndirect.h"
#include "RyLog.h"

#include <IAnimatedMeshSceneNode.h>
#include <IMeshManipulator.h>
#include <IMeshSceneNode.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <SMesh.h>

using namespace irr;

namespace
{
const c8* const PROXY_NAME = "tex_indirect";
// The box scale on each axis at construction, and the box position once the box is disabled.
const f32 FAR_AXIS = 1000000.f;
} // namespace

// A null node gives zero records. The three proxies are made here and dropped only in the
// destructor, and only the textures they point at change.
CRySceneNodeExt::CRySceneNodeExt(scene::ISceneNode* node) :
	Node(node), CastShadows(false), TangentMode(0), RecordCount(node ? node->getMaterialCount() : 0), CubeMap(nullptr),
	CubeMap2(nullptr), CubeMapTexture(new video::ITextureIndirect(PROXY_NAME)),
	CubeMap2Texture(new video::ITextureIndirect(PROXY_NAME)), CubeMapInfluenceLerp(0.f), CubeMapAABBEnabled(false),
	CubeMapAABBPosition(0.f, 0.f, 0.f), CubeMapAABBScale(FAR_AXIS, FAR_AXIS, FAR_AXIS), SelectionMask(0),
	InstanceCount(1), InstanceDataTexture(nullptr), InstanceDataFrames(0), InstanceDataFrameRate(0.f),
	InstanceDataStartFrame(0), InstanceDataFrameStep(0), InstanceDataIndirect(new video::ITextureIndirect(PROXY_NAME))
{
	// One fixed allocation: materials keep pointing into it for the extension's whole life.
	Materials.reset(new SRyNodeExtMaterial[RecordCount]);
	// Each record knows its node and material index, since a material reaches it only through
	// MaterialExt.
	for (u32 i = 0; i < RecordCount; ++i)
	{
		Materials[i].Node = node;
		Materials[i].MaterialIndex = i;
	}
}

CRySceneNodeExt::~CRySceneNodeExt()
{
	// Effects go first, resetting materials to solid. The surfaces are then dropped, with
	// applyFull relinking each bare record.
	removeAllMaterialEffects();
	for (u32 i = 0; i < RecordCount; ++i)
	{
		if (Materials[i].Surface)
		{
			Materials[i].Surface->drop();
			Materials[i].Surface = nullptr;
			applyFull(i);
		}
	}
	// A material still pointing here would dangle once the records go.
	for (u32 i = 0; i < RecordCount; ++i)
	{
		video::SMaterial* material = nodeMaterial(i);
		if (material && material->MaterialExt == &Materials[i])
			material->MaterialExt = nullptr;
	}
	Materials.reset();
	RecordCount = 0;
	if (CubeMap)
		CubeMap->drop();
	if (CubeMap2)
		CubeMap2->drop();
	CubeMapTexture->drop();
	CubeMap2Texture->drop();
	removeInstanceData();
	InstanceDataIndirect->drop();
}

video::SMaterial* CRySceneNodeExt::nodeMaterial(u32 i) const
{
	// The node's count is checked as well as RecordCount, since the two need not match.
	if (!Node || i >= RecordCount || i >= Node->getMaterialCount())
		return nullptr;
	return &Node->getMaterial(i);
}

IRyEffect* CRySceneNodeExt::getMaterialEffect(u32 i) const
{
	return hasRecord(i) ? Materials[i].OwnedEffect : nullptr;
}

void CRySceneNodeExt::setMaterialEffect(u32 i, IRyEffect* effect, u32 technique, u32 pass)
{
	if (!hasRecord(i))
		return;
	// Grab first: the new effect may be the one the record holds now.
	if (effect)
		effect->grab();
	if (Materials[i].OwnedEffect)
		removeMaterialEffect(i);
	SRyNodeExtMaterial& record = Materials[i];
	record.OwnedEffect = effect;
	record.Effect = effect;
	record.Technique = technique;
	record.Pass = pass;
	applyFull(i);
}

void CRySceneNodeExt::setMaterialTechniquePass(u32 i, u32 technique, u32 pass)
{
	// Without an effect this is a no-op. applyShort reuses the saved pass textures, since neither
	// effect nor surface changed.
	if (!hasRecord(i) || !Materials[i].OwnedEffect)
		return;
	Materials[i].Technique = technique;
	Materials[i].Pass = pass;
	applyShort(i);
}

void CRySceneNodeExt::setMaterialTechnique(u32 i, u32 technique)
{
	if (hasRecord(i) && Materials[i].OwnedEffect)
		setMaterialTechniquePass(i, technique, Materials[i].Pass);
}

void CRySceneNodeExt::setMaterialPass(u32 i, u32 pass)
{
	if (hasRecord(i) && Materials[i].OwnedEffect)
		setMaterialTechniquePass(i, Materials[i].Technique, pass);
}

void CRySceneNodeExt::removeMaterialEffect(u32 i)
{
	if (!hasRecord(i))
		return;
	SRyNodeExtMaterial& record = Materials[i];
	if (record.OwnedEffect)
		record.OwnedEffect->drop();
	record.OwnedEffect = nullptr;
	record.Effect = nullptr;
	record.Technique = 0;
	record.Pass = 0;
	record.SavedTechniques.clear();
	// The material falls back to solid with zeroed parameters. A surface that is still set is put
	// back on by applyFull.
	if (video::SMaterial* material = nodeMaterial(i))
	{
		material->MaterialType = video::EMT_SOLID;
		material->MaterialTypeParam = 0.f;
		material->MaterialTypeParam2 = 0.f;
	}
	applyFull(i);
}

void CRySceneNodeExt::removeAllMaterialEffects()
{
	for (u32 i = 0; i < RecordCount; ++i)
		removeMaterialEffect(i);
}

IRySurface* CRySceneNodeExt::getMaterialSurface(u32 i) const
{
	return hasRecord(i) ? Materials[i].Surface : nullptr;
}

void CRySceneNodeExt::setMaterialSurface(u32 i, IRySurface* surface)
{
	// A null surface is ignored; removeMaterialSurface is the way to clear one.
	if (!hasRecord(i) || !surface)
		return;
	surface->grab();
	if (Materials[i].Surface)
		Materials[i].Surface->drop();
	Materials[i].Surface = surface;
	applyFull(i);
}

void CRySceneNodeExt::removeMaterialSurface(u32 i)
{
	if (!hasRecord(i) || !Materials[i].Surface)
		return;
	Materials[i].Surface->drop();
	Materials[i].Surface = nullptr;
	applyFull(i);
}

void CRySceneNodeExt::removeAllMaterialSurfaces()
{
	for (u32 i = 0; i < RecordCount; ++i)
		removeMaterialSurface(i);
}

// Only the two engine-library mesh nodes and the morph and MDD nodes have a mesh here; any other
// type gives null.
scene::IMesh* CRySceneNodeExt::getNodeMesh(scene::ISceneNode* node)
{
	if (!node)
		return nullptr;
	switch (u32(node->getType()))
	{
	case scene::ESNT_MESH:
		return static_cast<scene::IMeshSceneNode*>(node)->getMesh();
	case scene::ESNT_ANIMATED_MESH:
		return static_cast<scene::IAnimatedMeshSceneNode*>(node)->getMesh();
	case RY_ESNT_MORPH_MESH:
		return static_cast<IRyMorphMeshSceneNode*>(node)->getMorphMesh();
	case RY_ESNT_MDD_MESH:
		return static_cast<IRyMDDMeshSceneNode*>(node)->getMDDMesh();
	default:
		return nullptr;
	}
}

bool CRySceneNodeExt::hasMeshBufferVertexFlags()
{
	scene::IMesh* mesh = getNodeMesh(Node);
	if (!mesh)
		return false;
	for (u32 j = 0; j < mesh->getMeshBufferCount(); ++j)
	{
		scene::IMeshBuffer* buffer = mesh->getMeshBuffer(j);
		// The result is passed to the tangent mesh builder in updateMaterials.
		if (buffer && buffer->getMaterialUVChannels() != 0)
			return true;
	}
	return false;
}

bool CRySceneNodeExt::getMeshBufferVertexFlags(u32 buffer, u32& uvs, u32& uvChannels)
{
	scene::IMesh* mesh = getNodeMesh(Node);
	// On false, uvs and uvChannels are left untouched.
	if (!mesh || buffer >= mesh->getMeshBufferCount() || !mesh->getMeshBuffer(buffer))
		return false;
	uvs = mesh->getMeshBuffer(buffer)->getMaterialUVs();
	uvChannels = mesh->getMeshBuffer(buffer)->getMaterialUVChannels();
	return true;
}

bool CRySceneNodeExt::needTangents()
{
	// Only plain mesh nodes qualify, and a null or unindexed buffer rules the whole mesh out.
	// TangentMode 1 forces no and 2 forces yes; any other value asks the records.
	if (!Node || u32(Node->getType()) != scene::ESNT_MESH)
		return false;
	scene::IMesh* mesh = getNodeMesh(Node);
	if (!mesh)
		return false;
	for (u32 j = 0; j < mesh->getMeshBufferCount(); ++j)
	{
		scene::IMeshBuffer* buffer = mesh->getMeshBuffer(j);
		if (!buffer || buffer->getIndexCount() == 0)
			return false;
	}
	if (TangentMode == 1)
		return false;
	if (TangentMode == 2)
		return true;
	bool need = false;
	// Buffer j is matched to record j, not to the buffer's own material.
	for (u32 j = 0; j < mesh->getMeshBufferCount(); ++j)
	{
		if (j == Node->getMaterialCount())
			ryEngineLog(RY_LOG_WARN,
				"CRySceneNodeExt::needTangents : Warning, the mesh buffer %d is not pointing to any material of the node",
				j);
		else if (j >= RecordCount)
			ryEngineLog(RY_LOG_WARN,
				"CRySceneNodeExt::needTangents : Warning, the mesh buffer %d use a material index out of bound", j);
		else if ((Materials[j].Surface && Materials[j].Surface->needTangents())
			|| (Materials[j].OwnedEffect && Materials[j].OwnedEffect->needsTangents()))
			need = true;
	}
	return need;
}

bool CRySceneNodeExt::updateMaterials()
{
	scene::IMesh* mesh = getNodeMesh(Node);
	// A mesh whose first buffer already has tangents is not converted again.
	if (mesh && u32(Node->getType()) == scene::ESNT_MESH && mesh->getMeshBufferCount() > 0 && mesh->getMeshBuffer(0)
		&& mesh->getMeshBuffer(0)->getVertexType() != video::EVT_TANGENTS && needTangents())
	{
		scene::ISceneManager* manager = Node->getSceneManager();
		scene::IMesh* tangents = manager
			? CRyMeshManipulator::createMeshWithTangents(manager->getMeshManipulator(), mesh, hasMeshBufferVertexFlags())
			: nullptr;
		// false only when a conversion was needed and failed; the records are then not reapplied.
		if (!tangents)
			return false;
		static_cast<scene::IMeshSceneNode*>(Node)->setMesh(tangents);
		tangents->drop();
		tangents->setHardwareMappingHint(scene::EHM_STATIC, scene::EBT_VERTEX_AND_INDEX);
	}
	for (u32 i = 0; i < RecordCount; ++i)
		applyFull(i);
	return true;
}

s32 CRySceneNodeExt::getMaterialTechniqueById(u32 i, u32 id)
{
	// -1 when the record has no effect.
	if (!hasRecord(i) || !Materials[i].OwnedEffect)
		return -1;
	return Materials[i].OwnedEffect->getTechniqueById(id);
}

void CRySceneNodeExt::saveMaterialEffects(core::array<SRyNodeExtSavedEffect>& saved)
{
	// References held by the array's earlier contents are released first, so saving into the same
	// array repeatedly keeps counts balanced.
	for (u32 i = 0; i < saved.size(); ++i)
		if (saved[i].Effect)
			saved[i].Effect->drop();
	saved.set_used(0);
	for (u32 i = 0; i < RecordCount; ++i)
	{
		SRyNodeExtSavedEffect entry;
		entry.Effect = Materials[i].OwnedEffect;
		entry.Technique = Materials[i].Technique;
		entry.Pass = Materials[i].Pass;
		// An effect entry holds its own reference until the next save into this array. A material
		// without an effect is copied whole instead.
		if (entry.Effect)
			entry.Effect->grab();
		else if (const video::SMaterial* material = nodeMaterial(i))
		{
			entry.HasMaterial = true;
			entry.Material = *material;
		}
		saved.push_back(entry);
	}
}

void CRySceneNodeExt::restoreMaterialEffects(const core::array<SRyNodeExtSavedEffect>& saved)
{
	// Only the first min(saved.size(), RecordCount) records are restored. The references in saved
	// stay with the array.
	for (u32 i = 0; i < saved.size() && i < RecordCount; ++i)
	{
		const SRyNodeExtSavedEffect& entry = saved[i];
		if (entry.Effect != Materials[i].OwnedEffect)
		{
			setMaterialEffect(i, entry.Effect, entry.Technique, entry.Pass);
			video::SMaterial* material = nodeMaterial(i);
			// The copied material carries the MaterialExt it had when saved, so it is pointed back
			// at this record.
			if (!entry.Effect && entry.HasMaterial && material)
			{
				*material = entry.Material;
				material->MaterialExt = &Materials[i];
			}
		}
		else if (entry.Effect && (entry.Technique != Materials[i].Technique || entry.Pass != Materials[i].Pass))
			setMaterialTechniquePass(i, entry.Technique, entry.Pass);
	}
}

// Grab before drop, so setting the same cube map again keeps it alive. A null map also clears the
// proxy's texture.
void CRySceneNodeExt::setCubeMapOf(IRyCubeMap*& slot, video::ITextureIndirect* proxy, IRyCubeMap* cubeMap)
{
	if (cubeMap)
		cubeMap->grab();
	if (slot)
		slot->drop();
	slot = cubeMap;
	proxy->setTexture(cubeMap ? cubeMap->getTexture() : nullptr);
}

void CRySceneNodeExt::setCubeMap(IRyCubeMap* cubeMap)
{
	setCubeMapOf(CubeMap, CubeMapTexture, cubeMap);
}

void CRySceneNodeExt::setCubeMap2(IRyCubeMap* cubeMap)
{
	setCubeMapOf(CubeMap2, CubeMap2Texture, cubeMap);
}

void CRySceneNodeExt::setCubeMapAABBEnabled(bool enabled)
{
	// Disabling moves the box position out to FAR_AXIS on each axis. Enabling leaves the position
	// as it is until setCubeMapAABB.
	if (CubeMapAABBEnabled && !enabled)
		CubeMapAABBPosition.set(FAR_AXIS, FAR_AXIS, FAR_AXIS);
	CubeMapAABBEnabled = enabled;
}

void CRySceneNodeExt::setCubeMapAABB(const core::vector3df& position, const core::vector3df& scale)
{
	CubeMapAABBPosition = position;
	CubeMapAABBScale = scale;
}

u32 CRySceneNodeExt::setSelectionMask(u32 mask)
{
	// The previous mask is returned so a caller can put it back.
	const u32 previous = SelectionMask;
	SelectionMask = mask;
	return previous;
}

void CRySceneNodeExt::removeInstanceData()
{
	if (InstanceDataTexture)
	{
		const s32 references = InstanceDataTexture->getReferenceCount();
		scene::ISceneManager* manager = Node ? Node->getSceneManager() : nullptr;
		video::IVideoDriver* driver = manager ? manager->getVideoDriver() : nullptr;
		// The texture is removed from the driver only when its count is exactly 1 and a driver is
		// reachable; otherwise a warning is logged and the texture is left alone. The fields below
		// are reset either way.
		if (references == 1 && driver)
			driver->removeTexture(InstanceDataTexture);
		else
			ryEngineLog(RY_LOG_WARN, "Cannot remove texture of instance data still references %d on it!\n", references);
	}
	InstanceDataIndirect->setTexture(nullptr);
	InstanceCount = 1;
	InstanceDataTexture = nullptr;
	InstanceDataFrames = 0;
	InstanceDataFrameRate = 0.f;
	InstanceDataStartFrame = 0;
	InstanceDataFrameStep = 0;
}

void CRySceneNodeExt::setInstanceData(video::ITexture* texture, u32 instanceCount, u32 frames, f32 frameRate,
	u32 startFrame, u32 frameStep)
{
	// No reference is taken on the texture here.
	InstanceDataTexture = texture;
	InstanceCount = instanceCount;
	InstanceDataFrames = frames;
	InstanceDataFrameRate = frameRate;
	InstanceDataStartFrame = startFrame;
	InstanceDataFrameStep = frameStep;
	InstanceDataIndirect->setTexture(texture);
}

f32 CRySceneNodeExt::getInstanceDataFps() const
{
	// Example: a rate of 30 with a step of 2 gives 15. A step of 0 gives 0.
	return InstanceDataFrameStep == 0 ? 0.f : InstanceDataFrameRate / f32(InstanceDataFrameStep);
}

f32 CRySceneNodeExt::getInstanceDataStartTime() const
{
	// Example: start frame 60 at a rate of 30 gives 2. A rate of 0 gives 0.
	return InstanceDataFrameRate == 0.f ? 0.f : f32(InstanceDataStartFrame) / InstanceDataFrameRate;
}

void CRySceneNodeExt::applyFull(u32 i)
{
	SRyNodeExtMaterial& record = Materials[i];
	video::SMaterial* material = nodeMaterial(i);
	if (!material)
		return;
	// Order matters: the effect's pass material overrides what the surface set, and the surface's
	// per-pass textures are laid over that again.
	if (record.Surface)
		record.Surface->applyToMaterial(*material);
	if (record.OwnedEffect)
		record.OwnedEffect->getPassMaterial(record.Technique, record.Pass, *material, false);
	material->MaterialExt = &record;
	if (record.OwnedEffect && record.Surface)
	{
		rebuildSavedPasses(record);
		copyPassTextures(record, *material);
		record.Surface->fillTextureLayer(*material);
	}
}

// Unlike applyFull, this does not reapply the surface or rebuild SavedTechniques; it copies from
// the cached passes.
void CRySceneNodeExt::applyShort(u32 i)
{
	SRyNodeExtMaterial& record = Materials[i];
	video::SMaterial* material = nodeMaterial(i);
	if (!material)
		return;
	if (record.OwnedEffect)
		record.OwnedEffect->getPassMaterial(record.Technique, record.Pass, *material, false);
	material->MaterialExt = &record;
	if (record.Surface)
	{
		copyPassTextures(record, *material);
		record.Surface->fillTextureLayer(*material);
	}
}

void CRySceneNodeExt::rebuildSavedPasses(SRyNodeExtMaterial& record)
{
	record.SavedTechniques.clear();
	SRyEffectDesc effectDesc;
	if (!record.OwnedEffect->getEffectDesc(&effectDesc))
		return;
	// A saved technique is pushed even when its description fails, with no passes, so entry t
	// always matches effect technique t.
	for (u32 t = 0; t < effectDesc.TechniqueCount; ++t)
	{
		SRyNodeExtSavedMatTechnique technique;
		SRyTechniqueDesc techniqueDesc;
		if (record.OwnedEffect->getTechniqueDesc(record.OwnedEffect->getTechnique(t), &techniqueDesc))
		{
			for (u32 p = 0; p < techniqueDesc.PassCount; ++p)
			{
				SRyNodeExtSavedMatPass pass;
				// Each pass starts with no textures, so only the layers the surface sets are
				// copied later.
				for (u32 layer = 0; layer < video::MATERIAL_MAX_TEXTURES; ++layer)
					pass.Material.TextureLayer[layer].Texture = nullptr;
				record.Surface->setEffectTextureOnMaterial(pass.Material, record.OwnedEffect, t, p);
				technique.Passes.push_back(pass);
			}
		}
		record.SavedTechniques.push_back(technique);
	}
}

void CRySceneNodeExt::copyPassTextures(const SRyNodeExtMaterial& record, video::SMaterial& material)
{
	// A technique or pass outside the saved table copies nothing.
	if (record.Technique >= record.SavedTechniques.size()
		|| record.Pass >= record.SavedTechniques[record.Technique].Passes.size())
		return;
	const video::SMaterial& saved = record.SavedTechniques[record.Technique].Passes[record.Pass].Material;
	for (u32 layer = 0; layer < video::MATERIAL_MAX_TEXTURES; ++layer)
	{
		// Null layers are skipped, so the textures from the effect's pass stay in place.
		if (saved.TextureLayer[layer].Texture)
		{
			material.TextureLayer[layer].Texture = saved.TextureLayer[layer].Texture;
			material.TextureLayer[layer].SRGB = saved.TextureLayer[layer].SRGB;
		}
	}
	for (u32 layer = 0; layer < video::MATERIAL_MAX_TEXTURES_VERTEX; ++layer)
	{
		if (saved.TextureLayerVertex[layer].Texture)
		{
			material.TextureLayerVertex[layer].Texture = saved.TextureLayerVertex[layer].Texture;
			material.TextureLayerVertex[layer].SRGB = saved.TextureLayerVertex[layer].SRGB;
		}
	}
}

// Relinks every material that exists to its record, for when the node's materials were replaced.
void CRySceneNodeExt::pointMaterialsAtRecords()
{
	for (u32 i = 0; i < RecordCount; ++i)
		if (video::SMaterial* material = nodeMaterial(i))
			material->MaterialExt = &Materials[i];
}

scene::ISceneNodeAnimator* CRySceneNodeExt::createClone(scene::ISceneNode* node, scene::ISceneManager*)
{
	CRySceneNodeExt* copy = new CRySceneNodeExt(node);
	// Only the records both nodes have are copied.
	const u32 shared = core::min_(RecordCount, copy->RecordCount);
	for (u32 i = 0; i < shared; ++i)
	{
		if (Materials[i].Surface)
		{
			// The copy gets its own surface clone: setMaterialSurface grabs it, and drop releases
			// the reference from clone.
			IRySurface* surface = Materials[i].Surface->clone();
			copy->setMaterialSurface(i, surface);
			if (surface)
				surface->drop();
		}
		if (Materials[i].OwnedEffect)
		{
			// The effect is shared, not cloned. Technique and pass are written directly and
			// applied by updateMaterials below.
			copy->setMaterialEffect(i, Materials[i].OwnedEffect, 0, 0);
			copy->Materials[i].Technique = Materials[i].Technique;
			copy->Materials[i].Pass = Materials[i].Pass;
		}
	}
	if (!copy->updateMaterials())
	{
		// A failed tangent conversion discards the copy and returns null.
		copy->drop();
		return nullptr;
	}
	return copy;
}
