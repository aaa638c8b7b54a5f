// Fuzz target for the DDS loader, through the driver's multi-image loading as the engine uses
// it: every image it gives is locked and read whole.
#include <irrlicht.h>

#include <cstdint>
#include <vector>

using namespace irr;

namespace
{
IrrlichtDevice* device()
{
	static IrrlichtDevice* const Device = [] {
		IrrlichtDevice* d = createDevice(video::EDT_NULL, core::dimension2du(16, 16));
		d->getLogger()->setLogLevel(ELL_NONE);
		return d;
	}();
	return Device;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size > 1u << 24)
		return 0;
	std::vector<uint8_t> bytes(data, data + size);
	static uint8_t none = 0;
	io::IReadFile* file = device()->getFileSystem()->createMemoryReadFile(
		bytes.empty() ? &none : bytes.data(), s32(size), "fuzz.dds", false);
	video::E_TEXTURE_TYPE type = video::ETT_2D;
	core::array<video::IImage*> images = device()->getVideoDriver()->createImagesFromFile(file, &type);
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
		images[i]->drop();
	}
	return 0;
}
