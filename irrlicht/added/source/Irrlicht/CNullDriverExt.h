// The library's null driver with one hook: every texture it creates is made by an outside
// driver (IVideoDriverExternal). The outside driver keeps it as its inner driver for the
// texture cache, image loading and writing, material-renderer list and mesh manipulator.

#ifndef __C_NULL_DRIVER_EXT_H_INCLUDED__
#define __C_NULL_DRIVER_EXT_H_INCLUDED__

#include "CNullDriver.h"
#include "IVideoDriverExternal.h"

namespace irr
{
namespace video
{
	class CNullDriverExt : public CNullDriver
	{
	public:
		//! The external interface is not owned and may be 0 (then no texture can be made).
		CNullDriverExt(io::IFileSystem* io, const core::dimension2d<u32>& screenSize, IVideoDriverExternal* external);

		//! Registers a texture made outside the library in the texture cache.
		/** The cache grabs the texture and keeps its list sorted by name. */
		virtual void addExternalTexture(ITexture* texture);

	protected:
		virtual ITexture* createDeviceDependentTexture(const io::path& name, IImage* image);
		virtual ITexture* createDeviceDependentTextureCubemap(const io::path& name, const core::array<IImage*>& image);

		//! Maker of every texture (not owned), may be 0.
		IVideoDriverExternal* External;
	};

	//! Creates the null-driver extension without material renderers of its own.
	/** Unlike createNullDriver, no placeholder renderers are added: the outside driver's
	own built-in renderers become material types 0 to 23.
	\return The new driver with one reference, or 0 when allocation fails. */
	CNullDriverExt* createNullDriverExt(io::IFileSystem* io, const core::dimension2d<u32>& screenSize,
		IVideoDriverExternal* external);

} // end namespace video
} // end namespace irr

#endif
