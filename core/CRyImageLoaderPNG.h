// 16-bit greyscale PNG pictures (height maps and similar data) as one-channel 16-bit images.
// Every other PNG is declined, so the library's own PNG loader reads it.
#ifndef C_RY_IMAGE_LOADER_PNG_H_INCLUDED
#define C_RY_IMAGE_LOADER_PNG_H_INCLUDED

#include <IImageLoader.h>

namespace irr { namespace video { class IVideoDriver; } }

class CRyImageLoaderPNG : public irr::video::IImageLoader
{
public:
	//! The driver makes the images; it is not grabbed (it owns the loader once registered).
	explicit CRyImageLoaderPNG(irr::video::IVideoDriver* driver);

	bool isALoadableFileExtension(const irr::io::path& filename) const override;
	//! The signature, an IHDR chunk first, bit depth 16 and colour type 0 (greyscale).
	bool isALoadableFileFormat(irr::io::IReadFile* file) const override;
	//! An ECF_R16 image with native-endian samples; null (silently) for any other PNG.
	irr::video::IImage* loadImage(irr::io::IReadFile* file) const override;

private:
	irr::video::IVideoDriver* Driver;
};

//! A new loader with one reference, or null.
irr::video::IImageLoader* createRyImageLoaderPNG(irr::video::IVideoDriver* driver);

#endif
