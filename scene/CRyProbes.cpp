/*
 * Manages a probe set's five driver textures: a face render target, uv and render atlases six
 * faces wide and one face per probe high, a spherical-harmonics target nine texels wide, and a
 * position texture one texel wide that the CPU fills. create checks the sizes, resets positions
 * and radii, and makes the textures in the order of Suffixes. render clears the targets, has the
 * render services fill the atlases and harmonics, then writes positions and radii as half floats.
 * setProbe and create reset Rendered; a successful render sets it.
 */
#include "CRyProbes.h"

#include "IRyRenderServices.h"
#include "IRyVideoDriverExt.h"
#include "RyFloatToHalf.h"
#include "RyLog.h"
#include "RyMipMapFlagScope.h"

#include <IVideoDriver.h>

#include <cstring>

using namespace irr;

namespace
{
// The order matters: makeTextures names each texture by its index here and reports a failure by
// the same index.
const c8* const Suffixes[5] = { ".face", ".uv", ".render", ".sh", ".pos" };

//! Bytes of one ".pos" texel: x, y, z and the radius as half floats.
const u32 PosTexelBytes = 8;

void releaseTexture(video::IVideoDriver* driver, video::ITexture*& texture, const char* warning)
{
	if (!texture)
		return;
	// The texture is removed only when the driver's reference is the last one; the pointer is
	// forgotten either way.
	if (texture->getReferenceCount() == 1)
		driver->removeTexture(texture);
	else
		ryEngineLog(RY_LOG_WARN, warning, int(texture->getReferenceCount()));
	texture = nullptr;
}
}

CRyProbes::CRyProbes(const io::path& name, video::IVideoDriver* driver, const SRyEngineServices& services)
	: Name(name.c_str()), VideoDriver(driver), Services(services)
{
}

CRyProbes::~CRyProbes()
{
	release();
}

void CRyProbes::release()
{
	releaseTexture(VideoDriver, FaceTexture, "Warning, Cannot remove texture face of probes: still %d references on it!\n");
	releaseTexture(VideoDriver, UVTexture, "Warning, cannot remove texture uv of probes: still %d references on it!\n");
	releaseTexture(VideoDriver, RenderTexture,
		"Warning, cannot remove texture render of probes: still %d references on it!\n");
	releaseTexture(VideoDriver, SHTexture, "Warning, cannot remove texture sh of probes: still %d references on it!\n");
	releaseTexture(VideoDriver, PosTexture, "Warning, Cannot remove texture pos of probes: still %d references on it!\n");
}

bool CRyProbes::sizesFit(u32 faceSize, u32 probeCount) const
{
	// The atlases are 6 faces wide and one face per probe high; both products are worked out
	// in 64 bits so that a wrapped size can never pass for a small one.
	const u64 atlasWidth = u64(faceSize) * 6;
	// Example: face 256 and 100 probes give an atlas of 1536 by 25600, which a device limit of
	// 16384 rejects. The last two tests cover the face texture and the nine-texel harmonics width.
	const u64 atlasHeight = u64(faceSize) * probeCount;
	const core::dimension2du limit = VideoDriver->getMaxTextureSize();
	const bool fits = faceSize > 0 && probeCount > 0 && atlasWidth <= 0xFFFFFFFFull &&
		atlasHeight <= 0xFFFFFFFFull && atlasWidth <= limit.Width && atlasHeight <= limit.Height &&
		faceSize <= limit.Height && 9 <= limit.Width;
	if (!fits)
		ryEngineLog(RY_LOG_ERROR, "probes of face size %u and count %u do not fit the device (largest texture %ux%u)",
			faceSize, probeCount, limit.Width, limit.Height);
	return fits;
}

bool CRyProbes::create(u32 faceSize, u32 probeCount)
{
	// Any previous textures are let go first. One still held elsewhere keeps its name in the
	// driver and makes the name check below fail.
	release();
	Rendered = false;

	for (const c8* suffix : Suffixes)
	{
		const core::stringc name = Name + suffix;
		if (VideoDriver->findTexture(name.c_str()))
		{
			ryEngineLog(RY_LOG_ERROR, "Error, probe texture '%s' already exists", name.c_str());
			return false;
		}
	}
	if (!sizesFit(faceSize, probeCount))
		return false;

	FaceSize = faceSize;
	ProbeCount = probeCount;
	// Positions and radii start as probeCount zero entries, so setProbe can write any index below
	// ProbeCount.
	Positions.set_used(0);
	Radii.set_used(0);
	Positions.reallocate(probeCount);
	Radii.reallocate(probeCount);
	for (u32 i = 0; i < probeCount; ++i)
	{
		Positions.push_back(core::vector3df(0.0f, 0.0f, 0.0f));
		Radii.push_back(0.0f);
	}
	return makeTextures();
}

