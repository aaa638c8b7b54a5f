// Shared pieces of the run-time effect tests: definitions built record by record, a recording
// stand-in for the GPU programming services (material types counted, constant and sampler
// tables given by the test), and recording material-renderer services.
#ifndef EFFECT_RUNTIME_SUPPORT_H_INCLUDED
#define EFFECT_RUNTIME_SUPPORT_H_INCLUDED

#include "CRyEffectDef.h"
#include "IRyGPUProgrammingServices.h"
#include "SRyNodeExtMaterial.h"

#include <IMaterialRendererServices.h>

#include <map>
#include <string>
#include <vector>

//! A definition whose records the test writes directly.
class CTestEffectDef : public CRyEffectDef
{
public:
	// The default file name lets a test build a definition with no arguments, and the other base
	// arguments are fixed, so every test definition starts from the same empty records.
	explicit CTestEffectDef(const irr::io::path& fileName = "/fx/test.fx") : CRyEffectDef(nullptr, fileName, false, nullptr) {}
	// Gives direct access to the records, for the cases the helpers below do not build.
	SEffect& records() { return Effect; }

	// Returns a reference into Effect.Parameters, so use it before the next addParameter, since a
	// push_back can grow the array and move its elements.
	SParameter& addParameter(const char* name, irr::u32 type, const char* semantic = "", const char* value = "")
	{
		SParameter parameter;
		parameter.Name = name;
		parameter.Type = type;
		parameter.Semantic = semantic;
		parameter.Value = value;
		// A sampler-typed parameter gets one default sampler entry, so code that reads the first
		// sampler of such a parameter finds one.
		if (ryIsSamplerType(type))
			parameter.Sampler.push_back(SSampler());
		Effect.Parameters.push_back(parameter);
		return Effect.Parameters.getLast();
	}
	STechnique& addTechnique(const char* name)
	{
		// Like addParameter, the returned reference is valid only until another technique is
		// added.
		STechnique technique;
		technique.Name = name;
		Effect.Techniques.push_back(technique);
		return Effect.Techniques.getLast();
	}
	//! A pass of one vertex and one pixel shader of the given files.
	static SPass& addPass(STechnique& technique, const char* vertexFile = "v.hlsl", const char* pixelFile = "p.hlsl")
	{
		// The vertex shader is pushed first and the pixel shader second, with entries vs_main and
		// ps_main and the 3.0 targets. Tests that index Shaders[0] and Shaders[1] rely on this
		// order.
		SPass pass;
		SShader vertex;
		vertex.Stage = ERY_STAGE_VERTEX;
		vertex.Entry = "vs_main";
		vertex.File = vertexFile;
		vertex.Target = ERY_TARGET_VS_3_0;
		SShader pixel;
		pixel.Stage = ERY_STAGE_FRAGMENT;
		pixel.Entry = "ps_main";
		pixel.File = pixelFile;
		pixel.Target = ERY_TARGET_PS_3_0;
		pass.Shaders.push_back(vertex);
		pass.Shaders.push_back(pixel);
		technique.Passes.push_back(pass);
		return technique.Passes.getLast();
	}
	static void bind(SShader& shader, const char* symbol, const char* parameter)
	{
		// A bind reuses the parameter record: Name holds the shader's symbol and Value holds the
		// name of the effect parameter it reads.
		SParameter bind;
		bind.Name = symbol;
		bind.Value = parameter;
		shader.Binds.push_back(bind);
	}
	static void state(SPass& pass, const char* name, const char* value, const char* param = "", irr::s32 index = 0)
	{
		// Param and Index default to empty and 0, so a plain state needs only its name and value.
		SState state;
		state.Name = name;
		state.Value = value;
		state.Param = param;
		state.Index = index;
		pass.States.push_back(state);
	}
	static void annotate(irr::core::array<SParameter>& annotations, const char* name, const char* value)
	{
		// Annotations are name/value parameter records appended to whatever array the caller
		// passes, for example a parameter's or a technique's.
		SParameter annotation;
		annotation.Name = name;
		annotation.Value = value;
		annotations.push_back(annotation);
	}
};

