/*
 * Keeps lights in the engine context's light registry by caller ID, each entry holding a grabbed
 * scene light node. Making a light adds the ID first, then creates the node and asks the engine
 * scene manager for its extension; if the node fails, the ID is removed again. Setters look the
 * light up, reporting a free ID, then change either the node's light data or the extension's
 * settings; extension setters do nothing, without a report, for a light that has no extension. The
 * colour conversions are kept apart so they can be checked on their own.
 */
#include "RyLightApi.h"

#include "IRyLightSceneNodeExt.h"
#include "IRySceneManager.h"
#include "RyApiServices.h"
#include "RyEngineContext.h"
#include "RyIdTable.h"
#include "RyLog.h"
#include "RyRegistries.h"
#include "RyRegistry.h"
#include "RyScreenCommands.h"

#include <ILightSceneNode.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>

using namespace irr;

namespace
{
const char* const Family = "Light";

SRyIdTable* table()
{
	return ryGetEngineContext()->lights;
}

SRyLightEntry* findEntry(int id)
{
	return static_cast<SRyLightEntry*>(ryRegistryFind(table(), id));
}

//! The light of a used ID, or null with the "does not exist" error stored.
scene::ILightSceneNode* lightOf(int id)
{
	// A free ID is reported through the registry under the "Light" family.
	SRyLightEntry* entry = static_cast<SRyLightEntry*>(ryRegistryGet(table(), id, Family));
	if (!entry)
		return nullptr;
	return entry->node;
}

//! The light's extension settings; null (silently) for a light without one, which only lights
//! made outside this API can be.
SRyLightExtSettings* settingsOf(int id)
{
	scene::ILightSceneNode* light = lightOf(id);
	IRyLightSceneNodeExt* extension = light ? ryGetLightSceneNodeExt(light) : nullptr;
	return extension ? &extension->getSettings() : nullptr;
}
} // namespace

// Example: 0x80FF0000 gives red 1, green 0, blue 0 and alpha 128/255, about 0.5; here the top byte
// counts as alpha.
void ryLightShadowColorFromArgb(u32 argb, f32 color[4])
{
	color[0] = f32((argb >> 16) & 255) / 255.f;
	color[1] = f32((argb >> 8) & 255) / 255.f;
	color[2] = f32(argb & 255) / 255.f;
	color[3] = f32((argb >> 24) & 255) / 255.f;
}

// The top byte is ignored and alpha is always 1.
video::SColorf ryAmbientColorFromRgb(u32 rgb)
{
	return video::SColorf(f32((rgb >> 16) & 255) / 255.f, f32((rgb >> 8) & 255) / 255.f, f32(rgb & 255) / 255.f, 1.f);
}

void ryMakeLight(int id)
{
	// The entry goes in before the node exists, so a used ID is refused (code 1) before anything
	// is built.
	SRyLightEntry* entry = new SRyLightEntry{nullptr};
	if (!ryRegistryAdd(table(), id, entry, Family, 1))
	{
		delete entry;
		return;
	}
	// The teardown deletes each remaining light by ID through ryDeleteLight.
	ryRegisterRegistryTeardown(RY_REGISTRY_LIGHTS, [](int entryId) { ryDeleteLight(entryId); return 0; }, nullptr);
	scene::ISceneManager* sceneManager = ryGetEngineContext()->sceneManager;
	IRySceneManager* engineScene = ryApiSceneManager();
	// Both managers must exist; otherwise no node is made, and the ID is freed again with "failed
	// to create light".
	scene::ILightSceneNode* light = sceneManager && engineScene
		? sceneManager->addLightSceneNode(nullptr, core::vector3df(0, 0, 0), video::SColorf(1, 1, 1, 1), 100.f, -1)
		: nullptr;
	if (!light)
	{
		ryRegistryRemove(table(), id);
		delete entry;
		rySetLastError(-1, "failed to create light");
		return;
	}
	// The entry holds its own reference, released in ryDeleteLight after the node leaves the
	// scene.
	light->grab();
	entry->node = light;
	// The result is not kept here; settingsOf fetches the extension again from the node through
	// ryGetLightSceneNodeExt.
	engineScene->getLightSceneNodeExt(light);
	// New lights start with an unlimited radius, matching falloff kind 0.
	light->getLightData().Radius = RY_LIGHT_UNLIMITED_RADIUS;
}