bool CRyProbes::makeTextures()
{
	// Mipmap creation is switched off for the textures made in this scope.
	CRyMipMapFlagScope noMipMaps(VideoDriver, false);
	const core::dimension2du face(FaceSize, FaceSize);
	const core::dimension2du atlas(6 * FaceSize, FaceSize * ProbeCount);
	FaceTexture = VideoDriver->addRenderTargetTexture(face, (Name + Suffixes[0]).c_str(), video::ECF_A16B16G16R16F);
	if (!FaceTexture)
	{
		ryEngineLog(RY_LOG_ERROR, "failed to create probes texture face");
		return false;
	}
	UVTexture = VideoDriver->addRenderTargetTexture(atlas, (Name + Suffixes[1]).c_str(), video::ECF_G16R16F);
	// Each later texture is made only if the one before it exists, so the first null one marks the
	// failure: a null RenderTexture gives index 2, ".render".
	if (UVTexture)
		RenderTexture =
			VideoDriver->addRenderTargetTexture(atlas, (Name + Suffixes[2]).c_str(), video::ECF_A16B16G16R16F);
	if (RenderTexture)
		SHTexture = VideoDriver->addRenderTargetTexture(core::dimension2du(9, ProbeCount),
			(Name + Suffixes[3]).c_str(), video::ECF_A16B16G16R16F);
	if (SHTexture)
		PosTexture = VideoDriver->addTexture(core::dimension2du(1, ProbeCount), (Name + Suffixes[4]).c_str(),
			video::ECF_A16B16G16R16F);
	if (!PosTexture)
	{
		const u32 failed = !UVTexture ? 1 : !RenderTexture ? 2 : !SHTexture ? 3 : 4;
		ryEngineLog(RY_LOG_ERROR, "failed to create probe texture %s", (Name + Suffixes[failed]).c_str());
		return false;
	}
	return true;
}

bool CRyProbes::setProbe(u32 index, const core::vector3df& position, f32 radius)
{
	if (index >= ProbeCount)
	{
		ryEngineLog(RY_LOG_ERROR, "invalid probe idx(%d) > num probes (%d)", int(index), int(ProbeCount));
		return false;
	}
	Positions[index] = position;
	Radii[index] = radius;
	Rendered = false;
	return true;
}

bool CRyProbes::clearToBlack(video::ITexture* texture)
{
	return VideoDriver->setRenderTarget(texture, u16(video::ECBF_COLOR), video::SColor(255, 0, 0, 0), 1.0f, 0);
}

bool CRyProbes::render(IRyRenderer* renderer, bool standalone)
{
	// PosTexture is made last, so its presence means all five textures exist.
	if (!PosTexture)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyProbes::render: probes not created");
		return false;
	}
	if (standalone && !Services.DriverExt->beginScene())
	{
		ryEngineLog(RY_LOG_ERROR, "CRyProbes::render: beginScene failed");
		return false;
	}
	// The probe renderer is handed the face target as its settings and the positions as its
	// probe list.
	IRyRenderServices* services = Services.RenderServices;
	// The render and harmonics targets start black; the render target is then unbound.
	bool done = clearToBlack(RenderTexture) && clearToBlack(SHTexture);
	VideoDriver->setRenderTarget(nullptr, u16(video::ECBF_NONE));
	// The harmonics are built from the filled render atlas, so they come second. Without a
	// renderer both stay black, but the uv atlas and the positions are still written.
	if (done && renderer)
		done = services->renderProbes(RenderTexture, FaceTexture, &Positions, renderer) &&
			services->renderSphericalHarmonicsProbes(SHTexture, RenderTexture);
	if (done)
		done = services->renderProbesUV(UVTexture, FaceTexture, &Positions);
	// A scene begun here is ended in every outcome.
	if (standalone && !Services.DriverExt->endSceneNoPresent())
	{
		ryEngineLog(RY_LOG_ERROR, "CRyProbes::render: endScene failed");
		return false;
	}
	if (!done)
		return false;

	writePositions();
	Rendered = true;
	return true;
}

void CRyProbes::writePositions()
{
	void* data = PosTexture->lock(video::ETLM_WRITE_ONLY, 0);
	if (!data)
	{
		ryEngineLog(RY_LOG_ERROR, "failed to lock Probes Texture pos");
		return;
	}
	// One texel per row: each probe goes to the start of its own row, at the texture's pitch.
	const u32 pitch = PosTexture->getPitch();
	// Rows are capped at the texture's height, and a pitch shorter than one texel writes nothing.
	// With pitch 8, probes 0 to 2 land at bytes 0, 8 and 16.
	const u32 rows = core::min_(ProbeCount, PosTexture->getSize().Height);
	if (pitch >= PosTexelBytes)
		for (u32 p = 0; p < rows; ++p)
		{
			const u16 texel[4] = { ryFloatToHalf(Positions[p].X), ryFloatToHalf(Positions[p].Y),
				ryFloatToHalf(Positions[p].Z), ryFloatToHalf(Radii[p]) };
			std::memcpy(static_cast<u8*>(data) + size_t(p) * pitch, texel, sizeof(texel));
		}
	PosTexture->unlock();
}
