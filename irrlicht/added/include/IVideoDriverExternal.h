// The hook through which a video driver outside the library makes the textures of the
// library's null-driver extension (CNullDriverExt).

#ifndef __I_VIDEO_DRIVER_EXTERNAL_H_INCLUDED__
#define __I_VIDEO_DRIVER_EXTERNAL_H_INCLUDED__

#include "path.h"
#include "irrArray.h"

namespace irr
{
namespace video
{
	class ITexture;
	class IImage;

	//! Implemented by an outside video driver that makes the textures of a CNullDriverExt.
	/** The extension does not own the implementer; it only calls it. */
	class IVideoDriverExternal
	{
	public:
		//! Makes a texture from an image.
		/** \return A new texture with one reference for the caller, or 0. */
		virtual ITexture* createDeviceDependentTexture(const io::path& name, IImage* image) = 0;

		//! Makes a cube texture from six images (+X, -X, +Y, -Y, +Z, -Z).
		/** \return A new texture with one reference for the caller, or 0. */
		virtual ITexture* createDeviceDependentTextureCubemap(const io::path& name, const core::array<IImage*>& image) = 0;
	};

} // end namespace video
} // end namespace irr

#endif
