// The driver operations the engine layer needs beyond the engine library's video driver:
// separate alpha blending, stencil, texture locks by mip level and face, texture clears and
// copies, render targets with a format, kind and sample count, scenes that end without
// presenting, instancing, and run-time HLSL compilation with reflection. One implementation per
// device: the engine's own driver answers through its adapter, every other driver through the
// null extension, which says "no" to everything.
#ifndef I_RY_VIDEO_DRIVER_EXT_H_INCLUDED
#define I_RY_VIDEO_DRIVER_EXT_H_INCLUDED

#include "IRyIncludeCallback.h"
#include "SRdShaderBlob.h"
#include "SRdTextureLockInfo.h"
#include "SRyEffectMacro.h"

#include <EPrimitiveTypes.h>
#include <ITexture.h>
#include <SColor.h>
#include <SMaterial.h>
#include <dimension2d.h>
#include <irrString.h>
#include <path.h>

namespace irr
{
namespace video
{
class IShaderConstantSetCallBack;
//! The driver's lock record; callers only hand it back to unlockTexture.
struct SRdTextureLock;
}
}

//! Feature codes of IRyVideoDriverExt::supportsFeature: the operations each one guards.
enum E_RY_DRIVER_FEATURE
{
	ERDF_CLEAR_TEXTURE = 0,          //!< clearTexture
	ERDF_COPY_TEXTURE = 1,           //!< copyTexture
	ERDF_RENDER_TARGET_TEXTURE = 2,  //!< addRenderTargetTexture
	ERDF_COMPILE_SHADER = 3,         //!< compileVertexShader, compilePixelShader
	ERDF_ADD_SHADER_MATERIAL = 4,    //!< addShaderMaterial
	ERDF_UPDATE_SHADER_MATERIAL = 5, //!< updateShaderMaterial
	ERDF_SHADER_LOOKUP = 6           //!< the constant and texture-slot look-ups
};

class IRyVideoDriverExt
{
public:
	virtual ~IRyVideoDriverExt() = default;

	//! True when the group of operations the feature code guards works on this driver.
	virtual bool supportsFeature(irr::u32 feature) = 0;

	//! While on, the alpha channel of render target 0 blends with its own operation, factors
	//! and blend-factor colour; while off it follows the colour blend.
	virtual void enableSeparateAlphaBlend(bool on) = 0;
	virtual void setSeparateAlphaBlendSrc(irr::video::E_BLEND_FACTOR source) = 0;
	virtual void setSeparateAlphaBlend(irr::video::E_BLEND_OPERATION operation, irr::video::E_BLEND_FACTOR source,
		irr::video::E_BLEND_FACTOR destination) = 0;
	virtual void setSeparateAlphaBlendColor(irr::video::SColor colour) = 0;
	//! Depth bias of later draws: a constant in units of the depth format's resolution and a
	//! factor of the polygon's depth slope. Nothing in the engine calls it.
	virtual void setDepthBias(irr::f32 constant, irr::f32 slope) = 0;

	//! 0 switches the stencil test off; any other value switches it on with the value as
	//! reference. The pass operation and comparison apply to front and back faces alike.
	virtual void enableStencil(irr::u8 value) = 0;
	//! 1 keep, 2 zero, 3 replace, 4 increment and clamp, 5 decrement and clamp, 6 invert,
	//! 7 increment and wrap, 8 decrement and wrap.
	virtual void setStencilPassOp(irr::u32 operation) = 0;
	virtual void setStencilFunc(irr::video::E_COMPARISON_FUNC function) = 0;
	//! Reserved; no caller.
	virtual void reserved() = 0;

	//! CPU access to one mip level of one layer (cube face); null on failure. Every handle is
	//! given back to unlockTexture exactly once. Out-parameters are left untouched on failure,
	//! so callers initialise them.
	virtual irr::video::SRdTextureLock* lockTexture(irr::video::ITexture* texture, irr::video::E_TEXTURE_LOCK_MODE mode,
		irr::u32 mipLevel, irr::u32 layer, irr::video::SRdTextureLockInfo* info) = 0;
	//! The same with layer 0.
	virtual irr::video::SRdTextureLock* lockTexture(irr::video::ITexture* texture, irr::video::E_TEXTURE_LOCK_MODE mode,
		irr::u32 mipLevel, irr::video::SRdTextureLockInfo* info) = 0;
	//! Stores what a writing lock changed and frees the handle.
	virtual void unlockTexture(irr::video::SRdTextureLock* lock) = 0;
	virtual irr::u32 getTextureMipLevelCount(irr::video::ITexture* texture) = 0;
	//! Fills the whole texture (every face of a cube) with the colour.
	virtual bool clearTexture(irr::video::ITexture* texture, irr::video::SColor colour) = 0;
	virtual bool copyTexture(irr::video::ITexture* source, irr::video::ITexture* destination) = 0;
	//! A render target of one mip level owned by the driver; kind 0 flat, 1 cube of six faces.
	virtual irr::video::ITexture* addRenderTargetTexture(const irr::core::dimension2du& size, const irr::io::path& name,
		irr::video::ECOLOR_FORMAT format, irr::u32 kind, irr::u32 sampleCount) = 0;