//! Hands out material types 24, 25, ... and answers look-ups from the test's tables.
class CRecordingGPUServices : public IRyGPUProgrammingServices
{
public:
	// One request is kept per getShaderMaterial call, with the arguments copied into owned strings
	// so they stay readable after the caller's buffers are gone.
	struct SRequest
	{
		std::string VertexFile, VertexEntry, PixelFile, PixelEntry;
		irr::u32 VertexTarget, PixelTarget;
		irr::s32 BaseMaterial;
		irr::video::IShaderConstantSetCallBack* Callback;
		//! name, then the definition or "<null>".
		std::vector<std::pair<std::string, std::string>> Macros;
		// Tells a null macro pointer apart from a list whose first entry already ends it; both
		// leave Macros empty.
		bool NullMacroList;
	};
	struct SConstant
	{
		// The register index and size returned by the constant-info look-ups.
		irr::s32 Index;
		irr::s32 Size;
	};

	// Shader caching is ignored; nothing is recorded.
	void setShaderCache(const irr::io::path&, irr::u32) override {}
	irr::s32 getShaderMaterial(const irr::io::path& vertexFile, const irr::c8* vertexEntry, irr::u32 vertexTarget,
		const irr::io::path& pixelFile, const irr::c8* pixelEntry, irr::u32 pixelTarget,
		irr::video::IShaderConstantSetCallBack* callback, irr::s32 baseMaterial, irr::s32,
		const SRyEffectMacro* macros, const irr::core::array<irr::io::path>*, irr::core::stringc* errorText) override
	{
		// The request is pushed before Failure is checked, so failed builds are recorded too and
		// count toward the numbering below.
		SRequest request { vertexFile.c_str(), vertexEntry, pixelFile.c_str(), pixelEntry, vertexTarget, pixelTarget,
			baseMaterial, callback, {}, macros == nullptr };
		// The macro list ends at the first entry with a null Name. A null Definition is recorded
		// as "<null>", so the test can tell it from an empty definition.
		for (const SRyEffectMacro* m = macros; m && m->Name; ++m)
			request.Macros.emplace_back(m->Name, m->Definition ? m->Definition : "<null>");
		Requests.push_back(request);
		// While Failure is non-empty, every request fails with -1, and its text is copied into
		// errorText when one is given.
		if (!Failure.empty())
		{
			if (errorText)
				*errorText = Failure.c_str();
			return -1;
		}
		// The number comes from the count of recorded requests, failed ones included. For example,
		// if the first request succeeds (24) and the second fails, the third returns 24 + 3 - 1 =
		// 26.
		return 24 + irr::s32(Requests.size()) - 1;
	}
	bool updateShaders(const irr::core::array<irr::io::path>&, irr::core::array<irr::s32>&,
		const irr::core::array<irr::io::path>*, irr::core::stringc*) override
	{
		// Reloading shaders always reports failure.
		return false;
	}
	bool getPixelShaderConstantInfo(irr::s32, const irr::c8* name, irr::s32* index, irr::s32* size) override
	{
		// The material number is ignored, so every material answers from the same tables the test
		// filled.
		return lookUp(PixelConstants, name, index, size);
	}
	bool getVertexShaderConstantInfo(irr::s32, const irr::c8* name, irr::s32* index, irr::s32* size) override
	{
		return lookUp(VertexConstants, name, index, size);
	}
	bool getPixelShaderTextureSlot(irr::s32, const irr::c8* name, irr::s32* slot) override
	{
		return lookUpSlot(PixelSlots, name, slot);
	}
	bool getVertexShaderTextureSlot(irr::s32, const irr::c8* name, irr::s32* slot) override
	{
		return lookUpSlot(VertexSlots, name, slot);
	}
	// Reports success without printing anything.
	bool printShaderConstants(irr::s32) override { return true; }

	std::vector<SRequest> Requests;
	// An empty string means requests succeed. Any other text makes them fail with that text.
	std::string Failure;
	std::map<std::string, SConstant> VertexConstants, PixelConstants;
	std::map<std::string, irr::s32> VertexSlots, PixelSlots;

private:
	static bool lookUp(const std::map<std::string, SConstant>& table, const irr::c8* name, irr::s32* index,
		irr::s32* size)
	{
		// On a miss the outputs are left untouched and false is returned, so the caller sees only
		// whether the name was in the table.
		const auto found = table.find(name);
		if (found == table.end())
			return false;
		*index = found->second.Index;
		*size = found->second.Size;
		return true;
	}
	static bool lookUpSlot(const std::map<std::string, irr::s32>& table, const irr::c8* name, irr::s32* slot)
	{
		const auto found = table.find(name);
		if (found == table.end())
			return false;
		*slot = found->second;
		return true;
	}
};

