// Images by ID: textures loaded from files or made as render targets, pasted by the frame's 2D
// pass. An image does not own its texture: the driver keeps it until the engine stops.
#ifndef RY_IMAGE_API_H_INCLUDED
#define RY_IMAGE_API_H_INCLUDED

#include <irrTypes.h>

namespace irr { namespace video { class ITexture; } }

struct SRyImageEntry
{
	irr::s32 ID;
	//! The driver's; not held.
	irr::video::ITexture* Texture;
};

//! 0, or -1 with "invalid Image ID %d : %s" (code 2) or "Failed to load image '%s'" (code 1).
int ryLoadImage(const char* file, int imageId);
//! A width x height render target "ryRtImage<ID>" in 8-bit ARGB without mip-maps: 0, or -1 with
//! "invalid Image ID %d : %s" (code 3) or "Failed to make image" (code 1).
int ryMakeImage(int width, int height, int imageId);
//! Forgets the ID; the texture stays with the driver. A free ID is ignored.
void ryDeleteImage(int imageId);
int ryImageExist(int imageId);
//! The image's texture, or null (no report).
irr::video::ITexture* ryGetImage(int imageId);
//! The size the image had before the driver resized it; 0 with "Image ID %d does not exist. %s"
//! (code 1) for a free ID.
int ryImageWidth(int imageId);
int ryImageHeight(int imageId);

//! Stored as passed.
void rySetImageColor(irr::u32 colour);
void rySetImageAlpha(int alpha);
irr::u32 ryImageColor();
int ryImageAlpha();

//! Queue the image for the frame's 2D pass in the image drawing colour: in its own size,
//! stretched, or drawn through an effect. A free image reports (code 1), a free effect
//! (code 6), a full queue "too many 2D draws in one frame" (code -1).
void ryPasteImage(int imageId, int x, int y, int useAlpha);
void ryPasteImageStretch(int imageId, int x, int y, int width, int height, int useAlpha);
void ryPasteImageWithEffect(int imageId, int x, int y, int width, int height, int effectId);
//! Renders the scene into the image's texture; the frame stays open until the next sync. A free
//! image reports (code 1), a texture that is no render target "Image ID %d is not renderable"
//! (code 1).
void ryRenderToImage(int imageId, int flag);

#endif
