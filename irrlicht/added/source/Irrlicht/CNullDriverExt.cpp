/*
 * The null driver, with texture creation handed to an outside maker. When there is no maker, every
 * creation returns 0.
 */
#include "CNullDriverExt.h"

#include <new>

namespace irr
{
namespace video
{

CNullDriverExt::CNullDriverExt(io::IFileSystem* io, const core::dimension2d<u32>& screenSize,
	IVideoDriverExternal* external)
	: CNullDriver(io, screenSize), External(external)
{
	#ifdef _DEBUG
	setDebugName("CNullDriverExt");
	#endif
}


void CNullDriverExt::addExternalTexture(ITexture* texture)
{
	// The texture passes through the ordinary cache path, which grabs it.
	addTexture(texture);
}


ITexture* CNullDriverExt::createDeviceDependentTexture(const io::path& name, IImage* image)
{
	// Without a maker, loading any texture returns 0.
	if (!External)
		return 0;
	return External->createDeviceDependentTexture(name, image);
}


ITexture* CNullDriverExt::createDeviceDependentTextureCubemap(const io::path& name, const core::array<IImage*>& image)
{
	if (!External)
		return 0;
	return External->createDeviceDependentTextureCubemap(name, image);
}


CNullDriverExt* createNullDriverExt(io::IFileSystem* io, const core::dimension2d<u32>& screenSize,
	IVideoDriverExternal* external)
{
	// Because of nothrow, a failed allocation returns 0.
	return new (std::nothrow) CNullDriverExt(io, screenSize, external);
}

} // end namespace video
} // end namespace irr
