/*
 * Builds an effect from a definition, then answers the definition's questions by forwarding them,
 * and keeps its own value slot for each definition parameter, indexed by the definition's
 * parameter index. Construction passes the value and technique arrays to the builder, grabs each
 * distinct bind that any pass uses, and maps the technique lookup's ids to technique indices.
 * Setters write into the slots; textures are also placed into the layers of each pass material,
 * and getPassMaterial copies a pass's material out for drawing. When a pass material is drawn,
 * onSetShaderConstants runs the pass's binds and then each constant's bind function, which reaches
 * the slots through the constants' value pointers. clone copies all of this and repoints those
 * pointers at the copy's own slots.
 */
#include "CRyEffect.h"
#include "CRyEffectBuilder.h"
#include "CRyEffectTechLookup.h"
#include "RyLog.h"
#include "SRyNodeExtMaterial.h"

#include <cstring>
#include <strings.h>

using namespace irr;

namespace
{
//! Arrays of values hold at most a value slot's sixteen words.
u32 clampCount(u32 count)
{
	// Example: a count of 20 moves 16 words (64 bytes), and a count of 0 moves nothing.
	return count > 16 ? 16 : count;
}
}

CRyEffect::CRyEffect(IRyGPUProgrammingServices* services, io::IFileSystem* fileSystem,
	const core::array<IRyEffectBind*>& binds, const core::array<IRyEffectTextureResolver*>& resolvers,
	const core::array<io::path>& includeFolders, const core::array<io::path>& textureFolders,
	CRyEffectTechLookup* techniqueLookup, IRyEffectDef* definition, s32 baseMaterial, const SRyEffectMacro* macros,
	video::IShaderConstantSetCallBack* callback, bool* success, core::stringc* errorText) :
	Definition(definition), InstanceCountParameter(nullptr)
{
	// Taken before the build, so the destructor's drop balances it even when the build fails.
	if (Definition)
		Definition->grab();
	// Values and Techniques are passed to the builder; everything below reads what it leaves in
	// them.
	const CRyEffectBuilder builder(services, fileSystem, binds, resolvers, includeFolders, textureFolders, Definition,
		baseMaterial, macros, callback, Values, Techniques);
	core::stringc error;
	const bool built = builder.getResult(error);
	// Success and error text are reported whether the build worked or not; either out-pointer may
	// be null.
	if (success)
		*success = built;
	if (errorText)
		*errorText = error;
	// A failed effect keeps no binds, no technique ids and no instance-count parameter;
	// getTechniqueById then gives -1 and getInstanceCount gives 1.
	if (!built)
		return;

	// Each distinct bind of any pass is grabbed once, however many passes share it, so the
	// destructor drops it once.
	for (u32 t = 0; t < Techniques.size(); ++t)
		for (u32 p = 0; p < Techniques[t].Passes.size(); ++p)
		{
			const core::array<IRyEffectBind*>& passBinds = Techniques[t].Passes[p].Binds;
			for (u32 b = 0; b < passBinds.size(); ++b)
				if (Binds.linear_search(passBinds[b]) == -1)
				{
					passBinds[b]->grab();
					Binds.push_back(passBinds[b]);
				}
		}

	// Ids 0 and 1 always have an entry, where -1 means no technique for that id.
	TechniqueIds.set_used(2);
	TechniqueIds[0] = -1;
	TechniqueIds[1] = -1;
	for (u32 j = 0; j < Techniques.size(); ++j)
	{
		SRyTechniqueDesc desc;
		// The j-th built technique is named by the definition's j-th technique; a technique with
		// no description, or any technique when there is no lookup, gets no id.
		if (!techniqueLookup || !Definition->getTechniqueDesc(Definition->getTechnique(j), &desc))
			continue;
		const s32 id = techniqueLookup->getOrAddTechniqueId(desc.Name);
		if (id == -1)
			continue;
		// Example: if technique 1 gets id 4, the table grows to five entries and entry 4 holds 1,
		// while entries 2 and 3 stay -1.
		while (TechniqueIds.size() <= u32(id))
			TechniqueIds.push_back(-1);
		TechniqueIds[u32(id)] = s32(j);
	}
	// Looked up once, with a null scope; getInstanceCount reads the slot of this parameter.
	InstanceCountParameter = Definition->getParameterByAnnotation(nullptr, "InstanceCount");
}

