/*
 * Finds, loads or builds textures in the video driver's cache by name. These are plain files, cube
 * maps from six numbered face files, volume textures from horizontal strips, single-channel float
 * copies, reflection maps filtered by the render services, procedural noise textures, and float
 * textures holding mesh vertices. Most getters first look up a derived name in the driver (a
 * suffix such as "_cube", "_filtered" or "_r32f", or a fixed name) and return what they find, so a
 * repeat call costs only the lookup. The mip-map flag is set by a guard object living only in a
 * block around each driver call. Render-target textures sit in a list sorted by size and format,
 * so each pair is made once.
 */
#include "CRyTextureManager.h"

#include "IRyRenderServices.h"
#include "IRyVideoDriverExt.h"
#include "RyFloatToHalf.h"
#include "RyLog.h"
#include "RyMipMapFlagScope.h"
#include "RySceneServices.h"
#include "SRdTextureLockInfo.h"

#include <IFileSystem.h>
#include <IImage.h>
#include <IMesh.h>
#include <IMeshBuffer.h>
#include <IReadFile.h>
#include <ITexture.h>
#include <ITextureIndirect.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cmath>
#include <cstring>
#include <strings.h>

using namespace irr;
using namespace irr::video;

namespace
{
// Effect parameter types that pick the texture kind.
const s32 ParameterSampler3D = 10;
const s32 ParameterSamplerCube = 12;

// The C runtime's generator, which the procedural textures were made with; the same pixels on
// every platform.
struct SCRandom
{
	u32 State = 0;
	u32 next()
	{
		// The full 32-bit state wraps on overflow, and each draw returns bits 16 to 30, so values
		// run from 0 to 32767. Starting from state 0, the first draw is (2531011 >> 16) & 0x7fff =
		// 38.
		State = State * 214013u + 2531011u;
		return (State >> 16) & 0x7fff;
	}
};

void writeArgb(IImage* image, u32 x, u32 y, u32 colour)
{
	// The row start comes from the pitch rather than width*4, so padded rows are addressed
	// correctly. The four colour bytes are copied in native byte order.
	u8* row = static_cast<u8*>(image->lock()) + size_t(y) * image->getPitch();
	std::memcpy(row + x * 4, &colour, 4);
}

// One float texel (x, y, z, w) at column c of a row, as four 32-bit floats or four halves.
void writeFloatTexel(u8* row, u32 column, bool float32, f32 x, f32 y, f32 z, f32 w)
{
	// A texel is 16 bytes as floats or 8 bytes as halves, so column 3 starts at byte 48 or at byte
	// 24 of the row.
	if (float32)
	{
		const f32 v[4] = { x, y, z, w };
		std::memcpy(row + size_t(column) * 16, v, 16);
	}
	else
	{
		const u16 v[4] = { ryFloatToHalf(x), ryFloatToHalf(y), ryFloatToHalf(z), ryFloatToHalf(w) };
		std::memcpy(row + size_t(column) * 8, v, 8);
	}
}

// A float image of width x height, zeroed; null when the size is out of reach.
IImage* createFloatImage(IVideoDriver* driver, bool float32, u32 width, u32 height)
{
	// Computed in 64 bits so that a size such as 65536 x 65536 x 16 is caught by the limit instead
	// of wrapping a 32-bit product.
	const u64 bytes = u64(width) * height * (float32 ? 16 : 8);
	if (width == 0 || height == 0 || bytes > 0x7fffffffull)
		return 0;
	IImage* image = driver->createImage(float32 ? ECF_A32B32G32R32F : ECF_A16B16G16R16F,
		core::dimension2du(width, height));
	if (!image)
		return 0;
	void* data = image->lock();
	if (!data)
	{
		image->drop();
		return 0;
	}
	// Zeroing pitch x height bytes also clears any row padding, so texels that no caller writes
	// stay 0.
	std::memset(data, 0, size_t(image->getPitch()) * height);
	return image;
}

// Face i of a set: the prefix, "0", the digit i, "." and the extension.
io::path faceName(const io::path& prefix, u32 i, const io::path& extension)
{
	// Only one digit is written, so i must stay below 10. For prefix "sky", i 3 and extension
	// "png", the result is "sky03.png".
	const char digits[3] = { '0', char('0' + i), 0 };
	io::path face = prefix;
	face += digits;
	face += ".";
	face += extension;
	return face;
}

// The extension after the last '.', or null without a '.'.
const char* extensionOf(const io::path& name)
{
	const s32 dot = name.findLast('.');
	// For "a.b.c" this points at "c", after the last dot only.
	return dot < 0 ? 0 : name.c_str() + dot + 1;
}
} // namespace

