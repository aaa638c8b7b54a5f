#include "CRyRenderProbes.h"

#include "CRyEffectTechLookup.h"
#include "CRyRenderServices.h"
#include "IRyEffect.h"
#include "IRyEffectManager.h"
#include "IRyRenderer.h"
#include "RyLog.h"

#include <ICameraSceneNode.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

using namespace irr;

namespace
{
//! Where each face looks from the probe position, and which way is up: +X, -X, +Y, -Y, +Z, -Z.
struct SFaceView
{
	core::vector3df Direction;
	core::vector3df Up;
};
const SFaceView FaceViews[6] = {
	{ core::vector3df(1, 0, 0), core::vector3df(0, 1, 0) },
	{ core::vector3df(-1, 0, 0), core::vector3df(0, 1, 0) },
	{ core::vector3df(0, 1, 0), core::vector3df(0, 0, -1) },
	{ core::vector3df(0, -1, 0), core::vector3df(0, 0, 1) },
	{ core::vector3df(0, 0, 1), core::vector3df(0, 1, 0) },
	{ core::vector3df(0, 0, -1), core::vector3df(0, 1, 0) },
};

//! Lighting, z-buffer and z-write.
const u32 TextureSpaceOverrideFlags = video::EMF_LIGHTING | video::EMF_ZBUFFER | video::EMF_ZWRITE_ENABLE;
} // namespace

IRyRenderProbes* ryMakeRenderProbes(IrrlichtDevice* device, IRyVideoDriverExt* ext, CRyEffectTechLookup* lookup)
{
	return new CRyRenderProbes(device, ext, lookup);
}

CRyRenderProbes::CRyRenderProbes(IrrlichtDevice* device, IRyVideoDriverExt* ext, CRyEffectTechLookup* lookup)
	: Device(device), Driver(device ? device->getVideoDriver() : nullptr), Ext(ext), Lookup(lookup)
{
	if (Lookup)
		Lookup->grab();
	scene::ISceneManager* scene = Device ? Device->getSceneManager() : nullptr;
	if (scene)
	{
		// Not made active: the scene's camera stays what it was.
		Camera = scene->addCameraSceneNode(nullptr, core::vector3df(0, 0, 0), core::vector3df(0, 0, 100), -1, false);
		if (Camera)
		{
			// Held, so that clearing the scene never leaves it dangling here.
			Camera->grab();
			Camera->setNearValue(0.1f);
			Camera->setFarValue(1000.0f);
			Camera->setAspectRatio(1.0f);
			Camera->setFOV(1.5707964f);
		}
	}
	// The copy draws over whatever is in the probe texture, whatever depth is bound with it.
	Quad.getMaterial().ZBuffer = video::ECFN_ALWAYS;
	Quad.getMaterial().ZWriteEnable = false;
}

CRyRenderProbes::~CRyRenderProbes()
{
	dropEffects();
	releaseSavedEffects(SavedEffects);
	if (Camera)
	{
		Camera->remove();
		Camera->drop();
	}
	if (Lookup)
		Lookup->drop();
}

void CRyRenderProbes::dropEffects()
{
	if (CopyEffect)
		CopyEffect->drop();
	if (UVEffect)
		UVEffect->drop();
	CopyEffect = nullptr;
	UVEffect = nullptr;
	UVTechniqueId = -1;
}

bool CRyRenderProbes::load(IRyEffectManager* effects, const io::path& copyFile, const io::path& uvFile)
{
	if (!effects)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRenderProbes failed to load %s", copyFile.c_str());
		return false;
	}
	IRyEffect* copy = effects->createEffect(copyFile, -1, nullptr, nullptr);
	if (!copy)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRenderProbes failed to load %s", copyFile.c_str());
		return false;
	}
	IRyEffect* uv = effects->createEffect(uvFile, -1, nullptr, nullptr);
	if (!uv)
	{
		copy->drop();
		ryEngineLog(RY_LOG_ERROR, "CRyRenderProbes failed to load %s", uvFile.c_str());
		return false;
	}
	const bool set = setEffects(copy, uv);
	copy->drop();
	uv->drop();
	return set;
}

bool CRyRenderProbes::setEffects(IRyEffect* copyEffect, IRyEffect* uvEffect)
{
	// Grab before drop: the new effects may be the current ones.
	if (copyEffect)
		copyEffect->grab();
	if (uvEffect)
		uvEffect->grab();
	dropEffects();
	CopyEffect = copyEffect;
	UVEffect = uvEffect;
	UVTechniqueId = Lookup ? Lookup->findTechniqueId("uv") : -1;
	if (UVTechniqueId == -1 || !CopyEffect || !UVEffect)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRenderProbes failed to find technique 'uv' ");
		dropEffects();
		return false;
	}
	return true;
}