// The copy shares the definition and binds, so each takes another grab here; values and techniques
// are copied, so the copy's values change independently of the other effect's.
CRyEffect::CRyEffect(const CRyEffect& other) :
	IReferenceCounted(), IRyEffect(), IAttributeExchangingObject(), Definition(other.Definition), Values(other.Values),
	Techniques(other.Techniques), Binds(other.Binds), TechniqueIds(other.TechniqueIds),
	InstanceCountParameter(other.InstanceCountParameter)
{
	if (Definition)
		Definition->grab();
	for (u32 b = 0; b < Binds.size(); ++b)
		Binds[b]->grab();
	// The copied constants still point at the other effect's values: point them at ours.
	for (u32 t = 0; t < Techniques.size(); ++t)
		for (u32 p = 0; p < Techniques[t].Passes.size(); ++p)
			for (u32 s = 0; s < Techniques[t].Passes[p].Shaders.size(); ++s)
			{
				core::array<SRyFxConstBind>& constants = Techniques[t].Passes[p].Shaders[s].Constants;
				for (u32 c = 0; c < constants.size(); ++c)
				{
					// Example: a constant that points at other.Values[3] gets index 3 and is
					// repointed at Values[3]; an index past our values leaves it null, and
					// onSetShaderConstants skips constants with a null value.
					const SRyFxParameter* first = other.Values.const_pointer();
					const size_t index = size_t(constants[c].Value - first);
					constants[c].Value = index < Values.size() ? &Values[u32(index)] : nullptr;
				}
			}
}

// Drops every bind grabbed in construction or in the copy, then the definition.
CRyEffect::~CRyEffect()
{
	for (u32 b = 0; b < Binds.size(); ++b)
		Binds[b]->drop();
	if (Definition)
		Definition->drop();
}

// Every query from here through isRenderFx is answered by the definition alone; the effect's own
// values are not consulted.
io::path CRyEffect::getFileName() const
{
	return Definition->getFileName();
}

bool CRyEffect::getEffectDesc(SRyEffectDesc* desc) const
{
	return Definition->getEffectDesc(desc);
}

s32 CRyEffect::getTechniqueIndex(const c8* name) const
{
	return Definition->getTechniqueIndex(name);
}

const STechnique* CRyEffect::getTechnique(u32 index) const
{
	return Definition->getTechnique(index);
}

bool CRyEffect::getTechniqueDesc(const STechnique* technique, SRyTechniqueDesc* desc) const
{
	return Definition->getTechniqueDesc(technique, desc);
}

const SPass* CRyEffect::getPass(const STechnique* technique, u32 index) const
{
	return Definition->getPass(technique, index);
}

bool CRyEffect::getPassDesc(const SPass* pass, SRyPassDesc* desc) const
{
	return Definition->getPassDesc(pass, desc);
}

const SState* CRyEffect::getPassState(const SPass* pass, u32 index) const
{
	return Definition->getPassState(pass, index);
}

const SState* CRyEffect::getPassStateByName(const SPass* pass, const c8* name) const
{
	return Definition->getPassStateByName(pass, name);
}

const SEvaluate* CRyEffect::getPassEvaluate(const SPass* pass, u32 index) const
{
	return Definition->getPassEvaluate(pass, index);
}

const SParameter* CRyEffect::getParameter(const SRyEffectRecord* scope, u32 index) const
{
	return Definition->getParameter(scope, index);
}

const SParameter* CRyEffect::getParameterBySemantic(const SRyEffectRecord* scope, const c8* semantic) const
{
	return Definition->getParameterBySemantic(scope, semantic);
}

const SParameter* CRyEffect::getParameterByName(const SRyEffectRecord* scope, const c8* name) const
{
	return Definition->getParameterByName(scope, name);
}

const SParameter* CRyEffect::getParameterByAnnotation(const SRyEffectRecord* scope, const c8* annotation) const
{
	return Definition->getParameterByAnnotation(scope, annotation);
}

s32 CRyEffect::getParameterIndex(const SParameter* parameter) const
{
	return Definition->getParameterIndex(parameter);
}

void CRyEffect::getParametersBySemantic(const SRyEffectRecord* scope, const c8* semantic, core::array<const SParameter*>& out) const
{
	Definition->getParametersBySemantic(scope, semantic, out);
}

s32 CRyEffect::getSamplerIndexBySemantic(const SRyEffectRecord* scope, const c8* semantic) const
{
	return Definition->getSamplerIndexBySemantic(scope, semantic);
}

