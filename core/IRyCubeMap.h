// A cube map of the scene around a point: a cube texture, optionally pre-filtered for glossy
// reflections, optionally turned into a latitude-longitude texture. Surfaces read its texture;
// the binds read where it was last rendered from.
#ifndef I_RY_CUBE_MAP_H_INCLUDED
#define I_RY_CUBE_MAP_H_INCLUDED

#include <IReferenceCounted.h>
#include <SColor.h>
#include <irrTypes.h>
#include <path.h>
#include <vector3d.h>

namespace irr { namespace video { class ITexture; } }
class IRyRenderer;

class IRyCubeMap : public virtual irr::IReferenceCounted
{
public:
	//! Makes the textures once; false (logged) when they exist already or cannot be made.
	virtual bool create(const irr::io::path& name, irr::u32 faceSize, irr::video::ECOLOR_FORMAT format,
		bool filtered, bool latLong) = 0;
	//! Renders the scene around the position with the renderer. Standalone begins and ends a
	//! scene of its own; a filtered cube map can only be rendered so.
	virtual bool render(IRyRenderer* renderer, const irr::core::vector3df& position, bool standalone) = 0;
	//! Clears every texture to black and marks the cube map not rendered.
	virtual void clear() = 0;
	//! The latitude-longitude texture when there is one, else the cube.
	virtual irr::video::ITexture* getTexture() = 0;
	virtual bool isRendered() const = 0;
	//! Three floats.
	virtual const irr::f32* getPosition() const = 0;
};

#endif
