// The video driver's textures from images (with their CPU-built mip chains) and texture locks
// with read-back.
#include "CRdD3D12Driver.h"

#include "CRdD3D12Texture.h"
#include "RdMipFilter.h"

#include <CColorConverter.h>
#include <CNullDriverExt.h>
#include <ITextureIndirect.h>
#include <IImage.h>

#include <cstring>
#include <new>

namespace irr
{
namespace video
{
namespace
{
//! The upload format and kit format of an image format; false for formats textures refuse.
bool getImageUploadFormat(ECOLOR_FORMAT format, ECOLOR_FORMAT& upload, rdkit::Format& kit)
{
	// The three 16- and 24-bit colour formats are widened to A8R8G8B8 on upload, and all four
	// share B8G8R8A8_UNORM. The float and single-channel formats upload unchanged. Any format not
	// listed is refused, so the callers log an error and create no texture.
	switch (format)
	{
	case ECF_A1R5G5B5:
	case ECF_R5G6B5:
	case ECF_R8G8B8:
	case ECF_A8R8G8B8: upload = ECF_A8R8G8B8; kit = rdkit::Format::B8G8R8A8_UNORM; return true;
	case ECF_R16F: upload = format; kit = rdkit::Format::R16_FLOAT; return true;
	case ECF_A16B16G16R16F: upload = format; kit = rdkit::Format::R16G16B16A16_FLOAT; return true;
	case ECF_R32F: upload = format; kit = rdkit::Format::R32_FLOAT; return true;
	case ECF_A32B32G32R32F: upload = format; kit = rdkit::Format::R32G32B32A32_FLOAT; return true;
	case ECF_R8: upload = format; kit = rdkit::Format::R8_UNORM; return true;
	case ECF_R16: upload = format; kit = rdkit::Format::R16_UNORM; return true;
	default: return false;
	}
}

// Clamps the image's slice count to at least 1, so an image reporting zero slices is handled as a
// single 2D slice.
u32 getSliceCount(IImage* image)
{
	const u32 slices = image->getSliceCount();
	return slices < 1 ? 1 : slices;
}

//! Swaps the first and third byte of every 32-bit word: RGBA in memory to BGRA and back.
void swapRedBlue(u8* data, size_t bytes)
{
	// Only whole 4-byte words are swapped, so a trailing 1 to 3 bytes stay as they are. For
	// example, 10 bytes swap the words at offsets 0 and 4 only.
	for (size_t i = 0; i + 4 <= bytes; i += 4)
	{
		const u8 t = data[i];
		data[i] = data[i + 2];
		data[i + 2] = t;
	}
}

// lockTexture writes this sentinel right after the bytes it expects readTexture to fill. If the
// sentinel differs afterwards, the read wrote past the computed size.
const u32 LockGuardWord = 0xDEC0ADDEu;
} // namespace

// Returns a reference the caller must drop: either the same image grabbed again, or a new image in
// uploadFormat. It returns null only when the new image cannot be created.
IImage* CRdD3D12Driver::makeUploadImage(IImage* image, ECOLOR_FORMAT uploadFormat)
{
	// The grab lets callers drop the result the same way whether or not a conversion happened.
	if (image->getColorFormat() == uploadFormat)
	{
		image->grab();
		return image;
	}
	const core::dimension2d<u32> size = image->getDimension();
	const u32 slices = getSliceCount(image);
	// Volume images keep their slice count, so the converted image holds every slice.
	IImage* converted = slices > 1 ? createImage(uploadFormat, size, slices) : createImage(uploadFormat, size);
	if (!converted)
		return nullptr;
	// The library's copyTo has no blitter for every 16-bit source (R5G6B5 would leave the
	// target unwritten) and copies one slice only; the colour converter does every accepted
	// format, row by row through every slice.
	const u8* source = static_cast<const u8*>(image->lock());
	u8* target = static_cast<u8*>(converted->lock());
	const size_t sourcePitch = image->getPitch();
	const size_t targetPitch = converted->getPitch();
	// Slices lie one after another, so Height * slices rows cover all of them. For example, a 4 x
	// 4 image with 3 slices converts 12 rows, each at its own pitch in source and target.
	for (u32 row = 0; row < size.Height * slices; ++row)
		CColorConverter::convert_viaFormat(source + row * sourcePitch, image->getColorFormat(), (s32)size.Width,
			target + row * targetPitch, uploadFormat);
	converted->unlock();
	image->unlock();
	return converted;
}

// Builds the next smaller level from level, halving each side but never below 1: 5 x 1 gives 2 x
// 1, and 1 x 1 stays 1 x 1. The result is a new 2D image the caller must drop, or null if it
// cannot be created. The box filter is used only when asked for and available for the format.
// Otherwise the library's copyToScaling resamples, after a warning naming operation and name.
IImage* CRdD3D12Driver::makeNextMipLevel(IImage* level, const char* operation, const io::path& name, bool boxFilter)
{
	const core::dimension2d<u32> size = level->getDimension();
	const core::dimension2d<u32> next(size.Width > 1 ? size.Width / 2 : 1, size.Height > 1 ? size.Height / 2 : 1);
	IImage* image = createImage(level->getColorFormat(), next);
	if (!image)
		return nullptr;
	if (boxFilter && rdHasBoxFilter(level->getColorFormat()))
	{
		// Both images stay locked only for the filter call and are unlocked right after it.
		rdDownsampleBox(level->getColorFormat(), level->lock(), size.Width, size.Height, level->getPitch(),
			image->lock(), image->getPitch());
		image->unlock();
		level->unlock();
	}
	else
	{
		logMessage(ELL_WARNING, "%s: warning, using inefficient copyToScaling to generate mip for %s", operation,
			name.c_str());
		level->copyToScaling(image);
	}
	return image;
}

// Checks the device, format and size. It converts the image to its upload format, creates the kit
// texture, then writes level 0 and each further level, built on the CPU from the level before it.
// Every intermediate image is dropped along the way.
ITexture* CRdD3D12Driver::createDeviceDependentTexture(const io::path& name, IImage* image)
{
	ECOLOR_FORMAT uploadFormat;
	rdkit::Format kitFormat;
	if (!image || !Kit || !Inner)
	{
		logMessage(ELL_ERROR, "createDeviceDependentTexture: no image or no GPU device");
		return nullptr;
	}
	if (!getImageUploadFormat(image->getColorFormat(), uploadFormat, kitFormat))
	{
		logMessage(ELL_ERROR, "createDeviceDependentTexture: image format %d not supported", (int)image->getColorFormat());
		return nullptr;
	}
	const core::dimension2d<u32> size = image->getDimension();
	if (size.Width == 0 || size.Height == 0)
	{
		logMessage(ELL_ERROR, "createDeviceDependentTexture: image %s has no pixels", name.c_str());
		return nullptr;
	}
	const u32 slices = getSliceCount(image);
	// Two or more slices make a volume texture. Volumes always get a single level; 2D textures get
	// a full chain only when ETCF_CREATE_MIP_MAPS is set.
	const bool volume = slices >= 2;
	const u32 levels = !volume && getTextureCreationFlag(ETCF_CREATE_MIP_MAPS) ? rdMipLevelCount(size.Width, size.Height) : 1;

	IImage* level = makeUploadImage(image, uploadFormat);
	if (!level)
		return nullptr;

	rdkit::STextureDesc desc;
	desc.width = size.Width;
	desc.height = size.Height;
	// 0 for a plain 2D texture, otherwise the number of volume slices.
	desc.depthOrArraySize = volume ? slices : 0;
	desc.mipLevels = levels;
	desc.sampleCount = 1;
	desc.format = kitFormat;
	desc.debugName = name.c_str();
	rdkit::ITexture* kitTexture = Kit->createTexture(desc);
	if (!kitTexture)
	{
		// makeUploadImage handed over a reference, so it is released on this failure path too.
		level->drop();
		return nullptr;
	}

	// The loop also ends early if makeNextMipLevel returns null, in which case the last line of
	// the function has nothing to drop.
	for (u32 l = 0; l < levels && level; ++l)
	{
		const size_t pitch = level->getPitch();
		// For a volume, the distance between slices is one slice's bytes. For example, 256-byte
		// rows times 64 rows give a depth pitch of 16384.
		const size_t depthPitch = volume ? pitch * level->getDimension().Height : 0;
		Kit->writeTexture(kitTexture, l, level->lock(), pitch, depthPitch);
		level->unlock();
		// Breaking here avoids building a level below the last one that is written.
		if (l + 1 == levels)
			break;
		IImage* next = makeNextMipLevel(level, "createDeviceDependentTexture", name, true);
		// The previous level is dropped only after the next one has been built from it.
		level->drop();
		level = next;
	}
	if (level)
		level->drop();

	CRdD3D12Texture* texture = new CRdD3D12Texture(name, volume ? ETT_3D : ETT_2D, this, kitTexture);
	// Releases the reference createTexture returned, once the wrapper has been constructed around
	// the kit texture.
	kitTexture->drop();
	return texture;
}

// Needs exactly six non-null faces with one format and size. Level l of face f goes to subresource
// l + levels * f, and each face's next level is built on the CPU from its current one.
ITexture* CRdD3D12Driver::createDeviceDependentTextureCubemap(const io::path& name, const core::array<IImage*>& images)
{
	if (images.size() != 6)
	{
		logMessage(ELL_ERROR, "createDeviceDependentTextureCubemap: image array %d != 6", (int)images.size());
		return nullptr;
	}
	for (u32 f = 0; f < 6; ++f)
		if (!images[f])
		{
			// A null face is reported with the same message as a mismatch.
			logMessage(ELL_ERROR, "createDeviceDependentTextureCubemap: images do not have same dim/format");
			return nullptr;
		}
	for (u32 f = 1; f < 6; ++f)
		if (images[f]->getColorFormat() != images[f - 1]->getColorFormat()
			|| images[f]->getDimension() != images[f - 1]->getDimension())
		{
			logMessage(ELL_ERROR, "createDeviceDependentTextureCubemap: images do not have same dim/format");
			return nullptr;
		}
	ECOLOR_FORMAT uploadFormat;
	rdkit::Format kitFormat;
	if (!getImageUploadFormat(images[0]->getColorFormat(), uploadFormat, kitFormat))
	{
		logMessage(ELL_ERROR, "createDeviceDependentTextureCubemap: image format %d not supported",
			(int)images[0]->getColorFormat());
		return nullptr;
	}
	const core::dimension2d<u32> size = images[0]->getDimension();
	// A missing device also ends up here and is logged as an image without pixels.
	if (size.Width == 0 || size.Height == 0 || !Kit || !Inner)
	{
		logMessage(ELL_ERROR, "createDeviceDependentTextureCubemap: image %s has no pixels", name.c_str());
		return nullptr;
	}
	const u32 levels = getTextureCreationFlag(ETCF_CREATE_MIP_MAPS) ? rdMipLevelCount(size.Width, size.Height) : 1;

	IImage* faces[6] = {};
	bool ok = true;
	for (u32 f = 0; f < 6; ++f)
	{
		faces[f] = makeUploadImage(images[f], uploadFormat);
		// Every face is converted even after a failure, so each slot holds either an image or
		// null, and the cleanup loop below handles both.
		ok = ok && faces[f];
	}
	rdkit::ITexture* kitTexture = nullptr;
	if (ok)
	{
		rdkit::STextureDesc desc;
		desc.width = size.Width;
		desc.height = size.Height;
		desc.depthOrArraySize = 6;
		desc.isCubeMap = true;
		desc.mipLevels = levels;
		desc.sampleCount = 1;
		desc.format = kitFormat;
		desc.debugName = name.c_str();
		kitTexture = Kit->createTexture(desc);
	}
	// Only the 8-bit and four-channel half formats have box filters for faces.
	const bool boxFilter = uploadFormat == ECF_A8R8G8B8 || uploadFormat == ECF_A16B16G16R16F;
	// The loop stops at once if no kit texture was created or if a mip step failed and released
	// it.
	for (u32 l = 0; kitTexture && l < levels; ++l)
	{
		const size_t pitch = faces[0]->getPitch();
		for (u32 f = 0; f < 6; ++f)
		{
			// Face-major subresources: with 3 levels, level 1 of face 2 is subresource 1 + 3 * 2 =
			// 7. Face 0's pitch serves all faces because they share format and size.
			Kit->writeTexture(kitTexture, l + levels * f, faces[f]->lock(), pitch, 0);
			faces[f]->unlock();
		}
		if (l + 1 == levels)
			break;
		for (u32 f = 0; f < 6; ++f)
		{
			IImage* next = makeNextMipLevel(faces[f], "createDeviceDependentTextureCubemap", name, boxFilter);
			faces[f]->drop();
			faces[f] = next;
			// One failed face releases the kit texture, which ends the outer loop. The remaining
			// faces still advance, and any nulls are skipped at cleanup.
			if (!next)
			{
				kitTexture->drop();
				kitTexture = nullptr;
			}
		}
	}
	// Drops whatever face images are left, whichever path ended the loop.
	for (IImage* face : faces)
		if (face)
			face->drop();
	if (!kitTexture)
		return nullptr;
	CRdD3D12Texture* texture = new CRdD3D12Texture(name, ETT_CUBEMAP, this, kitTexture);
	kitTexture->drop();
	return texture;
}

SRdTextureLock* CRdD3D12Driver::lockTexture(ITexture* texture, E_TEXTURE_LOCK_MODE mode, u32 mipLevel,
	SRdTextureLockInfo* info)
{
	// Locks layer 0, the only layer of a 2D or volume texture and face 0 of a cube.
	return lockTexture(texture, mode, mipLevel, 0, info);
}

// Fails for foreign textures, multisampled ones, formats whose byte size does not match the kit's
// texel size, and layers that do not exist. It allocates a tightly packed buffer for one level,
// reads it back unless the mode is write-only, and returns a lock that must be passed to
// unlockTexture.
SRdTextureLock* CRdD3D12Driver::lockTexture(ITexture* texture, E_TEXTURE_LOCK_MODE mode, u32 mipLevel, u32 layer,
	SRdTextureLockInfo* info)
{
	CRdD3D12Texture* own = dynamic_cast<CRdD3D12Texture*>(texture);
	if (!own || !info || !Kit)
	{
		logMessage(ELL_ERROR, "CRdD3D12Driver::lockTexture: not a texture of this driver");
		return nullptr;
	}
	const rdkit::STextureDesc& desc = own->getKitTexture()->getDesc();
	const u32 levels = own->getMipLevelCount();
	if (mipLevel >= levels)
	{
		logMessage(ELL_WARNING, "CRdD3D12Driver::lockTexture: requested a mip %d >= mipLevels(%d)", (int)mipLevel,
			(int)levels);
		// An out-of-range mip level is clamped to the smallest level rather than refused.
		mipLevel = levels - 1;
	}
	// Neither a multisampled image nor a format without a byte size can be copied to memory,
	// and a layer must exist.
	const u32 bytesPerPixel = IImage::getBitsPerPixelFromFormat(own->getColorFormat()) / 8;
	const rdkit::SFormatInfo* formatInfo = rdkit::getFormatInfo(desc.format);
	// The driver format's byte size must equal the kit texel size. For example, an A8R8G8B8 render
	// target stored as R8G8B8A8_UNORM has 4 == 4.
	if (desc.sampleCount > 1 || bytesPerPixel == 0 || !formatInfo || formatInfo->bytesPerTexel != bytesPerPixel
		|| layer >= desc.getArraySize())
	{
		logMessage(ELL_ERROR, "CRdD3D12Driver::lockTexture: texture %s cannot be locked (samples %d, format %d, layer %d)",
			own->getName().getPath().c_str(), (int)desc.sampleCount, (int)own->getColorFormat(), (int)layer);
		return nullptr;
	}

	SRdTextureLock* lock = new SRdTextureLock;
	lock->texture = texture;
	lock->mode = mode;
	lock->mipLevel = mipLevel;
	// Uses the same face-major numbering as the cubemap upload: mipLevel + layer * levels.
	lock->subresource = mipLevel + layer * levels;
	// Each side is shifted by the level and floored at 1. Width 100 gives 12 at mip 3, and 0 at
	// mip 7, which becomes 1.
	lock->width = desc.width >> mipLevel ? desc.width >> mipLevel : 1;
	lock->height = desc.height >> mipLevel ? desc.height >> mipLevel : 1;
	// A volume level is read with all its slices, so the buffer holds them all.
	lock->depth = desc.getDimension() == rdkit::TextureDimension::Texture3D
		? (desc.getDepth() >> mipLevel ? desc.getDepth() >> mipLevel : 1) : 1;
	// Rows are packed with no padding; for example, 12 pixels at 4 bytes give a 48-byte pitch.
	lock->rowPitch = lock->width * bytesPerPixel;
	const size_t bytes = size_t(lock->rowPitch) * lock->height * lock->depth;
	// The buffer has 64 spare bytes for the sentinel and is zero-initialised by the trailing ().
	// The nothrow new yields null instead of throwing.
	lock->data = new (std::nothrow) u8[bytes + 64]();
	if (!lock->data)
	{
		logMessage(ELL_ERROR, "CRdD3D12Driver::lockTexture: out of memory");
		delete lock;
		return nullptr;
	}
	// A write-only lock skips the read-back, so the caller starts from zeroed bytes.
	if (mode != ETLM_WRITE_ONLY)
	{
		std::memcpy(lock->data + bytes, &LockGuardWord, sizeof(LockGuardWord));
		Kit->readTexture(own->getKitTexture(), lock->subresource, lock->data, lock->rowPitch);
		if (std::memcmp(lock->data + bytes, &LockGuardWord, sizeof(LockGuardWord)) != 0)
			logMessage(ELL_ERROR, "CRdD3D12Driver::lockTexture: ERROR! readTexture buffer overflow detected");
		// Textures from images are already B8G8R8A8. R8G8B8A8 render targets are swapped so the
		// caller sees the same byte order as A8R8G8B8 images.
		if (desc.format == rdkit::Format::R8G8B8A8_UNORM)
			swapRedBlue(lock->data, bytes);
	}
	info->width = lock->width;
	info->height = lock->height;
	info->rowPitch = lock->rowPitch;
	info->data = lock->data;
	return lock;
}

// Writes the buffer back unless the lock was read-only, then frees the buffer and the lock. The
// lock pointer is invalid afterwards.
void CRdD3D12Driver::unlockTexture(SRdTextureLock* lock)
{
	if (!lock)
		return;
	CRdD3D12Texture* own = dynamic_cast<CRdD3D12Texture*>(lock->texture);
	if (own && Kit && lock->mode != ETLM_READ_ONLY)
	{
		const size_t slice = size_t(lock->rowPitch) * lock->height;
		// Undoes the swap made in lockTexture, turning the caller's BGRA bytes back into the
		// texture's RGBA order before upload.
		if (own->getKitTexture()->getDesc().format == rdkit::Format::R8G8B8A8_UNORM)
			swapRedBlue(lock->data, slice * lock->depth);
		// A slice pitch is passed only when more than one volume slice is written back.
		Kit->writeTexture(own->getKitTexture(), lock->subresource, lock->data, lock->rowPitch,
			lock->depth > 1 ? slice : 0);
	}
	delete[] lock->data;
	delete lock;
}

u32 CRdD3D12Driver::getTextureMipLevelCount(ITexture* texture) const
{
	const CRdD3D12Texture* own = dynamic_cast<const CRdD3D12Texture*>(texture);
	// Textures not created by this driver report 0 levels.
	return own ? own->getMipLevelCount() : 0;
}

} // namespace video
} // namespace irr

