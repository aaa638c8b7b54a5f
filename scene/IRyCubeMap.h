// A cube map the engine renders the scene into (or fills from a file), seen by effects through
// a node's forwarding texture. The class comes with the cube-map renderer.
#ifndef I_RY_CUBE_MAP_H_INCLUDED
#define I_RY_CUBE_MAP_H_INCLUDED

#include <IReferenceCounted.h>
#include <SColor.h>
#include <path.h>
#include <vector3d.h>

namespace irr { namespace video { class ITexture; } }
class IRyRenderer;

class IRyCubeMap : public virtual irr::IReferenceCounted
{
public:
	virtual bool create(const irr::io::path& name, irr::u32 faceSize, irr::video::ECOLOR_FORMAT format, bool filtered,
		bool latLong) = 0;
	virtual bool render(IRyRenderer* renderer, const irr::core::vector3df& position, bool standalone) = 0;
	virtual void clear() = 0;
	//! The latitude-longitude texture for a lat-long map, else the cube texture.
	virtual irr::video::ITexture* getTexture() = 0;
	virtual bool isRendered() const = 0;
	virtual const irr::core::vector3df& getPosition() const = 0;
};

#endif