// Orders by width, then height, then format. The texture pointer takes no part, so a key whose
// texture is null still finds a cached entry by binary search.
bool CRyTextureManager::SRenderTexture::operator<(const SRenderTexture& other) const
{
	if (Size.Width != other.Size.Width)
		return Size.Width < other.Size.Width;
	if (Size.Height != other.Size.Height)
		return Size.Height < other.Size.Height;
	return Format < other.Format;
}

CRyTextureManager::CRyTextureManager(IrrlichtDevice* device, IRyVideoDriverExt* driverExt,
	IRyRenderServices* renderServices) :
	Device(device), Driver(device->getVideoDriver()), DriverExt(driverExt), RenderServices(renderServices)
{
}

CRyTextureManager::~CRyTextureManager()
{
	// The textures belong to the driver's cache.
	RenderTargets.clear();
}

void CRyTextureManager::warnMipMapMode(ITexture* texture, const io::path& name, bool mipMaps) const
{
	// Stays silent for a null texture or a matching mode. A texture already cached in the other
	// mode is still returned to the caller.
	if (texture && texture->hasMipMaps() != mipMaps)
		ryEngineLog(RY_LOG_WARN,
			"WARN: Cannot get MipMap mode %s for texture %s. Same texture is already created in the other mode",
			mipMaps ? "ENABLED" : "DISABLED", name.c_str());
}

ITexture* CRyTextureManager::addTextureWithoutMipMaps(const io::path& name, IImage* image)
{
	CRyMipMapFlagScope flag(Driver, false);
	return Driver->addTexture(name, image);
}

ITexture* CRyTextureManager::getTexture(const io::path& name, bool mipMaps)
{
	ITexture* texture;
	{
		// The inner block limits the guard's life to the driver call alone.
		CRyMipMapFlagScope flag(Driver, mipMaps);
		texture = Driver->getTexture(name);
	}
	warnMipMapMode(texture, name, mipMaps);
	return texture;
}

ITexture* CRyTextureManager::getTextureByType(const io::path& name, s32 parameterType)
{
	// Volume and cube parameters go to their own loaders; every other type gets a plain texture
	// with mip maps.
	if (parameterType == ParameterSampler3D)
		return getTexture3DFromStrip(name);
	if (parameterType == ParameterSamplerCube)
		return getTextureCube(name, true);
	return getTexture(name, true);
}

bool CRyTextureManager::isFaceSet(const io::path& name) const
{
	const s32 dot = name.findLast('.');
	// Needs at least three characters before the dot and a non-empty extension. "sky00.png" passes
	// with the dot at 5, but "a0.png" does not.
	if (dot <= 2 || dot == s32(name.size()) - 1)
		return false;
	if (name[dot - 1] != '0' && name[dot - 2] != '0')
		return false;
	// The two characters before the dot are cut off, so "sky00.png" gives prefix "sky" and
	// extension "png". All six files, sky00.png to sky05.png, must exist.
	const io::path prefix = name.subString(0, dot - 2);
	const io::path extension = name.subString(dot + 1, name.size() - dot - 1);
	io::IFileSystem* fileSystem = Device->getFileSystem();
	for (u32 i = 0; i < 6; ++i)
		if (!fileSystem->existFile(faceName(prefix, i, extension)))
			return false;
	return true;
}

