// Depth of field: a circle of confusion per pixel (from the artist's focal range or from a
// lens), then a blur in two directions 60 degrees apart that follows it. The source texture
// is overwritten by the first blur direction.
#ifndef C_RY_POST_DEPTH_OF_FIELD_H_INCLUDED
#define C_RY_POST_DEPTH_OF_FIELD_H_INCLUDED

#include "CRyPostEffect.h"

class CRyPostDepthOfField
{
public:
	//! Loads artist, physical and blur in this order, stopping at the first failure.
	bool load(IRyEffectManager* effects, const irr::io::path& artistFile, const irr::io::path& physicalFile,
		const irr::io::path& blurFile);
	void renderArtist(irr::video::IVideoDriver* driver, irr::video::ITexture* destination,
		irr::video::ITexture* source, irr::video::ITexture* depth, irr::video::ITexture* spare, irr::f32 radiusScale);
	void renderPhysical(irr::video::IVideoDriver* driver, irr::video::ITexture* destination,
		irr::video::ITexture* source, irr::video::ITexture* depth, irr::video::ITexture* spare);

	CRyPostEffect& getArtist() { return Artist; }
	CRyPostEffect& getPhysical() { return Physical; }
	CRyPostEffect& getBlur() { return Blur; }

private:
	void render(CRyPostEffect& circle, irr::video::IVideoDriver* driver, irr::video::ITexture* destination,
		irr::video::ITexture* source, irr::video::ITexture* depth, irr::video::ITexture* spare, irr::f32 radiusScale);

	CRyPostEffect Artist;
	CRyPostEffect Physical;
	CRyPostEffect Blur;
};

#endif
