// The video-driver extension on the engine's own driver.
#include "CRyRdVideoDriverExt.h"

#include "CRdD3D12Driver.h"
#include "RyLog.h"

#include <IrrlichtDevice.h>

#include <cassert>

using namespace irr;

// Driver is non-null only when the device's video driver is a CRdD3D12Driver; otherwise each
// method below either forwards to Fallback, which is built on the same device, or does nothing.
// The dynamic_cast yields null for any other driver type, so this choice of backend needs no flag.
CRyRdVideoDriverExt::CRyRdVideoDriverExt(IrrlichtDevice* device)
	: Device(device), Driver(device ? dynamic_cast<video::CRdD3D12Driver*>(device->getVideoDriver()) : nullptr),
	  Fallback(device)
{
	// The extension borrows the device: the engine manager makes it after the device and
	// destroys it before.
	assert(device);
}

bool CRyRdVideoDriverExt::supportsFeature(u32 feature)
{
	// Without the D3D12 driver, Fallback answers for every feature number.
	if (!Driver)
		return Fallback.supportsFeature(feature);
	// With the driver, features numbered 0 through 6 are reported as supported and any higher
	// number is not: feature 6 gives true, feature 7 gives false.
	return feature <= 6;
}

void CRyRdVideoDriverExt::enableSeparateAlphaBlend(bool on)
{
	// The blend setters have no Fallback path: without the driver the call is silently ignored.
	if (Driver)
		Driver->enableSeparateAlphaBlend(on);
}

void CRyRdVideoDriverExt::setSeparateAlphaBlendSrc(video::E_BLEND_FACTOR source)
{
	if (Driver)
		Driver->setSeparateAlphaBlendSrc(source);
}

void CRyRdVideoDriverExt::setSeparateAlphaBlend(video::E_BLEND_OPERATION operation, video::E_BLEND_FACTOR source,
	video::E_BLEND_FACTOR destination)
{
	if (Driver)
		Driver->setSeparateAlphaBlend(operation, source, destination);
}

void CRyRdVideoDriverExt::setSeparateAlphaBlendColor(video::SColor colour)
{
	if (Driver)
		Driver->setSeparateAlphaBlendColor(colour);
}

void CRyRdVideoDriverExt::setDepthBias(f32 constant, f32 slope)
{
	// Here the roles are reversed: only Fallback handles depth bias. With the D3D12 driver the
	// call logs an error and leaves the bias unchanged.
	if (!Driver)
		return Fallback.setDepthBias(constant, slope);
	ryEngineLog(RY_LOG_ERROR, "CRyRdVideoDriverExt::setDepthBias not available for this video driver");
}

// Stencil state, like blend state, reaches only the D3D12 driver; other drivers ignore it.
void CRyRdVideoDriverExt::enableStencil(u8 value)
{
	if (Driver)
		Driver->enableStencil(value);
}

void CRyRdVideoDriverExt::setStencilPassOp(u32 operation)
{
	if (Driver)
		Driver->setStencilPassOp(operation);
}

void CRyRdVideoDriverExt::setStencilFunc(video::E_COMPARISON_FUNC function)
{
	if (Driver)
		Driver->setStencilFunc(function);
}

// Does nothing with either backend.
void CRyRdVideoDriverExt::reserved()
{
}

// This overload passes an explicit layer; the one below has no layer argument and forwards to the
// matching overload of the same backend.
video::SRdTextureLock* CRyRdVideoDriverExt::lockTexture(video::ITexture* texture, video::E_TEXTURE_LOCK_MODE mode,
	u32 mipLevel, u32 layer, video::SRdTextureLockInfo* info)
{
	if (!Driver)
		return Fallback.lockTexture(texture, mode, mipLevel, layer, info);
	return Driver->lockTexture(texture, mode, mipLevel, layer, info);
}

video::SRdTextureLock* CRyRdVideoDriverExt::lockTexture(video::ITexture* texture, video::E_TEXTURE_LOCK_MODE mode,
	u32 mipLevel, video::SRdTextureLockInfo* info)
{
	if (!Driver)
		return Fallback.lockTexture(texture, mode, mipLevel, info);
	return Driver->lockTexture(texture, mode, mipLevel, info);
}

