/*
 * Reads the screen's size and colour depth from the engine context's video driver, falling back to
 * fixed values without one. Screenshots are written through the same driver. The backdrop colour
 * is a file-level value shared by its getter and setter.
 */
#include "RyScreenCommands.h"
#include "RyEngineContext.h"
#include "RyLog.h"

#include <IImage.h>
#include <IVideoDriver.h>

using namespace irr;

namespace
{
u32 BackdropColor = 0;
}

int ryScreenWidth()
{
	video::IVideoDriver* driver = ryGetEngineContext()->driver;
	return driver ? s32(driver->getScreenSize().Width) : 0;
}

int ryScreenHeight()
{
	video::IVideoDriver* driver = ryGetEngineContext()->driver;
	return driver ? s32(driver->getScreenSize().Height) : 0;
}

// By name: the formats' numbers differ between the engine library's lines.
int ryColorFormatDepth(video::ECOLOR_FORMAT format)
{
	switch (format)
	{
	case video::ECF_A1R5G5B5:
	case video::ECF_R5G6B5:
	case video::ECF_R16F:
		return 16;
	case video::ECF_R8G8B8:
		return 24;
	case video::ECF_A16B16G16R16F:
	case video::ECF_G32R32F:
		return 64;
	default:
		return 32;
	}
}

int ryScreenDepth()
{
	video::IVideoDriver* driver = ryGetEngineContext()->driver;
	return driver ? ryColorFormatDepth(driver->getColorFormat()) : 32;
}

int ryScreenShot(const char* path)
{
	video::IVideoDriver* driver = ryGetEngineContext()->driver;
	// The grab always uses R8G8B8, whatever the screen's own format is.
	video::IImage* image = driver ? driver->createScreenShot(video::ECF_R8G8B8) : nullptr;
	if (!image)
	{
		rySetLastError(1, "failed to grab the screen\n");
		return -1;
	}
	// A null path counts as a failed write and is reported with an empty file name.
	const bool written = path && driver->writeImageToFile(image, path);
	// The image is released before the result is checked, so both outcomes free it.
	image->drop();
	if (!written)
	{
		rySetLastError(1, "failed to save screenshot to file '%s'\n", path ? path : "");
		return -1;
	}
	return 0;
}

u32 ryGetBackdropColor()
{
	return BackdropColor;
}

void rySetBackdropColor(u32 color)
{
	BackdropColor = color;
}
