// Morphological antialias in three passes: luma edges (marking edge pixels in the stencil),
// blending weights of the edge pixels from the area table, and the blend of each pixel with
// its neighbours. Optionally the picture goes through the gamma curve first, so edges are
// found in display colour.
#ifndef C_RY_POST_SMAA_H_INCLUDED
#define C_RY_POST_SMAA_H_INCLUDED

#include "CRyScreenQuadAligned.h"
#include "SRyNodeExtMaterial.h"

#include <path.h>

namespace irr { namespace video { class ITexture; class IVideoDriver; } }
class IRyEffect;
class IRyEffectManager;
class IRyTextureManager;
class IRyVideoDriverExt;

class CRyPostSMAA
{
public:
	CRyPostSMAA();
	~CRyPostSMAA();
	CRyPostSMAA(const CRyPostSMAA&) = delete;
	CRyPostSMAA& operator=(const CRyPostSMAA&) = delete;

	//! Loads the two lookup textures (without mip maps) and the four effects; false with a log
	//! line per missing file, and for a second load.
	bool load(irr::video::IVideoDriver* driver, IRyEffectManager* effects, IRyTextureManager* textures,
		const irr::io::path& edgeFile, const irr::io::path& weightFile, const irr::io::path& blendFile,
		const irr::io::path& gammaFile, const irr::io::path& areaFile, const irr::io::path& searchFile);
	//! Antialiases source into the edges texture, or onto the back buffer; weights is a work
	//! texture (and holds the gamma copy when gamma first). Nothing when not loaded.
	void render(irr::video::IVideoDriver* driver, IRyVideoDriverExt* ext, irr::video::ITexture* edges,
		irr::video::ITexture* source, irr::video::ITexture* weights, bool toBackBuffer, bool gammaFirst);
	bool isLoaded() const { return Loaded; }

private:
	enum
	{
		EDGE = 0,
		WEIGHT = 1,
		BLEND = 2,
		GAMMA = 3,
		PASS_COUNT = 4
	};
	void drawPass(irr::video::IVideoDriver* driver, irr::u32 pass, irr::video::ITexture* texture0,
		irr::video::ITexture* texture1);

	bool Loaded = false;
	bool LoadCalled = false;
	IRyEffect* Effects[PASS_COUNT] = {};
	irr::video::ITexture* AreaTexture = nullptr;
	irr::video::ITexture* SearchTexture = nullptr;
	CRyScreenQuadAligned Quads[PASS_COUNT];
	SRyNodeExtMaterial Ext[PASS_COUNT];
};

#endif
