// The named render-target set every renderer, effect and command list finds by name: the
// full-size targets, the screen fractions, the depth stencils and the shadow maps.
#ifndef C_RY_RENDER_TARGETS_H_INCLUDED
#define C_RY_RENDER_TARGETS_H_INCLUDED

#include <SColor.h>
#include <dimension2d.h>

namespace irr { namespace video { class IVideoDriver; } }

class CRyRenderTargets
{
public:
	//! Adds the set to the driver in the colour format (unknown: 8-bit ARGB) at the size, or the
	//! driver's screen size when null. Fractions are at least 1x1 however small the size. The
	//! driver's mip-map creation flag is off while each group is made and restored after it,
	//! whatever the outcome. False (logged) when a target of a group could not be made.
	static bool create(irr::video::IVideoDriver* driver, irr::video::ECOLOR_FORMAT format,
		const irr::core::dimension2du* size);
};

#endif