// The unlock goes only to the D3D12 driver. Without it, the call does nothing, whichever backend
// returned the lock.
void CRyRdVideoDriverExt::unlockTexture(video::SRdTextureLock* lock)
{
	if (Driver)
		Driver->unlockTexture(lock);
}

u32 CRyRdVideoDriverExt::getTextureMipLevelCount(video::ITexture* texture)
{
	if (!Driver)
		return Fallback.getTextureMipLevelCount(texture);
	return Driver->getTextureMipLevelCount(texture);
}

bool CRyRdVideoDriverExt::clearTexture(video::ITexture* texture, video::SColor colour)
{
	if (!Driver)
		return Fallback.clearTexture(texture, colour);
	return Driver->clearTexture(texture, colour);
}

bool CRyRdVideoDriverExt::copyTexture(video::ITexture* source, video::ITexture* destination)
{
	if (!Driver)
		return Fallback.copyTexture(source, destination);
	return Driver->copyTexture(source, destination);
}

// kind and sampleCount go through as given; any checking of them happens in the backend.
video::ITexture* CRyRdVideoDriverExt::addRenderTargetTexture(const core::dimension2du& size, const io::path& name,
	video::ECOLOR_FORMAT format, u32 kind, u32 sampleCount)
{
	if (!Driver)
		return Fallback.addRenderTargetTexture(size, name, format, kind, sampleCount);
	return Driver->addRenderTargetTexture(size, name, format, kind, sampleCount);
}

bool CRyRdVideoDriverExt::beginScene()
{
	if (!Driver)
		return Fallback.beginScene();
	// The driver's own beginScene takes its parameters explicitly. This passes fixed values: 0
	// first, opaque black 0xff000000 as the colour, 1.0 as depth, 0, default SExposedVideoData and
	// a null last argument, so callers cannot choose them here.
	return Driver->beginScene(0, video::SColor(0xff000000), 1.0f, 0, video::SExposedVideoData(), nullptr);
}

bool CRyRdVideoDriverExt::endSceneNoPresent()
{
	if (!Driver)
		return Fallback.endSceneNoPresent();
	// Ending without presenting is endScene(false) on the driver, so both end methods share one
	// driver path.
	return Driver->endScene(false);
}

bool CRyRdVideoDriverExt::endScene(bool present)
{
	if (!Driver)
		return Fallback.endScene(present);
	return Driver->endScene(present);
}

void CRyRdVideoDriverExt::beginDrawFingerprint(bool record)
{
	// The begin and end halves of a fingerprint are forwarded separately. The value
	// endDrawFingerprint returns comes from whichever backend receives that call.
	if (!Driver)
		return Fallback.beginDrawFingerprint(record);
	Driver->beginDrawFingerprint(record);
}

u64 CRyRdVideoDriverExt::endDrawFingerprint()
{
	if (!Driver)
		return Fallback.endDrawFingerprint();
	return Driver->endDrawFingerprint();
}

u64 CRyRdVideoDriverExt::getTextureContentStamp(video::ITexture* texture)
{
	if (!Driver)
		return Fallback.getTextureContentStamp(texture);
	return Driver->getTextureContentStamp(texture);
}

void CRyRdVideoDriverExt::setInstanceCount(u32 count)
{
	// The instance count reaches only the D3D12 driver; without it the call is ignored.
	if (Driver)
		Driver->setInstanceCount(count);
}

bool CRyRdVideoDriverExt::compileVertexShader(const c8* source, const c8* entryPoint, u32 target,
	const SRyEffectMacro* macros, IRyIncludeCallback* include, video::SRdShaderBlob* code, core::stringc* errorText)
{
	if (!Driver)
		return Fallback.compileVertexShader(source, entryPoint, target, macros, include, code, errorText);
	// Fallback gets target as a plain u32, while the driver gets it converted to
	// E_VERTEX_SHADER_TYPE with no range check. The caller must therefore pass a value of that
	// enum.
	return Driver->compileVertexShader(source, entryPoint, video::E_VERTEX_SHADER_TYPE(target), macros, include, code,
		errorText);
}

