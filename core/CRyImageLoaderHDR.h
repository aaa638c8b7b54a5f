// Radiance RGBE pictures ("hdr", "rgbe") as half-float RGBA images.
#ifndef C_RY_IMAGE_LOADER_HDR_H_INCLUDED
#define C_RY_IMAGE_LOADER_HDR_H_INCLUDED

#include <IImageLoader.h>

namespace irr { namespace video { class IVideoDriver; } }

class CRyImageLoaderHDR : public irr::video::IImageLoader
{
public:
	//! The driver makes the images; it is not grabbed (it owns the loader once registered).
	explicit CRyImageLoaderHDR(irr::video::IVideoDriver* driver);

	bool isALoadableFileExtension(const irr::io::path& filename) const override;
	//! The first 10 bytes are "#?RADIANCE".
	bool isALoadableFileFormat(irr::io::IReadFile* file) const override;
	//! An ECF_A16B16G16R16F image (alpha 1), top row first; null with one WARN line on failure.
	irr::video::IImage* loadImage(irr::io::IReadFile* file) const override;

private:
	irr::video::IVideoDriver* Driver;
};

//! A new loader with one reference, or null.
irr::video::IImageLoader* createRyImageLoaderHDR(irr::video::IVideoDriver* driver);

//! Decodes the scanlines that follow an RGBE header (new run-length or flat form) into
//! width x height pixels of 4 bytes (red, green, blue, exponent), top row first. False for data
//! that ends early or whose runs would leave their scanline.
bool ryDecodeRgbeScanlines(const irr::u8* data, irr::u32 size, irr::u32 width, irr::u32 height,
	irr::u8* pixels);

#endif
