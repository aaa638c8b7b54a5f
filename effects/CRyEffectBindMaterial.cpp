/*
 * Sends the size and mip count of a texture in the material being drawn. getBindFunction parses
 * "Texture[n].Size" or "Texture[n].NumMips", checks n against the layer count of the constant's
 * stage, and stores n in the bind data. onSetMaterial keeps a pointer to the current material. The
 * setters read layer n through texture() and send zeros when no material or no texture is there.
 */
#include "CRyEffectBindMaterial.h"

#include "RyEffectBindParse.h"
#include "RyEffectBindSend.h"

#include <ITexture.h>
#include <SMaterial.h>

#include <cstring>
#include <string>

using namespace irr;

CRyEffectBindMaterial::CRyEffectBindMaterial(IrrlichtDevice* device) : Device(device), Material(nullptr)
{
}

bool CRyEffectBindMaterial::onSetMaterial(const video::SMaterial& material, const SRyNodeExtMaterial*, s32)
{
	Material = &material;
	return true;
}

RyEffectBindFunction CRyEffectBindMaterial::getBindFunction(const SRyFxConstBind& constant, u8* bindData)
{
	if (!ryHasSemantic(constant) || std::strncmp(constant.Semantic, "Texture", 7) != 0)
		return nullptr;
	s32 index = 0;
	std::string member;
	if (!ryReadIndexedMember(constant.Semantic, "Texture", &index, &member))
		return nullptr;
	// Layers outside the stage's own would be read outside the material.
	const u32 layers = ryIsVertexStage(constant) ? video::MATERIAL_MAX_TEXTURES_VERTEX : video::MATERIAL_MAX_TEXTURES;
	// A negative or too-large index is declined here, so texture() can index the layer arrays
	// without its own bound check.
	if (index < 0 || u32(index) >= layers)
		return nullptr;
	std::memcpy(bindData, &index, sizeof(index));
	if (member == "Size")
		return ryBindFunction(&CRyEffectBindMaterial::setSize);
	if (member == "NumMips")
		return ryBindFunction(&CRyEffectBindMaterial::setMipCount);
	return nullptr;
}

video::ITexture* CRyEffectBindMaterial::texture(const SRyFxConstBind& constant, const u8* bindData) const
{
	if (!Material)
		return nullptr;
	s32 index;
	std::memcpy(&index, bindData, sizeof(index));
	// The stage picks the array, matching the layer count that getBindFunction checked against.
	return ryIsVertexStage(constant) ? Material->TextureLayerVertex[index].Texture : Material->TextureLayer[index].Texture;
}

void CRyEffectBindMaterial::setSize(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8* bindData)
{
	video::ITexture* found = texture(constant, bindData);
	f32 size[2] = { 0.0f, 0.0f };
	if (found)
	{
		size[0] = f32(found->getSize().Width);
		size[1] = f32(found->getSize().Height);
	}
	rySendByName(services, constant, constant.Name, size, 2);
}

void CRyEffectBindMaterial::setMipCount(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8* bindData)
{
	video::ITexture* found = texture(constant, bindData);
	u32 levels = 0;
	if (found)
		for (u32 side = core::max_(found->getSize().Width, found->getSize().Height); side >= 1; side /= 2)
			++levels;
	const f32 value = f32(levels);
	rySendByName(services, constant, constant.Name, &value, 1);
}