ITexture* CRyTextureManager::getTextureCube(const io::path& name, bool mipMaps)
{
	const io::path cubeName = name + "_cube";
	// The cube is cached under the file name plus "_cube", so a later call for the same name
	// returns it without touching the files.
	if (ITexture* existing = Driver->findTexture(cubeName))
		return existing;
	if (!isFaceSet(name))
		return 0;

	const s32 dot = name.findLast('.');
	const io::path prefix = name.subString(0, dot - 2);
	const io::path extension = name.subString(dot + 1, name.size() - dot - 1);
	IImage* faces[6] = {};
	for (u32 i = 0; i < 6; ++i)
	{
		faces[i] = Driver->createImageFromFile(faceName(prefix, i, extension));
		if (!faces[i])
		{
			// When a face fails to load, only the images already loaded are dropped and no texture
			// is added.
			for (u32 k = 0; k < i; ++k)
				faces[k]->drop();
			return 0;
		}
	}
	ITexture* texture;
	{
		CRyMipMapFlagScope flag(Driver, mipMaps);
		texture = Driver->addTextureCubemap(cubeName, faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]);
	}
	warnMipMapMode(texture, name, mipMaps);
	// Every image is dropped whether or not the add succeeded; this manager keeps no image.
	for (IImage* face : faces)
		face->drop();
	return texture;
}

ITexture* CRyTextureManager::getTextureAnyType(const io::path& name, bool mipMaps)
{
	// A name that passes the six-face test is taken as a cube, even if a single file of that name
	// also exists.
	if (isFaceSet(name))
		return getTextureCube(name, mipMaps);
	return getTexture(name, mipMaps);
}

ITexture* CRyTextureManager::createReflectionMapFiltered(ITexture* source, const io::path& name)
{
	// Cube sources get a cube of the same side length and format, and 2D sources get a 2D texture
	// of the same size and format. Both have mip levels that the render services fill. Any other
	// type is refused before anything is created.
	ITexture* filtered = 0;
	bool rendered = false;
	if (source->getType() == ETT_CUBEMAP)
	{
		filtered = createTextureCubeManualMipMap(source->getSize().Width, source->getColorFormat(), name);
		rendered = filtered && RenderServices->renderReflectionMapFilteredCube(filtered, source, true);
	}
	else if (source->getType() == ETT_2D)
	{
		filtered = createTexture2dManualMipMap(source->getSize(), source->getColorFormat(), name);
		rendered = filtered && RenderServices->renderReflectionMapFilteredLatLong(filtered, source, true);
	}
	else
	{
		ryEngineLog(RY_LOG_ERROR, "createReflectionMapFiltered failed for '%s': unsupported texture type %d",
			name.c_str(), int(source->getType()));
		return 0;
	}
	// A texture that was made but not rendered is removed from the driver, so a later call does
	// not find it under the "_filtered" name.
	if (!rendered)
	{
		if (filtered)
			Driver->removeTexture(filtered);
		return 0;
	}
	return filtered;
}

ITexture* CRyTextureManager::getReflectionMapFiltered(const io::path& name)
{
	const io::path filteredName = name + "_filtered";
	if (ITexture* existing = Driver->findTexture(filteredName))
		return existing;
	ITexture* source = Driver->findTexture(name);
	// loaded is true only when this call had to load the source, so a texture the driver already
	// held is never removed below.
	const bool loaded = !source;
	if (loaded)
		source = getTextureAnyType(name, true);
	if (!source)
		return 0;
	ITexture* filtered = createReflectionMapFiltered(source, filteredName);
	// A source loaded only for this is let go again; cube sources are kept.
	if (loaded && !strstr(source->getName().getPath().c_str(), "_cube"))
		Driver->removeTexture(source);
	return filtered;
}

ITexture* CRyTextureManager::getTextureR32F(const io::path& name)
{
	// The file is decoded before the cache check, so a file that cannot be read returns null even
	// when an "_r32f" texture of that name exists.
	IImage* source = Driver->createImageFromFile(name);
	if (!source)
		return 0;
	const io::path floatName = name + "_r32f";
	if (ITexture* existing = Driver->findTexture(floatName))
	{
		source->drop();
		return existing;
	}
	IImage* copy = Driver->createImage(ECF_R32F, source->getDimension());
	if (!copy)
	{
		source->drop();
		return 0;
	}
	// The library's copy converts into R32F from the red channel.
	source->copyTo(copy, core::position2di(0, 0));
	source->drop();
	ITexture* texture = addTextureWithoutMipMaps(floatName, copy);
	copy->drop();
	return texture;
}