const SShader* CRyEffect::getShader(const SPass* pass, u32 index) const
{
	return Definition->getShader(pass, index);
}

bool CRyEffect::getShaderDesc(const SShader* shader, SRyShaderDesc* desc) const
{
	return Definition->getShaderDesc(shader, desc);
}

bool CRyEffect::getShaderSource(const SShader* shader, u32 index, const c8** text) const
{
	return Definition->getShaderSource(shader, index, text);
}

const SParameter* CRyEffect::getShaderBind(const SShader* shader, u32 index) const
{
	return Definition->getShaderBind(shader, index);
}

const SParameter* CRyEffect::getBindParameter(const SParameter* bind) const
{
	return Definition->getBindParameter(bind);
}

bool CRyEffect::getParameterDesc(const SParameter* parameter, SRyParameterDesc* desc) const
{
	return Definition->getParameterDesc(parameter, desc);
}

u32 CRyEffect::getParameterType(const SParameter* parameter) const
{
	return Definition->getParameterType(parameter);
}

const SParameter* CRyEffect::getAnnotation(const SRyEffectRecord* record, u32 index) const
{
	return Definition->getAnnotation(record, index);
}

const SParameter* CRyEffect::getAnnotationByName(const SRyEffectRecord* record, const c8* name) const
{
	return Definition->getAnnotationByName(record, name);
}

bool CRyEffect::getObjectName(const SParameter* parameter, const c8** name) const
{
	return Definition->getObjectName(parameter, name);
}

bool CRyEffect::getValueString(const SParameter* parameter, const c8** value) const
{
	return Definition->getValueString(parameter, value);
}

bool CRyEffect::getSamplerDesc(const SParameter* parameter, SRySamplerDesc* desc) const
{
	return Definition->getSamplerDesc(parameter, desc);
}

bool CRyEffect::getStateDesc(const SState* state, SRyStateDesc* desc) const
{
	return Definition->getStateDesc(state, desc);
}

const SParameter* CRyEffect::getStateParameter(const SState* state) const
{
	return Definition->getStateParameter(state);
}

bool CRyEffect::getEvaluateDesc(const SEvaluate* evaluate, SRyEvaluateDesc* desc) const
{
	return Definition->getEvaluateDesc(evaluate, desc);
}

const SParameter* CRyEffect::getEvaluateParameter(const SEvaluate* evaluate) const
{
	return Definition->getEvaluateParameter(evaluate);
}

bool CRyEffect::needsTangents() const
{
	return Definition->needsTangents();
}

bool CRyEffect::isRenderFx() const
{
	return Definition->isRenderFx();
}

// A null parameter, one the definition does not know (index -1), or an index past the slots gives
// null.
SRyFxParameter* CRyEffect::slotOf(const SParameter* parameter)
{
	const s32 index = parameter ? Definition->getParameterIndex(parameter) : -1;
	return index >= 0 && u32(index) < Values.size() ? &Values[u32(index)] : nullptr;
}

const SRyFxParameter* CRyEffect::slotOf(const SParameter* parameter) const
{
	// The const form reuses the non-const lookup; it changes nothing.
	return const_cast<CRyEffect*>(this)->slotOf(parameter);
}

bool CRyEffect::getValueFloat(const SParameter* parameter, f32* value) const
{
	const SRyFxParameter* slot = slotOf(parameter);
	if (!slot || !value)
		return false;
	// Only the first 4-byte word is copied, whatever the parameter's type.
	std::memcpy(value, slot->Words, 4);
	return true;
}

bool CRyEffect::getValueInt(const SParameter* parameter, s32* value) const
{
	// The raw first word, whatever the parameter's type.
	return getValueFloat(parameter, reinterpret_cast<f32*>(value));
}

bool CRyEffect::getValueFloatArray(const SParameter* parameter, f32* values, u32 count) const
{
	const SRyFxParameter* slot = slotOf(parameter);
	// A null buffer is accepted only with a count of 0.
	if (!slot || (!values && count))
		return false;
	// A count above 16 is not an error: only the first 16 words are copied.
	std::memcpy(values, slot->Words, clampCount(count) * 4);
	return true;
}

bool CRyEffect::getValueIntArray(const SParameter* parameter, s32* values, u32 count) const
{
	// The integers are copied bit for bit through the float path, with no conversion.
	return getValueFloatArray(parameter, reinterpret_cast<f32*>(values), count);
}

