// Render states: the material record mapped to blend, depth, stencil, rasterizer and sampler
// state, the 3-D and 2-D modes, the texture and sampler bindings of each stage, separate alpha
// blending, the stencil and the instance count.
#include "CRdD3D12Driver.h"

#include "CRdD3D12MaterialRenderer.h"
#include "CRdD3D12Texture.h"

#include <CNullDriverExt.h>
#include <ITextureIndirect.h>
#include <IMaterialRenderer.h>

namespace irr
{
namespace video
{
namespace
{
// Any value without a case, ECFN_DISABLED among them, gives Never. setBasicRenderStates turns the
// depth test off for disabled materials, so that result is never used for depth.
rdkit::ComparisonFunc getComparison(u32 function)
{
	switch (function)
	{
	case ECFN_LESSEQUAL: return rdkit::ComparisonFunc::LessOrEqual;
	case ECFN_EQUAL: return rdkit::ComparisonFunc::Equal;
	case ECFN_LESS: return rdkit::ComparisonFunc::Less;
	case ECFN_NOTEQUAL: return rdkit::ComparisonFunc::NotEqual;
	case ECFN_GREATEREQUAL: return rdkit::ComparisonFunc::GreaterOrEqual;
	case ECFN_GREATER: return rdkit::ComparisonFunc::Greater;
	case ECFN_ALWAYS: return rdkit::ComparisonFunc::Always;
	default: return rdkit::ComparisonFunc::Never;
	}
}

//! True when a material counts as transparent for the depth-write rule.
bool isTransparentForDepth(const SMaterial& material)
{
	// These four types count as transparent whatever their blend settings.
	switch (material.MaterialType)
	{
	case EMT_TRANSPARENT_ADD_COLOR:
	case EMT_TRANSPARENT_ALPHA_CHANNEL:
	case EMT_TRANSPARENT_VERTEX_ALPHA:
	case EMT_TRANSPARENT_REFLECTION_2_LAYER:
		return true;
	default:
		break;
	}
	// With no blend operation or a zero packed factor, the material is treated as opaque.
	if (material.BlendOperation == EBO_NONE || material.BlendFactor == 0.0f)
		return false;
	E_BLEND_FACTOR srcColour, destColour, srcAlpha, destAlpha;
	E_MODULATE_FUNC modulate;
	u32 alphaSource;
	// Splits the packed factor into separate colour and alpha factors; alphaSource and the
	// modulation are not used here.
	unpack_textureBlendFuncSeparate(srcColour, destColour, srcAlpha, destAlpha, modulate, alphaSource,
		material.BlendFactor);
	// A material counts as transparent if any of the four factors reads alpha.
	return textureBlendFunc_hasAlpha(srcColour) || textureBlendFunc_hasAlpha(destColour) ||
		textureBlendFunc_hasAlpha(srcAlpha) || textureBlendFunc_hasAlpha(destAlpha);
}

//! The engine's colour planes (alpha 1, red 2, green 4, blue 8) as the kit's write mask.
u8 getColourWriteMask(u8 planes)
{
	// Red, green and blue move to bits 0 to 2, and alpha moves to bit 3. So 15 (all planes) stays
	// 15, 1 (alpha only) becomes 8, and 2 (red) becomes 1.
	return u8(((planes >> 1) & 7) | ((planes & 1) << 3));
}

//! The texture a slot really reads: a driver texture, or null for none or a foreign one.
CRdD3D12Texture* getDriverTexture(ITexture* texture)
{
	// A forwarding texture binds its current target, or nothing without one.
	return dynamic_cast<CRdD3D12Texture*>(ITextureIndirect::resolve(texture));
}
} // namespace

// Forwards to the driver, so renderers using these services change the driver's current draw
// state.
void CRdDriverRendererServices::setBasicRenderStates(const SMaterial& material, const SMaterial& lastMaterial,
	bool resetAllRenderstates)
{
	Driver->setBasicRenderStates(material, lastMaterial, resetAllRenderstates);
}

IVideoDriver* CRdDriverRendererServices::getVideoDriver()
{
	return Driver;
}

// The override is applied to the driver's copy, so the caller's material is not changed.
void CRdD3D12Driver::setMaterial(const SMaterial& material)
{
	Material = material;
	if (Inner)
		Inner->getOverrideMaterial().apply(Material);
	// Binds up to 8 layers to the pixel slots and sets their texture matrices.
	for (u32 i = 0; i < MATERIAL_MAX_TEXTURES && i < 8; ++i)
	{
		setPixelShaderTexture(i, Material.TextureLayer[i].Texture);
		setTransform(E_TRANSFORMATION_STATE(ETS_TEXTURE_0 + i), Material.getTextureMatrix(i));
	}
	// Vertex slots beyond the material's vertex layers are set to null so that textures from an
	// earlier material are not left bound.
	for (u32 i = 0; i < 8; ++i)
		setVertexShaderTexture(i, i < MATERIAL_MAX_TEXTURES_VERTEX ? Material.TextureLayerVertex[i].Texture : nullptr);
}

// ETC_CLAMP and edge clamping give the same mode; every mode without a case, mirror modes among
// them, wraps.
u8 CRdD3D12Driver::getTextureWrapMode(E_TEXTURE_CLAMP clamp) const
{
	switch (clamp)
	{
	case ETC_CLAMP:
	case ETC_CLAMP_TO_EDGE:
		return (u8)rdkit::SamplerAddress::Clamp;
	case ETC_CLAMP_TO_BORDER:
		return (u8)rdkit::SamplerAddress::Border;
	default:
		return (u8)rdkit::SamplerAddress::Wrap;
	}
}

// lastMaterial is not read, and each call rewrites the state fields below from the material in
// full. A reset also puts every sampler description of both stages back to the kit's default.
void CRdD3D12Driver::setBasicRenderStates(const SMaterial& material, const SMaterial& lastMaterial,
	bool resetAllRenderstates)
{
	(void)lastMaterial;
	rdkit::SBlendState& blend = DrawState.blend;
	rdkit::SDepthStencilState& depth = DrawState.depthStencil;
	rdkit::SRasterState& raster = DrawState.raster;
	if (resetAllRenderstates)
	{
		blend = rdkit::SBlendState();
		for (float& channel : DrawState.blendFactor)
			channel = 0;
		depth = rdkit::SDepthStencilState();
		depth.depthFunc = rdkit::ComparisonFunc::Less;
		raster = rdkit::SRasterState();
		// The kit's default description is the reset one: clamp, no bias, anisotropy 1,
		// linear filters, no comparison, white border.
		for (u32 stage = 0; stage < 2; ++stage)
			for (u32 i = 0; i < 8; ++i)
				SamplerDescs[stage][i] = rdkit::SSamplerDesc();
		// Separate alpha blending stays on until the engine layer turns it off; a reset of the
		// blend state must not lose its factors.
		if (SeparateAlphaBlend)
			applySeparateAlphaBlend();
	}

	raster.fillMode = material.Wireframe ? rdkit::FillMode::Wireframe : rdkit::FillMode::Solid;

	depth.depthTest = material.ZBuffer != ECFN_DISABLED;
	depth.depthFunc = getComparison(material.ZBuffer);

	// The first matching rule wins. For example, ZWriteEnable on, AllowZWriteOnTransparent off,
	// EZI_ONLY_NON_TRANSPARENT and EMT_TRANSPARENT_ALPHA_CHANNEL give no depth writes.
	if (!material.ZWriteEnable)
		depth.depthWrite = false;
	else if (AllowZWriteOnTransparent)
		depth.depthWrite = true;
	else if (material.ZWriteFineControl == EZI_ZBUFFER_FLAG)
		depth.depthWrite = true;
	else if (material.ZWriteFineControl != EZI_ONLY_NON_TRANSPARENT)
		depth.depthWrite = false;
	else
		depth.depthWrite = !isTransparentForDepth(material);

	// Front culling wins when both flags are set.
	raster.cullMode = material.FrontfaceCulling ? rdkit::CullMode::Front
		: material.BackfaceCulling ? rdkit::CullMode::Back : rdkit::CullMode::None;

	const u8 mask = getColourWriteMask(material.ColorMask);
	for (rdkit::SBlendTarget& target : blend.targets)
		target.colorWriteMask = mask;

	raster.depthBias = material.PolygonOffsetFactor;
	// The slope bias is 0 without an offset and otherwise has a sign that depends on the
	// direction. A factor of 3 toward the front gives a bias of 3 and a slope of -1.
	raster.slopeScaledDepthBias = material.PolygonOffsetFactor == 0 ? 0.0f
		: material.PolygonOffsetDirection == EPO_FRONT ? -1.0f : 1.0f;

	blend.alphaToCoverage = (material.AntiAliasing & EAAM_ALPHA_TO_COVERAGE) != 0;
	// Without device antialiasing, the multisample and line flags keep whatever values they
	// already had.
	if (Params.AntiAlias > 0)
	{
		raster.multisample = (material.AntiAliasing & (EAAM_SIMPLE | EAAM_QUALITY)) != 0;
		raster.antialiasedLine = (material.AntiAliasing & EAAM_LINE_SMOOTH) != 0;
	}

	// Only pixel-stage sampler descriptions follow the material; vertex-stage ones change only on
	// a reset.
	for (u32 i = 0; i < 8 && i < MATERIAL_MAX_TEXTURES; ++i)
	{
		const SMaterialLayer& layer = material.TextureLayer[i];
		rdkit::SSamplerDesc& desc = SamplerDescs[0][i];
		// An LODBias of 8 becomes a mip bias of 1.0.
		desc.mipBias = layer.LODBias / 8.0f;
		desc.addressU = getTextureWrapMode(E_TEXTURE_CLAMP(layer.TextureWrapU));
		desc.addressV = getTextureWrapMode(E_TEXTURE_CLAMP(layer.TextureWrapV));
		desc.addressW = getTextureWrapMode(E_TEXTURE_CLAMP(layer.TextureWrapW));
		if (layer.TrilinearFilter)
		{
			desc.minFilter = desc.magFilter = desc.mipFilter = 1;
			desc.maxAnisotropy = layer.AnisotropicFilter;
		}
		else if (layer.BilinearFilter)
		{
			desc.minFilter = desc.magFilter = 1;
			desc.mipFilter = 0;
			desc.maxAnisotropy = layer.AnisotropicFilter;
		}
		else
		{
			// Without bilinear or trilinear filtering, anisotropy is set to 0.
			desc.minFilter = desc.magFilter = desc.mipFilter = 0;
			desc.maxAnisotropy = 0;
		}
	}
}

// A negative type or a missing renderer list gives a null renderer. Renderers that implement the
// services interface get themselves as services, and all others get the driver's.
IMaterialRenderer* CRdD3D12Driver::getRendererOf(s32 materialType, IMaterialRendererServices*& services)
{
	IMaterialRenderer* renderer = materialType >= 0 && Inner ? Inner->getMaterialRenderer((u32)materialType) : nullptr;
	// Shader materials set their constants through their own services; others get the driver's.
	services = dynamic_cast<IMaterialRendererServices*>(renderer);
	if (!services)
		services = &RendererServices;
	return renderer;
}

bool CRdD3D12Driver::setRenderStates3DMode(E_VERTEX_TYPE vertexType, bool hasIndices)
{
	bool materialChanged = true;
	// Coming from 2-D mode, or before any mode has been set, the engine's transforms are restored,
	// the stencil is switched off and a full reset is forced.
	if (RenderMode != ERM_3D)
	{
		// The 2-D mode drew with its own transforms; the engine's come back.
		setTransformInternal(ETS_VIEW, Transforms[ETS_VIEW]);
		setTransformInternal(ETS_WORLD, Transforms[ETS_WORLD]);
		setTransformInternal(ETS_PROJECTION, Transforms[ETS_PROJECTION]);
		enableStencil(0);
		ResetRenderStates = true;
	}
	else if (!ResetRenderStates && Material == LastMaterial)
		materialChanged = false;

	IMaterialRendererServices* services = nullptr;
	IMaterialRenderer* renderer = getRendererOf(Material.MaterialType, services);
	if (materialChanged)
	{
		// The previous renderer is unset only when it was a 3-D one; setRenderStates2DMode already
		// unsets the last 3-D renderer when it switches away.
		if (RenderMode == ERM_3D && LastMaterial.MaterialType != Material.MaterialType)
		{
			IMaterialRendererServices* lastServices = nullptr;
			if (IMaterialRenderer* last = getRendererOf(LastMaterial.MaterialType, lastServices))
				last->OnUnsetMaterial();
		}
		if (renderer)
			renderer->OnSetMaterial(Material, LastMaterial, ResetRenderStates, services);
	}

	// Runs after OnSetMaterial, so any sampler descriptions that OnSetMaterial writes through
	// setBasicRenderStates are the ones that get bound.
	setShaderResources();

	bool result = renderer ? renderer->OnRender(services, vertexType) : true;
	// Points of a shader material expand to sprites in the point geometry shader, which reads
	// the sprite size and the pixel size from a constant buffer of its own.
	CRdD3D12MaterialRenderer* shaderRenderer = Material.MaterialType > EMT_ONETEXTURE_BLEND ?
		dynamic_cast<CRdD3D12MaterialRenderer*>(renderer) : nullptr;
	// A point cloud, or a draw without indices, counts as points.
	const bool points = Material.PointCloud || !hasIndices;
	if (shaderRenderer && !points && !shaderRenderer->getGeometryShader() &&
		DrawState.geometry.shader == shaderRenderer->getPointGeometryShader())
	{
		// The same material drew points before: its triangles take no point expansion.
		DrawState.geometry.shader = nullptr;
	}
	// Constants are written only when setPointGeometryShader reports success and the driver has a
	// point-sprite buffer.
	if (shaderRenderer && points && shaderRenderer->setPointGeometryShader() && PointSpriteConstants)
	{
		// A 1920×1080 target gives pixel sizes of 1/1920 and 1/1080. A zero dimension gives 0, so
		// there is no division by zero.
		const core::dimension2d<u32>& size = getCurrentRenderTargetSize();
		struct
		{
			f32 size;
			f32 pixelSize[2];
			u32 pointSprite;
		} constants = { Material.Thickness,
			{ size.Width ? 1.0f / size.Width : 0.0f, size.Height ? 1.0f / size.Height : 0.0f },
			Material.PointSizeEnable ? 1u : 0u };
		static_assert(sizeof(constants) == 16, "the point-sprite constants are 16 bytes");
		Kit->writeConstantBuffer(PointSpriteConstants, &constants, sizeof(constants));
		// Bound at the geometry stage's constant slot 0, where the generated shader reads it.
		DrawState.geometry.constantBuffers[0] = PointSpriteConstants;
	}
	// Clears the reset flag and records the material, so the next call can skip OnSetMaterial
	// while nothing changes.
	ResetRenderStates = false;
	RenderMode = ERM_3D;
	LastMaterial = Material;
	return result;
}

void CRdD3D12Driver::setRenderStates2DMode(bool alpha, bool texture, bool alphaChannel)
{
	IMaterialRendererServices* services = nullptr;
	// Only a 3-D renderer is unset here; staying in 2-D mode unsets nothing.
	if (RenderMode == ERM_3D)
		if (IMaterialRenderer* last = getRendererOf(LastMaterial.MaterialType, services))
			last->OnUnsetMaterial();

	// A switch of render target changes the pixel size the projection is made for.
	const core::dimension2d<u32> targetSize = getCurrentRenderTargetSize();
	// The projection is rebuilt when 2-D mode is entered, after transforms were set, or when the
	// target size changed since the last build.
	if (RenderMode != ERM_2D || TransformsChanged || targetSize != Projection2DSize)
	{
		if (!OverrideMaterial2DEnabled)
		{
			Material = InitMaterial2D;
			if (IMaterialRenderer* renderer = getRendererOf(Material.MaterialType, services))
				renderer->OnSetMaterial(Material, LastMaterial, true, services);
			LastMaterial = Material;
			enableStencil(0);
		}
		// Screen pixels to clip space: x from 0..width to -1..1, y from 0..height to 1..-1.
		core::matrix4 projection(core::matrix4::EM4CONST_NOTHING);
		// For an 800×600 target, x is scaled by 2/800 and y by -2/600. The translation then sends
		// x 0 to -1, x 800 to 1, y 0 to 1 and y 600 to -1.
		projection.buildProjectionMatrixOrthoLH(f32(targetSize.Width), -f32(targetSize.Height), -1.0f, 1.0f);
		projection.setTranslation(core::vector3df(-1, 1, 0));
		setTransformInternal(ETS_WORLD, core::IdentityMatrix);
		setTransformInternal(ETS_VIEW, core::IdentityMatrix);
		setTransformInternal(ETS_PROJECTION, projection);
		Projection2DSize = targetSize;
		TransformsChanged = false;
	}

	// The override material is applied on every call, with lighting forced off.
	if (OverrideMaterial2DEnabled)
	{
		OverrideMaterial2D.Lighting = false;
		Material = OverrideMaterial2D;
		if (IMaterialRenderer* renderer = getRendererOf(Material.MaterialType, services))
			renderer->OnSetMaterial(Material, LastMaterial, true, services);
		LastMaterial = Material;
	}

	rdkit::SBlendTarget& target = DrawState.blend.targets[0];
	// Blends with source alpha over the destination when asked for alpha, or when a texture with
	// an alpha channel is drawn.
	if (alpha || (texture && alphaChannel))
	{
		target.enable = true;
		target.srcBlend = rdkit::BlendFactor::SrcAlpha;
		target.destBlend = rdkit::BlendFactor::InvSrcAlpha;
		target.blendOp = rdkit::BlendOp::Add;
	}
	else
		target.enable = false;
	// Without separate alpha blending, the alpha factors follow the colour factors just set.
	applySeparateAlphaBlend();

	if (texture)
	{
		setTransformInternal(ETS_TEXTURE_0, core::IdentityMatrix);
		TransformsChanged = false;
	}

	setShaderResources();
	// The renderer's OnRender result is ignored in 2-D mode.
	if (IMaterialRenderer* renderer = getRendererOf(Material.MaterialType, services))
		renderer->OnRender(services, EVT_STANDARD);
	RenderMode = ERM_2D;
}

// Slots 8 and above are refused and nothing is stored.
bool CRdD3D12Driver::setPixelShaderTexture(u32 slot, ITexture* texture)
{
	if (slot >= 8)
		return false;
	PixelTextures[slot] = texture;
	return true;
}

bool CRdD3D12Driver::setVertexShaderTexture(u32 slot, ITexture* texture)
{
	if (slot >= 8)
		return false;
	VertexTextures[slot] = texture;
	return true;
}

// Clears from firstSlot up to slot 7; a firstSlot of 8 or more clears nothing.
void CRdD3D12Driver::disablePixelShaderTextures(u32 firstSlot)
{
	for (u32 i = firstSlot; i < 8; ++i)
		PixelTextures[i] = nullptr;
}

void CRdD3D12Driver::disableVertexShaderTextures(u32 firstSlot)
{
	for (u32 i = firstSlot; i < 8; ++i)
		VertexTextures[i] = nullptr;
}

// Rebuilds one stage's bindings from scratch: stage 0 is the pixel stage and any other value the
// vertex stage. Textures land at the register the material maps each layer to, and samplers stay
// at the layer index.
void CRdD3D12Driver::setStageShaderResources(u32 stage)
{
	const bool pixel = stage == 0;
	rdkit::SStageBindings& bindings = pixel ? DrawState.pixel : DrawState.vertex;
	for (u32 i = 0; i < rdkit::SStageBindings::MaxTextures; ++i)
	{
		bindings.textures[i] = nullptr;
		bindings.textureFormats[i] = rdkit::Format::UNKNOWN;
	}
	for (rdkit::ISampler*& sampler : bindings.samplers)
		sampler = nullptr;

	// A shader that compares depth (SampleCmp) needs a comparison sampler at that register.
	IMaterialRendererServices* services = nullptr;
	const CRdD3D12MaterialRenderer* shaderRenderer = Material.MaterialType > EMT_ONETEXTURE_BLEND ?
		dynamic_cast<const CRdD3D12MaterialRenderer*>(getRendererOf(Material.MaterialType, services)) : nullptr;
	const SRdShaderReflection* reflection = shaderRenderer ?
		shaderRenderer->getReflection(pixel ? ERdConstantStage::Pixel : ERdConstantStage::Vertex) : nullptr;
	// One bit per layer; a mask of 4 makes only layer 2's sampler a comparison sampler.
	const u32 comparisonSamplers = reflection ? reflection->comparisonSamplerMask : 0;

	ITexture* const* textures = pixel ? PixelTextures : VertexTextures;
	for (u32 slot = 0; slot < 8; ++slot)
	{
		// A texture not made by this driver (or a forwarding texture without target) binds nothing.
		CRdD3D12Texture* texture = getDriverTexture(textures[slot]);
		rdkit::ITexture* kitTexture = texture ? texture->getKitTexture() : nullptr;
		if (!kitTexture)
		{
			// Only pixel slot 0 falls back to the white dummy. With the base pixel shader, an
			// untextured material then shows its plain vertex colour.
			if (!pixel || slot != 0 || !WhiteDummy)
				continue;
			kitTexture = WhiteDummy;
		}
		// A register outside the stage's texture range drops the texture and its sampler.
		const s32 reg = getMaterialTextureSlot(Material.MaterialType, stage, slot);
		if (reg < 0 || reg >= (s32)rdkit::SStageBindings::MaxTextures)
			continue;
		rdkit::Format view = rdkit::Format::UNKNOWN;
		// An sRGB view is set only for these two 8-bit formats; other formats keep the unknown
		// view format.
		if (pixel && slot < MATERIAL_MAX_TEXTURES && Material.TextureLayer[slot].SRGB)
		{
			if (kitTexture->getDesc().format == rdkit::Format::R8G8B8A8_UNORM)
				view = rdkit::Format::R8G8B8A8_UNORM_SRGB;
			else if (kitTexture->getDesc().format == rdkit::Format::B8G8R8A8_UNORM)
				view = rdkit::Format::B8G8R8A8_UNORM_SRGB;
		}
		bindings.textures[reg] = kitTexture;
		bindings.textureFormats[reg] = view;
		// The sampler stays at the layer's own register, whatever the texture was moved to.
		rdkit::SSamplerDesc desc = SamplerDescs[pixel ? 0 : 1][slot];
		desc.comparison = (comparisonSamplers >> slot) & 1;
		bindings.samplers[slot] = getSamplerFromDesc(desc);
	}
}

// Binds the pixel stage first, then the vertex stage.
void CRdD3D12Driver::setShaderResources()
{
	setStageShaderResources(0);
	setStageShaderResources(1);
}

// Samplers are shared by key, and the cache owns each one through its RefPtr. A failed creation is
// not cached, so it is tried again on the next request.
rdkit::ISampler* CRdD3D12Driver::getSamplerFromDesc(const rdkit::SSamplerDesc& desc)
{
	const RdSamplerKey key = makeSamplerKey(desc);
	RdSamplerCache::const_iterator found = SamplerCache.find(key);
	if (found != SamplerCache.end())
		return found->second.get();
	rdkit::ISampler* sampler = Kit ? Kit->createSampler(desc) : nullptr;
	if (!sampler)
	{
		logMessage(ELL_ERROR, "CRdD3D12Driver::getSamplerFromDesc: Cannot create sampler state");
		return nullptr;
	}
	SamplerCache[key] = rdkit::RefPtr<rdkit::ISampler>::adopt(sampler);
	return sampler;
}

rdkit::BlendFactor CRdD3D12Driver::getBlend(E_BLEND_FACTOR factor) const
{
	switch (factor)
	{
	case EBF_ZERO: return rdkit::BlendFactor::Zero;
	case EBF_ONE: return rdkit::BlendFactor::One;
	case EBF_DST_COLOR: return rdkit::BlendFactor::DstColor;
	case EBF_ONE_MINUS_DST_COLOR: return rdkit::BlendFactor::InvDstColor;
	case EBF_SRC_COLOR: return rdkit::BlendFactor::SrcColor;
	case EBF_ONE_MINUS_SRC_COLOR: return rdkit::BlendFactor::InvSrcColor;
	case EBF_SRC_ALPHA: return rdkit::BlendFactor::SrcAlpha;
	case EBF_ONE_MINUS_SRC_ALPHA: return rdkit::BlendFactor::InvSrcAlpha;
	case EBF_DST_ALPHA: return rdkit::BlendFactor::DstAlpha;
	case EBF_ONE_MINUS_DST_ALPHA: return rdkit::BlendFactor::InvDstAlpha;
	case EBF_SRC_ALPHA_SATURATE: return rdkit::BlendFactor::SrcAlphaSaturate;
	case EBF_BLEND_FACTOR_COLOR: return rdkit::BlendFactor::ConstantColor;
	default:
		// An unsupported factor logs a warning and gives One.
		logMessage(ELL_WARNING, "getBlend: unsupported blend %d", (int)factor);
		return rdkit::BlendFactor::One;
	}
}

rdkit::BlendOp CRdD3D12Driver::getBlendOp(u32 operation) const
{
	// Values from EBO_ADD to EBO_MAX are cast straight to the kit's enum, so the two enumerations
	// must keep the same numbering over that range.
	if (operation >= EBO_ADD && operation <= EBO_MAX)
		return rdkit::BlendOp(operation);
	logMessage(ELL_WARNING, "getBlendOp: unsupported blend op %d", (int)operation);
	return rdkit::BlendOp::Add;
}

void CRdD3D12Driver::applySeparateAlphaBlend()
{
	rdkit::SBlendTarget& target = DrawState.blend.targets[0];
	if (SeparateAlphaBlend)
	{
		target.srcBlendAlpha = SeparateAlphaSrc;
		target.destBlendAlpha = SeparateAlphaDest;
		target.blendOpAlpha = SeparateAlphaOp;
		for (u32 i = 0; i < 4; ++i)
			DrawState.blendFactor[i] = SeparateAlphaColour[i];
	}
	else
	{
		// The alpha factors mirror the colour factors, and the constant blend factor goes back to
		// zero.
		target.srcBlendAlpha = target.srcBlend;
		target.destBlendAlpha = target.destBlend;
		target.blendOpAlpha = target.blendOp;
		for (float& channel : DrawState.blendFactor)
			channel = 0;
	}
}

void CRdD3D12Driver::enableSeparateAlphaBlend(bool enable)
{
	SeparateAlphaBlend = enable;
	applySeparateAlphaBlend();
}

void CRdD3D12Driver::setSeparateAlphaBlendSrc(E_BLEND_FACTOR source)
{
	SeparateAlphaSrc = getBlend(source);
	applySeparateAlphaBlend();
}

void CRdD3D12Driver::setSeparateAlphaBlend(E_BLEND_OPERATION operation, E_BLEND_FACTOR source, E_BLEND_FACTOR destination)
{
	SeparateAlphaSrc = getBlend(source);
	SeparateAlphaDest = getBlend(destination);
	SeparateAlphaOp = getBlendOp(operation);
	applySeparateAlphaBlend();
}

void CRdD3D12Driver::setSeparateAlphaBlendColor(SColor colour)
{
	// Each channel becomes a fraction of 255, so 128 gives about 0.502.
	SeparateAlphaColour[0] = colour.getRed() / 255.0f;
	SeparateAlphaColour[1] = colour.getGreen() / 255.0f;
	SeparateAlphaColour[2] = colour.getBlue() / 255.0f;
	SeparateAlphaColour[3] = colour.getAlpha() / 255.0f;
	applySeparateAlphaBlend();
}

// A value of 0 turns the stencil off; any other value turns it on and becomes the reference.
void CRdD3D12Driver::enableStencil(u8 value)
{
	DrawState.depthStencil.stencilEnable = value != 0;
	DrawState.depthStencil.stencilRef = value;
}

void CRdD3D12Driver::setStencilPassOp(u32 operation)
{
	// Values outside 2 to 8 fall back to Keep; values inside that range are cast straight to the
	// kit's enum.
	const rdkit::StencilOp op = operation >= 2 && operation <= 8 ? rdkit::StencilOp(operation) : rdkit::StencilOp::Keep;
	DrawState.depthStencil.frontFace.passOp = op;
	DrawState.depthStencil.backFace.passOp = op;
}

void CRdD3D12Driver::setStencilFunc(E_COMPARISON_FUNC function)
{
	DrawState.depthStencil.frontFace.func = getComparison(function);
	DrawState.depthStencil.backFace.func = getComparison(function);
}

void CRdD3D12Driver::setInstanceCount(u32 count)
{
	// Only stored here; nothing in this file reads it.
	InstanceCount = count;
}

SMaterial& CRdD3D12Driver::getMaterial2D()
{
	// Returns a reference, so edits take effect at the next setRenderStates2DMode while the
	// override is enabled.
	return OverrideMaterial2D;
}

void CRdD3D12Driver::enableMaterial2D(bool enable)
{
	// Decides whether setRenderStates2DMode applies OverrideMaterial2D or resets to
	// InitMaterial2D.
	OverrideMaterial2DEnabled = enable;
}

} // namespace video
} // namespace irr
