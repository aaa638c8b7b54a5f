/*
 * Wraps one kit texture as the engine's texture. The constructor copies the kit description into
 * the engine's size, format, pitch and mip fields. Lock and unlock pass a single mip level of
 * layer 0 through the driver, and CurrentLock allows one open lock at a time. The destructor hands
 * back any lock still open before dropping the kit texture reference.
 */
#include "CRdD3D12Texture.h"

#include "CRdD3D12Driver.h"

#include <IImage.h>

namespace irr
{
namespace video
{

ECOLOR_FORMAT getIrrColorFormat(rdkit::Format format)
{
	using rdkit::Format;
	switch (format)
	{
	// Unsigned integer formats read as the matching engine formats, so R8_UINT and R8_UNORM both
	// give ECF_R8.
	case Format::R8_UINT:
	case Format::R8_UNORM: return ECF_R8;
	case Format::R8G8_UNORM: return ECF_R8G8;
	case Format::R16_UINT:
	case Format::R16_UNORM: return ECF_R16;
	case Format::R16_FLOAT: return ECF_R16F;
	// Both byte orders give ECF_A8R8G8B8, so the engine format does not tell RGBA from BGRA.
	case Format::R8G8B8A8_UNORM:
	case Format::B8G8R8A8_UNORM: return ECF_A8R8G8B8;
	case Format::R16G16_UINT: return ECF_R16G16;
	case Format::R16G16_FLOAT: return ECF_G16R16F;
	case Format::R32_FLOAT: return ECF_R32F;
	case Format::R16G16B16A16_FLOAT: return ECF_A16B16G16R16F;
	case Format::R32G32_FLOAT: return ECF_G32R32F;
	case Format::R32G32B32A32_FLOAT: return ECF_A32B32G32R32F;
	case Format::D16_UNORM: return ECF_D16;
	case Format::D24_UNORM_S8_UINT: return ECF_D24S8;
	case Format::D32_FLOAT: return ECF_D32;
	case Format::UNKNOWN: return ECF_UNKNOWN;
	default:
		CRdD3D12Driver::logMessage(ELL_ERROR, "getIrrColorFormat: nvrhi format %d not supported", (int)format);
		return ECF_UNKNOWN;
	}
}

CRdD3D12Texture::CRdD3D12Texture(const io::path& name, E_TEXTURE_TYPE type, CRdD3D12Driver* driver,
	rdkit::ITexture* kitTexture)
	: ITexture(name, type), Driver(driver), KitTexture(kitTexture)
{
	KitTexture->grab();
	const rdkit::STextureDesc& desc = KitTexture->getDesc();
	Size = OriginalSize = core::dimension2d<u32>(desc.width, desc.height);
	DriverType = EDT_NULL;
	ColorFormat = OriginalColorFormat = getIrrColorFormat(desc.format);
	// Pitch comes from the mapped engine format, not from the kit format.
	Pitch = IImage::getPitchFromFormat(ColorFormat, desc.width);
	MipLevelCount = desc.mipLevels;
	// For example, a description with mipLevels 1 gives no mipmaps, and 2 or more gives mipmaps.
	HasMipMaps = MipLevelCount > 1;
	IsRenderTarget = desc.isRenderTarget;
	Source = ETS_UNKNOWN;
	SampleCount = desc.sampleCount;
}

CRdD3D12Texture::~CRdD3D12Texture()
{
	// A lock left open would leak its buffer; give it back without uploading.
	if (CurrentLock)
	{
		CurrentLock->mode = ETLM_READ_ONLY;
		Driver->unlockTexture(CurrentLock);
	}
	KitTexture->drop();
}

void* CRdD3D12Texture::lock(E_TEXTURE_LOCK_MODE mode, u32 mipmapLevel, u32 layer, E_TEXTURE_LOCK_FLAGS)
{
	if (CurrentLock)
	{
		CRdD3D12Driver::logMessage(ELL_ERROR, "CRdD3D12Texture::lock() already locked");
		return nullptr;
	}
	if (layer != 0)
	{
		CRdD3D12Driver::logMessage(ELL_ERROR, "CRdD3D12Texture::lock() layer %d != 0 not supported", (int)layer);
		return nullptr;
	}
	SRdTextureLockInfo info;
	// If the driver answers null, CurrentLock stays null, so a later lock can be tried.
	CurrentLock = Driver->lockTexture(this, mode, mipmapLevel, &info);
	return CurrentLock ? info.data : nullptr;
}

void CRdD3D12Texture::unlock()
{
	if (!CurrentLock)
	{
		CRdD3D12Driver::logMessage(ELL_ERROR, "CRdD3D12Texture::unlock() called without lock");
		return;
	}
	SRdTextureLock* lock = CurrentLock;
	// CurrentLock is cleared before the driver call, so neither a second unlock nor the destructor
	// hands this lock back again.
	CurrentLock = nullptr;
	Driver->unlockTexture(lock);
}

void CRdD3D12Texture::regenerateMipMapLevels(void*, u32)
{
	CRdD3D12Driver::logMessage(ELL_ERROR, "NOT IMPLEMENTED: %s", "CRdD3D12Texture::regenerateMipMapLevels");
}

} // namespace video
} // namespace irr