// Only the slot's first byte decides, so any nonzero byte reads as true.
bool CRyEffect::getValueBool(const SParameter* parameter, bool* value) const
{
	const SRyFxParameter* slot = slotOf(parameter);
	if (!slot || !value)
		return false;
	*value = slot->Bytes[0] != 0;
	return true;
}

bool CRyEffect::getValueMatrix(const SParameter* parameter, core::matrix4* matrix) const
{
	const SRyFxParameter* slot = slotOf(parameter);
	if (!slot || !matrix)
		return false;
	// The slot's first 16 words are copied as the matrix's 16 floats, in the matrix's own element
	// order.
	std::memcpy(matrix->pointer(), slot->Words, 64);
	return true;
}

bool CRyEffect::setParameterFloatByName(const c8* name, f32 value)
{
	// Every by-name setter searches with a null scope and fails when no parameter has that name.
	const SParameter* parameter = Definition->getParameterByName(nullptr, name);
	return parameter && setParameterFloat(parameter, value);
}

bool CRyEffect::setParameterFloat(const SParameter* parameter, f32 value)
{
	SRyFxParameter* slot = slotOf(parameter);
	if (!slot)
		return false;
	// Only the first word is written; the rest of the slot keeps its earlier contents.
	slot->Floats[0] = value;
	return true;
}

bool CRyEffect::setParameterFloatArrayByName(const c8* name, const f32* values, u32 count)
{
	const SParameter* parameter = Definition->getParameterByName(nullptr, name);
	return parameter && setParameterFloatArray(parameter, values, count);
}

bool CRyEffect::setParameterFloatArray(const SParameter* parameter, const f32* values, u32 count)
{
	SRyFxParameter* slot = slotOf(parameter);
	if (!slot || (!values && count))
		return false;
	// Words past min(count, 16) keep their earlier contents.
	std::memcpy(slot->Words, values, clampCount(count) * 4);
	return true;
}

bool CRyEffect::setParameterBoolByName(const c8* name, bool value)
{
	const SParameter* parameter = Definition->getParameterByName(nullptr, name);
	return parameter && setParameterBool(parameter, value);
}

bool CRyEffect::setParameterBool(const SParameter* parameter, bool value)
{
	SRyFxParameter* slot = slotOf(parameter);
	if (!slot)
		return false;
	// Writes 1 or 0 to the first byte only.
	slot->Bytes[0] = value ? 1 : 0;
	return true;
}

bool CRyEffect::setParameterIntByName(const c8* name, s32 value)
{
	const SParameter* parameter = Definition->getParameterByName(nullptr, name);
	return parameter && setParameterInt(parameter, value);
}

bool CRyEffect::setParameterInt(const SParameter* parameter, s32 value)
{
	SRyFxParameter* slot = slotOf(parameter);
	if (!slot)
		return false;
	// Shares its first word with the float setter, so the last one written wins.
	slot->Ints[0] = value;
	return true;
}

bool CRyEffect::setParameterIntArrayByName(const c8* name, const s32* values, u32 count)
{
	const SParameter* parameter = Definition->getParameterByName(nullptr, name);
	return parameter && setParameterIntArray(parameter, values, count);
}

bool CRyEffect::setParameterIntArray(const SParameter* parameter, const s32* values, u32 count)
{
	// The integers are stored bit for bit through the float path, so getValueIntArray reads them
	// back unchanged.
	return setParameterFloatArray(parameter, reinterpret_cast<const f32*>(values), count);
}

bool CRyEffect::setParameterMatrixByName(const c8* name, const core::matrix4& matrix)
{
	const SParameter* parameter = Definition->getParameterByName(nullptr, name);
	return parameter && setParameterMatrix(parameter, matrix);
}

bool CRyEffect::setParameterMatrix(const SParameter* parameter, const core::matrix4& matrix)
{
	SRyFxParameter* slot = slotOf(parameter);
	if (!slot)
		return false;
	// All 16 floats of the matrix fill the first 64 bytes of the slot.
	std::memcpy(slot->Words, matrix.pointer(), 64);
	return true;
}

bool CRyEffect::setParameterTextureByName(const c8* name, video::ITexture* texture, bool defaultSRGB)
{
	const SParameter* parameter = Definition->getParameterByName(nullptr, name);
	return parameter && setParameterTexture(parameter, texture, defaultSRGB);
}