scene::ICameraSceneNode* CRyRenderProbes::camera()
{
	scene::ISceneManager* scene = Device ? Device->getSceneManager() : nullptr;
	if (Camera && scene && !Camera->getParent())
		scene->getRootSceneNode()->addChild(Camera);
	return Camera;
}

bool CRyRenderProbes::renderProbes(video::ITexture* probeTexture, video::ITexture* faceTexture,
	const core::array<core::vector3df>* positions, IRyRenderer* renderer,
	const core::array<scene::ISceneNode*>& visible)
{
	// Without a renderer the faces are drawn in texture space, as renderProbesUV draws them.
	return renderAll("renderProbes", probeTexture, faceTexture, positions, renderer, visible);
}

bool CRyRenderProbes::renderProbesUV(video::ITexture* probeTexture, video::ITexture* faceTexture,
	const core::array<core::vector3df>* positions, const core::array<scene::ISceneNode*>& visible)
{
	return renderAll("renderProbesUV", probeTexture, faceTexture, positions, nullptr, visible);
}

bool CRyRenderProbes::renderAll(const char* who, video::ITexture* probeTexture, video::ITexture* faceTexture,
	const core::array<core::vector3df>* positions, IRyRenderer* renderer, const core::array<scene::ISceneNode*>& visible)
{
	if (!Driver || !CopyEffect || !UVEffect || !camera())
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRenderProbes::%s not loaded", who);
		return false;
	}
	if (!probeTexture || !faceTexture)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRenderProbes::%s needs a probe texture and a face texture", who);
		return false;
	}
	ProbeTexture = probeTexture;
	FaceTexture = faceTexture;
	Renderer = renderer;
	Nodes = &visible;

	// The copy shader spreads the probes over the texture's height, one face high each.
	const u32 faceHeight = faceTexture->getSize().Height;
	const u32 rows = faceHeight ? probeTexture->getSize().Height / faceHeight : 0;
	CopyEffect->setParameterIntByName("ProbeCount", s32(rows > 0 ? rows : 1));

	bool done = Driver->setRenderTarget(ProbeTexture, u16(video::ECBF_COLOR), video::SColor(0, 0, 0, 0));
	if (!done)
		ryEngineLog(RY_LOG_ERROR, "CRyRenderProbes::%s cannot bind the probe texture", who);
	for (u32 i = 0; done && positions && i < positions->size(); ++i)
		done = renderProbe(i, (*positions)[i]);
	// The back buffer in every outcome: nothing after this call draws into a probe texture.
	Driver->setRenderTarget(nullptr, u16(video::ECBF_NONE));

	ProbeTexture = nullptr;
	FaceTexture = nullptr;
	Renderer = nullptr;
	Nodes = nullptr;
	return done;
}

bool CRyRenderProbes::renderProbe(u32 probe, const core::vector3df& position)
{
	scene::ISceneManager* scene = Device->getSceneManager();
	scene::ICameraSceneNode* previous = scene->getActiveCamera();
	// Held while the own camera is active: setting it would let the scene's camera go.
	if (previous)
		previous->grab();
	scene->setActiveCamera(Camera);
	Camera->setPosition(position);
	Camera->updateAbsolutePosition();

	bool done = true;
	for (u32 face = 0; done && face < 6; ++face)
	{
		Camera->setTarget(position + FaceViews[face].Direction * 10.0f);
		Camera->setUpVector(FaceViews[face].Up);
		done = renderFace(probe, face);
	}
	// The scene's camera comes back whether the faces were rendered or not.
	Driver->setRenderTarget(nullptr, u16(video::ECBF_NONE));
	scene->setActiveCamera(previous);
	if (previous)
		previous->drop();
	return done;
}

bool CRyRenderProbes::renderFace(u32 probe, u32 face)
{
	const bool rendered = Renderer ? renderFaceScene() : renderFaceUV();
	if (!rendered)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRenderProbes failed to render face %u of probe %u", face, probe);
		return false;
	}
	copyFace(probe, face);
	return true;
}

