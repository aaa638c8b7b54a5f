// The driver's material renderers: shader materials with their CPU constant copies and the
// built-in types on the driver's default shaders.
#include "CRdD3D12MaterialRenderer.h"

#include <climits>
#include <cstring>
#include <vector>

namespace irr
{
namespace video
{
namespace
{
// NaN is the only value unequal to itself and maps to 0. Values at or beyond 2^31 in either
// direction saturate, since INT_MAX itself has no exact float. Everything else truncates toward
// zero: 3.9 gives 3, and -3.9 gives -3.
s32 truncateToInt(f32 value)
{
	if (value != value)
		return 0;
	if (value >= 2147483648.0f)
		return INT_MAX;
	if (value <= -2147483648.0f)
		return INT_MIN;
	return s32(value);
}

// NaN maps to 0 and values at or above 2^32 saturate. Negative values are truncated as signed ints
// and their bits kept, so -1.5 gives -1, stored as 4294967295.
u32 truncateToUnsigned(f32 value)
{
	if (value != value)
		return 0;
	if (value >= 4294967296.0f)
		return UINT_MAX;
	if (value < 0.0f)
		return u32(truncateToInt(value));
	return u32(value);
}

//! Index of the value that lands at position i: whole 4 x 4 blocks are transposed.
int sourceIndex(int i, int count, bool transpose)
{
	// Only complete 16-value blocks are transposed, and trailing values keep their order. With
	// count 20, i = 1 (row 0, column 1) reads source 4, while i = 17 reads 17.
	const int blocks = count / 16;
	if (!transpose || i >= blocks * 16)
		return i;
	const int block = i / 16 * 16;
	const int row = (i % 16) / 4;
	const int column = i % 4;
	return block + column * 4 + row;
}

//! Writes every constant buffer of a stage and binds it at its register.
void bindConstants(rdkit::IDevice* kit, SRdShaderReflection* stage, rdkit::SStageBindings& bindings)
{
	// Uploads the whole CPU copy of each usable buffer on every call. Buffers without a GPU
	// buffer, data or a positive size are skipped, as are registers beyond the binding table, with
	// an error logged.
	if (!stage)
		return;
	for (SShaderBuffer* buffer : stage->buffers)
	{
		if (!buffer || !buffer->buffer || !buffer->data || buffer->size <= 0)
			continue;
		if (buffer->registerIndex >= rdkit::SStageBindings::MaxConstantBuffers)
		{
			CRdD3D12Driver::logMessage(ELL_ERROR, "CRdD3D12MaterialRenderer::OnRender: constant buffer %s at b%u is beyond b%u",
				buffer->name.c_str(), buffer->registerIndex, rdkit::SStageBindings::MaxConstantBuffers - 1);
			continue;
		}
		kit->writeConstantBuffer(buffer->buffer, buffer->data, size_t(buffer->size));
		bindings.constantBuffers[buffer->registerIndex] = buffer->buffer;
	}
}

//! Removes a stage's shader and constant buffers from the draw state, which does not count them.
void forgetStage(const rdkit::IShader* shader, const SRdShaderReflection* stage, rdkit::SStageBindings& bindings)
{
	// The shader slot is cleared only if it still holds this shader. Each constant buffer of the
	// stage is removed from every slot it occupies.
	if (shader && bindings.shader == shader)
		bindings.shader = nullptr;
	if (!stage)
		return;
	for (const SShaderBuffer* buffer : stage->buffers)
		for (rdkit::IBuffer*& bound : bindings.constantBuffers)
			if (buffer && buffer->buffer && bound == buffer->buffer)
				bound = nullptr;
}
} // namespace

// The callback and base renderer are grabbed here and dropped in the destructor. The shaders are
// taken over by move.
CRdD3D12MaterialRenderer::CRdD3D12MaterialRenderer(CRdD3D12Driver* driver, CRdD3D12Driver::SMaterialShaders&& shaders,
	IShaderConstantSetCallBack* callback, IMaterialRenderer* baseRenderer, s32 userData)
	: Driver(driver), Callback(callback), BaseRenderer(baseRenderer), UserData(userData), Shaders(std::move(shaders))
{
	if (Callback)
		Callback->grab();
	if (BaseRenderer)
		BaseRenderer->grab();
}

CRdD3D12MaterialRenderer::~CRdD3D12MaterialRenderer()
{
	// The draw state is cleared first, because the shader members are released after this body
	// runs and the draw state must not point at them.
	forgetFromDrawState();
	if (Callback)
		Callback->drop();
	if (BaseRenderer)
		BaseRenderer->drop();
}

void CRdD3D12MaterialRenderer::forgetFromDrawState()
{
	rdkit::SDrawState& state = Driver->getDrawCallState();
	forgetStage(Shaders.vertex.get(), Shaders.vertexReflection.get(), state.vertex);
	forgetStage(Shaders.pixel.get(), Shaders.pixelReflection.get(), state.pixel);
	forgetStage(Shaders.geometry.get(), Shaders.geometryReflection.get(), state.geometry);
	// The point geometry shader shares the geometry slot and has no reflection, so only the shader
	// pointer is cleared.
	forgetStage(Shaders.pointGeometry.get(), nullptr, state.geometry);
}

void CRdD3D12MaterialRenderer::setShaders(CRdD3D12Driver::SMaterialShaders&& shaders)
{
	// The draw state holds plain pointers: it must not keep what is released here (the kit
	// itself keeps released shaders and buffers until the recorded work is done with them).
	// While this material is set, its next draw uses the new shaders without being set again;
	// OnRender binds the new constant buffers.
	rdkit::SDrawState& state = Driver->getDrawCallState();
	// Which shaders are bound must be recorded before forgetFromDrawState clears the slots.
	const bool vertexSet = Shaders.vertex && state.vertex.shader == Shaders.vertex.get();
	const bool pixelSet = Shaders.pixel && state.pixel.shader == Shaders.pixel.get();
	const bool geometrySet = Shaders.geometry && state.geometry.shader == Shaders.geometry.get();
	const bool pointsSet = Shaders.pointGeometry && state.geometry.shader == Shaders.pointGeometry.get();
	forgetFromDrawState();
	Shaders = std::move(shaders);
	if (vertexSet)
		state.vertex.shader = Shaders.vertex.get();
	if (pixelSet)
		state.pixel.shader = Shaders.pixel.get();
	// A bound geometry shader is replaced by the new one, even if that is null. If the point
	// shader was bound, the new geometry shader takes precedence over the new point shader.
	if (geometrySet)
		state.geometry.shader = Shaders.geometry.get();
	else if (pointsSet)
		state.geometry.shader = Shaders.geometry ? Shaders.geometry.get() : Shaders.pointGeometry.get();
}

// The order matters: basic states come first, then the base renderer's own setup, and then this
// renderer's three shaders overwrite the shader slots. The geometry slot gets the regular shader,
// never the point shader. The callback runs last.
void CRdD3D12MaterialRenderer::OnSetMaterial(const SMaterial& material, const SMaterial& lastMaterial,
	bool resetAllRenderstates, IMaterialRendererServices* services)
{
	Driver->setBasicRenderStates(material, lastMaterial, resetAllRenderstates);
	if (BaseRenderer)
		BaseRenderer->OnSetMaterial(material, lastMaterial, resetAllRenderstates, services);
	rdkit::SDrawState& state = Driver->getDrawCallState();
	state.vertex.shader = Shaders.vertex.get();
	state.pixel.shader = Shaders.pixel.get();
	state.geometry.shader = Shaders.geometry.get();
	if (Callback)
		Callback->OnSetMaterial(material);
}

bool CRdD3D12MaterialRenderer::OnRender(IMaterialRendererServices* service, E_VERTEX_TYPE vtxtype)
{
	// The callback is given this renderer as its services, so its constant setters fill the CPU
	// copies that bindConstants uploads just below.
	if (Callback && (Shaders.vertex || Shaders.pixel))
		Callback->OnSetConstants(this, UserData);
	rdkit::IDevice* kit = Driver->getRendererInterface();
	// Without a device nothing is uploaded, yet the draw still goes ahead.
	if (!kit)
		return true;
	rdkit::SDrawState& state = Driver->getDrawCallState();
	bindConstants(kit, Shaders.vertexReflection.get(), state.vertex);
	bindConstants(kit, Shaders.pixelReflection.get(), state.pixel);
	bindConstants(kit, Shaders.geometryReflection.get(), state.geometry);
	return true;
}

bool CRdD3D12MaterialRenderer::isTransparent() const
{
	return BaseRenderer ? BaseRenderer->isTransparent() : false;
}

// Returns false when the material has its own geometry shader. Otherwise it binds the point
// shader, which may be null, and returns true.
bool CRdD3D12MaterialRenderer::setPointGeometryShader()
{
	if (Shaders.geometry)
		return false;
	Driver->getDrawCallState().geometry.shader = Shaders.pointGeometry.get();
	return true;
}

const SRdShaderReflection* CRdD3D12MaterialRenderer::getReflection(ERdConstantStage which) const
{
	return stage(which);
}

SRdShaderReflection* CRdD3D12MaterialRenderer::stage(ERdConstantStage which) const
{
	// Any stage other than Vertex maps to the pixel reflection, so geometry-stage constants cannot
	// be addressed by name or index here.
	return which == ERdConstantStage::Vertex ? Shaders.vertexReflection.get() : Shaders.pixelReflection.get();
}

std::string CRdD3D12MaterialRenderer::listConstants(const SRdShaderReflection& stage)
{
	std::string text;
	for (const SShaderVariable& variable : stage.variables)
		text += "Name: " + variable.name + " Size: " + std::to_string(variable.size) + " Offset: " +
			std::to_string(variable.offset) + "\n";
	return text;
}

// The ID is the variable's index in the stage reflection. A missing name, a missing reflection or
// an unknown variable yields -1, after logging the available variables.
s32 CRdD3D12MaterialRenderer::getConstantID(ERdConstantStage which, const c8* name)
{
	const SRdShaderReflection* reflection = stage(which);
	const s32 index = reflection && name ? reflection->findVariable(name) : -1;
	if (index >= 0)
		return index;
	CRdD3D12Driver::logMessage(ELL_WARNING, "HLSL variable to get ID not found: '%s'. Available variables are:",
		name ? name : "");
	if (reflection && !reflection->variables.empty())
		CRdD3D12Driver::logMessage(ELL_WARNING, "%s", listConstants(*reflection).c_str());
	return -1;
}

bool CRdD3D12MaterialRenderer::setByName(ERdConstantStage which, const c8* name, const f32* floats, const s32* ints,
	int count)
{
	const s32 index = getConstantID(which, name);
	if (index < 0)
		return false;
	return setVariable(stage(which), index, floats, ints, count, false);
}

bool CRdD3D12MaterialRenderer::setVariable(SRdShaderReflection* stage, s32 index, const f32* floats, const s32* ints,
	int count, bool noTranspose)
{
	// The index is a position in the stage's variable list, not a shader register.
	if (!stage || index < 0 || index >= s32(stage->variables.size()) || count < 0)
		return false;
	const SShaderVariable& variable = stage->variables[index];
	// The byte count is computed in 64 bits so that a huge count cannot wrap around before it is
	// compared with the sizes.
	const u64 bytes = u64(count) * 4;
	if (variable.size < bytes)
	{
		CRdD3D12Driver::logMessage(ELL_ERROR, "setVariable %d(%s), count*4(%d)>size(%d)", index, variable.name.c_str(),
			int(bytes), int(variable.size));
		return false;
	}
	SShaderBuffer* buffer = variable.buffer;
	// A zero count succeeds once the variable exists, even with no data pointers.
	if (count == 0)
		return true;
	// The values must also fit inside the CPU copy of the owning buffer at the variable's offset.
	if ((!floats && !ints) || !buffer || !buffer->data || buffer->size < 0 ||
		u64(variable.offset) + bytes > u64(buffer->size))
		return false;

	// Column-major matrices are transposed unless the caller passes noTranspose, as the
	// register-style setters do.
	const bool transpose = variable.variableClass == ERSVC_MATRIX_COLUMNS && !noTranspose;
	// Words go straight into the buffer's bytes: constants are set for every draw.
	u8* target = buffer->data + variable.offset;
	for (int i = 0; i < count; ++i)
	{
		const int from = sourceIndex(i, count, transpose);
		u32 word = 0;
		switch (variable.type)
		{
		case ERSVT_INT:
			// An int variable set from floats truncates toward zero with saturation, as in
			// truncateToInt.
			word = u32(ints ? ints[from] : truncateToInt(floats[from]));
			break;
		case ERSVT_UINT:
			word = ints ? u32(ints[from]) : truncateToUnsigned(floats[from]);
			break;
		case ERSVT_BOOL:
			// A bool is stored as a whole 32-bit word of 1 or 0.
			word = (ints ? ints[from] != 0 : floats[from] != 0.0f) ? 1u : 0u;
			break;
		// Float variables (and any other type) take ints converted to float. The float's bits are
		// stored unchanged.
		default:
		{
			const f32 value = ints ? f32(ints[from]) : floats[from];
			std::memcpy(&word, &value, 4);
			break;
		}
		}
		std::memcpy(target + size_t(i) * 4, &word, 4);
	}
	return true;
}

void CRdD3D12MaterialRenderer::setBasicRenderStates(const SMaterial& material, const SMaterial& lastMaterial,
	bool resetAllRenderstates)
{
	Driver->setBasicRenderStates(material, lastMaterial, resetAllRenderstates);
}

s32 CRdD3D12MaterialRenderer::getVertexShaderConstantID(const c8* name)
{
	return getConstantID(ERdConstantStage::Vertex, name);
}

bool CRdD3D12MaterialRenderer::setVertexShaderConstant(const c8* name, const f32* floats, int count)
{
	return setByName(ERdConstantStage::Vertex, name, floats, nullptr, count);
}

bool CRdD3D12MaterialRenderer::setVertexShaderConstant(const c8* name, const bool* bools, int count)
{
	// Bools are widened to one int each. A negative count leaves the vector empty, and the call
	// then fails in setVariable.
	std::vector<s32> ints(count > 0 ? count : 0);
	for (int i = 0; i < count; ++i)
		ints[i] = bools[i] ? 1 : 0;
	return setByName(ERdConstantStage::Vertex, name, nullptr, ints.data(), count);
}

bool CRdD3D12MaterialRenderer::setVertexShaderConstant(const c8* name, const s32* ints, int count)
{
	return setByName(ERdConstantStage::Vertex, name, nullptr, ints, count);
}

// startRegister is used as a variable index and constantAmount as a count of 32-bit values, with
// no transpose. The result is not reported.
void CRdD3D12MaterialRenderer::setVertexShaderConstant(const f32* data, s32 startRegister, s32 constantAmount)
{
	setVariable(stage(ERdConstantStage::Vertex), startRegister, data, nullptr, constantAmount, true);
}

bool CRdD3D12MaterialRenderer::setVertexShaderConstant(s32 index, const f32* floats, int count)
{
	return setVariable(stage(ERdConstantStage::Vertex), index, floats, nullptr, count, false);
}

bool CRdD3D12MaterialRenderer::setVertexShaderConstant(s32 index, const s32* ints, int count)
{
	return setVariable(stage(ERdConstantStage::Vertex), index, nullptr, ints, count, false);
}

s32 CRdD3D12MaterialRenderer::getPixelShaderConstantID(const c8* name)
{
	return getConstantID(ERdConstantStage::Pixel, name);
}

bool CRdD3D12MaterialRenderer::setPixelShaderConstant(const c8* name, const f32* floats, int count)
{
	return setByName(ERdConstantStage::Pixel, name, floats, nullptr, count);
}

bool CRdD3D12MaterialRenderer::setPixelShaderConstant(const c8* name, const bool* bools, int count)
{
	// Same widening of bools to ints as for the vertex stage.
	std::vector<s32> ints(count > 0 ? count : 0);
	for (int i = 0; i < count; ++i)
		ints[i] = bools[i] ? 1 : 0;
	return setByName(ERdConstantStage::Pixel, name, nullptr, ints.data(), count);
}

bool CRdD3D12MaterialRenderer::setPixelShaderConstant(const c8* name, const s32* ints, int count)
{
	return setByName(ERdConstantStage::Pixel, name, nullptr, ints, count);
}

void CRdD3D12MaterialRenderer::setPixelShaderConstant(const f32* data, s32 startRegister, s32 constantAmount)
{
	// Same index-and-count use of the register arguments as for the vertex stage.
	setVariable(stage(ERdConstantStage::Pixel), startRegister, data, nullptr, constantAmount, true);
}

bool CRdD3D12MaterialRenderer::setPixelShaderConstant(s32 index, const f32* floats, int count)
{
	return setVariable(stage(ERdConstantStage::Pixel), index, floats, nullptr, count, false);
}

bool CRdD3D12MaterialRenderer::setPixelShaderConstant(s32 index, const s32* ints, int count)
{
	return setVariable(stage(ERdConstantStage::Pixel), index, nullptr, ints, count, false);
}

IVideoDriver* CRdD3D12MaterialRenderer::getVideoDriver()
{
	return Driver;
}

// ---- the built-in types ----

namespace
{
// EMT_TRANSPARENT_ALPHA_CHANNEL_REF is absent, so alpha-tested materials are not reported as
// transparent.
bool isTransparentType(E_MATERIAL_TYPE type)
{
	switch (type)
	{
	case EMT_TRANSPARENT_ADD_COLOR:
	case EMT_TRANSPARENT_ALPHA_CHANNEL:
	case EMT_TRANSPARENT_VERTEX_ALPHA:
	case EMT_TRANSPARENT_REFLECTION_2_LAYER:
	case EMT_NORMAL_MAP_TRANSPARENT_ADD_COLOR:
	case EMT_NORMAL_MAP_TRANSPARENT_VERTEX_ALPHA:
	case EMT_PARALLAX_MAP_TRANSPARENT_ADD_COLOR:
	case EMT_PARALLAX_MAP_TRANSPARENT_VERTEX_ALPHA:
	case EMT_ONETEXTURE_BLEND:
		return true;
	default:
		return false;
	}
}
} // namespace

CRdD3D12MaterialRenderer_BASE::CRdD3D12MaterialRenderer_BASE(CRdD3D12Driver* driver, E_MATERIAL_TYPE type,
	rdkit::IShader* vertexShader, rdkit::IShader* pixelShader)
	: Driver(driver), Type(type), Transparent(isTransparentType(type)), VertexShader(vertexShader),
	  PixelShader(pixelShader)
{
	// 128 bytes hold the two 4 x 4 float matrices written in OnRender. Without a device the buffer
	// is not created here.
	if (rdkit::IDevice* kit = Driver->getRendererInterface())
		Constants = kit->createConstantBuffer(128, "GlobalConstants");
}

CRdD3D12MaterialRenderer_BASE::~CRdD3D12MaterialRenderer_BASE()
{
	rdkit::SDrawState& state = Driver->getDrawCallState();
	// Unbinds the buffer from every vertex slot before dropping it, so the draw state keeps no
	// pointer to it.
	for (rdkit::IBuffer*& bound : state.vertex.constantBuffers)
		if (Constants && bound == Constants)
			bound = nullptr;
	if (Constants)
		Constants->drop();
}

// Blending is configured on target 0 according to the type and then copied to the other seven. The
// built-in shaders replace whatever shaders were bound.
void CRdD3D12MaterialRenderer_BASE::OnSetMaterial(const SMaterial& material, const SMaterial& lastMaterial,
	bool resetAllRenderstates, IMaterialRendererServices* services)
{
	Driver->setBasicRenderStates(material, lastMaterial, resetAllRenderstates);
	rdkit::SDrawState& state = Driver->getDrawCallState();
	rdkit::SBlendTarget& target = state.blend.targets[0];
	switch (Type)
	{
	case EMT_TRANSPARENT_ADD_COLOR:
		target.enable = true;
		target.srcBlend = rdkit::BlendFactor::One;
		target.destBlend = rdkit::BlendFactor::InvSrcColor;
		target.blendOp = rdkit::BlendOp::Add;
		break;
	case EMT_TRANSPARENT_ALPHA_CHANNEL:
	case EMT_TRANSPARENT_VERTEX_ALPHA:
	case EMT_TRANSPARENT_REFLECTION_2_LAYER:
		target.enable = true;
		target.srcBlend = rdkit::BlendFactor::SrcAlpha;
		target.destBlend = rdkit::BlendFactor::InvSrcAlpha;
		target.blendOp = rdkit::BlendOp::Add;
		break;
	case EMT_TRANSPARENT_ALPHA_CHANNEL_REF:
		// Blending is switched on, but the target keeps whatever factors it already holds.
		target.enable = true;
		break;
	case EMT_ONETEXTURE_BLEND:
		// The factors are recomputed only when the type or parameter changes, or on a full reset.
		// Otherwise the target keeps the previous state.
		if (material.MaterialType != lastMaterial.MaterialType ||
			material.MaterialTypeParam != lastMaterial.MaterialTypeParam || resetAllRenderstates)
		{
			// Source factor in bits 4-7, destination in bits 0-3 of the parameter's bits.
			u32 bits;
			std::memcpy(&bits, &material.MaterialTypeParam, 4);
			// A parameter whose bits are 0x65 gives source factor 6 and destination factor 5. Bits
			// above the lowest eight are ignored here.
			const E_BLEND_FACTOR source = E_BLEND_FACTOR((bits >> 4) & 0xF);
			const E_BLEND_FACTOR destination = E_BLEND_FACTOR(bits & 0xF);
			// (source colour, zero) asks for no blending: the source is written unchanged.
			if (source == EBF_SRC_COLOR && destination == EBF_ZERO)
				target.enable = false;
			else
			{
				target.enable = true;
				target.srcBlend = Driver->getBlend(source);
				target.destBlend = Driver->getBlend(destination);
				target.blendOp = rdkit::BlendOp::Add;
			}
		}
		break;
	default:
		target.enable = false;
		break;
	}
	// Without separate alpha blending, alpha uses the same factors and operation as colour.
	if (!Driver->isSeparateAlphaBlendEnabled())
	{
		target.srcBlendAlpha = target.srcBlend;
		target.destBlendAlpha = target.destBlend;
		target.blendOpAlpha = target.blendOp;
	}
	// All eight render targets blend the same way.
	for (u32 i = 1; i < 8; ++i)
		state.blend.targets[i] = target;
	state.vertex.shader = VertexShader.get();
	state.pixel.shader = PixelShader.get();
	// The built-in types use no geometry shader.
	state.geometry.shader = nullptr;
}

// Writes world-view-projection and then the world matrix, 32 floats or 128 bytes in all, which
// matches the buffer's size. The buffer is bound at vertex slot 0.
bool CRdD3D12MaterialRenderer_BASE::OnRender(IMaterialRendererServices* service, E_VERTEX_TYPE vtxtype)
{
	rdkit::IDevice* kit = Driver->getRendererInterface();
	if (!kit || !Constants)
		return true;
	// Row vectors: the library's product projection x view x world is the matrix a position
	// is multiplied with from the left.
	core::matrix4 worldViewProjection = Driver->getTransformInternal(ETS_PROJECTION);
	// The view and world matrices must be multiplied in this order, after projection, to form
	// projection x view x world.
	worldViewProjection *= Driver->getTransformInternal(ETS_VIEW);
	worldViewProjection *= Driver->getTransformInternal(ETS_WORLD);
	f32 constants[32];
	std::memcpy(constants, worldViewProjection.pointer(), 64);
	// The world matrix alone fills the second 64 bytes, after the combined matrix.
	std::memcpy(constants + 16, Driver->getTransformInternal(ETS_WORLD).pointer(), 64);
	kit->writeConstantBuffer(Constants, constants, sizeof(constants));
	Driver->getDrawCallState().vertex.constantBuffers[0] = Constants;
	return true;
}

} // namespace video
} // namespace irr