bool CRyEffect::setParameterTexture(const SParameter* parameter, video::ITexture* texture, bool defaultSRGB)
{
	// An unknown parameter gives index -1 and fails before any slot or material changes.
	const s32 index = parameter ? Definition->getParameterIndex(parameter) : -1;
	return index >= 0 && setParameterTextureByIndex(u32(index), texture, defaultSRGB);
}

bool CRyEffect::isSRGB(u32 index, bool defaultSRGB) const
{
	// The parameter's "SRGB" annotation is read as text: "true" in any letter case gives true, and
	// any other text gives false. With no annotation or no text, defaultSRGB is used.
	const SParameter* annotation = Definition->getAnnotationByName(Definition->getParameter(nullptr, index), "SRGB");
	const c8* text = nullptr;
	if (!annotation || !Definition->getValueString(annotation, &text) || !text)
		return defaultSRGB;
	return !strcasecmp(text, "true");
}

void CRyEffect::placeTexture(const SRyFxPass& pass, u32 index, video::SMaterial& material, video::ITexture* texture,
	u8 srgb)
{
	// Every texture bind of every shader in the pass that samples this parameter index gets the
	// texture; binds with a negative layer are skipped.
	for (u32 s = 0; s < pass.Shaders.size(); ++s)
	{
		const SRyFxShader& shader = pass.Shaders[s];
		for (u32 i = 0; i < shader.Textures.size(); ++i)
		{
			const SRyFxTextureBind& bind = shader.Textures[i];
			if (bind.ParameterIndex != index || bind.Layer < 0)
				continue;
			video::SMaterialLayer* layer = nullptr;
			// Fragment binds fill TextureLayer and vertex binds fill TextureLayerVertex; a layer
			// past that stage's limit, or any other stage, is left alone.
			if (bind.Stage == ERY_STAGE_FRAGMENT && u32(bind.Layer) < video::MATERIAL_MAX_TEXTURES)
				layer = &material.TextureLayer[bind.Layer];
			else if (bind.Stage == ERY_STAGE_VERTEX && u32(bind.Layer) < video::MATERIAL_MAX_TEXTURES_VERTEX)
				layer = &material.TextureLayerVertex[bind.Layer];
			if (layer)
			{
				layer->Texture = texture;
				layer->SRGB = srgb;
			}
		}
	}
}

bool CRyEffect::setParameterTextureByIndex(u32 index, video::ITexture* texture, bool defaultSRGB)
{
	if (index >= Values.size())
		return false;
	// The slot keeps the texture and its sRGB choice, and the texture is then written into the
	// material of every pass of every technique, so later getPassMaterial calls copy it out.
	SRyFxSamplerState& state = Values[index].Sampler;
	state.Texture = texture;
	state.SRGB = isSRGB(index, defaultSRGB) ? 1 : 0;
	for (u32 t = 0; t < Techniques.size(); ++t)
		for (u32 p = 0; p < Techniques[t].Passes.size(); ++p)
			placeTexture(Techniques[t].Passes[p], index, Techniques[t].Passes[p].Material, texture, state.SRGB);
	return true;
}

const SRyFxPass* CRyEffect::passAt(u32 technique, u32 pass) const
{
	if (technique >= Techniques.size() || pass >= Techniques[technique].Passes.size())
		return nullptr;
	return &Techniques[technique].Passes[pass];
}

bool CRyEffect::setMaterialTexture(u32 technique, u32 pass, const SParameter* parameter, video::SMaterial& material,
	video::ITexture* texture, bool defaultSRGB)
{
	// Writes only the caller's material for one pass; the slot and the pass's own material stay as
	// they are.
	const SRyFxPass* fxPass = passAt(technique, pass);
	const s32 index = parameter ? Definition->getParameterIndex(parameter) : -1;
	if (!fxPass || index < 0)
		return false;
	placeTexture(*fxPass, u32(index), material, texture, isSRGB(u32(index), defaultSRGB) ? 1 : 0);
	return true;
}