IImage* CRyTextureManager::createVolumeFromStrip(IImage* strip, const io::path& name) const
{
	// Only 3-byte R8G8B8 pixels are read below, so other formats are refused rather than misread.
	if (strip->getColorFormat() != ECF_R8G8B8)
	{
		ryEngineLog(RY_LOG_ERROR, "Fail to create 3D tex for '%s': convertion 2D->3D requires R8G8B8 format",
			name.c_str());
		return 0;
	}
	const u32 h = strip->getDimension().Height;
	// The strip holds h slices of h x h texels side by side, so a strip 16 pixels high must be 256
	// wide. The product is taken in 64 bits.
	if (u64(strip->getDimension().Width) != u64(h) * h)
	{
		ryEngineLog(RY_LOG_ERROR, "Fail to create 3D tex for '%s': 2D image Width != Height x Height", name.c_str());
		return 0;
	}
	// h x h x h texels of 4 bytes must stay an image the driver can hold.
	IImage* volume = u64(h) * h * h * 4 <= 0x7fffffffull ?
		Driver->createImage(ECF_A8R8G8B8, core::dimension2du(h, h), h) : 0;
	// A refused image and an image that cannot be locked are handled the same way: the image is
	// dropped and the failure is logged.
	u8* base = volume ? static_cast<u8*>(volume->lock()) : 0;
	if (!base)
	{
		if (volume)
			volume->drop();
		ryEngineLog(RY_LOG_ERROR, "Fail to create 3D tex for '%s'", name.c_str());
		return 0;
	}
	const u8* source = static_cast<const u8*>(strip->lock());
	const u32 sourcePitch = strip->getPitch();
	const u32 pitch = volume->getPitch();
	const size_t sliceBytes = size_t(pitch) * h;
	// Each slice is h rows of pitch bytes, so slice z begins z*h*pitch bytes into the volume.
	for (u32 z = 0; z < h; ++z)
		for (u32 y = 0; y < h; ++y)
			for (u32 x = 0; x < h; ++x)
			{
				// The library's R8G8B8 keeps red, green, blue in that byte order.
				const u8* p = source + size_t(y) * sourcePitch + size_t(z * h + x) * 3;
				// Slice z, column x of the volume is column z*h + x of the strip. With h 16, texel
				// (x 3, y 5, z 2) reads strip pixel (35, 5).
				const u32 colour = SColor(255, p[0], p[1], p[2]).color;
				std::memcpy(base + z * sliceBytes + size_t(y) * pitch + x * 4, &colour, 4);
			}
	return volume;
}

ITexture* CRyTextureManager::getTexture3DFromStrip(const io::path& name)
{
	// Only a cached texture that is already a volume answers from the cache.
	ITexture* existing = Driver->findTexture(name);
	if (existing && existing->getType() == ETT_3D)
		return existing;
	const char* extension = extensionOf(name);
	// DDS files and names ending in a dot go to the driver as they are, without the strip check. A
	// name with no dot goes through the strip conversion.
	if (extension && (*extension == 0 || strcasecmp(extension, "dds") == 0))
		return Driver->getTexture(name);

	IImage* strip = Driver->createImageFromFile(name);
	if (!strip)
		return 0;
	IImage* volume = createVolumeFromStrip(strip, name);
	strip->drop();
	if (!volume)
		return 0;
	ITexture* texture = Driver->addTexture(name, volume);
	volume->drop();
	if (!texture)
		ryEngineLog(RY_LOG_ERROR, "Fail to create 3D tex for '%s'", name.c_str());
	return texture;
}

