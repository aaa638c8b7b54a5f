/*
 * Makes and fills the textures of a cube map. create runs once and picks the kind: filtered gives
 * one manual-mipmap texture from the texture manager, either a cube or a latitude-longitude one,
 * while unfiltered gives a driver cube render target plus, with latLong, a latitude-longitude
 * target. render captures the scene at a position through the render services into a shared face
 * target. Unfiltered maps are written directly; filtered ones go through temporary targets and are
 * then filtered into the owned texture. clear blanks whatever was made, and getTexture hands out
 * the latitude-longitude texture when there is one.
 */
#include "CRyCubeMap.h"

#include "IRyRenderServices.h"
#include "IRyTextureManager.h"
#include "IRyVideoDriverExt.h"
#include "RyLog.h"

#include <IVideoDriver.h>

#include <cmath>

using namespace irr;

namespace
{
//! Removes a texture the cube map made only when nobody else holds it; a texture still in use
//! stays in the driver's cache and the count is logged.
void removeOwnTexture(video::IVideoDriver* driver, video::ITexture* texture, const char* warning)
{
	if (!texture)
		return;
	if (texture->getReferenceCount() == 1)
		driver->removeTexture(texture);
	else
		ryEngineLog(RY_LOG_WARN, warning, int(texture->getReferenceCount()));
}

//! Temporary render targets of one render, removed from the driver in every outcome.
struct STemporaryTargets
{
	explicit STemporaryTargets(video::IVideoDriver* driver) : Driver(driver) {}
	// Runs on every return path of renderFiltered, so each early false still frees the temporaries
	// made so far.
	~STemporaryTargets()
	{
		if (Cube)
			Driver->removeTexture(Cube);
		if (LatLong)
			Driver->removeTexture(LatLong);
	}
	video::IVideoDriver* Driver;
	video::ITexture* Cube = nullptr;
	video::ITexture* LatLong = nullptr;
};
}

CRyCubeMap::CRyCubeMap(video::IVideoDriver* driver, const SRyEngineServices& services)
	: VideoDriver(driver), Services(services)
{
}

CRyCubeMap::~CRyCubeMap()
{
	// Both are tried, because an unfiltered latLong map holds a cube texture and a
	// latitude-longitude texture at once.
	removeOwnTexture(VideoDriver, CubeTexture, "Cannot remove texture of cubemap still references %d on it!\n");
	removeOwnTexture(VideoDriver, LatLongTexture,
		"Cannot remove texture of cubemap latlong still references %d on it!\n");
}

core::dimension2du CRyCubeMap::latLongSizeFor(u32 faceSize)
{
	// In doubles: the square of a large face size does not fit 32 bits.
	const f64 side = f64(faceSize);
	// Example: face 512 gives sqrt(131072) = 362.03, truncated to 362, then masked down to 352, so
	// the size is (704, 352). Face 16 gives 11, which masks to 0 and becomes 1, so the size is (2,
	// 1).
	u32 height = u32(std::sqrt(side * side * 0.5)) & ~u32(31);
	if (height == 0)
		height = 1;
	return core::dimension2du(2 * height, height);
}

bool CRyCubeMap::create(const io::path& name, u32 faceSize, video::ECOLOR_FORMAT format, bool filtered, bool latLong)
{
	// A second create fails and leaves the existing textures untouched.
	if (CubeTexture || LatLongTexture)
	{
		ryEngineLog(RY_LOG_ERROR, "cubemap texture already created");
		return false;
	}
	// A face of no pixels is no texture any driver can make.
	if (faceSize == 0)
	{
		ryEngineLog(RY_LOG_ERROR, "failed to create cubemap texture");
		return false;
	}
	FaceSize = core::dimension2du(faceSize, faceSize);
	LatLongSize = latLongSizeFor(faceSize);

	// Filtered maps own only the filtered output, in one form. Unfiltered ones always need the
	// cube, because the latitude-longitude texture is copied from it.
	if (filtered)
	{
		if (latLong)
		{
			LatLongTexture = Services.TextureManager->createTexture2dManualMipMap(LatLongSize, format, name);
			if (!LatLongTexture)
			{
				ryEngineLog(RY_LOG_ERROR, "failed to create cubemap latlong texture");
				return false;
			}
		}
		else
		{
			CubeTexture = Services.TextureManager->createTextureCubeManualMipMap(faceSize, format, name);
			if (!CubeTexture)
			{
				ryEngineLog(RY_LOG_ERROR, "failed to create cubemap texture");
				return false;
			}
		}
	}
	else
	{
		CubeTexture = VideoDriver->addRenderTargetTextureCubemap(faceSize, name, format);
		if (!CubeTexture)
		{
			ryEngineLog(RY_LOG_ERROR, "failed to create cubemap texture");
			return false;
		}
		if (latLong)
		{
			LatLongTexture = VideoDriver->addRenderTargetTexture(LatLongSize, name, format);
			if (!LatLongTexture)
			{
				ryEngineLog(RY_LOG_ERROR, "failed to create cubemap latlong texture");
				// CubeTexture stays set on this return, so the destructor still removes it.
				return false;
			}
		}
	}

	// The shared face target is made now, so that the first render does not allocate it.
	Services.TextureManager->getRenderTargetTexture(FaceSize, format);
	Filtered = filtered;
	LatLong = latLong;
	ColorFormat = format;
	return true;
}