namespace irr
{
namespace video
{
namespace
{
// 8-bit colour render targets become R8G8B8A8_UNORM, not the B8G8R8A8 used for image textures.
// This is why lockTexture and unlockTexture swap red and blue for them.
bool getRenderTargetFormat(ECOLOR_FORMAT format, rdkit::Format& kit)
{
	switch (format)
	{
	case ECF_R8G8B8:
	case ECF_A8R8G8B8: kit = rdkit::Format::R8G8B8A8_UNORM; return true;
	case ECF_R16F: kit = rdkit::Format::R16_FLOAT; return true;
	case ECF_G16R16F: kit = rdkit::Format::R16G16_FLOAT; return true;
	case ECF_A16B16G16R16F: kit = rdkit::Format::R16G16B16A16_FLOAT; return true;
	case ECF_R32F: kit = rdkit::Format::R32_FLOAT; return true;
	case ECF_G32R32F: kit = rdkit::Format::R32G32_FLOAT; return true;
	case ECF_A32B32G32R32F: kit = rdkit::Format::R32G32B32A32_FLOAT; return true;
	case ECF_R8: kit = rdkit::Format::R8_UNORM; return true;
	case ECF_D24S8: kit = rdkit::Format::D24_UNORM_S8_UINT; return true;
	default: return false;
	}
}
} // namespace

// Creates a single-level render target, a cube with six slices when kind is ETT_CUBEMAP, otherwise
// 2D. It registers the target with the driver and drops the creation reference, so the caller
// receives no reference of its own to drop.
ITexture* CRdD3D12Driver::addRenderTargetTexture(const core::dimension2d<u32>& size, const io::path& name,
	ECOLOR_FORMAT format, u32 kind, u32 sampleCount)
{
	rdkit::Format kitFormat;
	if (!getRenderTargetFormat(format, kitFormat))
	{
		logMessage(ELL_ERROR, "addRenderTargetTexture: image format %d not supported", (int)format);
		return nullptr;
	}
	if (!Kit || !Inner)
	{
		logMessage(ELL_ERROR, "addRenderTargetTexture: createTexture failed");
		return nullptr;
	}
	rdkit::STextureDesc desc;
	desc.width = size.Width;
	desc.height = size.Height;
	// Any kind other than ETT_CUBEMAP, ETT_3D included, yields a 2D texture.
	desc.depthOrArraySize = kind == ETT_CUBEMAP ? 6 : 0;
	desc.isCubeMap = kind == ETT_CUBEMAP;
	desc.mipLevels = 1;
	desc.sampleCount = sampleCount;
	desc.format = kitFormat;
	desc.debugName = name.c_str();
	desc.isRenderTarget = true;
	desc.useClearValue = true;
	if (kitFormat == rdkit::Format::D24_UNORM_S8_UINT)
		desc.clearValue[0] = 1.0f; // depth 1, stencil 0
	rdkit::ITexture* kitTexture = Kit->createTexture(desc);
	if (!kitTexture)
	{
		logMessage(ELL_ERROR, "addRenderTargetTexture: createTexture failed");
		return nullptr;
	}
	CRdD3D12Texture* texture = new CRdD3D12Texture(name, kind == ETT_CUBEMAP ? ETT_CUBEMAP : ETT_2D, this, kitTexture);
	kitTexture->drop();
	addExternalTexture(texture);
	texture->drop();
	return texture;
}

ITexture* CRdD3D12Driver::addRenderTargetTexture(const core::dimension2d<u32>& size, const io::path& name,
	const ECOLOR_FORMAT format)
{
	return addRenderTargetTexture(size, name, format, ETT_2D, 1);
}

ITexture* CRdD3D12Driver::addRenderTargetTextureCubemap(const irr::u32 sideLen, const io::path& name,
	const ECOLOR_FORMAT format)
{
	return addRenderTargetTexture(core::dimension2d<u32>(sideLen, sideLen), name, format, ETT_CUBEMAP, 1);
}

// Always returns true, and textures not made by this driver are left untouched.
bool CRdD3D12Driver::clearTexture(ITexture* texture, SColor colour)
{
	// A forwarding texture clears its target; a texture not made here has nothing of this driver.
	CRdD3D12Texture* own = dynamic_cast<CRdD3D12Texture*>(ITextureIndirect::resolve(texture));
	if (!own || !Kit)
		return true;
	const ECOLOR_FORMAT format = own->getColorFormat();
	// Formats in the enum range R16F through A32B32G32R32F are cleared with floats scaled from
	// bytes: colour (255, 128, 0, 255) gives 1.0, about 0.502, 0.0 and 1.0. Other formats are
	// cleared with the packed 32-bit colour.
	if (format >= ECF_R16F && format <= ECF_A32B32G32R32F)
	{
		const float channels[4] = { colour.getRed() / 255.f, colour.getGreen() / 255.f, colour.getBlue() / 255.f,
			colour.getAlpha() / 255.f };
		Kit->clearTextureFloat(own->getKitTexture(), channels);
	}
	else
		Kit->clearTextureUInt(own->getKitTexture(), colour.color);
	return true;
}

} // namespace video
} // namespace irr