void CRyRenderProbes::copyFace(u32 probe, u32 face)
{
	video::SMaterial& material = Quad.getMaterial();
	CopyEffect->getPassMaterial(0, 0, material, true);
	QuadExt = SRyNodeExtMaterial();
	QuadExt.Effect = CopyEffect;
	material.MaterialExt = &QuadExt;
	material.setTexture(0, FaceTexture);
	CopyEffect->setParameterIntByName("Probe", s32(probe));
	CopyEffect->setParameterIntByName("Face", s32(face));
	Driver->setRenderTarget(ProbeTexture, u16(video::ECBF_NONE));
	Quad.render(Driver);
	// Nothing may reach the effect or the face texture through the quad after the draw.
	material.MaterialExt = nullptr;
	material.setTexture(0, nullptr);
	QuadExt.Effect = nullptr;
}

bool CRyRenderProbes::renderFaceScene()
{
	const s32 probeRender = Lookup ? Lookup->findTechniqueId("probe_render") : -1;
	const bool switching = probeRender != -1 && Nodes && !Nodes->empty();
	// Each node's techniques are saved before the switch and put back after it: a material the
	// scene draws with another technique than 0 keeps it.
	if (switching && SavedNodeEffects.size() < Nodes->size())
		SavedNodeEffects.resize(Nodes->size());
	if (switching)
		for (u32 n = 0; n < Nodes->size(); ++n)
			if (IRySceneNodeExt* ext = ryFindSceneNodeExt((*Nodes)[n]))
			{
				ext->saveMaterialEffects(SavedNodeEffects[n]);
				for (u32 i = 0; i < (*Nodes)[n]->getMaterialCount(); ++i)
				{
					const s32 technique = ext->getMaterialTechniqueById(i, u32(probeRender));
					if (technique >= 0)
						ext->setMaterialTechnique(i, u32(technique));
				}
			}

	const bool rendered = Renderer->render(FaceTexture);

	// Backwards, so a node listed twice ends as it was before its first save.
	if (switching)
		for (u32 n = Nodes->size(); n-- > 0;)
			if (IRySceneNodeExt* ext = ryFindSceneNodeExt((*Nodes)[n]))
			{
				ext->restoreMaterialEffects(SavedNodeEffects[n]);
				releaseSavedEffects(SavedNodeEffects[n]);
			}
	return rendered;
}

bool CRyRenderProbes::renderFaceUV()
{
	video::SOverrideMaterial& driverOverride = Driver->getOverrideMaterial();
	const video::SOverrideMaterial savedOverride = driverOverride;
	driverOverride.Material.Lighting = false;
	driverOverride.Material.ZBuffer = video::ECFN_LESSEQUAL;
	driverOverride.Material.ZWriteEnable = true;
	driverOverride.EnableFlags = TextureSpaceOverrideFlags;
	driverOverride.EnablePasses = u16(scene::ESNRP_SOLID);
	driverOverride.Enabled = true;

	if (!Driver->setRenderTarget(FaceTexture, u16(video::ECBF_COLOR | video::ECBF_DEPTH), video::SColor(0, 0, 0, 0),
			1.0f))
	{
		driverOverride = savedOverride;
		return false;
	}
	const core::matrix4 savedView = Driver->getTransform(video::ETS_VIEW);
	const core::matrix4 savedProjection = Driver->getTransform(video::ETS_PROJECTION);
	Camera->updateAbsolutePosition();
	Camera->render();

	// Engine nodes draw the materials of the pass being drawn: texture space is drawn as solid.
	scene::ISceneManager* scene = Device->getSceneManager();
	const scene::E_SCENE_NODE_RENDER_PASS savedPass = scene->getCurrentRenderPass();
	scene->setCurrentRenderPass(scene::ESNRP_SOLID);
	for (u32 n = 0; Nodes && n < Nodes->size(); ++n)
	{
		scene::ISceneNode* node = (*Nodes)[n];
		IRySceneNodeExt* ext = ryFindSceneNodeExt(node);
		if (!ext)
			continue;
		ext->saveMaterialEffects(SavedEffects);
		for (u32 i = 0; i < node->getMaterialCount(); ++i)
		{
			const s32 technique = ext->getMaterialTechniqueById(i, u32(UVTechniqueId));
			if (technique >= 0)
				ext->setMaterialTechnique(i, u32(technique));
			else
				ext->setMaterialEffect(i, UVEffect, 0, 0);
		}
		node->render();
		ext->restoreMaterialEffects(SavedEffects);
		// The saved entries hold their effects: none is kept past the node it was saved for.
		releaseSavedEffects(SavedEffects);
	}
	scene->setCurrentRenderPass(savedPass);

	Driver->setTransform(video::ETS_VIEW, savedView);
	Driver->setTransform(video::ETS_PROJECTION, savedProjection);
	driverOverride = savedOverride;
	return true;
}
