// Fuzz target for the engine's image loaders: the input is a file handed to the HDR loader, or
// with RY_FUZZ_PNG to the 16-bit PNG loader, through the engine library's memory files.
#include "CRyImageLoaderHDR.h"
#include "CRyImageLoaderPNG.h"

#include <irrlicht.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace irr;

namespace
{
struct SLoaderSetup
{
	IrrlichtDevice* Device;
	video::IImageLoader* Loader;

	SLoaderSetup()
	{
		SIrrlichtCreationParameters params;
		params.DriverType = video::EDT_NULL;
		params.LoggingLevel = ELL_NONE;
		Device = createDeviceEx(params);
#ifdef RY_FUZZ_PNG
		Loader = createRyImageLoaderPNG(Device->getVideoDriver());
#else
		Loader = createRyImageLoaderHDR(Device->getVideoDriver());
#endif
	}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static SLoaderSetup setup;
	// A copy, so a read past the input is past a heap block that AddressSanitizer watches.
	std::vector<uint8_t> bytes(data, data + size);
	io::IReadFile* file = setup.Device->getFileSystem()->createMemoryReadFile(
		bytes.empty() ? nullptr : bytes.data(), s32(bytes.size()), "fuzz.img");
	if (!file)
		return 0;
	if (setup.Loader->isALoadableFileFormat(file))
	{
		file->seek(0);
		if (video::IImage* image = setup.Loader->loadImage(file))
		{
			// Touch every byte the image claims to hold.
			const u8* p = static_cast<const u8*>(image->lock());
			const size_t total = size_t(image->getPitch()) * image->getDimension().Height;
			volatile u8 sum = 0;
			for (size_t i = 0; i < total; ++i)
				sum = sum + p[i];
			image->drop();
		}
	}
	else
	{
		file->seek(0);
		if (video::IImage* image = setup.Loader->loadImage(file))
			image->drop();
	}
	file->drop();
	return 0;
}
