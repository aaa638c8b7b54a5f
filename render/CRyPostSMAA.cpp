/*
 * Runs morphological antialiasing with four full-screen quads, one per pass, each tied to its own
 * extension material that names the pass effect. load fills the quads once with the effects and
 * the two lookup tables. render then draws edges, weights and the final blend in that order,
 * optionally after a gamma pass. The stencil carries the edge marks from the edge pass to the
 * weight pass, so within one call the edge pass has to run first. The object keeps one reference
 * on each effect and table it stores and drops them when destroyed.
 */
#include "CRyPostSMAA.h"

#include "IRyEffect.h"
#include "IRyEffectManager.h"
#include "IRyTextureManager.h"
#include "IRyVideoDriverExt.h"
#include "RyLog.h"

#include <IVideoDriver.h>

using namespace irr;

CRyPostSMAA::CRyPostSMAA()
{
	// Each quad's material points at its Ext entry from construction on, so the link exists even
	// when load never succeeds.
	for (u32 i = 0; i < PASS_COUNT; ++i)
		Quads[i].getMaterial().MaterialExt = &Ext[i];
}

CRyPostSMAA::~CRyPostSMAA()
{
	// Effects and tables are only set after a fully successful load, so these null checks cover an
	// object that was never loaded.
	for (IRyEffect* effect : Effects)
		if (effect)
			effect->drop();
	if (AreaTexture)
		AreaTexture->drop();
	if (SearchTexture)
		SearchTexture->drop();
}

bool CRyPostSMAA::load(video::IVideoDriver* driver, IRyEffectManager* effects, IRyTextureManager* textures,
	const io::path& edgeFile, const io::path& weightFile, const io::path& blendFile, const io::path& gammaFile,
	const io::path& areaFile, const io::path& searchFile)
{
	// LoadCalled is set before the arguments are checked, so even a call with null arguments
	// blocks every later load.
	if (LoadCalled)
		return false;
	LoadCalled = true;
	if (!driver || !effects || !textures)
		return false;

	// The tables are read texel by texel: mip maps or 16-bit colour would spoil them.
	const bool mipMaps = driver->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS);
	const bool always32 = driver->getTextureCreationFlag(video::ETCF_ALWAYS_32_BIT);
	driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
	driver->setTextureCreationFlag(video::ETCF_ALWAYS_32_BIT, true);
	video::ITexture* area = textures->getTexture(areaFile, false);
	video::ITexture* search = textures->getTexture(searchFile, false);
	// Both creation flags are restored before any return, so the caller's driver settings survive
	// a failed load.
	driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, mipMaps);
	driver->setTextureCreationFlag(video::ETCF_ALWAYS_32_BIT, always32);
	if (!area)
		ryEngineLog(RY_LOG_ERROR, "CRyPostSMAA failed to load %s", areaFile.c_str());
	if (!search)
		ryEngineLog(RY_LOG_ERROR, "CRyPostSMAA failed to load %s", searchFile.c_str());

	const io::path* files[PASS_COUNT] = { &edgeFile, &weightFile, &blendFile, &gammaFile };
	IRyEffect* loaded[PASS_COUNT] = {};
	// Every effect is still created when a table is missing, so each missing file gets its own log
	// line before the call fails.
	bool all = area && search;
	for (u32 i = 0; i < PASS_COUNT; ++i)
	{
		loaded[i] = effects->createEffect(*files[i], -1, nullptr, nullptr);
		if (!loaded[i])
		{
			ryEngineLog(RY_LOG_ERROR, "CRyPostSMAA failed to load %s", files[i]->c_str());
			all = false;
		}
	}
	if (!all)
	{
		// On failure only the local effects are dropped and no member is touched, so Loaded stays
		// false and render does nothing.
		for (IRyEffect* effect : loaded)
			if (effect)
				effect->drop();
		return false;
	}

	AreaTexture = area;
	AreaTexture->grab();
	SearchTexture = search;
	SearchTexture->grab();
	for (u32 i = 0; i < PASS_COUNT; ++i)
	{
		Effects[i] = loaded[i];
		video::SMaterial& material = Quads[i].getMaterial();
		// The pass material is copied in from technique 0, pass 0. Ext is then reset and pointed
		// at again, so afterwards the quad names this pass's effect whatever the copy left in
		// MaterialExt.
		Effects[i]->getPassMaterial(0, 0, material, true);
		Ext[i] = SRyNodeExtMaterial();
		Ext[i].Effect = Effects[i];
		material.MaterialExt = &Ext[i];
		// Clamping every layer stops samples near the screen border from wrapping round to the
		// opposite edge.
		for (u32 layer = 0; layer < video::MATERIAL_MAX_TEXTURES; ++layer)
		{
			material.TextureLayer[layer].TextureWrapU = video::ETC_CLAMP;
			material.TextureLayer[layer].TextureWrapV = video::ETC_CLAMP;
			material.TextureLayer[layer].TextureWrapW = video::ETC_CLAMP;
		}
		material.TextureLayer[0].BilinearFilter = true;
	}
	// The weight pass reads edges on layer 0, the area table filtered on layer 1 and the search
	// table unfiltered on layer 2. drawPass never replaces layers 1 and 2 for this pass.
	video::SMaterial& weight = Quads[WEIGHT].getMaterial();
	weight.setTexture(1, AreaTexture);
	weight.TextureLayer[1].BilinearFilter = true;
	weight.setTexture(2, SearchTexture);
	weight.TextureLayer[2].BilinearFilter = false;
	Quads[BLEND].getMaterial().TextureLayer[1].BilinearFilter = true;
	Quads[GAMMA].getMaterial().TextureLayer[1].BilinearFilter = true;
	Loaded = true;
	return true;
}

