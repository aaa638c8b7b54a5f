// The texture manager over the video driver's texture cache. Filtered reflection maps come
// with the render services.
#ifndef C_RY_TEXTURE_MANAGER_H_INCLUDED
#define C_RY_TEXTURE_MANAGER_H_INCLUDED

#include "IRyTextureManager.h"

#include <irrArray.h>

namespace irr
{
class IrrlichtDevice;
namespace video { class IImage; class IVideoDriver; }
}
class IRyVideoDriverExt;
class IRyRenderServices;

//! What an instance-data image holds beside its texels.
struct SRyInstanceDataInfo
{
	irr::u32 InstanceCount = 0;
	irr::u32 FrameCount = 0;
	irr::f32 FramesPerSecond = 30.f;
	irr::s32 StartFrame = 0;
	irr::s32 FrameStep = 1;
};

class CRyTextureManager : public IRyTextureManager
{
public:
	//! None of the three is owned; the render services may be null until they exist.
	CRyTextureManager(irr::IrrlichtDevice* device, IRyVideoDriverExt* driverExt, IRyRenderServices* renderServices);
	~CRyTextureManager() override;

	irr::video::ITexture* getTexture(const irr::io::path& name, bool mipMaps) override;
	irr::video::ITexture* getTextureByType(const irr::io::path& name, irr::s32 parameterType) override;
	irr::video::ITexture* getTextureCube(const irr::io::path& name, bool mipMaps) override;
	irr::video::ITexture* getTextureAnyType(const irr::io::path& name, bool mipMaps) override;
	irr::video::ITexture* getReflectionMapFiltered(const irr::io::path& name) override;
	irr::video::ITexture* getTextureR32F(const irr::io::path& name) override;
	irr::video::ITexture* getTexture3DFromStrip(const irr::io::path& name) override;
	irr::video::ITexture* createTextureCubeManualMipMap(irr::u32 sideLength, irr::video::ECOLOR_FORMAT format,
		const irr::io::path& name) override;
	irr::video::ITexture* createTexture2dManualMipMap(const irr::core::dimension2du& size,
		irr::video::ECOLOR_FORMAT format, const irr::io::path& name) override;
	void clearTexture(irr::video::ITexture* texture) override;
	irr::video::ITexture* getTextureRandRot() override;
	irr::video::ITexture* getTextureRandVec() override;
	irr::video::ITexture* getTextureCurlNoise3D() override;
	irr::video::ITexture* getProceduralTexture(const irr::io::path& name) override;
	irr::video::ITexture* getRenderTargetTexture(const irr::core::dimension2du& size,
		irr::video::ECOLOR_FORMAT format) override;
	irr::video::ITexture* createMeshVertexTexture(irr::scene::IMesh* mesh, const irr::io::path& name, bool float32,
		irr::u32 width, bool withNormals) override;
	irr::video::ITexture* createInstanceDataTexture(const irr::io::path& name, irr::u32& instanceCount,
		irr::u32& frameCount, irr::f32& framesPerSecond, irr::s32& startFrame, irr::s32& frameStep, bool float32,
		irr::u32 width) override;

	//! A texture of the source's shape whose every mip level the render services fill with the
	//! filtered source (cube or lat-long); null, with nothing left behind, on failure.
	virtual irr::video::ITexture* createReflectionMapFiltered(irr::video::ITexture* source, const irr::io::path& name);

	virtual void clearTexture2D(irr::video::ITexture* texture);
	virtual void clearTextureCube(irr::video::ITexture* texture);

	//! Whether a name names a set of six face files that exist.
	bool isFaceSet(const irr::io::path& name) const;

	// The images behind the generated textures (the caller drops them); null on failure, with
	// the failure logged where the texture operation logs it.
	static irr::video::IImage* createRandRotImage(irr::video::IVideoDriver* driver);
	static irr::video::IImage* createRandVecImage(irr::video::IVideoDriver* driver);
	irr::video::IImage* createVolumeFromStrip(irr::video::IImage* strip, const irr::io::path& name) const;
	irr::video::IImage* createMeshVertexImage(irr::scene::IMesh* mesh, const irr::io::path& name, bool float32,
		irr::u32 width, bool withNormals) const;
	//! Reads name + ".info" and decodes the three caches; info receives the counts and timing.
	irr::video::IImage* createInstanceDataImage(const irr::io::path& name, bool float32, irr::u32 width,
		SRyInstanceDataInfo& info) const;

	//! One render-target cache item, ordered by width, height, then colour format.
	struct SRenderTexture
	{
		irr::core::dimension2du Size;
		irr::video::ECOLOR_FORMAT Format;
		irr::video::ITexture* Texture;

		bool operator<(const SRenderTexture& other) const;
	};

private:
	irr::video::ITexture* addTextureWithoutMipMaps(const irr::io::path& name, irr::video::IImage* image);
	void warnMipMapMode(irr::video::ITexture* texture, const irr::io::path& name, bool mipMaps) const;

	irr::IrrlichtDevice* Device;
	irr::video::IVideoDriver* Driver;
	IRyVideoDriverExt* DriverExt;
	IRyRenderServices* RenderServices;
	irr::core::array<SRenderTexture> RenderTargets;
};

#endif