ITexture* CRyTextureManager::createTextureCubeManualMipMap(u32 sideLength, ECOLOR_FORMAT format,
	const io::path& name)
{
	// The feature's state is read first, so the feature is switched back on only if it was on
	// before the call.
	const bool autoUpdate = Driver->queryFeature(EVDF_MIP_MAP_AUTO_UPDATE);
	Driver->disableFeature(EVDF_MIP_MAP_AUTO_UPDATE, true);
	ITexture* texture;
	{
		CRyMipMapFlagScope flag(Driver, true);
		texture = Driver->addTextureCubemap(sideLength, name, format);
	}
	if (autoUpdate)
		Driver->disableFeature(EVDF_MIP_MAP_AUTO_UPDATE, false);
	if (!texture)
		ryEngineLog(RY_LOG_ERROR, "CRyTextureManager::createTextureCubeManualMipMap Failed to create texture");
	return texture;
}

ITexture* CRyTextureManager::createTexture2dManualMipMap(const core::dimension2du& size, ECOLOR_FORMAT format,
	const io::path& name)
{
	const bool autoUpdate = Driver->queryFeature(EVDF_MIP_MAP_AUTO_UPDATE);
	Driver->disableFeature(EVDF_MIP_MAP_AUTO_UPDATE, true);
	ITexture* texture;
	{
		CRyMipMapFlagScope flag(Driver, true);
		texture = Driver->addTexture(size, name, format);
	}
	if (autoUpdate)
		Driver->disableFeature(EVDF_MIP_MAP_AUTO_UPDATE, false);
	if (!texture)
		ryEngineLog(RY_LOG_ERROR, "CRyTextureManager::createTexture2dManualMipMap Failed to create texture");
	return texture;
}

void CRyTextureManager::clearTexture(ITexture* texture)
{
	// A forwarding texture is cleared through the texture it stands for; without one there is
	// nothing to clear.
	if (texture && texture->getType() == ETT_INDIRECT)
	{
		texture = ITextureIndirect::resolve(texture);
		if (!texture)
			return;
	}
	// Only 2D and cube textures are cleared; any other type, and null, are only logged.
	if (texture && texture->getType() == ETT_2D)
		clearTexture2D(texture);
	else if (texture && texture->getType() == ETT_CUBEMAP)
		clearTextureCube(texture);
	else
		ryEngineLog(RY_LOG_ERROR, "CRyTextureManager::clearTexture unsupported type");
}

void CRyTextureManager::clearTexture2D(ITexture* texture)
{
	// Without the driver extension nothing can be locked, so the first lock fails and the method
	// logs and returns.
	const u32 levels = DriverExt ? DriverExt->getTextureMipLevelCount(texture) : 1;
	for (u32 mip = 0; mip < levels; ++mip)
	{
		SRdTextureLockInfo info;
		SRdTextureLock* lock = DriverExt ? DriverExt->lockTexture(texture, ETLM_WRITE_ONLY, mip, &info) : 0;
		// A failed lock stops the whole clear and leaves the higher levels as they were.
		if (!lock)
		{
			ryEngineLog(RY_LOG_ERROR, "CRyTextureManager::clearTexture2D Failed to lock mip=%d", (int)mip);
			return;
		}
		if (info.data)
			std::memset(info.data, 0, size_t(info.rowPitch) * info.height);
		DriverExt->unlockTexture(lock);
	}
}

void CRyTextureManager::clearTextureCube(ITexture* texture)
{
	const u32 levels = DriverExt ? DriverExt->getTextureMipLevelCount(texture) : 1;
	// Levels are the outer loop and faces the inner one, so a failure at mip 1, face 2 leaves all
	// of mip 0 cleared.
	for (u32 mip = 0; mip < levels; ++mip)
		for (u32 face = 0; face < 6; ++face)
		{
			SRdTextureLockInfo info;
			SRdTextureLock* lock =
				DriverExt ? DriverExt->lockTexture(texture, ETLM_WRITE_ONLY, mip, face, &info) : 0;
			if (!lock)
			{
				ryEngineLog(RY_LOG_ERROR, "CRyTextureManager::clearTextureCube Failed to lock mip=%d face=%d",
					(int)mip, (int)face);
				return;
			}
			if (info.data)
				std::memset(info.data, 0, size_t(info.rowPitch) * info.height);
			DriverExt->unlockTexture(lock);
		}
}