bool CRyEffect::getPassMaterial(u32 technique, u32 pass, video::SMaterial& material, bool depthDefault)
{
	const SRyFxPass* fxPass = passAt(technique, pass);
	if (!fxPass)
		return false;
	const video::SMaterial& source = fxPass->Material;
	// Only the material type and its two params, the texture layers, depth write, depth test and
	// point size come from the pass; every other field of the caller's material is kept.
	material.MaterialType = source.MaterialType;
	material.MaterialTypeParam = source.MaterialTypeParam;
	material.MaterialTypeParam2 = source.MaterialTypeParam2;
	for (u32 i = 0; i < video::MATERIAL_MAX_TEXTURES; ++i)
		material.TextureLayer[i] = source.TextureLayer[i];
	for (u32 i = 0; i < video::MATERIAL_MAX_TEXTURES_VERTEX; ++i)
		material.TextureLayerVertex[i] = source.TextureLayerVertex[i];
	material.ZWriteEnable = source.ZWriteEnable;
	material.ZBuffer = source.ZBuffer;
	material.PointSizeEnable = source.PointSizeEnable;
	// Read from the InstanceCount parameter's slot each time, so a value set after the build shows
	// up here.
	material.InstanceCount = getInstanceCount();
	const u32 depthStates = ERY_FX_STATE_DEPTH_FUNC | ERY_FX_STATE_DEPTH_MASK | ERY_FX_STATE_DEPTH_TEST_ENABLE;
	// Example: with depthDefault true and a pass that sets no depth function, depth mask or
	// depth-test state, the material writes no depth and its depth test always passes.
	if (depthDefault && !(fxPass->StateFlags & depthStates))
	{
		material.ZWriteEnable = false;
		material.ZBuffer = video::ECFN_ALWAYS;
	}
	return true;
}

void CRyEffect::onSetShaderConstants(video::IMaterialRendererServices* services, s32 userData,
	const video::SMaterial& material, const SRyNodeExtMaterial* ext)
{
	// Callers pass the indices the effect gave them; anything else sets nothing.
	const SRyFxPass* pass = ext ? passAt(ext->Technique, ext->Pass) : nullptr;
	if (!pass)
		return;
	// Every bind of the pass runs first; if one fails, the rest are not run and no constant of
	// this pass is set.
	for (u32 b = 0; b < pass->Binds.size(); ++b)
	{
		if (!pass->Binds[b]->onSetMaterial(material, ext, userData))
		{
			ryEngineLog(RY_LOG_ERROR, "CRyEffect::onSetShaderConstants : onSetMaterial() failed, abort");
			return;
		}
	}
	for (u32 s = 0; s < pass->Shaders.size(); ++s)
	{
		const core::array<SRyFxConstBind>& constants = pass->Shaders[s].Constants;
		for (u32 c = 0; c < constants.size(); ++c)
		{
			const SRyFxConstBind& constant = constants[c];
			// Each constant calls its bind's member function with the services, the constant
			// itself (whose Value points at this effect's slot) and its bind data; a constant
			// missing any of the three is skipped alone.
			if (constant.Bind && constant.Function && constant.Value)
				(constant.Bind->*constant.Function)(services, constant, constant.BindData);
		}
	}
}

IRyEffect* CRyEffect::clone()
{
	// The copy constructor repoints the copied constants, so the clone's values change
	// independently of this effect's.
	return new CRyEffect(*this);
}

u32 CRyEffect::getPassStateFlags(u32 technique, u32 pass)
{
	const SRyFxPass* fxPass = passAt(technique, pass);
	// An out-of-range technique or pass gives 0, as if no states were set.
	return fxPass ? fxPass->StateFlags : 0;
}

s32 CRyEffect::getTechniqueById(u32 id)
{
	// Ids past the table, and ids mapped to no technique, give -1.
	return id < TechniqueIds.size() ? TechniqueIds[id] : -1;
}

// With no InstanceCount parameter, or no slot for it, one instance is drawn.
u32 CRyEffect::getInstanceCount()
{
	const SRyFxParameter* slot = slotOf(InstanceCountParameter);
	if (!slot)
		return 1;
	// An int parameter is read as an int; any other type is read as a float and truncated, so 2.7
	// gives 2.
	const s32 value = Definition->getParameterType(InstanceCountParameter) == ERY_PARAM_INT ? slot->Ints[0] :
		s32(slot->Floats[0]);
	// The unsigned cast also catches negatives: -1 becomes 4294967295, above 10000, so it falls
	// back to 1 like any count over 10000.
	if (u32(value) > 10000)
	{
		ryEngineLog(RY_LOG_ERROR, "ERROR: Invalid material instance count %d. force to 1", value);
		return 1;
	}
	return u32(value);
}
