/*
 * Turns a "Create Texture" command's integer parameters into render targets and flip-flop flags.
 * ryCmdTextureFormat and ryCmdTextureSize map the "ColorFormat" and "Size" codes.
 * ryCreateCmdTexture then checks that every required parameter is present. It accepts a target of
 * the same name only when every property matches; otherwise it checks that the description can be
 * made before creating the colour target and its optional depth-stencil partner. applyDoNotReset
 * walks the same command's parameters on its own to mark the flip-flop entry of the named texture.
 */
#include "RyCmdTextures.h"

#include "IRyVideoDriverExt.h"
#include "RyMipMapFlagScope.h"
#include "RyLog.h"
#include "SRyRendererCmdsDesc.h"

#include <IVideoDriver.h>

using namespace irr;

namespace
{
// A parameter whose Int really is -1 cannot be told from an absent one, so ryCreateCmdTexture
// refuses it as missing.
const s32 Missing = -1;

s32 readInt(const SRyRenderCommand& command, const char* name)
{
	const SRyCommandParameter* parameter = command.findParameter(name);
	return parameter ? parameter->Int : Missing;
}

// Makes one render target with the extension when it has them (any sample count), else with the
// driver (one sample).
video::ITexture* addTarget(video::IVideoDriver* driver, IRyVideoDriverExt* ext, bool withExt,
	const core::dimension2du& size, const core::stringc& name, video::ECOLOR_FORMAT format, u32 samples)
{
	// The driver path takes no sample count. ryCreateCmdTexture has already refused samples above
	// 1 when withExt is false.
	if (withExt)
		return ext->addRenderTargetTexture(size, name, format, 0, samples);
	return driver->addRenderTargetTexture(size, name, format);
}

}

video::ECOLOR_FORMAT ryCmdTextureFormat(video::IVideoDriver* driver, s32 code)
{
	switch (code)
	{
	case 0:
	{
		// With a null driver, or no "BackRTT[0]" texture, code 0 falls back to A8R8G8B8.
		video::ITexture* back = driver ? driver->findTexture("BackRTT[0]") : nullptr;
		return back ? back->getColorFormat() : video::ECF_A8R8G8B8;
	}
	case 1: return video::ECF_A1R5G5B5;
	case 2: return video::ECF_R5G6B5;
	case 3: return video::ECF_R8G8B8;
	case 4: return video::ECF_A8R8G8B8;
	case 5: return video::ECF_R16F;
	case 6: return video::ECF_G16R16F;
	case 7: return video::ECF_A16B16G16R16F;
	case 8: return video::ECF_R32F;
	case 9: return video::ECF_G32R32F;
	case 10: return video::ECF_A32B32G32R32F;
	default: return video::ECF_A8R8G8B8;
	}
}

core::dimension2du ryCmdTextureSize(const core::dimension2du& screen, s32 code, s32 width, s32 height)
{
	// A width or height of zero or below becomes 0, which ryCreateCmdTexture then refuses. For
	// example, width -5 and height 256 give 0x256.
	if (code == 0)
		return core::dimension2du(width > 0 ? u32(width) : 0u, height > 0 ? u32(height) : 0u);
	// Code n shifts the screen right by n-1 bits: a 1920x1080 screen with code 3 gives 480x270,
	// and code 1 gives the full screen.
	if (code >= 1 && code <= 6)
		return core::dimension2du(screen.Width >> (code - 1), screen.Height >> (code - 1));
	return screen;
}

