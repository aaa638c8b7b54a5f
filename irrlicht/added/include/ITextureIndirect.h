// A texture that stands for another one. Effects and materials hold the forwarding texture; the
// engine points it at whatever texture currently plays that role (a node's cube map, its
// instance data), so materials need not be rebuilt when the target changes. The video driver
// binds the target in its place, or nothing without one.

#ifndef __I_TEXTURE_INDIRECT_H_INCLUDED__
#define __I_TEXTURE_INDIRECT_H_INCLUDED__

#include "ITexture.h"

namespace irr
{
namespace video
{

class ITextureIndirect : public ITexture
{
public:
	//! A forwarding texture without target.
	explicit ITextureIndirect(const io::path& name) : ITexture(name, ETT_INDIRECT), Target(0)
	{
		setTexture(0);
	}

	//! Locks the target with the same arguments; null without target.
	virtual void* lock(E_TEXTURE_LOCK_MODE mode=ETLM_READ_WRITE, u32 mipmapLevel=0,
		u32 layer=0, E_TEXTURE_LOCK_FLAGS lockFlags=ETLF_FLIP_Y_UP_RTT) override
	{
		return Target ? Target->lock(mode, mipmapLevel, layer, lockFlags) : 0;
	}

	virtual void unlock() override
	{
		if (Target)
			Target->unlock();
	}

	virtual void regenerateMipMapLevels(void* data=0, u32 layer=0) override
	{
		if (Target)
			Target->regenerateMipMapLevels(data, layer);
	}

	//! Points the proxy at a texture (no reference is held) and takes over its description, so
	//! that size and format queries on the proxy answer for the target.
	virtual void setTexture(ITexture* target)
	{
		Target = target;
		if (target)
		{
			OriginalSize = target->getOriginalSize();
			Size = target->getSize();
			DriverType = target->getDriverType();
			ColorFormat = target->getColorFormat();
			Pitch = target->getPitch();
			HasMipMaps = target->hasMipMaps();
			IsRenderTarget = target->isRenderTarget();
			Source = target->getSource();
			SampleCount = target->getSampleCount();
		}
		else
		{
			OriginalSize = core::dimension2d<u32>(0, 0);
			Size = core::dimension2d<u32>(0, 0);
			ColorFormat = ECF_UNKNOWN;
			Pitch = 0;
			HasMipMaps = false;
			IsRenderTarget = false;
			Source = ETS_UNKNOWN;
			SampleCount = 1;
		}
	}

	//! The target, or null.
	virtual ITexture* getTexture() const { return Target; }

	//! Follows forwarding textures to the texture that is really bound; null for none.
	static ITexture* resolve(ITexture* texture)
	{
		// A chain of proxies is followed a few steps only, so a proxy pointed at itself cannot hang.
		for (u32 step = 0; texture && texture->getType() == ETT_INDIRECT && step < 8; ++step)
			texture = static_cast<ITextureIndirect*>(texture)->getTexture();
		return texture && texture->getType() == ETT_INDIRECT ? 0 : texture;
	}

private:
	ITexture* Target;
};

} // end namespace video
} // end namespace irr

#endif
