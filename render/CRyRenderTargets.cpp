/*
 * Registers with the video driver the fixed set of named render targets that other renderers look
 * up by name. Three constant tables describe the colour targets, the depth stencils and the shadow
 * maps, each as a name plus either a shift of the screen size or a fixed side and an optional
 * format. create resolves the size and format and passes each table to addGroup, which makes the
 * textures with mip-mapping switched off.
 */
#include "CRyRenderTargets.h"

#include "RyLog.h"

#include <IVideoDriver.h>

using namespace irr;

namespace
{
struct STargetSpec
{
	const c8* Name;
	//! The size is the screen's shifted right by this; fixed sizes are given in Side instead.
	u32 Shift;
	u32 Side;
	//! ECF_UNKNOWN: the set's colour format.
	video::ECOLOR_FORMAT Format;
};

const video::ECOLOR_FORMAT F = video::ECF_UNKNOWN;

const STargetSpec ColourTargets[] = { { "BackRTT[0]", 0, 0, F }, { "BackRTT[1]", 0, 0, F },
	{ "BackRTT[2]", 0, 0, F }, { "BackRTT[3]", 0, 0, F }, { "DepthRTT", 0, 0, video::ECF_R32F },
	{ "NormalRTT", 0, 0, F }, { "LightRTT", 0, 0, F }, { "Velocity", 0, 0, video::ECF_G16R16F },
	{ "HalfScreen[0]", 1, 0, F }, { "HalfScreen[1]", 1, 0, F }, { "HalfScreen[2]", 1, 0, F },
	{ "QuarterScreen[0]", 2, 0, F }, { "QuarterScreen[1]", 2, 0, F }, { "EighthScreen[0]", 3, 0, F },
	{ "EighthScreen[1]", 3, 0, F }, { "SixTeenthScreen[0]", 4, 0, F }, { "SixTeenthScreen[1]", 4, 0, F },
	{ "ThirtyTwothScreen[0]", 5, 0, F }, { "ThirtyTwothScreen[1]", 5, 0, F }, { "SixtyFourthScreen[0]", 6, 0, F },
	{ "SixtyFourthScreen[1]", 6, 0, F }, { "QuarterScreenR32F", 2, 0, video::ECF_R32F },
	{ "EighthScreenR32F", 3, 0, video::ECF_R32F } };

const STargetSpec DepthTargets[] = { { "DepthStencil", 0, 0, video::ECF_D24S8 },
	{ "ShadowMap.256_DepthStencil", 0, 256, video::ECF_D24S8 },
	{ "ShadowMap.512_DepthStencil", 0, 512, video::ECF_D24S8 },
	{ "ShadowMap.512.1_DepthStencil", 0, 512, video::ECF_D24S8 },
	{ "ShadowMap.1024_DepthStencil", 0, 1024, video::ECF_D24S8 } };

// Every shadow map matches one of the depth stencils in side length.
const STargetSpec ShadowTargets[] = { { "ShadowMap.256", 0, 256, video::ECF_R32F },
	{ "ShadowMap.512", 0, 512, video::ECF_R32F }, { "ShadowMap.512.1", 0, 512, video::ECF_R32F },
	{ "ShadowMap.1024", 0, 1024, video::ECF_R32F } };

// Adds one group with the mip-map flag off, restoring it whatever happens; true when every
// target of the group was made.
template <size_t N>
bool addGroup(video::IVideoDriver* driver, const STargetSpec (&group)[N], const core::dimension2du& screen,
	video::ECOLOR_FORMAT format)
{
	const bool mipMaps = driver->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS);
	driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
	bool all = true;
	// The loop keeps going after a failure, so every target of the group is attempted before false
	// is returned.
	for (const STargetSpec& spec : group)
	{
		// A screen under 64 pixels would give 0x0 fractions, which no driver makes.
		core::dimension2du size = spec.Side ? core::dimension2du(spec.Side, spec.Side)
											: core::dimension2du(core::max_(screen.Width >> spec.Shift, 1u),
												  core::max_(screen.Height >> spec.Shift, 1u));
		const video::ECOLOR_FORMAT targetFormat = spec.Format == video::ECF_UNKNOWN ? format : spec.Format;
		if (!driver->addRenderTargetTexture(size, spec.Name, targetFormat))
			all = false;
	}
	// The caller's mip-map setting is restored even when a target failed.
	driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, mipMaps);
	return all;
}
} // namespace

bool CRyRenderTargets::create(video::IVideoDriver* driver, video::ECOLOR_FORMAT format, const core::dimension2du* size)
{
	if (!driver)
		return false;
	const core::dimension2du screen = size ? *size : driver->getScreenSize();
	if (format == video::ECF_UNKNOWN)
		format = video::ECF_A8R8G8B8;
	// Groups are made in order and the first failing one ends the call; targets from earlier
	// groups stay registered with the driver.
	if (!addGroup(driver, ColourTargets, screen, format))
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRenderTargets failed to create render targets");
		return false;
	}
	// Every depth and shadow spec names its own format, so the colour format passed here is not
	// used by them.
	if (!addGroup(driver, DepthTargets, screen, format))
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRenderTargets failed to create depth stencil render targets");
		return false;
	}
	if (!addGroup(driver, ShadowTargets, screen, format))
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRenderTargets failed to create shadow map render targets");
		return false;
	}
	return true;
}