//! Keeps every constant that is set, in order.
class CRecordingServices : public irr::video::IMaterialRendererServices
{
public:
	// One recorded constant upload. ByName selects which of Name and Index is meaningful.
	struct SCall
	{
		char Stage;       //!< 'v' or 'p'
		bool ByName;
		std::string Name; //!< by name
		irr::s32 Index;   //!< by register
		std::vector<irr::f32> Values;
	};

	void setBasicRenderStates(const irr::video::SMaterial&, const irr::video::SMaterial&, bool) override {}
	// Only the named and by-register float setters are recorded. The ID look-up returns -1, and
	// the bool, int and by-ID overloads return false without recording anything.
	irr::s32 getVertexShaderConstantID(const irr::c8*) override { return -1; }
	bool setVertexShaderConstant(const irr::c8* name, const irr::f32* floats, int count) override
	{
		return named('v', name, floats, count);
	}
	bool setVertexShaderConstant(const irr::c8*, const bool*, int) override { return false; }
	bool setVertexShaderConstant(const irr::c8*, const irr::s32*, int) override { return false; }
	void setVertexShaderConstant(const irr::f32* data, irr::s32 startRegister, irr::s32 amount) override
	{
		registered('v', data, startRegister, amount);
	}
	bool setVertexShaderConstant(irr::s32, const irr::f32*, int) override { return false; }
	bool setVertexShaderConstant(irr::s32, const irr::s32*, int) override { return false; }
	irr::s32 getPixelShaderConstantID(const irr::c8*) override { return -1; }
	bool setPixelShaderConstant(const irr::c8* name, const irr::f32* floats, int count) override
	{
		return named('p', name, floats, count);
	}
	bool setPixelShaderConstant(const irr::c8*, const bool*, int) override { return false; }
	bool setPixelShaderConstant(const irr::c8*, const irr::s32*, int) override { return false; }
	void setPixelShaderConstant(const irr::f32* data, irr::s32 startRegister, irr::s32 amount) override
	{
		registered('p', data, startRegister, amount);
	}
	bool setPixelShaderConstant(irr::s32, const irr::f32*, int) override { return false; }
	bool setPixelShaderConstant(irr::s32, const irr::s32*, int) override { return false; }
	// No driver is offered, so code under test must not need one from these services.
	irr::video::IVideoDriver* getVideoDriver() override { return nullptr; }

	//! The last call that set this name, or null.
	const SCall* byName(const std::string& name) const
	{
		// Searches from the newest call, so when a name is set twice the latest values win. Calls
		// made by register are skipped.
		for (auto call = Calls.rbegin(); call != Calls.rend(); ++call)
			if (call->ByName && call->Name == name)
				return &*call;
		return nullptr;
	}

	std::vector<SCall> Calls;

private:
	bool named(char stage, const irr::c8* name, const irr::f32* floats, int count)
	{
		// A negative count records no values. Index is -1 for a call made by name.
		Calls.push_back({ stage, true, name, -1, std::vector<irr::f32>(floats, floats + (count > 0 ? count : 0)) });
		return true;
	}
	void registered(char stage, const irr::f32* data, irr::s32 index, irr::s32 count)
	{
		// Calls made by register get an empty Name, so byName never finds them.
		Calls.push_back({ stage, false, "", index, std::vector<irr::f32>(data, data + (count > 0 ? count : 0)) });
	}
};



#include "CRyEffect.h"
#include "CRyEffectBind.h"
#include "CRyEffectBindTime.h"
#include "CRyEffectCallback.h"
#include "CRyEffectTechLookup.h"
#include "EffectTestSupport.h"
#include "IRyEffectTextureResolver.h"

