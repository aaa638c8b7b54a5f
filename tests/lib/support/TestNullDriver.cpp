/*
 * Supplies a null video driver for tests that makes lockable textures and records render-target
 * choices. TestTextureMaker turns images into TestTexture objects that hold their own copy of each
 * layer, counting every call. TestNullDriver passes its Maker to CNullDriverExt, adds
 * render-target textures and TestRenderTarget objects, and remembers the last target, texture and
 * clear flag set. createTestNullDevice installs this driver in a null device, and TestLogCapture
 * collects log events as lines.
 */
#include "TestNullDriver.h"

#include "CImage.h"

using namespace irr;

namespace
{
video::IImage* copyImage(video::IImage* image)
{
	// The constructor copies the pixels when it does not own the given memory.
	void* data = image->lock();
	// The pixels are copied while the source is locked; the copy's single reference belongs to
	// Layers.
	video::IImage* copy = new video::CImage(image->getColorFormat(), image->getDimension(), data, false, true);
	image->unlock();
	return copy;
}
} // namespace

TestTexture::TestTexture(const io::path& name, video::E_TEXTURE_TYPE type,
	const core::array<video::IImage*>& images, bool renderTarget)
	: ITexture(name, type), Locked(false)
{
	// Each layer is a copy, so callers still drop the images they passed in.
	for (u32 i = 0; i < images.size(); ++i)
		Layers.push_back(copyImage(images[i]));
	// With no images, Size, format and pitch keep ITexture's defaults.
	if (Layers.size())
	{
		OriginalSize = Size = Layers[0]->getDimension();
		OriginalColorFormat = ColorFormat = Layers[0]->getColorFormat();
		Pitch = Layers[0]->getPitch();
	}
	IsRenderTarget = renderTarget;
}

TestTexture::~TestTexture()
{
	for (u32 i = 0; i < Layers.size(); ++i)
		Layers[i]->drop();
}

void* TestTexture::lock(video::E_TEXTURE_LOCK_MODE, u32 mipmapLevel, u32 layer, video::E_TEXTURE_LOCK_FLAGS)
{
	// Only one lock at a time, only mip level 0, and only an existing layer; a second lock before
	// unlock returns null.
	if (Locked || mipmapLevel != 0 || layer >= Layers.size())
		return 0;
	Locked = true;
	return Layers[layer]->lock();
}

void TestTexture::unlock()
{
	Locked = false;
}

// No mip levels are kept, so there is nothing to regenerate.
void TestTexture::regenerateMipMapLevels(void*, u32)
{
}

video::IImage* TestTexture::getLayerImage(u32 layer) const
{
	// The texture keeps ownership of the layer, so the caller must not drop it; an out-of-range
	// layer gives null.
	return layer < Layers.size() ? Layers[layer] : 0;
}

TestRenderTarget::TestRenderTarget(video::E_DRIVER_TYPE driverType)
{
	DriverType = driverType;
}

void TestRenderTarget::setTexture(const core::array<video::ITexture*>& texture, video::ITexture* depthStencil,
	const core::array<video::E_CUBE_SURFACE>& cubeSurfaces)
{
	// Passing the target's own arrays back skips copying an array onto itself.
	if (&texture != &Texture)
		Texture = texture;
	DepthStencil = depthStencil;
	if (&cubeSurfaces != &CubeSurfaces)
		CubeSurfaces = cubeSurfaces;
}

video::ITexture* TestTextureMaker::createDeviceDependentTexture(const io::path& name, video::IImage* image)
{
	++TextureCalls;
	// The call is counted even when no texture is made.
	if (!image)
		return 0;
	core::array<video::IImage*> images;
	images.push_back(image);
	return new TestTexture(name, video::ETT_2D, images, false);
}

video::ITexture* TestTextureMaker::createDeviceDependentTextureCubemap(const io::path& name,
	const core::array<video::IImage*>& image)
{
	++CubemapCalls;
	// A cubemap needs exactly six non-null faces; otherwise the result is null.
	if (image.size() != 6)
		return 0;
	for (u32 i = 0; i < image.size(); ++i)
		if (!image[i])
			return 0;
	return new TestTexture(name, video::ETT_CUBEMAP, image, false);
}

TestNullDriver::TestNullDriver(io::IFileSystem* fileSystem, const core::dimension2du& screenSize,
	video::E_DRIVER_TYPE driverType)
	: CNullDriverExt(fileSystem, screenSize, &Maker), DriverType(driverType)
{
}

