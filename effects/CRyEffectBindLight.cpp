/*
 * Supplies light constants by semantic: the scene's ambient colour, the indexed forms LightPosN,
 * LightDirN and LightDiffuseN, and Light[i].Member forms for a parameter record, position,
 * direction and shadow matrices. getBindFunction parses the light index once and stores it as the
 * first 32-bit word of the bind data. Each setter reads it back, finds that light with
 * ryFindRootLight and sends nothing when it is missing. Shadow matrices come from
 * ryGetLightShadowMatrices for the found light.
 */
#include "CRyEffectBindLight.h"

#include "RyEffectBindLights.h"
#include "RyEffectBindParse.h"
#include "RyEffectBindSend.h"
#include "RyLightShadow.h"
#include "RyLog.h"

#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

using namespace irr;

namespace
{
// Pi divided by 180, turning the degree cone angles into radians.
const f32 DegreesToRadians = 0.017453292f;

bool startsWith(const c8* text, const c8* prefix)
{
	return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// memcpy keeps the bind data free of alignment requirements.
void writeIndex(u8* bindData, s32 index)
{
	std::memcpy(bindData, &index, sizeof(index));
}

s32 readIndex(const u8* bindData)
{
	s32 index;
	std::memcpy(&index, bindData, sizeof(index));
	return index;
}

//! Sends a member of the light's parameter record by its name, made on the stack: this runs for
//! every draw of every lit material.
void sendMember(video::IMaterialRendererServices* services, const SRyFxConstBind& constant, s32 index,
	const c8* member, const f32* values, int count)
{
	// snprintf truncates names past 95 characters; the longest built here, such as
	// "LightParams[10].InvLightRadiusSqr", fits easily.
	c8 name[96];
	std::snprintf(name, sizeof(name), "LightParams[%d].%s", int(index), member);
	rySendByName(services, constant, name, values, count);
}
}

CRyEffectBindLight::CRyEffectBindLight(IrrlichtDevice* device, IRyRenderServices*) :
	Device(device), Driver(device ? device->getVideoDriver() : nullptr)
{
}

bool CRyEffectBindLight::onSetMaterial(const video::SMaterial&, const SRyNodeExtMaterial*, s32)
{
	return true;
}

RyEffectBindFunction CRyEffectBindLight::getBindFunction(const SRyFxConstBind& constant, u8* bindData)
{
	if (!ryHasSemantic(constant))
		return nullptr;
	const c8* semantic = constant.Semantic;
	// The ambient colour needs no index, so nothing is written to the bind data.
	if (!std::strcmp(semantic, "LightAmbient"))
		return ryBindFunction(&CRyEffectBindLight::setAmbient);
	static const struct
	{
		const c8* Prefix;
		RyEffectBindFunction Setter;
	} indexed[] = {
		{ "LightPos", ryBindFunction(&CRyEffectBindLight::setPosition) },
		{ "LightDir", ryBindFunction(&CRyEffectBindLight::setDirection) },
		{ "LightDiffuse", ryBindFunction(&CRyEffectBindLight::setDiffuse) },
	};
	for (const auto& row : indexed)
		if (startsWith(semantic, row.Prefix))
		{
			s32 index = 0;
			// The rest must read as an integer: "LightPos2" gives index 2, while "LightPosition"
			// fails and leaves the constant unbound.
			if (!ryReadBoundedInt(semantic + std::strlen(row.Prefix), &index, nullptr))
				return nullptr;
			writeIndex(bindData, index);
			return row.Setter;
		}
	// Any other semantic must start with "Light[", or it is left unbound.
	if (!startsWith(semantic, "Light["))
		return nullptr;
	s32 index = 0;
	std::string member;
	if (!ryReadIndexedMember(semantic, "Light", &index, &member))
		return nullptr;
	// The index is written before the member is checked, so an unknown member still returns null.
	writeIndex(bindData, index);
	if (member == "Params")
		return ryBindFunction(&CRyEffectBindLight::setParams);
	if (member == "Position")
		return ryBindFunction(&CRyEffectBindLight::setPosition);
	if (member == "Direction")
		return ryBindFunction(&CRyEffectBindLight::setDirection);
	if (member == "LightView")
		return ryBindFunction(&CRyEffectBindLight::setLightView);
	if (member == "ViewConvert")
		return ryBindFunction(&CRyEffectBindLight::setViewConvert);
	return nullptr;
}

scene::ILightSceneNode* CRyEffectBindLight::light(const u8* bindData)
{
	const s32 index = readIndex(bindData);
	scene::ILightSceneNode* found = ryFindRootLight(Device ? Device->getSceneManager() : nullptr, index);
	// This is logged on every call while the light is missing, which is every draw that sets the
	// constant.
	if (!found)
		ryEngineLog(RY_LOG_ERROR, "CRyEffectBindLight : Light index %d not found ", int(index));
	return found;
}

void CRyEffectBindLight::setAmbient(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8*)
{
	const video::SColorf ambient = Device->getSceneManager()->getAmbientLight();
	const f32 values[4] = { ambient.r, ambient.g, ambient.b, ambient.a };
	rySendFloats(services, constant, values, 4);
}

void CRyEffectBindLight::setPosition(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8* bindData)
{
	scene::ILightSceneNode* found = light(bindData);
	if (!found)
		return;
	// The node's world position is sent, with w equal to 1.
	const core::vector3df position = found->getAbsolutePosition();
	const f32 values[4] = { position.X, position.Y, position.Z, 1.0f };
	rySendByName(services, constant, constant.Name, values, 4);
}

void CRyEffectBindLight::setDirection(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8* bindData)
{
	scene::ILightSceneNode* found = light(bindData);
	if (!found)
		return;
	const core::vector3df& direction = found->getLightData().Direction;
	const f32 values[3] = { direction.X, direction.Y, direction.Z };
	rySendByName(services, constant, constant.Name, values, 3);
}

void CRyEffectBindLight::setDiffuse(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8* bindData)
{
	scene::ILightSceneNode* found = light(bindData);
	if (!found)
		return;
	const video::SColorf& colour = found->getLightData().DiffuseColor;
	const f32 values[4] = { colour.r, colour.g, colour.b, colour.a };
	rySendByName(services, constant, constant.Name, values, 4);
}

void CRyEffectBindLight::setParams(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8* bindData)
{
	scene::ILightSceneNode* found = light(bindData);
	if (!found)
		return;
	// The parameter record uses the light data's position, not the node's absolute position sent
	// by setPosition.
	const video::SLight& data = found->getLightData();
	const s32 index = readIndex(bindData);
	const f32 colour[3] = { data.DiffuseColor.r, data.DiffuseColor.g, data.DiffuseColor.b };
	const f32 position[3] = { data.Position.X, data.Position.Y, data.Position.Z };
	const f32 direction[3] = { data.Direction.X, data.Direction.Y, data.Direction.Z };
	// A radius of 0 would make the inverse infinite; 0 means the light does not fade.
	const f32 inverse = data.Radius != 0.0f ? (1.0f / data.Radius) * (1.0f / data.Radius) : 0.0f;
	// Cones are stored in degrees and sent as cosines: an outer cone of 60 gives 0.5, an inner
	// cone of 0 gives 1.
	const f32 angles[2] = { std::cos(data.InnerCone * DegreesToRadians), std::cos(data.OuterCone * DegreesToRadians) };
	sendMember(services, constant, index, "LightColor", colour, 3);
	sendMember(services, constant, index, "LightPosition", position, 3);
	sendMember(services, constant, index, "LightDirection", direction, 3);
	// A radius of 10 sends 0.01.
	sendMember(services, constant, index, "InvLightRadiusSqr", &inverse, 1);
	sendMember(services, constant, index, "SpotlightAngles", angles, 2);
}

void CRyEffectBindLight::setLightView(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8* bindData)
{
	scene::ILightSceneNode* found = light(bindData);
	if (!found)
		return;
	core::matrix4 view, projection;
	f32 position[3], nearValue, farValue;
	// Only the view and projection feed the sent matrix.
	ryGetLightShadowMatrices(found, Device->getSceneManager(), view, projection, position, nearValue, farValue);
	const core::matrix4 viewProjection = projection * view;
	// projection * view is sent by name as sixteen floats, taking world space into the light's
	// clip space.
	rySendByName(services, constant, constant.Name, viewProjection.pointer(), 16);
}

void CRyEffectBindLight::setViewConvert(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8* bindData)
{
	scene::ILightSceneNode* found = light(bindData);
	if (!found)
		return;
	core::matrix4 view, projection;
	f32 position[3], nearValue, farValue;
	ryGetLightShadowMatrices(found, Device->getSceneManager(), view, projection, position, nearValue, farValue);
	// The inverse current view is applied first, taking positions in the camera's view space into
	// the light's clip space.
	const core::matrix4 convert = projection * view * ryInverseOrSelf(Driver->getTransform(video::ETS_VIEW));
	rySendByName(services, constant, constant.Name, convert.pointer(), 16);
}