bool CRyCubeMap::render(IRyRenderer* renderer, const core::vector3df& position, bool standalone)
{
	// Stored before any check, so getPosition reports the last position asked for even when the
	// render fails.
	Position[0] = position.X;
	Position[1] = position.Y;
	Position[2] = position.Z;
	if (!CubeTexture && !LatLongTexture)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyCubeMap::render: cubemap not created");
		return false;
	}
	// Looked up by size and format, the same key create used to make the target ahead of time.
	video::ITexture* face = Services.TextureManager->getRenderTargetTexture(FaceSize, ColorFormat);
	bool rendered = false;
	if (Filtered)
	{
		// The filtered path begins and ends its own scene, so it cannot run inside a scene the
		// caller already has open.
		if (!standalone)
		{
			ryEngineLog(RY_LOG_ERROR,
				"CRyCubeMap::render can only render filtered cubemap when renderStandalone=true");
			return false;
		}
		rendered = renderFiltered(renderer, position, face);
	}
	else
		rendered = renderUnfiltered(renderer, position, face, standalone);
	// A failure never resets the flag; only clear does.
	if (rendered)
		Rendered = true;
	return rendered;
}

bool CRyCubeMap::renderFiltered(IRyRenderer* renderer, const core::vector3df& position, video::ITexture* face)
{
	STemporaryTargets temporary(VideoDriver);
	// The unfiltered capture lands here first; only the filtering step writes into the owned
	// texture.
	temporary.Cube = VideoDriver->addRenderTargetTextureCubemap(FaceSize.Width, "rt", ColorFormat);
	if (!temporary.Cube)
		return false;

	if (!Services.DriverExt->beginScene())
	{
		ryEngineLog(RY_LOG_ERROR, "CRyCubeMap::render: beginScene failed");
		return false;
	}
	// The scene begun here is ended whatever the capture gave.
	const bool captured = Services.RenderServices->renderSceneToCubeMap(temporary.Cube, face, position, renderer);
	if (!Services.DriverExt->endSceneNoPresent())
	{
		ryEngineLog(RY_LOG_ERROR, "CRyCubeMap::render: endScene failed");
		return false;
	}
	if (!captured)
		return false;

	// For latitude-longitude output the captured cube is first copied into a temporary target of
	// LatLongSize, which is then filtered into LatLongTexture.
	if (LatLong)
	{
		temporary.LatLong = VideoDriver->addRenderTargetTexture(LatLongSize, "rt", ColorFormat);
		if (!temporary.LatLong)
			return false;
		if (!Services.RenderServices->copyCubeMapToLatLong(temporary.LatLong, temporary.Cube, true))
			return false;
		return Services.RenderServices->renderReflectionMapFilteredLatLong(LatLongTexture, temporary.LatLong, true);
	}
	return Services.RenderServices->renderReflectionMapFilteredCube(CubeTexture, temporary.Cube, true);
}

bool CRyCubeMap::renderUnfiltered(IRyRenderer* renderer, const core::vector3df& position, video::ITexture* face,
	bool standalone)
{
	// Without standalone the caller already has a scene open, and this only draws into it.
	if (standalone && !Services.DriverExt->beginScene())
	{
		ryEngineLog(RY_LOG_ERROR, "CRyCubeMap::render: beginScene failed");
		return false;
	}
	bool done = Services.RenderServices->renderSceneToCubeMap(CubeTexture, face, position, renderer);
	if (done && LatLong)
		done = Services.RenderServices->copyCubeMapToLatLong(LatLongTexture, CubeTexture, false);
	// A scene begun here is ended in every outcome.
	if (standalone && !Services.DriverExt->endSceneNoPresent())
	{
		ryEngineLog(RY_LOG_ERROR, "CRyCubeMap::render: endScene failed");
		return false;
	}
	return done;
}

void CRyCubeMap::clear()
{
	// Filtered textures are cleared through the texture manager; render targets are cleared by the
	// render services or by binding them.
	if (Filtered)
	{
		if (CubeTexture)
			Services.TextureManager->clearTexture(CubeTexture);
		if (LatLongTexture)
			Services.TextureManager->clearTexture(LatLongTexture);
	}
	else
	{
		if (CubeTexture)
			Services.RenderServices->clearCubeMap(CubeTexture);
		if (LatLongTexture)
		{
			// Binding the target with the colour flag clears it to opaque black; binding null
			// right after drops the target again without drawing anything.
			VideoDriver->setRenderTarget(LatLongTexture, u16(video::ECBF_COLOR), video::SColor(255, 0, 0, 0), 1.0f, 0);
			VideoDriver->setRenderTarget(nullptr, u16(video::ECBF_NONE));
		}
	}
	Rendered = false;
}

video::ITexture* CRyCubeMap::getTexture()
{
	// Null before a successful create.
	return LatLong ? LatLongTexture : CubeTexture;
}