video::ITexture* TestNullDriver::addRenderTargetTexture(const core::dimension2d<u32>& size, const io::path& name,
	const video::ECOLOR_FORMAT format)
{
	// A zero-sized target gives null and registers nothing.
	if (size.Width == 0 || size.Height == 0)
		return 0;
	// ECF_UNKNOWN falls back to A8R8G8B8.
	video::ECOLOR_FORMAT used = format == video::ECF_UNKNOWN ? video::ECF_A8R8G8B8 : format;
	core::array<video::IImage*> images;
	images.push_back(new video::CImage(used, size));
	video::ITexture* texture = new TestTexture(name, video::ETT_2D, images, true);
	// The texture holds a copy, so the new image is dropped here.
	images[0]->drop();
	addExternalTexture(texture);
	// After this drop, the driver's texture list holds the texture, so the caller must not drop
	// the pointer returned.
	texture->drop();
	return texture;
}

video::ITexture* TestNullDriver::addRenderTargetTextureCubemap(const u32 sideLen, const io::path& name,
	const video::ECOLOR_FORMAT format)
{
	if (sideLen == 0)
		return 0;
	video::ECOLOR_FORMAT used = format == video::ECF_UNKNOWN ? video::ECF_A8R8G8B8 : format;
	core::array<video::IImage*> images;
	for (u32 i = 0; i < 6; ++i)
		images.push_back(new video::CImage(used, core::dimension2du(sideLen, sideLen)));
	video::ITexture* texture = new TestTexture(name, video::ETT_CUBEMAP, images, true);
	for (u32 i = 0; i < images.size(); ++i)
		images[i]->drop();
	addExternalTexture(texture);
	texture->drop();
	return texture;
}

video::IRenderTarget* TestNullDriver::addRenderTarget()
{
	video::IRenderTarget* target = new TestRenderTarget(DriverType);
	// The driver's list of render targets holds the new target.
	RenderTargets.push_back(target);
	return target;
}

bool TestNullDriver::setRenderTargetEx(video::IRenderTarget* target, u16 clearFlag, video::SColor, f32, u8)
{
	// Setting a target clears the current texture, and setRenderTarget does the reverse, so only
	// the last call's choice shows. The clear colour, depth and stencil are ignored.
	CurrentTarget = target;
	CurrentTexture = 0;
	LastClearFlag = clearFlag;
	return true;
}

bool TestNullDriver::setRenderTarget(video::ITexture* texture, u16 clearFlag, video::SColor, f32, u8)
{
	CurrentTarget = 0;
	CurrentTexture = texture;
	LastClearFlag = clearFlag;
	return true;
}

bool TestLogCapture::OnEvent(const SEvent& event)
{
	// Other events return false so they are left for other handling; log events are taken.
	if (event.EventType != EET_LOG_TEXT_EVENT)
		return false;
	// A null text is stored as an empty line.
	Lines.push_back({event.LogEvent.Level, event.LogEvent.Text ? event.LogEvent.Text : ""});
	return true;
}

int TestLogCapture::find(const std::string& text) const
{
	// Gives the index of the first line equal to text, or -1 when none matches.
	for (size_t i = 0; i < Lines.size(); ++i)
		if (Lines[i].Text == text)
			return static_cast<int>(i);
	return -1;
}

CIrrDeviceNull* createTestNullDevice(IEventReceiver* receiver, const core::dimension2du& screenSize,
	video::E_DRIVER_TYPE driverType)
{
	SIrrlichtCreationParameters params;
	params.DriverType = video::EDT_NULL;
	params.WindowSize = screenSize;
	params.EventReceiver = receiver;
	// ELL_INFORMATION lets information lines reach the receiver as well as warnings and errors.
	params.LoggingLevel = ELL_INFORMATION;
	CIrrDeviceNull* device = createDeviceNull(params);
	if (!device)
		return 0;
	TestNullDriver* driver = new TestNullDriver(device->getFileSystem(), screenSize, driverType);
	// If the device refuses the driver, both are dropped and null is returned.
	if (!device->setExternalVideoDriver(driver))
	{
		driver->drop();
		device->drop();
		return 0;
	}
	return device;
}

TestNullDriver* getTestNullDriver(IrrlichtDevice* device)
{
	// Gives null for a null device or one whose driver is not a TestNullDriver.
	return device ? dynamic_cast<TestNullDriver*>(device->getVideoDriver()) : 0;
}
