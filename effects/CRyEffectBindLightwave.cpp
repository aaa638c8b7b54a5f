/*
 * Binds the LightWave surface data of the node being drawn to effect constants. Both binds find
 * the surface through the node extension in onSetMaterial. They log and return false when a link
 * is missing or the surface type differs. Each keeps a pointer (Surface or Settings) that its
 * setters read until the next onSetMaterial, and the setters do nothing while it is null. In
 * transparent passes onSetMaterial also writes the driver extension's separate blend colour alpha
 * from the surface. CRyEffectBindLightwave resolves "LW_" channel semantics to an index kept in
 * the bind data, while CRyEffectBindLightwaveHV maps "LWHV_" semantics through a fixed table.
 */
#include "CRyEffectBindLightwave.h"

#include "IRySceneNodeExt.h"
#include "IRySurface.h"
#include "IRyVideoDriverExt.h"
#include "RyEffectBindSend.h"
#include "RyEffectRynoTables.h"
#include "SRyEffectRecords.h"
#include "RyLog.h"
#include "SRyNodeExtMaterial.h"

#include <ISceneManager.h>
#include <ITexture.h>
#include <IrrlichtDevice.h>

#include <cmath>
#include <cstring>
#include <string>

using namespace irr;

namespace
{
// Reads the channel index that getBindFunction stored. memcpy reads it without assuming the bind
// data is aligned for a u32.
u32 readChannel(const u8* bindData)
{
	u32 channel;
	std::memcpy(&channel, bindData, sizeof(channel));
	return channel;
}

// A missing device or scene manager counts as not transparent, so no blend alpha is written.
bool inTransparentPass(IrrlichtDevice* device)
{
	scene::ISceneManager* scene = device ? device->getSceneManager() : nullptr;
	if (!scene)
		return false;
	const scene::E_SCENE_NODE_RENDER_PASS pass = scene->getSceneNodeRenderPass();
	return pass == scene::ESNRP_TRANSPARENT || pass == scene::ESNRP_TRANSPARENT_EFFECT;
}

//! The blend colour's alpha from a value clamped to 0..1.
void setBlendAlpha(IRyVideoDriverExt* ext, f32 value)
{
	if (!ext)
		return;
	// A value of 0.5 gives s32(127.5) = 127 as alpha, with zero colour. Values below 0 or above 1
	// give 0 or 255.
	const f32 clamped = value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
	ext->setSeparateAlphaBlendColor(video::SColor(u32(s32(clamped * 255.0f)), 0, 0, 0));
}

//! The surface of the record's material, checked as the binds check it; null after logging.
IRySurface* findSurface(const c8* bind, const SRyNodeExtMaterial* ext, u32 type, const c8* typeName)
{
	// Each failure logs the bind's name, so the message tells which bind lacked the node, the
	// extension or the surface.
	if (!ext || !ext->Node)
	{
		ryEngineLog(RY_LOG_ERROR, "%s::onSetMaterial : Missing matExt->Node", bind);
		return nullptr;
	}
	IRySceneNodeExt* nodeExt = ryGetSceneNodeExt(ext->Node);
	if (!nodeExt)
	{
		ryEngineLog(RY_LOG_ERROR, "%s::onSetMaterial : Missing IRySceneNodeExt", bind);
		return nullptr;
	}
	IRySurface* surface = nodeExt->getMaterialSurface(ext->MaterialIndex);
	if (!surface)
	{
		ryEngineLog(RY_LOG_ERROR, "%s::onSetMaterial : Missing Surface at index %d", bind, int(ext->MaterialIndex));
		return nullptr;
	}
	// This type check is what makes the callers' static_cast to the LightWave surface types valid.
	if (surface->getType() != type)
	{
		ryEngineLog(RY_LOG_ERROR, "%s::onSetMaterial : Unexpected Surface type != %s at index %d", bind, typeName,
			int(ext->MaterialIndex));
		return nullptr;
	}
	return surface;
}
}

const c8* ryGetLightwaveChannelName(u32 channel)
{
	// An index past the table gives an empty string rather than a read outside it.
	return channel < RY_SURFACE_CHANNEL_COUNT ? RY_SURFACE_CHANNELS[channel] : "";
}

s32 ryGetLightwaveChannelIndex(const c8* text)
{
	// Null text, or text without the prefix, gives -1. Otherwise the part after "LW_" must match a
	// table name exactly.
	if (!text || std::strncmp(text, "LW_", 3) != 0)
		return -1;
	for (u32 i = 0; i < RY_SURFACE_CHANNEL_COUNT; ++i)
		if (!std::strcmp(text + 3, RY_SURFACE_CHANNELS[i]))
			return s32(i);
	return -1;
}

CRyEffectBindLightwave::CRyEffectBindLightwave(IrrlichtDevice* device, IRyVideoDriverExt* ext) :
	Device(device), Ext(ext), Surface(nullptr)
{
}

