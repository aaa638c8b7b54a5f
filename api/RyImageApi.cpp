/*
 * Keeps images in the engine context's image registry, where each entry pairs the caller's ID with
 * a driver texture, and turns paste calls into entries in the frame's 2D queue. Every paste uses
 * one shared colour and alpha. Loading and making an image first register the ID, then fill in the
 * texture, and remove the ID again if no texture comes, so a failed call leaves the ID free.
 * Lookups that report an error go through getImage with code 1, while ryGetImage and ryImageExist
 * look up silently.
 */
#include "RyImageApi.h"

#include "RyApiTeardown.h"
#include "Ry2DQueue.h"
#include "RyEngineContext.h"
#include "RyFrameCycle.h"
#include "RyLog.h"
#include "RyRegistry.h"
#include "RyTextApi.h"

#include <ITexture.h>
#include <IVideoDriver.h>

#include <cstdio>

using namespace irr;

namespace
{
// The drawing colour and alpha every paste uses, shared by all images and kept until changed.
u32 ImageColour = 0xFFFFFF;
s32 ImageAlphaValue = 255;

const char* const Family = "Image";

// The entry of a used ID, or null with the registry's error stored under the given code; lookups
// of existing images use code 1.
SRyImageEntry* getImage(int imageId, int code = 1)
{
	return static_cast<SRyImageEntry*>(ryRegistryGet(ryGetEngineContext()->images, imageId, Family, code));
}

// Registers the flat API teardowns before adding an entry that has no texture yet; when the
// registry refuses the ID it reports under code, and the entry is freed here.
SRyImageEntry* addEntry(int imageId, int code)
{
	ryRegisterFlatApiTeardowns();
	SRyImageEntry* entry = new SRyImageEntry{ imageId, nullptr };
	if (!ryRegistryAdd(ryGetEngineContext()->images, imageId, entry, Family, code))
	{
		delete entry;
		return nullptr;
	}
	return entry;
}

void removeEntry(int imageId)
{
	// The entry is found before it is removed so it can be freed once the registry no longer
	// points to it; for a free ID the find gives null and the delete does nothing.
	SRyImageEntry* entry = static_cast<SRyImageEntry*>(ryRegistryFind(ryGetEngineContext()->images, imageId));
	ryRegistryRemove(ryGetEngineContext()->images, imageId);
	delete entry;
}

void reportQueueFull()
{
	rySetLastError(-1, "too many 2D draws in one frame");
}
} // namespace

int ryLoadImage(const char* file, int imageId)
{
	SRyEngineContext* context = ryGetEngineContext();
	SRyImageEntry* entry = addEntry(imageId, 2);
	if (!entry)
		return -1;
	// A missing driver or a null file name leaves the texture null, so the call takes the failure
	// path below and frees the ID again.
	entry->Texture = context->driver && file ? context->driver->getTexture(file) : nullptr;
	if (!entry->Texture)
	{
		rySetLastError(1, "Failed to load image '%s'", file ? file : "");
		removeEntry(imageId);
		return -1;
	}
	return 0;
}

int ryMakeImage(int width, int height, int imageId)
{
	SRyEngineContext* context = ryGetEngineContext();
	SRyImageEntry* entry = addEntry(imageId, 3);
	if (!entry)
		return -1;
	video::IVideoDriver* driver = context->driver;
	// A width or height of 0 or less skips creation, so the texture stays null and the call fails
	// with "Failed to make image".
	if (driver && width > 0 && height > 0)
	{
		char name[32];
		// The name depends on the ID: ID 7 gives "ryRtImage7", and 32 characters hold the prefix
		// with any int.
		std::snprintf(name, sizeof(name), "ryRtImage%d", imageId);
		// Mip-maps are switched off only around this creation and the caller's setting is put back
		// afterwards, so later texture loads keep it.
		const bool mipMaps = driver->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS);
		driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
		entry->Texture = driver->addRenderTargetTexture(core::dimension2du(u32(width), u32(height)), name,
			video::ECF_A8R8G8B8);
		driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, mipMaps);
	}
	if (!entry->Texture)
	{
		rySetLastError(1, "Failed to make image");
		removeEntry(imageId);
		return -1;
	}
	return 0;
}

void ryDeleteImage(int imageId)
{
	removeEntry(imageId);
}

int ryImageExist(int imageId)
{
	return ryRegistryFind(ryGetEngineContext()->images, imageId) ? 1 : 0;
}

video::ITexture* ryGetImage(int imageId)
{
	SRyImageEntry* entry = static_cast<SRyImageEntry*>(ryRegistryFind(ryGetEngineContext()->images, imageId));
	return entry ? entry->Texture : nullptr;
}

int ryImageWidth(int imageId)
{
	SRyImageEntry* entry = getImage(imageId);
	return entry ? int(entry->Texture->getOriginalSize().Width) : 0;
}

int ryImageHeight(int imageId)
{
	SRyImageEntry* entry = getImage(imageId);
	return entry ? int(entry->Texture->getOriginalSize().Height) : 0;
}

void rySetImageColor(u32 colour) { ImageColour = colour; }
void rySetImageAlpha(int alpha) { ImageAlphaValue = alpha; }
u32 ryImageColor() { return ImageColour; }
int ryImageAlpha() { return ImageAlphaValue; }

void ryPasteImage(int imageId, int x, int y, int useAlpha)
{
	// A width and height of -1 are passed through to the queue for the plain paste.
	ryPasteImageStretch(imageId, x, y, -1, -1, useAlpha);
}

void ryPasteImageStretch(int imageId, int x, int y, int width, int height, int useAlpha)
{
	SRyImageEntry* entry = getImage(imageId);
	if (!entry)
		return;
	// A nonzero answer from the queue drops this draw and sets the error.
	if (ryQueue2DImage(entry->Texture, x, y, width, height, useAlpha, ryDrawingColor(ImageAlphaValue, ImageColour)) != 0)
		reportQueueFull();
}

void ryPasteImageWithEffect(int imageId, int x, int y, int width, int height, int effectId)
{
	SRyImageEntry* entry = getImage(imageId);
	if (!entry)
		return;
	// A free effect ID reports under code 6 and nothing is queued.
	if (!ryRegistryGet(ryGetEngineContext()->effects, effectId, "Effect", 6))
		return;
	if (ryQueue2DImageWithEffect(entry->Texture, x, y, width, height, ryDrawingColor(ImageAlphaValue, ImageColour),
			effectId) != 0)
		reportQueueFull();
}

void ryRenderToImage(int imageId, int flag)
{
	SRyImageEntry* entry = getImage(imageId);
	if (!entry)
		return;
	// Of the two ways to create an image here, only ryMakeImage asks the driver for a render
	// target.
	if (!entry->Texture->isRenderTarget())
	{
		rySetLastError(1, "Image ID %d is not renderable", imageId);
		return;
	}
	// The frame cycle renders the whole scene into a target whatever the flag says.
	(void)flag;
	renderSceneToTarget(entry->Texture);
}
