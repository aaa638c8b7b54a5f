// Fuzz target for one image loader of the library, the one taking files named RY_FUZZ_IMAGE_NAME
// (built once per format), asked as the driver's multi-image loading asks it (all images first,
// else one): every image it gives is locked and read whole, then scaled into a small image. The
// other image loaders the driver would probe are not this target's.
#include "FuzzDevice.h"

#include <irrlicht.h>

#include <cstdint>
#include <vector>

using namespace irr;

namespace
{
IrrlichtDevice* device() { return fuzzDevice(); }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size > 1u << 24)
		return 0;
	std::vector<uint8_t> bytes(data, data + size);
	io::IReadFile* file = fuzzMemoryFile(bytes, RY_FUZZ_IMAGE_NAME);
	static video::IImageLoader* const loader = [] {
		video::IVideoDriver* driver = device()->getVideoDriver();
		for (u32 i = 0; i < driver->getImageLoaderCount(); ++i)
			if (driver->getImageLoader(i)->isALoadableFileExtension(RY_FUZZ_IMAGE_NAME))
				return driver->getImageLoader(i);
		return static_cast<video::IImageLoader*>(nullptr);
	}();
	video::E_TEXTURE_TYPE type = video::ETT_2D;
	core::array<video::IImage*> images = loader->loadImages(file, &type);
	if (images.empty())
	{
		file->seek(0);
		if (video::IImage* image = loader->loadImage(file))
			images.push_back(image);
	}
	file->drop();
	for (u32 i = 0; i < images.size(); ++i)
	{
		const u8* texels = static_cast<const u8*>(images[i]->lock());
		const u32 count = images[i]->getImageDataSizeInBytes() * images[i]->getSliceCount();
		u32 sum = 0;
		for (u32 at = 0; texels && at < count; at += 61)
			sum += texels[at];
		if (count && texels)
			sum += texels[count - 1];
		(void)sum;
		images[i]->unlock();
		// and scaled into a small image, as the driver scales an image it cannot take as it is
		static video::IImage* const small = device()->getVideoDriver()->createImage(video::ECF_A8R8G8B8, core::dimension2du(3, 5));
		images[i]->copyToScaling(small);
		images[i]->drop();
	}
	return 0;
}