IImage* CRyTextureManager::createRandRotImage(IVideoDriver* driver)
{
	IImage* image = driver->createImage(ECF_A8R8G8B8, core::dimension2du(64, 64));
	if (!image)
		return 0;
	// Each image gets a fresh generator starting at state 0, so every call yields the same 64 x 64
	// pixels.
	SCRandom random;
	// x is the outer loop, so the draws fill the image column by column; swapping the loops would
	// change every texel.
	for (u32 x = 0; x < 64; ++x)
		for (u32 y = 0; y < 64; ++y)
		{
			const f32 a = f32(random.next()) * 6.2831855f / 32767.f;
			const f32 c = f32(std::cos(double(a)) * 0.5 + 1.0);
			const f32 s = f32(std::sin(double(a)) * 0.5 + 1.0);
			// The values lie in 128..383 and keep only their low 8 bits, as the texture was
			// first made; shaders were written against these texels.
			const u32 red = u32(std::floor(c * 255.f + 0.5f)) & 0xff;
			const u32 green = u32(std::floor(s * 255.f + 0.5f)) & 0xff;
			writeArgb(image, x, y, SColor(255, red, green, 0).color);
		}
	return image;
}

IImage* CRyTextureManager::createRandVecImage(IVideoDriver* driver)
{
	IImage* image = driver->createImage(ECF_A8R8G8B8, core::dimension2du(512, 512));
	if (!image)
		return 0;
	SCRandom random;
	for (u32 x = 0; x < 512; ++x)
		for (u32 y = 0; y < 512; ++y)
		{
			f32 a, b, c;
			// Draws repeat until the point (c, b, a) lies within the unit sphere. Each pixel
			// therefore takes three or more draws, and every rejection shifts the pixels after it.
			do
			{
				a = f32(random.next()) / 32767.f;
				b = f32(random.next()) / 32767.f;
				c = f32(random.next()) / 32767.f;
			} while (c * c + b * b + a * a > 1.f);
			// a goes to blue, b to green and c to red, each rounded from 0..1 to 0..255.
			const u32 blue = u32(std::floor(a * 255.f + 0.5f));
			const u32 green = u32(std::floor(b * 255.f + 0.5f));
			const u32 red = u32(std::floor(c * 255.f + 0.5f));
			writeArgb(image, x, y, SColor(255, red, green, blue).color);
		}
	return image;
}

ITexture* CRyTextureManager::getTextureRandRot()
{
	// The fixed name is also the cache key, so the image is built only while no texture of that
	// name exists.
	if (ITexture* existing = Driver->findTexture("RandRot"))
		return existing;
	IImage* image = createRandRotImage(Driver);
	if (!image)
		return 0;
	ITexture* texture = addTextureWithoutMipMaps("RandRot", image);
	image->drop();
	return texture;
}

ITexture* CRyTextureManager::getTextureRandVec()
{
	if (ITexture* existing = Driver->findTexture("RandVec"))
		return existing;
	IImage* image = createRandVecImage(Driver);
	if (!image)
		return 0;
	ITexture* texture = addTextureWithoutMipMaps("RandVec", image);
	image->drop();
	return texture;
}

ITexture* CRyTextureManager::getTextureCurlNoise3D()
{
	ITexture* existing = Driver->findTexture("CurlNoise3D");
	if (existing && existing->getType() == ETT_3D)
		return existing;
	const SRySceneServices* services = ryGetSceneServices();
	// A missing service table or builder is reported the same way as a failed image.
	IImage* image = services && services->createCurlNoiseImage3D ? services->createCurlNoiseImage3D(Driver) : 0;
	if (!image)
	{
		ryEngineLog(RY_LOG_ERROR, "Failed to get Curl noise image");
		return 0;
	}
	// Added under the driver's current mip-map flag, unlike the two noise textures above.
	ITexture* texture = Driver->addTexture("CurlNoise3D", image);
	if (!texture)
		ryEngineLog(RY_LOG_ERROR, "Failed to create Curl noise texture");
	image->drop();
	return texture;
}

