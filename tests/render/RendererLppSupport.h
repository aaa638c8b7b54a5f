// The light pre-pass renderer through the frame cycle on the engine's driver (lavapipe,
// headless): the engine's own shader folders, the light pre-pass switch on, and scenes built in
// code from engine nodes, LightWave surfaces and lights.
#pragma once

#include "EngineRenderSupport.h"

#include "IRyEffect.h"
#include "IRyEffectManager.h"
#include "IRyLightSceneNodeExt.h"
#include "IRyRenderer.h"
#include "IRySceneManager.h"
#include "IRySceneNodeExt.h"
#include "IRySurfaceLightwave.h"
#include "IRySurfaceManager.h"
#include "RyFileSystem.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

// Adds to the engine fixture the asset data folder, the two shader include folders and the light
// pre-pass switch that the renderer tests draw with.
class RendererLppFixture : public EngineRenderFixture
{
protected:
	RendererLppFixture(irr::u32 width, irr::u32 height, bool validation) : EngineRenderFixture(width, height, validation) {}

	void SetUp() override
	{
		EngineRenderFixture::SetUp();
		// After a fatal failure in the base SetUp, Engine may be null, so nothing more is set up.
		if (HasFatalFailure())
			return;
		rySetDataDir(RYNO_ASSETS "/");
		Engine->getEffectManager()->addIncludeFolder(RYNO_ASSETS "/shadersSURF2");
		Engine->getEffectManager()->addIncludeFolder(RYNO_ASSETS "/shadersPP");
		ryGetEngineContext()->lightPrePass = 1;
	}
	// Effects are dropped and the scene is cleared while the engine still exists; the base
	// TearDown then deletes it, and the data folder is reset last.
	void TearDown() override
	{
		for (IRyEffect* effect : Effects)
			effect->drop();
		Effects.clear();
		if (Device)
			Device->getSceneManager()->clear();
		EngineRenderFixture::TearDown();
		rySetDataDir("");
	}

	//! A LightWave surface of the given colour, not yet worn by any node (caller's reference).
	IRySurfaceLightwave* surface(irr::f32 r, irr::f32 g, irr::f32 b)
	{
		// The result may be null and must be checked by the caller. The cast relies on the
		// LIGHTWAVE type that was asked for.
		IRySurfaceLightwave* s =
			static_cast<IRySurfaceLightwave*>(Engine->getSurfaceManager()->createSurface(ERYST_LIGHTWAVE));
		if (s)
			s->setChannelColor(ERYLW_BASE_COLOR, r, g, b);
		return s;
	}

	//! Every material of the node wears the surface, with the effect the active renderer asks
	//! for plus the surface's own macros.
	bool wear(irr::scene::ISceneNode* node, IRySurfaceLightwave* s)
	{
		// Returns false if there is no active renderer, no scene-node extension or no surface.
		IRyRenderer* renderer = getActiveRenderer();
		IRySceneNodeExt* ext = Engine->getSceneManager()->getSceneNodeExt(node);
		if (!renderer || !ext || !s)
			return false;
		for (irr::u32 i = 0; i < node->getMaterialCount(); ++i)
			ext->setMaterialSurface(i, s);
		SRyEffectMacro surfaceMacros[40];
		irr::u32 surfaceCount = 40;
		irr::s32 baseMaterial = -1;
		// The surface supplies the base material type and its macros; count goes in as the room
		// available and comes back as the number filled.
		if (!s->getEffectCompileParameters(baseMaterial, surfaceMacros, surfaceCount, node))
			return false;
		SRyEffectMacro macros[48] = {};
		irr::u32 count = 8;
		irr::core::stringc file;
		if (!renderer->getMaterialEffect(file, macros, count, irr::video::E_MATERIAL_TYPE(baseMaterial)))
			return false;
		// The renderer's macros come first, then the surface's, and a null pair ends the list for
		// createEffect.
		for (irr::u32 i = 0; i < surfaceCount; ++i)
			macros[count++] = surfaceMacros[i];
		macros[count] = SRyEffectMacro{ nullptr, nullptr };
		IRyEffect* effect = Engine->getEffectManager()->createEffect(file.c_str(), baseMaterial, macros, nullptr);
		if (!effect)
		{
			ADD_FAILURE() << file.c_str() << ": " << Engine->getEffectManager()->getLastError();
			return false;
		}
		// The fixture keeps this reference until TearDown, while every material of the node uses
		// the effect.
		Effects.push_back(effect);
		for (irr::u32 i = 0; i < node->getMaterialCount(); ++i)
			ext->setMaterialEffect(i, effect, 0, 0);
		return true;
	}

	// Type, rotation and radius are set after creation, and the absolute position is updated so
	// the transform is current before the first frame. FalloffType is set only when the node has
	// an engine extension.
	irr::scene::ILightSceneNode* light(irr::video::E_LIGHT_TYPE type, const irr::core::vector3df& position,
		const irr::core::vector3df& rotation, irr::f32 radius, irr::video::SColorf colour = irr::video::SColorf(1, 1, 1))
	{
		irr::scene::ISceneManager* scene = Device->getSceneManager();
		irr::scene::ILightSceneNode* node = scene->addLightSceneNode(nullptr, position, colour, radius);
		node->setLightType(type);
		node->setRotation(rotation);
		node->setRadius(radius);
		node->updateAbsolutePosition();
		IRyLightSceneNodeExt* ext = Engine->getSceneManager()->getLightSceneNodeExt(node);
		if (ext)
			ext->getSettings().FalloffType = 1;
		return node;
	}

	// These read channels of 0xAARRGGBB words; red(0xFF102030) is 0x10.
	static irr::u32 red(irr::u32 c) { return (c >> 16) & 0xFF; }
	static irr::u32 green(irr::u32 c) { return (c >> 8) & 0xFF; }
	static irr::u32 blue(irr::u32 c) { return c & 0xFF; }
	irr::u32 at(const std::vector<irr::u32>& pixels, irr::u32 x, irr::u32 y) const
	{
		// Alpha is masked off. If the pixels are not a full frame, such as an empty screenshot,
		// the result has a non-zero top byte that no masked pixel can equal.
		return pixels.size() == size_t(Width) * Height ? pixels[size_t(y) * Width + x] & 0x00FFFFFF : 0xDEADBEEF;
	}

	std::vector<IRyEffect*> Effects;
};