scene::ILightSceneNode* ryGetLight(int id)
{
	SRyLightEntry* entry = findEntry(id);
	return entry ? entry->node : nullptr;
}

bool ryLightExist(int id)
{
	return findEntry(id) != nullptr;
}

void ryDeleteLight(int id)
{
	SRyLightEntry* entry = findEntry(id);
	if (!entry)
		return;
	// The node leaves the scene before the entry's reference is dropped, and the ID is forgotten
	// last; a free ID does nothing and reports nothing.
	entry->node->remove();
	entry->node->drop();
	ryRegistryRemove(table(), id);
	delete entry;
}

void ryShowLight(int id)
{
	if (scene::ILightSceneNode* light = lightOf(id))
		light->setVisible(true);
}

void ryHideLight(int id)
{
	if (scene::ILightSceneNode* light = lightOf(id))
		light->setVisible(false);
}

bool ryLightVisible(int id)
{
	scene::ILightSceneNode* light = lightOf(id);
	return light && light->isVisible();
}

void ryPositionLight(int id, f32 x, f32 y, f32 z)
{
	if (scene::ILightSceneNode* light = lightOf(id))
		light->setPosition(core::vector3df(x, y, z));
}

void ryRotateLight(int id, f32 x, f32 y, f32 z)
{
	if (scene::ILightSceneNode* light = lightOf(id))
		light->setRotation(core::vector3df(x, y, z));
}

void rySetPointLight(int id, f32 x, f32 y, f32 z)
{
	if (scene::ILightSceneNode* light = lightOf(id))
	{
		light->setLightType(video::ELT_POINT);
		light->setPosition(core::vector3df(x, y, z));
	}
}

void rySetDirectionalLight(int id, f32 x, f32 y, f32 z)
{
	if (scene::ILightSceneNode* light = lightOf(id))
	{
		light->setLightType(video::ELT_DIRECTIONAL);
		light->setRotation(core::vector3df(x, y, z));
	}
}

void rySetSpotLight(int id, f32 innerCone, f32 outerCone)
{
	if (scene::ILightSceneNode* light = lightOf(id))
	{
		light->setLightType(video::ELT_SPOT);
		light->getLightData().InnerCone = innerCone;
		light->getLightData().OuterCone = outerCone;
	}
}

void ryColorLight(int id, f32 red, f32 green, f32 blue)
{
	if (scene::ILightSceneNode* light = lightOf(id))
		light->getLightData().DiffuseColor = video::SColorf(red, green, blue, 1.f);
}

void ryColorLightShadow(int id, u32 argb)
{
	if (SRyLightExtSettings* settings = settingsOf(id))
		ryLightShadowColorFromArgb(argb, settings->ShadowColor);
}

void rySetLightIntensity(int id, f32 intensity)
{
	if (SRyLightExtSettings* settings = settingsOf(id))
		settings->Intensity = intensity;
}

void rySetLightFalloff(int id, s32 kind)
{
	SRyLightExtSettings* settings = settingsOf(id);
	if (!settings)
		return;
	settings->FalloffType = kind;
	// Kind 0 resets the radius to unlimited; any other kind keeps the current radius until
	// rySetLightRange sets one.
	if (kind == 0)
		ryGetLight(id)->getLightData().Radius = RY_LIGHT_UNLIMITED_RADIUS;
}

