// Keeps the driver's mip-map creation flag at a value for a scope (one texture creation) and
// puts the earlier value back when the scope ends, whichever way it ends.
#ifndef RY_MIP_MAP_FLAG_SCOPE_H_INCLUDED
#define RY_MIP_MAP_FLAG_SCOPE_H_INCLUDED

#include <IVideoDriver.h>

class CRyMipMapFlagScope
{
public:
	CRyMipMapFlagScope(irr::video::IVideoDriver* driver, bool on) :
		Driver(driver), Saved(driver->getTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS))
	{
		Driver->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, on);
	}
	~CRyMipMapFlagScope() { Driver->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, Saved); }
	CRyMipMapFlagScope(const CRyMipMapFlagScope&) = delete;
	CRyMipMapFlagScope& operator=(const CRyMipMapFlagScope&) = delete;

private:
	irr::video::IVideoDriver* Driver;
	bool Saved;
};

#endif