//! Answers textures by semantic from the test's table; a semantic marked failing fails.
class CTableResolver : public IRyEffectTextureResolver
{
public:
	irr::video::ITexture* resolveTexture(irr::u32, const irr::c8* semantic, const irr::c8* image,
		const irr::io::path&, const irr::core::array<irr::io::path>&, bool* failed) override
	{
		// Each request is logged as "semantic|image", including those that find no texture.
		Asked.push_back(std::string(semantic) + "|" + image);
		*failed = Failing == semantic;
		const auto found = Textures.find(semantic);
		return found == Textures.end() ? nullptr : found->second;
	}
	std::map<std::string, irr::video::ITexture*> Textures;
	std::string Failing = "<none>";
	std::vector<std::string> Asked;
};

//! Builds effects over the recording GPU services with the time bind and the generic bind.
class EffectRuntimeTest : public EffectTest
{
protected:
	void SetUp() override
	{
		// The base SetUp runs first because the time bind is built from the Device it creates.
		EffectTest::SetUp();
		Time = new CRyEffectBindTime(Device, nullptr);
		Generic = new CRyEffectBind();
		Binds.push_back(Time);
		Binds.push_back(Generic);
		// The resolver, look-up and callback are owned by the fixture and dropped in TearDown.
		Resolver = new CTableResolver();
		Resolvers.push_back(Resolver);
		Lookup = new CRyEffectTechLookup();
		Callback = new CRyEffectCallback();
	}
	void TearDown() override
	{
		// The effects are dropped first, then the objects they were built with, and the device
		// last through the base class.
		for (CRyEffect* effect : Effects)
			effect->drop();
		Time->drop();
		Generic->drop();
		Resolver->drop();
		Lookup->drop();
		Callback->drop();
		EffectTest::TearDown();
	}

	//! The effect of the definition (dropped by the fixture), or null with Error set.
	CRyEffect* build(CTestEffectDef* definition, irr::s32 baseMaterial = -1, const SRyEffectMacro* macros = nullptr)
	{
		bool success = false;
		CRyEffect* effect = new CRyEffect(&Services, FileSystem, Binds, Resolvers, IncludeFolders, TextureFolders,
			Lookup, definition, baseMaterial, macros, Callback, &success, &Error);
		// The definition is dropped whether or not the build succeeds, so callers hand over their
		// reference.
		definition->drop();
		// On failure the half-built effect is dropped, and Error keeps the text the constructor
		// wrote.
		if (!success)
		{
			effect->drop();
			return nullptr;
		}
		Effects.push_back(effect);
		return effect;
	}

	//! Sets the pass's constants as the driver does when it draws the material.
	std::vector<CRecordingServices::SCall> draw(IRyEffect* effect, irr::u32 technique = 0, irr::u32 pass = 0)
	{
		// Ext is a fixture member, so the pointer stored in the material stays valid. Each draw
		// overwrites it with the effect, technique and pass, leaving the other fields null or
		// zero.
		Ext = { RY_NODE_EXT_MATERIAL_MAGIC, effect, technique, pass, nullptr, 0, nullptr, nullptr, {} };
		irr::video::SMaterial material;
		material.MaterialExt = &Ext;
		// Fresh services per draw, so the returned calls are only this draw's.
		CRecordingServices services;
		// OnSetMaterial must come before OnSetConstants, in the same order the driver uses.
		Callback->OnSetMaterial(material);
		Callback->OnSetConstants(&services, 0);
		return services.Calls;
	}

	irr::video::ITexture* texture(const char* name)
	{
		// A 4 x 4 texture created and owned by the device's driver.
		return Device->getVideoDriver()->addTexture(irr::core::dimension2du(4, 4), name);
	}

	// Shared by every build, so Requests accumulate across the effects of one test.
	CRecordingGPUServices Services;
	CRyEffectBindTime* Time = nullptr;
	CRyEffectBind* Generic = nullptr;
	CTableResolver* Resolver = nullptr;
	CRyEffectTechLookup* Lookup = nullptr;
	CRyEffectCallback* Callback = nullptr;
	irr::core::array<IRyEffectBind*> Binds;
	irr::core::array<IRyEffectTextureResolver*> Resolvers;
	irr::core::array<irr::io::path> IncludeFolders;
	irr::core::array<irr::io::path> TextureFolders;
	irr::core::stringc Error;
	std::vector<CRyEffect*> Effects;
	SRyNodeExtMaterial Ext;
};
#endif