void rySetLightRange(int id, f32 range)
{
	SRyLightExtSettings* settings = settingsOf(id);
	// The range applies only while the falloff kind is nonzero, so with kind 0 the call is
	// ignored; set the falloff first.
	if (settings && settings->FalloffType != 0)
		ryGetLight(id)->getLightData().Radius = range;
}

void rySetLightShadow(int id, bool on)
{
	if (scene::ILightSceneNode* light = lightOf(id))
		light->enableCastShadow(on);
}

void rySetShadowMapSize(int id, s32 size)
{
	if (SRyLightExtSettings* settings = settingsOf(id))
		settings->ShadowMapSize = size;
}

void rySetShadowMapFuzz(int id, f32 fuzz)
{
	if (SRyLightExtSettings* settings = settingsOf(id))
		settings->ShadowMapFuzz = fuzz;
}

void rySetLightProjectionImage(int id, const char* file)
{
	SRyLightExtSettings* settings = settingsOf(id);
	if (!settings)
		return;
	// A null file clears the projection image without loading anything.
	if (!file)
	{
		settings->ProjectionImage = nullptr;
		return;
	}
	video::IVideoDriver* driver = ryGetEngineContext()->driver;
	video::ITexture* texture = nullptr;
	if (driver)
	{
		// Projected images are sampled at one level; mip maps would only cost memory.
		const bool mipMaps = driver->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS);
		driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
		texture = driver->getTexture(file);
		driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, mipMaps);
	}
	// Without a driver, or when loading fails, the previous projection image stays and the error
	// goes out under code 2.
	if (!texture)
	{
		rySetLastError(2, "Light ID %d failed to load projection image %s", id, file);
		return;
	}
	settings->ProjectionImage = texture;
}

void rySetLightDistantShadowDim(int id, f32 width, f32 height)
{
	if (SRyLightExtSettings* settings = settingsOf(id))
	{
		settings->DistantShadowDimWidth = width;
		settings->DistantShadowDimHeight = height;
	}
}

void rySetLightDistantShadowPosition(int id, bool on, f32 offset)
{
	if (SRyLightExtSettings* settings = settingsOf(id))
	{
		settings->DistantShadowPosition = on;
		settings->DistantShadowPositionOffset = offset;
	}
}

void rySetLightVolumetric(int id, bool on)
{
	if (SRyLightExtSettings* settings = settingsOf(id))
		settings->Volumetric = on;
}

void rySetLightVolumetricClamp(int id, bool on, f32 max)
{
	if (SRyLightExtSettings* settings = settingsOf(id))
	{
		settings->VolumetricClamp = on;
		settings->VolumetricClampMax = max;
	}
}

void rySetLightVolumetricColor(int id, bool on, f32 red, f32 green, f32 blue)
{
	if (SRyLightExtSettings* settings = settingsOf(id))
	{
		settings->VolumetricColorEnabled = on;
		settings->VolumetricColor[0] = red;
		settings->VolumetricColor[1] = green;
		settings->VolumetricColor[2] = blue;
		// The volumetric colour's alpha is always 1.
		settings->VolumetricColor[3] = 1.f;
	}
}

void rySetLightVolumetricBase(int id, f32 base)
{
	if (SRyLightExtSettings* settings = settingsOf(id))
		settings->VolumetricBase = base;
}

void rySetLightVolumetricDensity(int id, f32 density)
{
	if (SRyLightExtSettings* settings = settingsOf(id))
		settings->VolumetricDensity = density;
}

void rySetLightVolumetricQuality(int id, s32 quality)
{
	if (SRyLightExtSettings* settings = settingsOf(id))
		settings->VolumetricQuality = quality;
}

void ryColorAmbientLight(u32 rgb)
{
	// Without a scene manager the ambient colour is left unchanged.
	if (scene::ISceneManager* sceneManager = ryGetEngineContext()->sceneManager)
		sceneManager->setAmbientLight(ryAmbientColorFromRgb(rgb));
}

void ryColorBackdrop(u32 rgb)
{
	rySetBackdropColor(rgb);
}