	//! Begins a frame without clearing anything.
	virtual bool beginScene() = 0;
	//! Ends the frame without presenting: the next beginScene draws into the same back buffer.
	virtual bool endSceneNoPresent() = 0;
	virtual bool endScene(bool present) = 0;
	//! Instances of every later draw, multiplied with the material's instance count.
	virtual void setInstanceCount(irr::u32 count) = 0;

	//! Draw fingerprints: between begin and end, the draws and clears are hashed with all they
	//! read (states, shaders, constants, vertices, the contents stamp of textures) and the shape
	//! of the targets they write, and recorded only when record is true. Equal fingerprints of
	//! the drawing of one target give equal pixels. end answers 0 when the hash cannot be trusted
	//! or the driver takes none; 0 never equals a fingerprint.
	virtual void beginDrawFingerprint(bool record) = 0;
	virtual irr::u64 endDrawFingerprint() = 0;
	//! Changes whenever the texture's contents are written; 0 when the driver cannot tell.
	virtual irr::u64 getTextureContentStamp(irr::video::ITexture* texture) = 0;

	//! Compile HLSL text for the target; on failure false with the error text filled (when
	//! given). The macro list ends with a record whose name is null; null means none.
	virtual bool compileVertexShader(const irr::c8* source, const irr::c8* entryPoint, irr::u32 target,
		const SRyEffectMacro* macros, IRyIncludeCallback* include, irr::video::SRdShaderBlob* code,
		irr::core::stringc* errorText) = 0;
	virtual bool compilePixelShader(const irr::c8* source, const irr::c8* entryPoint, irr::u32 target,
		const SRyEffectMacro* macros, IRyIncludeCallback* include, irr::video::SRdShaderBlob* code,
		irr::core::stringc* errorText) = 0;
	//! A new material type from compiled code (sizes in bytes; geometry code may be null). The
	//! null extension answers -1; the engine's driver answers 0 (a built-in type) when the
	//! shaders cannot be made, so any answer below the first shader type (24) is a failure.
	virtual irr::s32 addShaderMaterial(const void* vertexCode, irr::u32 vertexSize, const void* pixelCode,
		irr::u32 pixelSize, const void* geometryCode, irr::u32 geometrySize, irr::scene::E_PRIMITIVE_TYPE inType,
		irr::scene::E_PRIMITIVE_TYPE outType, irr::u32 verticesOut, irr::video::IShaderConstantSetCallBack* callback,
		irr::s32 baseMaterial, irr::s32 userData) = 0;
	//! Replaces the code of a shader material type.
	virtual bool updateShaderMaterial(irr::s32 materialType, const void* vertexCode, irr::u32 vertexSize,
		const void* pixelCode, irr::u32 pixelSize, const void* geometryCode, irr::u32 geometrySize) = 0;
	//! Index and size in floats of a constant; false (out-parameters untouched) when the type
	//! is not a shader material or its stage has no constant of that name.
	virtual bool getPixelShaderConstantInfo(irr::s32 materialType, const irr::c8* name, irr::u32* index,
		irr::s32* sizeInFloats) = 0;
	virtual bool getVertexShaderConstantInfo(irr::s32 materialType, const irr::c8* name, irr::u32* index,
		irr::s32* sizeInFloats) = 0;
	//! The register of a texture; false (slot untouched) as above.
	virtual bool getPixelShaderTextureSlot(irr::s32 materialType, const irr::c8* name, irr::s32* slot) = 0;
	virtual bool getVertexShaderTextureSlot(irr::s32 materialType, const irr::c8* name, irr::s32* slot) = 0;
	//! Logs the constant layout of both stages.
	virtual bool printShaderConstants(irr::s32 materialType) = 0;
};

#endif
