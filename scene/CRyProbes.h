// A probe set: five textures of the video driver named after the set, filled by the render
// services (face atlas, uv atlas, spherical harmonics) and by the CPU (positions and radii).
#ifndef C_RY_PROBES_H_INCLUDED
#define C_RY_PROBES_H_INCLUDED

#include "IRyProbes.h"
#include "SRyEngineServices.h"

#include <irrString.h>
#include <path.h>

namespace irr { namespace video { class ITexture; class IVideoDriver; } }

class CRyProbes : public IRyProbes
{
public:
	//! The driver is not grabbed.
	CRyProbes(const irr::io::path& name, irr::video::IVideoDriver* driver, const SRyEngineServices& services);
	~CRyProbes() override;

	bool create(irr::u32 faceSize, irr::u32 probeCount) override;
	bool setProbe(irr::u32 index, const irr::core::vector3df& position, irr::f32 radius) override;
	bool render(IRyRenderer* renderer, bool standalone) override;
	bool isRendered() const override { return Rendered; }
	const irr::core::array<irr::core::vector3df>& getPositions() const override { return Positions; }
	const irr::core::array<irr::f32>& getRadii() const override { return Radii; }

	bool isValid() const { return true; }
	//! Removes each texture nobody else holds from the driver and forgets all five.
	void release();

	irr::u32 getFaceSize() const { return FaceSize; }
	irr::u32 getProbeCount() const { return ProbeCount; }
	irr::video::ITexture* getFaceTexture() const { return FaceTexture; }
	irr::video::ITexture* getUVTexture() const { return UVTexture; }
	irr::video::ITexture* getRenderTexture() const { return RenderTexture; }
	irr::video::ITexture* getSHTexture() const { return SHTexture; }
	irr::video::ITexture* getPosTexture() const { return PosTexture; }

private:
	bool sizesFit(irr::u32 faceSize, irr::u32 probeCount) const;
	bool makeTextures();
	bool clearToBlack(irr::video::ITexture* texture);
	void writePositions();

	irr::core::stringc Name;
	irr::video::IVideoDriver* VideoDriver;
	SRyEngineServices Services;
	irr::u32 FaceSize = 0;
	irr::u32 ProbeCount = 0;
	irr::video::ITexture* FaceTexture = nullptr;
	irr::video::ITexture* UVTexture = nullptr;
	irr::video::ITexture* RenderTexture = nullptr;
	irr::video::ITexture* SHTexture = nullptr;
	irr::video::ITexture* PosTexture = nullptr;
	irr::core::array<irr::core::vector3df> Positions;
	irr::core::array<irr::f32> Radii;
	bool Rendered = false;
};

#endif