bool CRyEffectBindLightwave::onSetMaterial(const video::SMaterial&, const SRyNodeExtMaterial* ext, s32)
{
	// The result is stored even when null, so a failed draw leaves every setter inert instead of
	// reading the previous node's surface.
	Surface = static_cast<IRySurfaceLightwave*>(
		findSurface("CRyEffectBindLightwave", ext, ERYST_LIGHTWAVE, "ERYST_LIGHTWAVE"));
	if (!Surface)
		return false;
	if (inTransparentPass(Device))
		setBlendAlpha(Ext, Surface->getChannelFloat(RY_LW_CHANNEL_GLOW_VALUE));
	return true;
}

RyEffectBindFunction CRyEffectBindLightwave::getBindFunction(const SRyFxConstBind& constant, u8* bindData)
{
	if (!ryHasSemantic(constant))
		return nullptr;
	// A channel name takes precedence over the two computed semantics below, which are reached
	// only when the text after "LW_" names no channel.
	const s32 channel = ryGetLightwaveChannelIndex(constant.Semantic);
	if (channel >= 0)
	{
		const u32 index = u32(channel);
		// The channel index reaches the setter through the bind data, where readChannel reads it
		// back.
		std::memcpy(bindData, &index, sizeof(index));
		switch (constant.ParameterType)
		{
		// Bool and int channels share setInt and are both sent as one float. Parameter types not
		// listed here are declined.
		case ERY_PARAM_BOOL:
		case ERY_PARAM_INT: return ryBindFunction(&CRyEffectBindLightwave::setInt);
		case ERY_PARAM_FLOAT: return ryBindFunction(&CRyEffectBindLightwave::setFloat);
		case ERY_PARAM_FLOAT3: return ryBindFunction(&CRyEffectBindLightwave::setColour);
		default: return nullptr;
		}
	}
	if (!std::strcmp(constant.Semantic, "LW_Roughness"))
		return ryBindFunction(&CRyEffectBindLightwave::setRoughness);
	if (!std::strcmp(constant.Semantic, "LW_ReflectionMaxMip"))
		return ryBindFunction(&CRyEffectBindLightwave::setReflectionMaxMip);
	return nullptr;
}

void CRyEffectBindLightwave::setInt(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8* bindData)
{
	if (!Surface)
		return;
	const f32 value = f32(Surface->getChannelInt(readChannel(bindData)));
	rySendFloats(services, constant, &value, 1);
}

void CRyEffectBindLightwave::setFloat(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8* bindData)
{
	if (!Surface)
		return;
	const f32 value = Surface->getChannelFloat(readChannel(bindData));
	rySendFloats(services, constant, &value, 1);
}

void CRyEffectBindLightwave::setColour(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8* bindData)
{
	// getChannelColor may yield null, and then nothing is sent. Otherwise three floats are sent.
	const f32* colour = Surface ? Surface->getChannelColor(readChannel(bindData)) : nullptr;
	if (colour)
		rySendFloats(services, constant, colour, 3);
}

void CRyEffectBindLightwave::setRoughness(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8*)
{
	if (!Surface)
		return;
	// Glossiness g maps to 2^(10g + 2): g = 0 gives 4, g = 0.5 gives 128 and g = 1 gives 4096.
	const f32 value = std::pow(2.0f, Surface->getChannelFloat(RY_LW_CHANNEL_GLOSSINESS) * 10.0f + 2.0f);
	rySendByName(services, constant, constant.Name, &value, 1);
}

void CRyEffectBindLightwave::setReflectionMaxMip(video::IMaterialRendererServices* services,
	const SRyFxConstBind& constant, const u8*)
{
	if (!Surface)
		return;
	video::ITexture* image = Surface->getChannelImage(RY_LW_CHANNEL_REFLECTION_IMAGE);
	u32 side = 0;
	if (image)
		side = core::max_(image->getSize().Width, image->getSize().Height);
	// Counts halvings of the longer side down to 1. A 256 by 128 image gives 8, while no image or
	// a 1-pixel side gives 0, which is raised to 1 below.
	u32 halvings = 0;
	for (u32 s = side; s >= 2; s /= 2)
		++halvings;
	const f32 value = f32(halvings < 1 ? 1 : halvings);
	rySendByName(services, constant, constant.Name, &value, 1);
}

CRyEffectBindLightwaveHV::CRyEffectBindLightwaveHV(IrrlichtDevice* device, IRyVideoDriverExt* ext) :
	Device(device), Ext(ext), Settings(nullptr)
{
	// Zeroed once here. onSetMaterial only ever writes indices 0, 4, ..., 32, so the gaps stay
	// zero.
	std::memset(ColourKeyParams, 0, sizeof(ColourKeyParams));
	std::memset(SizeKeyParams, 0, sizeof(SizeKeyParams));
	std::memset(SizeKeyValues, 0, sizeof(SizeKeyValues));
}

