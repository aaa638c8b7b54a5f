// Fuzz target for the effect readers: the own effect text format with its preprocessor, or
// COLLADA FX with EFFECT_FUZZ_COLLADA. The input is the effect file, loaded beside copies of the
// test fixtures' include files, with two macros; every record of a definition is walked.
#include "CRyEffectDefLoaderCollada.h"
#include "CRyEffectDefLoaderRyno.h"
#include "IRyEffectDef.h"
#include "IRyEffectDefLoader.h"
#include "SRyEffectRecords.h"
#include "FuzzDevice.h"
#include "FuzzLogger.h"

#include <irrlicht.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace irr;

namespace
{
#ifdef EFFECT_FUZZ_COLLADA
const char* const InputName = "fuzz.dae";
#else
const char* const InputName = "fuzz.hlsl";
#endif

struct SFuzzSetup
{
	io::IFileSystem* FileSystem = nullptr;
	IRyEffectDefLoader* Loader = nullptr;
	std::filesystem::path Folder;
	core::array<io::path> IncludeFolders;

	SFuzzSetup()
	{
		FileSystem = fuzzDevice()->getFileSystem();
#ifdef EFFECT_FUZZ_COLLADA
		Loader = ryCreateEffectDefLoaderCollada();
#else
		Loader = ryCreateEffectDefLoaderRyno();
#endif
		char folder[] = "/tmp/ryno-effect-fuzz-XXXXXX";
		if (!mkdtemp(folder))
			std::abort();
		Folder = folder;
		const std::filesystem::path fixtures = std::filesystem::path(RYNO_TEST_DATA) / "effects" / "fixtures";
		std::filesystem::copy(fixtures, Folder, std::filesystem::copy_options::recursive);
		IncludeFolders.push_back((Folder / "sub").c_str());
	}
	~SFuzzSetup()
	{
		Loader->drop();
		std::filesystem::remove_all(Folder);
	}
};

void walk(const IRyEffectDef* def)
{
	SRyEffectDesc effect;
	if (!def->getEffectDesc(&effect))
		return;
	for (u32 p = 0; p < effect.ParameterCount; ++p)
	{
		const SParameter* parameter = def->getParameter(nullptr, p);
		SRyParameterDesc desc;
		f32 values[16];
		if (parameter && def->getParameterDesc(parameter, &desc))
			def->getValueFloatArray(parameter, values, 16);
	}
	for (u32 t = 0; t < effect.TechniqueCount; ++t)
	{
		const STechnique* technique = def->getTechnique(t);
		SRyTechniqueDesc techniqueDesc;
		if (!technique || !def->getTechniqueDesc(technique, &techniqueDesc))
			continue;
		def->getTechniqueIndex(techniqueDesc.Name);
		for (u32 p = 0; p < techniqueDesc.PassCount; ++p)
		{
			const SPass* pass = def->getPass(technique, p);
			SRyPassDesc passDesc;
			if (!pass || !def->getPassDesc(pass, &passDesc))
				continue;
			for (u32 s = 0; s < passDesc.StateCount; ++s)
			{
				SRyStateDesc stateDesc;
				if (const SState* state = def->getPassState(pass, s))
					def->getStateDesc(state, &stateDesc);
			}
			for (u32 s = 0; s < passDesc.ShaderCount; ++s)
			{
				const SShader* shader = def->getShader(pass, s);
				SRyShaderDesc shaderDesc;
				if (!shader || !def->getShaderDesc(shader, &shaderDesc))
					continue;
				const c8* text = nullptr;
				size_t length = 0;
				for (u32 i = 0; i < shaderDesc.SourceCount; ++i)
					if (def->getShaderSource(shader, i, &text) && text)
						length += std::char_traits<char>::length(text);
				for (u32 b = 0; b < shaderDesc.BindCount; ++b)
					def->getBindParameter(def->getShaderBind(shader, b));
				(void)length;
			}
		}
	}
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static CFuzzLogger logger;
	static SFuzzSetup setup;
	const std::filesystem::path input = setup.Folder / InputName;
	{
		std::ofstream out(input, std::ios::binary | std::ios::trunc);
		out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
	}
	static const SRyEffectMacro macros[] = { { "USE_SHADOW", nullptr }, { "OTHER", "1" }, { nullptr, nullptr } };
	const c8* errorText = nullptr;
	IRyEffectDef* def = setup.Loader->loadEffectDef(setup.FileSystem, input.c_str(), macros, false,
		setup.IncludeFolders, &errorText);
	if (def)
	{
		walk(def);
		def->drop();
	}
	return 0;
}
