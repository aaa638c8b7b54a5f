// The video-driver extension for every driver that is not the engine's own: it answers every
// question with "no" and does nothing, leaving out-parameters untouched.
#ifndef C_RY_NULL_VIDEO_DRIVER_EXT_H_INCLUDED
#define C_RY_NULL_VIDEO_DRIVER_EXT_H_INCLUDED

#include "IRyVideoDriverExt.h"

namespace irr
{
class IrrlichtDevice;
namespace video { class IVideoDriver; }
}

// Each override returns a fixed false, null, 0 or -1, or does nothing, whatever its arguments. The
// object holds no state apart from the two pointers.
class CRyNullVideoDriverExt : public IRyVideoDriverExt
{
public:
	//! Keeps the device and its driver (may be null); neither is grabbed nor used.
	explicit CRyNullVideoDriverExt(irr::IrrlichtDevice* device);

	// Returns false for every feature value.
	bool supportsFeature(irr::u32 feature) override;
	void enableSeparateAlphaBlend(bool on) override;
	void setSeparateAlphaBlendSrc(irr::video::E_BLEND_FACTOR source) override;
	void setSeparateAlphaBlend(irr::video::E_BLEND_OPERATION operation, irr::video::E_BLEND_FACTOR source,
		irr::video::E_BLEND_FACTOR destination) override;
	void setSeparateAlphaBlendColor(irr::video::SColor colour) override;
	// The blend, depth-bias and stencil setters store nothing, so no setting made through them can
	// be read back.
	void setDepthBias(irr::f32 constant, irr::f32 slope) override;
	void enableStencil(irr::u8 value) override;
	void setStencilPassOp(irr::u32 operation) override;
	void setStencilFunc(irr::video::E_COMPARISON_FUNC function) override;
	void reserved() override;
	// This overload and the one without a layer both return null and never write to info.
	irr::video::SRdTextureLock* lockTexture(irr::video::ITexture* texture, irr::video::E_TEXTURE_LOCK_MODE mode,
		irr::u32 mipLevel, irr::u32 layer, irr::video::SRdTextureLockInfo* info) override;
	irr::video::SRdTextureLock* lockTexture(irr::video::ITexture* texture, irr::video::E_TEXTURE_LOCK_MODE mode,
		irr::u32 mipLevel, irr::video::SRdTextureLockInfo* info) override;
	// Accepts any lock, null included, and does nothing with it.
	void unlockTexture(irr::video::SRdTextureLock* lock) override;
	irr::u32 getTextureMipLevelCount(irr::video::ITexture* texture) override;
	bool clearTexture(irr::video::ITexture* texture, irr::video::SColor colour) override;
	bool copyTexture(irr::video::ITexture* source, irr::video::ITexture* destination) override;
	irr::video::ITexture* addRenderTargetTexture(const irr::core::dimension2du& size, const irr::io::path& name,
		irr::video::ECOLOR_FORMAT format, irr::u32 kind, irr::u32 sampleCount) override;
	// beginScene and both endScene calls return false, whether or not present is set.
	bool beginScene() override;
	bool endSceneNoPresent() override;
	bool endScene(bool present) override;
	void setInstanceCount(irr::u32 count) override;
	// record is ignored, and the fingerprint that follows is 0.
	void beginDrawFingerprint(bool record) override;
	irr::u64 endDrawFingerprint() override;
	irr::u64 getTextureContentStamp(irr::video::ITexture* texture) override;
	bool compileVertexShader(const irr::c8* source, const irr::c8* entryPoint, irr::u32 target,
		const SRyEffectMacro* macros, IRyIncludeCallback* include, irr::video::SRdShaderBlob* code,
		irr::core::stringc* errorText) override;
	bool compilePixelShader(const irr::c8* source, const irr::c8* entryPoint, irr::u32 target,
		const SRyEffectMacro* macros, IRyIncludeCallback* include, irr::video::SRdShaderBlob* code,
		irr::core::stringc* errorText) override;
	// Returns -1 whatever the code sizes, primitive types or callback; the callback is neither
	// stored nor called.
	irr::s32 addShaderMaterial(const void* vertexCode, irr::u32 vertexSize, const void* pixelCode, irr::u32 pixelSize,
		const void* geometryCode, irr::u32 geometrySize, irr::scene::E_PRIMITIVE_TYPE inType,
		irr::scene::E_PRIMITIVE_TYPE outType, irr::u32 verticesOut, irr::video::IShaderConstantSetCallBack* callback,
		irr::s32 baseMaterial, irr::s32 userData) override;
	bool updateShaderMaterial(irr::s32 materialType, const void* vertexCode, irr::u32 vertexSize,
		const void* pixelCode, irr::u32 pixelSize, const void* geometryCode, irr::u32 geometrySize) override;
	bool getPixelShaderConstantInfo(irr::s32 materialType, const irr::c8* name, irr::u32* index,
		irr::s32* sizeInFloats) override;
	bool getVertexShaderConstantInfo(irr::s32 materialType, const irr::c8* name, irr::u32* index,
		irr::s32* sizeInFloats) override;
	bool getPixelShaderTextureSlot(irr::s32 materialType, const irr::c8* name, irr::s32* slot) override;
	bool getVertexShaderTextureSlot(irr::s32 materialType, const irr::c8* name, irr::s32* slot) override;
	bool printShaderConstants(irr::s32 materialType) override;

	// Both accessors return exactly what the constructor stored, so getDriver is null whenever the
	// device was null.
	irr::IrrlichtDevice* getDevice() const { return Device; }
	irr::video::IVideoDriver* getDriver() const { return Driver; }

private:
	irr::IrrlichtDevice* Device; //!< not owned
	irr::video::IVideoDriver* Driver; //!< not owned
};

#endif
