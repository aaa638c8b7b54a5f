// A cube map captured by the render services into textures of the video driver, which it
// removes again when nothing else holds them.
#ifndef C_RY_CUBE_MAP_H_INCLUDED
#define C_RY_CUBE_MAP_H_INCLUDED

#include "IRyCubeMap.h"
#include "SRyEngineServices.h"

#include <dimension2d.h>

namespace irr { namespace video { class IVideoDriver; } }

class CRyCubeMap : public IRyCubeMap
{
public:
	//! The driver is not grabbed.
	CRyCubeMap(irr::video::IVideoDriver* driver, const SRyEngineServices& services);
	~CRyCubeMap() override;

	bool create(const irr::io::path& name, irr::u32 faceSize, irr::video::ECOLOR_FORMAT format, bool filtered,
		bool latLong) override;
	bool render(IRyRenderer* renderer, const irr::core::vector3df& position, bool standalone) override;
	void clear() override;
	irr::video::ITexture* getTexture() override;
	bool isRendered() const override { return Rendered; }
	const irr::f32* getPosition() const override { return Position; }

	const irr::core::dimension2du& getLatLongSize() const { return LatLongSize; }

	//! The latitude-longitude size for a face size: (2h, h) with h the face's side over the
	//! square root of two, rounded down to a multiple of 32, at least 1.
	static irr::core::dimension2du latLongSizeFor(irr::u32 faceSize);

private:
	bool renderFiltered(IRyRenderer* renderer, const irr::core::vector3df& position, irr::video::ITexture* face);
	bool renderUnfiltered(IRyRenderer* renderer, const irr::core::vector3df& position, irr::video::ITexture* face,
		bool standalone);

	irr::video::IVideoDriver* VideoDriver;
	SRyEngineServices Services;
	irr::video::ITexture* CubeTexture = nullptr;
	irr::video::ITexture* LatLongTexture = nullptr;
	irr::f32 Position[3] = { 0.0f, 0.0f, 0.0f };
	bool Rendered = false;
	bool Filtered = false;
	bool LatLong = false;
	irr::core::dimension2du FaceSize;
	irr::core::dimension2du LatLongSize;
	irr::video::ECOLOR_FORMAT ColorFormat = irr::video::ECOLOR_FORMAT(0);
};

#endif