bool ryCreateCmdTexture(video::IVideoDriver* driver, IRyVideoDriverExt* ext, const SRyRenderCommand& command)
{
	const char* commandName = command.Name.c_str();
	const SRyCommandParameter* nameParameter = command.findParameter("Name");
	const s32 formatCode = readInt(command, "ColorFormat");
	const s32 sizeCode = readInt(command, "Size");
	const s32 width = readInt(command, "SizeWidth");
	const s32 height = readInt(command, "SizeHeight");
	const s32 ownZBuffer = readInt(command, "OwnZBuffer");
	const s32 samplesCode = readInt(command, "Samples");
	// "MipMap" is optional: when it is absent, readInt gives -1, which is not 1, so the target has
	// no mip maps.
	if (!nameParameter || nameParameter->String.empty() || formatCode == Missing || sizeCode == Missing
		|| width == Missing || height == Missing || ownZBuffer == Missing || samplesCode == Missing)
	{
		ryLog(RY_LOG_ERROR, "Create texture '%s' failed : missing parameters", commandName);
		return false;
	}
	const core::stringc& name = nameParameter->String;
	const bool mipMaps = readInt(command, "MipMap") == 1;
	// A "Samples" of 0 or below means one sample.
	const u32 samples = samplesCode < 1 ? 1u : u32(samplesCode);
	const video::ECOLOR_FORMAT format = ryCmdTextureFormat(driver, formatCode);
	const core::dimension2du size = ryCmdTextureSize(driver->getScreenSize(), sizeCode, width, height);

	// The checks stop at the first mismatch, and only that one is reported. A full match returns
	// true without making anything, so the same description can run again.
	if (video::ITexture* existing = driver->findTexture(name))
	{
		const char* problem = nullptr;
		if (!existing->isRenderTarget())
			problem = "is not a render target. Use another name";
		else if (existing->getColorFormat() != format)
			problem = "with different color format. Restart engine may be necessary";
		else if (existing->getSize() != size)
			problem = "with different dimension. Restart engine may be necessary";
		else if (existing->getSampleCount() != samples)
			problem = "with different number of samples.  Restart engine may be necessary";
		else if (existing->hasMipMaps() != mipMaps)
			problem = "with different mip map configuration. Restart engine may be necessary";
		if (!problem)
			return true;
		// "but " is added only in the not-a-render-target case, so that message reads "already
		// exist but is not a render target".
		ryLog(RY_LOG_ERROR, "Create texture '%s' failed: texture '%s' already exist %s%s", commandName, name.c_str(),
			existing->isRenderTarget() ? "" : "but ", problem);
		return false;
	}

	// Everything that can refuse the description is checked before anything is made, so a
	// refusal leaves no half-made texture under that name for the next attempt to trip over.
	core::stringc depthName = name;
	depthName += "_DepthStencil";
	// Multisampling needs both a non-null extension and its render-target feature.
	const bool withExt = ext && ext->supportsFeature(ERDF_RENDER_TARGET_TEXTURE);
	if (samples > 1 && !withExt)
	{
		ryLog(RY_LOG_WARN, "Create texture '%s' : add render target texture '%s', multiple samples needs irrlicht extension",
			commandName, name.c_str());
		return false;
	}
	if (size.Width == 0 || size.Height == 0)
	{
		ryLog(RY_LOG_ERROR, "Create texture '%s' : failed to add render target texture '%s'", commandName, name.c_str());
		return false;
	}

	// The scope lives until the function returns, so it covers both the colour target and the
	// depth addition.
	CRyMipMapFlagScope mipFlag(driver, mipMaps);
	video::ITexture* colour = addTarget(driver, ext, withExt, size, name, format, samples);
	if (!colour)
	{
		ryLog(RY_LOG_ERROR, "Create texture '%s' : failed to add render target texture '%s'", commandName, name.c_str());
		return false;
	}
	// The depth partner shares the colour target's size and sample count, in D24S8. If it fails,
	// the colour target is removed, so nothing is left under the name.
	if (ownZBuffer != 0 && !addTarget(driver, ext, withExt, size, depthName, video::ECF_D24S8, samples))
	{
		ryLog(RY_LOG_ERROR, "Create texture '%s' : failed to add render target texture '%s'", commandName,
			depthName.c_str());
		driver->removeTexture(colour);
		return false;
	}
	return true;
}

// Order matters: a "DoNotReset" counts only after some "Name" has been seen, and a later "Name"
// replaces an earlier one. The scan stops at the first qualifying "DoNotReset" whether or not a
// flip-flop entry holds that texture; an index below 0 marks nothing.
void applyDoNotReset(SFlipFlopList& list, const SRyRenderCommand& command)
{
	const char* name = nullptr;
	for (u32 i = 0; i < command.Parameters.size(); ++i)
	{
		const SRyCommandParameter& parameter = command.Parameters[i];
		if (parameter.Name == "Name")
			name = parameter.String.c_str();
		else if (parameter.Name == "DoNotReset" && parameter.Int == 1 && name)
		{
			const s32 entry = findFlipFlopByTexture(list, name);
			if (entry >= 0)
				list[entry].DoNotReset = true;
			return;
		}
	}
}