void CRyPostSMAA::drawPass(video::IVideoDriver* driver, u32 pass, video::ITexture* texture0,
	video::ITexture* texture1)
{
	video::SMaterial& material = Quads[pass].getMaterial();
	material.setTexture(0, texture0);
	// For WEIGHT, texture1 is ignored because layer 1 holds the area table set in load.
	if (pass != WEIGHT)
		material.setTexture(1, texture1);
	Quads[pass].render(driver);
}

void CRyPostSMAA::render(video::IVideoDriver* driver, IRyVideoDriverExt* ext, video::ITexture* edges,
	video::ITexture* source, video::ITexture* weights, bool toBackBuffer, bool gammaFirst)
{
	if (!Loaded || !driver || !ext)
		return;
	// The gamma copy goes into weights and is read by the edge pass. It only lives until the
	// weight pass overwrites weights.
	if (gammaFirst)
	{
		driver->setRenderTarget(weights, u16(0), video::SColor(0), 1.f, 0);
		drawPass(driver, GAMMA, source, nullptr);
	}
	// During the edge pass the stencil is on with reference 1 and a test that always passes, so
	// the chosen pass op decides what the edge pass leaves in the stencil.
	ext->enableStencil(1);
	ext->setStencilPassOp(3);
	ext->setStencilFunc(video::ECFN_ALWAYS);
	// Stale marks of an earlier frame would let the weight pass run on pixels without edges.
	driver->setRenderTarget(edges, u16(video::ECBF_COLOR | video::ECBF_STENCIL), video::SColor(0), 1.f, 0);
	// With gammaFirst the edge pass reads the gamma copy in weights instead of the source.
	drawPass(driver, EDGE, gammaFirst ? weights : source, nullptr);

	// The equal test against reference 1 limits the weight pass to pixels the edge pass marked.
	// Only colour is cleared, so those marks survive the target switch.
	ext->setStencilPassOp(1);
	ext->setStencilFunc(video::ECFN_EQUAL);
	driver->setRenderTarget(weights, u16(video::ECBF_COLOR), video::SColor(0), 1.f, 0);
	drawPass(driver, WEIGHT, edges, nullptr);

	// The stencil is switched off and set back to the edge-pass state before the blend, so the
	// blend and later drawing are not tested against the marks.
	ext->enableStencil(0);
	ext->setStencilFunc(video::ECFN_ALWAYS);
	ext->setStencilPassOp(3);
	// The blend reads source and weights and writes either to the back buffer (null target) or
	// into edges, which the blend no longer reads.
	driver->setRenderTarget(toBackBuffer ? nullptr : edges, u16(0), video::SColor(0), 1.f, 0);
	drawPass(driver, BLEND, source, weights);
}