bool CRyRdVideoDriverExt::compilePixelShader(const c8* source, const c8* entryPoint, u32 target,
	const SRyEffectMacro* macros, IRyIncludeCallback* include, video::SRdShaderBlob* code, core::stringc* errorText)
{
	if (!Driver)
		return Fallback.compilePixelShader(source, entryPoint, target, macros, include, code, errorText);
	// As for vertex shaders, target is converted to E_PIXEL_SHADER_TYPE unchecked for the driver
	// and passed raw to Fallback.
	return Driver->compilePixelShader(source, entryPoint, video::E_PIXEL_SHADER_TYPE(target), macros, include, code,
		errorText);
}

s32 CRyRdVideoDriverExt::addShaderMaterial(const void* vertexCode, u32 vertexSize, const void* pixelCode,
	u32 pixelSize, const void* geometryCode, u32 geometrySize, scene::E_PRIMITIVE_TYPE inType,
	scene::E_PRIMITIVE_TYPE outType, u32 verticesOut, video::IShaderConstantSetCallBack* callback, s32 baseMaterial,
	s32 userData)
{
	if (!Driver)
		return Fallback.addShaderMaterial(vertexCode, vertexSize, pixelCode, pixelSize, geometryCode, geometrySize,
			inType, outType, verticesOut, callback, baseMaterial, userData);
	// Every argument goes through unchanged, including null code pointers and zero sizes. The
	// returned material id is the backend's own.
	return Driver->addShaderMaterial(vertexCode, vertexSize, pixelCode, pixelSize, geometryCode, geometrySize, inType,
		outType, verticesOut, callback, baseMaterial, userData);
}

bool CRyRdVideoDriverExt::updateShaderMaterial(s32 materialType, const void* vertexCode, u32 vertexSize,
	const void* pixelCode, u32 pixelSize, const void* geometryCode, u32 geometrySize)
{
	if (!Driver)
		return Fallback.updateShaderMaterial(materialType, vertexCode, vertexSize, pixelCode, pixelSize, geometryCode,
			geometrySize);
	// materialType must be an id from the same backend's addShaderMaterial, since each backend
	// keeps its own materials.
	return Driver->updateShaderMaterial(materialType, vertexCode, vertexSize, pixelCode, pixelSize, geometryCode,
		geometrySize);
}

bool CRyRdVideoDriverExt::getPixelShaderConstantInfo(s32 materialType, const c8* name, u32* index, s32* sizeInFloats)
{
	if (!Driver)
		return Fallback.getPixelShaderConstantInfo(materialType, name, index, sizeInFloats);
	// Reports through index and sizeInFloats; the bool result is the backend's.
	return Driver->getPixelShaderConstantInfo(materialType, name, index, sizeInFloats);
}

bool CRyRdVideoDriverExt::getVertexShaderConstantInfo(s32 materialType, const c8* name, u32* index, s32* sizeInFloats)
{
	if (!Driver)
		return Fallback.getVertexShaderConstantInfo(materialType, name, index, sizeInFloats);
	return Driver->getVertexShaderConstantInfo(materialType, name, index, sizeInFloats);
}

bool CRyRdVideoDriverExt::getPixelShaderTextureSlot(s32 materialType, const c8* name, s32* slot)
{
	if (!Driver)
		return Fallback.getPixelShaderTextureSlot(materialType, name, slot);
	return Driver->getPixelShaderTextureSlot(materialType, name, slot);
}

bool CRyRdVideoDriverExt::getVertexShaderTextureSlot(s32 materialType, const c8* name, s32* slot)
{
	if (!Driver)
		return Fallback.getVertexShaderTextureSlot(materialType, name, slot);
	return Driver->getVertexShaderTextureSlot(materialType, name, slot);
}

// Forwards the request; the return value is the backend's result.
bool CRyRdVideoDriverExt::printShaderConstants(s32 materialType)
{
	if (!Driver)
		return Fallback.printShaderConstants(materialType);
	return Driver->printShaderConstants(materialType);
}
