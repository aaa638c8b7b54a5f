/*
 * Before each draw, gathers up to five scene lights into Block, and sends them to stage-4
 * constants by name. onSetMaterial rebuilds Block from the scene manager's root lights. If the
 * root has more than five lights and services exist, it uses the render services' list instead. It
 * places directional lights ahead of point and spot lights. getBindFunction hands out setCount or
 * setRecords for the "LightsNum" and "LightParams" semantics, and both setters read only what the
 * last onSetMaterial left in Block.
 */
#include "CRyEffectBindLightParams.h"

#include "IRyLightSceneNodeExt.h"
#include "IRyRenderServices.h"
#include "RyEffectBindLights.h"
#include "RyEffectBindSend.h"

#include <ILightSceneNode.h>
#include <ISceneManager.h>
#include <IrrlichtDevice.h>

#include <cmath>
#include <cstring>

using namespace irr;

namespace
{
const f32 DegreesToRadians = 0.017453292f;

// Copies a light's colour, position and direction into the record. Directional lights (type 0)
// stop there, so their radius, range and spot angles stay at the zero the caller's memset left.
// Without a light extension the falloff is 1, whose range is just the radius.
void fill(SRyLightRecord& record, scene::ILightSceneNode* light, s32 type)
{
	const video::SLight& data = light->getLightData();
	const IRyLightSceneNodeExt* ext = ryGetLightSceneNodeExt(light);
	record.Type = type;
	record.Falloff = ext ? ext->getSettings().FalloffType : 1;
	record.Colour[0] = data.DiffuseColor.r;
	record.Colour[1] = data.DiffuseColor.g;
	record.Colour[2] = data.DiffuseColor.b;
	record.Position[0] = data.Position.X;
	record.Position[1] = data.Position.Y;
	record.Position[2] = data.Position.Z;
	record.Direction[0] = data.Direction.X;
	record.Direction[1] = data.Direction.Y;
	record.Direction[2] = data.Direction.Z;
	if (type == 0)
		return;
	record.Radius = data.Radius;
	record.Range = ryLightRange(data.Radius, record.Falloff);
	// Only spots get cone cosines: an inner cone of 60 degrees gives cos(1.047) = 0.5.
	if (type == 2)
	{
		record.SpotAngles[0] = std::cos(data.InnerCone * DegreesToRadians);
		record.SpotAngles[1] = std::cos(data.OuterCone * DegreesToRadians);
	}
}
}

// Worked cases for radius 2: falloff 4 gives 2 / 0.05 = 40, falloff 5 gives sqrt(4 / 0.01) = 20
// and falloff 1 gives 2. Any other falloff gives the fixed 10000000.
f32 ryLightRange(f32 radius, s32 falloff)
{
	switch (falloff)
	{
	case 4: return radius / 0.05f;
	case 5: return std::sqrt(radius * radius / 0.01f);
	case 1: return radius;
	default: return 10000000.0f;
	}
}

CRyEffectBindLightParams::CRyEffectBindLightParams(IrrlichtDevice* device, IRyRenderServices* services) :
	Device(device), Services(services)
{
	std::memset(&Block, 0, sizeof(Block));
}

bool CRyEffectBindLightParams::onSetMaterial(const video::SMaterial&, const SRyNodeExtMaterial*, s32)
{
	core::array<scene::ISceneNode*> lights;
	ryCollectRootLights(Device ? Device->getSceneManager() : nullptr, lights);
	if (lights.size() > RY_LIGHT_BLOCK_SIZE && Services)
	{
		lights.set_used(0);
		Services->getLightNodeList(lights);
	}
	// Zeroing before each fill keeps a previous draw's records out of the unfilled slots and out
	// of the tail fields of directional records.
	std::memset(&Block, 0, sizeof(Block));
	u32 filled = 0;
	for (u32 i = 0; i < lights.size() && filled < RY_LIGHT_BLOCK_SIZE; ++i)
	{
		if (!lights[i] || lights[i]->getType() != scene::ESNT_LIGHT)
			continue;
		scene::ILightSceneNode* light = static_cast<scene::ILightSceneNode*>(lights[i]);
		if (light->getLightData().Type == video::ELT_DIRECTIONAL)
			fill(Block.Records[filled++], light, 0);
	}
	// A second pass over the same list. With four directional and two point lights, the block
	// holds the four directional ones and the first point light, and Count is 5. Lights of any
	// other type are skipped in both passes.
	for (u32 i = 0; i < lights.size() && filled < RY_LIGHT_BLOCK_SIZE; ++i)
	{
		if (!lights[i] || lights[i]->getType() != scene::ESNT_LIGHT)
			continue;
		scene::ILightSceneNode* light = static_cast<scene::ILightSceneNode*>(lights[i]);
		const video::E_LIGHT_TYPE type = light->getLightData().Type;
		if (type == video::ELT_POINT || type == video::ELT_SPOT)
			fill(Block.Records[filled++], light, type == video::ELT_POINT ? 1 : 2);
	}
	Block.Count = s32(filled);
	return true;
}

RyEffectBindFunction CRyEffectBindLightParams::getBindFunction(const SRyFxConstBind& constant, u8*)
{
	// Only constants of stage 4 are served. Any other stage, or a missing semantic, is declined.
	if (constant.Stage != 4 || !ryHasSemantic(constant))
		return nullptr;
	if (!std::strcmp(constant.Semantic, "LightsNum"))
		return ryBindFunction(&CRyEffectBindLightParams::setCount);
	if (!std::strcmp(constant.Semantic, "LightParams"))
		return ryBindFunction(&CRyEffectBindLightParams::setRecords);
	return nullptr;
}

void CRyEffectBindLightParams::setCount(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8*)
{
	// Sent as a float, so three filled records send 3.0.
	const f32 count = f32(Block.Count);
	rySendByName(services, constant, "LightsNum", &count, 1);
}

void CRyEffectBindLightParams::setRecords(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8*)
{
	// The digit after "LightParams[" is the record's.
	c8 names[8][40] = { "LightParams[0].LightType", "LightParams[0].LightFalloff", "LightParams[0].LightColor",
		"LightParams[0].LightPosition", "LightParams[0].LightDirection", "LightParams[0].LightRadius",
		"LightParams[0].LightRadius2", "LightParams[0].SpotlightAngles" };
	// The digit sits at this offset, and i runs 0..4, so it stays one character. All five records
	// are sent whatever Count is, so unfilled slots send zeros.
	const size_t digit = std::strlen("LightParams[");
	for (u32 i = 0; i < RY_LIGHT_BLOCK_SIZE; ++i)
	{
		for (auto& name : names)
			name[digit] = c8('0' + i);
		const SRyLightRecord& record = Block.Records[i];
		const f32 type = f32(record.Type);
		const f32 falloff = f32(record.Falloff);
		rySendByName(services, constant, names[0], &type, 1);
		rySendByName(services, constant, names[1], &falloff, 1);
		rySendByName(services, constant, names[2], record.Colour, 3);
		rySendByName(services, constant, names[3], record.Position, 3);
		rySendByName(services, constant, names[4], record.Direction, 3);
		rySendByName(services, constant, names[5], &record.Radius, 1);
		rySendByName(services, constant, names[6], &record.Range, 1);
		rySendByName(services, constant, names[7], record.SpotAngles, 2);
	}
}