bool CRyEffectBindLightwaveHV::onSetMaterial(const video::SMaterial&, const SRyNodeExtMaterial* ext, s32)
{
	IRySurface* surface = findSurface("CRyEffectBindLightwaveHV", ext, ERYST_LIGHTWAVEHV, "ERYST_LIGHTWAVEHV");
	// A null surface and null settings both leave Settings null, which makes every setter send
	// nothing.
	Settings = surface ? static_cast<IRySurfaceLightwaveHV*>(surface)->getSettings() : nullptr;
	if (!Settings)
		return false;
	if (inTransparentPass(Device))
		setBlendAlpha(Ext, Settings->BlendAlpha);
	// Each of the nine values lands at index 4i (0, 4, ..., 32), which is why each array holds 33
	// floats.
	for (u32 i = 0; i < 9; ++i)
	{
		ColourKeyParams[4 * i] = Settings->ColorKeyParams[i];
		SizeKeyParams[4 * i] = Settings->SizeKeyParams[i];
		SizeKeyValues[4 * i] = Settings->SizeKeyValues[i];
	}
	return true;
}

RyEffectBindFunction CRyEffectBindLightwaveHV::getBindFunction(const SRyFxConstBind& constant, u8*)
{
	// Only stages 2 and 4 are served. The static table below is built once and searched in order.
	if (!ryHasSemantic(constant) || (constant.Stage != 2 && constant.Stage != 4))
		return nullptr;
	static const struct
	{
		const c8* Semantic;
		RyEffectBindFunction Setter;
	} rows[] = {
		{ "LWHV_Color", ryBindFunction(&CRyEffectBindLightwaveHV::setColour) },
		{ "LWHV_Size", ryBindFunction(&CRyEffectBindLightwaveHV::setSize) },
		{ "LWHV_Rotation", ryBindFunction(&CRyEffectBindLightwaveHV::setRotation) },
		{ "LWHV_ColorNumKeys", ryBindFunction(&CRyEffectBindLightwaveHV::setColourKeyCount) },
		{ "LWHV_ColorKeyParams", ryBindFunction(&CRyEffectBindLightwaveHV::setColourKeyParams) },
		{ "LWHV_ColorKeyValues", ryBindFunction(&CRyEffectBindLightwaveHV::setColourKeyValues) },
		{ "LWHV_SizeNumKeys", ryBindFunction(&CRyEffectBindLightwaveHV::setSizeKeyCount) },
		{ "LWHV_SizeKeyParams", ryBindFunction(&CRyEffectBindLightwaveHV::setSizeKeyParams) },
		{ "LWHV_SizeKeyValues", ryBindFunction(&CRyEffectBindLightwaveHV::setSizeKeyValues) },
	};
	for (const auto& row : rows)
		if (!std::strcmp(row.Semantic, constant.Semantic))
			return row.Setter;
	return nullptr;
}

// The stage rule of rySendByName picks the vertex or pixel operation for each setter.
void CRyEffectBindLightwaveHV::setColour(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8*)
{
	if (Settings)
		rySendByName(services, constant, constant.Name, Settings->Color, 4);
}

void CRyEffectBindLightwaveHV::setSize(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8*)
{
	if (Settings)
		rySendByName(services, constant, constant.Name, &Settings->Size, 1);
}

void CRyEffectBindLightwaveHV::setRotation(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8*)
{
	if (Settings)
		rySendByName(services, constant, constant.Name, &Settings->Rotation, 1);
}

void CRyEffectBindLightwaveHV::setColourKeyCount(video::IMaterialRendererServices* services,
	const SRyFxConstBind& constant, const u8*)
{
	if (!Settings)
		return;
	// The key count goes through u32 before float, so it is sent as a whole number such as 3.0.
	const f32 count = f32(u32(Settings->ColorNumKeys));
	rySendByName(services, constant, constant.Name, &count, 1);
}

void CRyEffectBindLightwaveHV::setColourKeyParams(video::IMaterialRendererServices* services,
	const SRyFxConstBind& constant, const u8*)
{
	if (Settings)
		rySendByName(services, constant, constant.Name, ColourKeyParams, 33);
}

void CRyEffectBindLightwaveHV::setColourKeyValues(video::IMaterialRendererServices* services,
	const SRyFxConstBind& constant, const u8*)
{
	// Sent as 36 floats straight from ColorKeyValues[0][0], not through a spaced copy like the
	// other key arrays.
	if (Settings)
		rySendByName(services, constant, constant.Name, &Settings->ColorKeyValues[0][0], 36);
}

void CRyEffectBindLightwaveHV::setSizeKeyCount(video::IMaterialRendererServices* services,
	const SRyFxConstBind& constant, const u8*)
{
	if (!Settings)
		return;
	const f32 count = f32(u32(Settings->SizeNumKeys));
	rySendByName(services, constant, constant.Name, &count, 1);
}

void CRyEffectBindLightwaveHV::setSizeKeyParams(video::IMaterialRendererServices* services,
	const SRyFxConstBind& constant, const u8*)
{
	if (Settings)
		rySendByName(services, constant, constant.Name, SizeKeyParams, 33);
}

void CRyEffectBindLightwaveHV::setSizeKeyValues(video::IMaterialRendererServices* services,
	const SRyFxConstBind& constant, const u8*)
{
	// Sends the spaced 33-float copy that onSetMaterial built.
	if (Settings)
		rySendByName(services, constant, constant.Name, SizeKeyValues, 33);
}