ITexture* CRyTextureManager::getProceduralTexture(const io::path& name)
{
	// Any texture under the name is returned first, whatever its type. Only the three known names
	// are built; any other name gives null.
	if (ITexture* existing = Driver->findTexture(name))
		return existing;
	if (name == "RandRot")
		return getTextureRandRot();
	if (name == "RandVec")
		return getTextureRandVec();
	if (name == "CurlNoise3D")
		return getTextureCurlNoise3D();
	return 0;
}

ITexture* CRyTextureManager::getRenderTargetTexture(const core::dimension2du& size, ECOLOR_FORMAT format)
{
	// The key's texture is null while searching, which the ordering ignores.
	SRenderTexture key = { size, format, 0 };
	const s32 found = RenderTargets.binary_search(key);
	if (found >= 0)
		return RenderTargets[found].Texture;
	{
		CRyMipMapFlagScope flag(Driver, false);
		key.Texture = Driver->addRenderTargetTexture(size, "rt", format);
	}
	// A refused target stays cached as null so the same request is not retried every frame.
	if (!key.Texture)
		ryEngineLog(RY_LOG_ERROR, "CRyTextureManager::getRenderTargetTexture: no render target of %u x %u format %d",
			size.Width, size.Height, (int)format);
	// Pushing and then sorting keeps the list ordered for the binary search. The new entry's
	// texture is returned directly, so its index is never needed.
	RenderTargets.push_back(key);
	RenderTargets.sort();
	return key.Texture;
}

IImage* CRyTextureManager::createMeshVertexImage(scene::IMesh* mesh, const io::path& name, bool float32, u32 width,
	bool withNormals) const
{
	// With normals, each vertex takes two texels, position then normal. A width of 9 holds 4
	// vertices per row, and the last texel of each row stays zero.
	const u32 perRow = withNormals ? width / 2 : width;
	u64 vertexCount = 0;
	if (mesh)
		for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
			vertexCount += mesh->getMeshBuffer(b)->getVertexCount();
	if (!mesh || perRow == 0 || vertexCount == 0)
	{
		ryEngineLog(RY_LOG_ERROR, "Mesh vertex texture '%s': no vertices or a width of %u%s", name.c_str(), width,
			withNormals ? " with normals" : "");
		return 0;
	}
	// Rows are rounded up: 10 vertices at 4 per row need 3 rows, and the last row is half empty.
	const u64 height = (vertexCount + perRow - 1) / perRow;
	IImage* image = height <= 0xffffffffull ? createFloatImage(Driver, float32, width, u32(height)) : 0;
	if (!image)
		return 0;
	u8* base = static_cast<u8*>(image->lock());
	const u32 pitch = image->getPitch();
	// k counts vertices across all buffers, so buffer order sets which texel each vertex gets. w
	// is always written as 0.
	u64 k = 0;
	for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
	{
		const scene::IMeshBuffer* buffer = mesh->getMeshBuffer(b);
		for (u32 i = 0; i < buffer->getVertexCount(); ++i, ++k)
		{
			u8* row = base + size_t(k / perRow) * pitch;
			const u32 column = u32(k % perRow) * (withNormals ? 2 : 1);
			const core::vector3df& p = buffer->getPosition(i);
			writeFloatTexel(row, column, float32, p.X, p.Y, p.Z, 0.f);
			if (withNormals)
			{
				const core::vector3df& n = buffer->getNormal(i);
				writeFloatTexel(row, column + 1, float32, n.X, n.Y, n.Z, 0.f);
			}
		}
	}
	return image;
}

ITexture* CRyTextureManager::createMeshVertexTexture(scene::IMesh* mesh, const io::path& name, bool float32,
	u32 width, bool withNormals)
{
	// An existing texture of that name makes this fail rather than return it, unlike the getters.
	if (Driver->findTexture(name))
	{
		ryEngineLog(RY_LOG_ERROR, "ERROR: Mesh vertex texture '%s' already exist", name.c_str());
		return 0;
	}
	IImage* image = createMeshVertexImage(mesh, name, float32, width, withNormals);
	if (!image)
		return 0;
	// Added without mip maps; the image is dropped whether or not the add succeeded.
	ITexture* texture = addTextureWithoutMipMaps(name, image);
	image->drop();
	return texture;
}
