/*
 * Compiles HLSL source to SPIR-V for one stage with glslang. rdCompileShader first builds a
 * preamble of #undef/#define pairs from the caller's macros and then the three fixed macros. It
 * strips effect syntax and sets up a TShader for Vulkan, with the register shifts and descriptor
 * set from RdShaderBindings.h. It then parses, links and maps I/O, converts to SPIR-V and passes
 * the words through rdApplyDx9Semantics before they reach the blob. The glslang process starts
 * once for all callers, and CIncludeAdapter routes every #include through the engine's callback.
 */
#include "RdShaderCompiler.h"

#include "RdShaderBindings.h"
#include "RdShaderSourceStrip.h"
#include "RdSpirvFixups.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <cctype>
#include <memory>
#include <mutex>

namespace irr
{
namespace video
{
namespace
{

// call_once runs InitializeProcess a single time even when threads compile at once; a failed start
// is remembered, and each later call returns false without trying again.
bool initialiseGlslang()
{
	static std::once_flag once;
	static bool ready = false;
	std::call_once(once, [] { ready = glslang::InitializeProcess(); });
	return ready;
}

//! Hands the compiler's #include requests to the engine's include callback.
class CIncludeAdapter : public glslang::TShader::Includer
{
public:
	// Callback may be null, and includeSystem then reports every include as not found.
	explicit CIncludeAdapter(IRyIncludeCallback* callback) : Callback(callback) {}

	// "file" and <file> both go to the callback once: a failed local look-up would otherwise
	// ask it a second time as a system include.
	IncludeResult* includeLocal(const char*, const char*, size_t) override { return nullptr; }

	// Null is "not found". A successful Open with null data becomes an empty include of length 0.
	// The data pointer is stored as userData so releaseInclude can hand the same pointer back to
	// Close.
	IncludeResult* includeSystem(const char* headerName, const char*, size_t) override
	{
		const void* data = nullptr;
		u32 size = 0;
		if (!Callback || !Callback->Open(headerName, &data, &size))
			return nullptr;
		const char* text = data ? static_cast<const char*>(data) : "";
		return new IncludeResult(headerName, text, data ? size : 0, const_cast<void*>(data));
	}

	// Results only come from includeSystem, which makes none without a callback, so Callback is
	// non-null whenever result is.
	void releaseInclude(IncludeResult* result) override
	{
		if (!result)
			return;
		Callback->Close(result->userData);
		delete result;
	}

private:
	IRyIncludeCallback* Callback;
};

// The first character must be a letter or underscore and the rest alphanumerics or underscores;
// null and empty names fail. "A_1" passes, "1A" and "A-B" do not.
bool isIdentifier(const char* name)
{
	if (!name || !(std::isalpha(static_cast<unsigned char>(*name)) || *name == '_'))
		return false;
	for (const char* c = name; *c; ++c)
		if (!(std::isalnum(static_cast<unsigned char>(*c)) || *c == '_'))
			return false;
	return true;
}

//! One "#define" line; the #undef first makes a later definition of a name win, as with the
//! Direct3D compiler's macro list.
void appendDefine(std::string& preamble, const char* name, const char* definition)
{
	// Newlines in a definition become spaces so each macro stays on its own preamble line: "1\n2"
	// gives "#define X 1 2". A null or empty definition leaves a bare "#define X".
	preamble += "#undef ";
	preamble += name;
	preamble += "\n#define ";
	preamble += name;
	if (definition && *definition)
	{
		preamble += ' ';
		for (const char* c = definition; *c; ++c)
			preamble += (*c == '\n' || *c == '\r') ? ' ' : *c;
	}
	preamble += '\n';
}

// Any stage other than pixel or geometry compiles as a vertex shader.
EShLanguage toLanguage(ERdShaderStage stage)
{
	switch (stage)
	{
	case ERdShaderStage::Pixel:
		return EShLangFragment;
	case ERdShaderStage::Geometry:
		return EShLangGeometry;
	default:
		return EShLangVertex;
	}
}

// The two logs are joined with exactly one newline, and trailing newlines and spaces are trimmed:
// ("err\n", "") gives "err".
std::string joinLogs(const char* a, const char* b)
{
	std::string text = a ? a : "";
	if (b && *b)
	{
		if (!text.empty() && text.back() != '\n')
			text += '\n';
		text += b;
	}
	while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
		text.pop_back();
	return text;
}

} // namespace

bool rdCompileShader(const char* source, const char* entryPoint, ERdShaderStage stage, const SRyEffectMacro* macros,
	IRyIncludeCallback* include, SRdShaderBlob& code, std::string& errorText)
{
	// Cleared first, so a successful compile leaves errorText empty.
	errorText.clear();
	if (!source)
	{
		errorText = "Shader compilation failed";
		return false;
	}

	std::string preamble;
	unsigned macroCount = 0;
	// The list ends at the first null Name, and a null list adds nothing. Counting happens before
	// the check: 39 macros pass, and the 40th makes macroCount 40 and fails before glslang is
	// touched.
	for (const SRyEffectMacro* m = macros; m && m->Name; ++m)
	{
		if (++macroCount > RdMaxShaderMacros)
		{
			errorText = "Shader compilation failed, too many defines";
			return false;
		}
		if (!isIdentifier(m->Name))
		{
			errorText = std::string("Shader compilation failed, invalid define name '") + m->Name + "'";
			return false;
		}
		appendDefine(preamble, m->Name, m->Definition);
	}
	// glslang keeps VPOS as an ordinary input named POSITION; the fix-up pass below makes it
	// the pixel position, as the Direct3D compiler does.
	appendDefine(preamble, "VPOS", "POSITION");
	// These come after the caller's macros, so their #undef replaces any caller definition of
	// VPOS, NO_HALFPIXEL or SHADER_TYPE.
	appendDefine(preamble, "NO_HALFPIXEL", "");
	// Vertex gives "0", pixel "1" and geometry "2", the enum values turned into one digit.
	const char stageDigit[2] = { static_cast<char>('0' + static_cast<int>(stage)), 0 };
	appendDefine(preamble, "SHADER_TYPE", stageDigit);

	if (!initialiseGlslang())
	{
		errorText = "Shader compilation failed, the compiler could not start";
		return false;
	}

	const EShLanguage language = toLanguage(stage);
	// text is declared before shader, so it outlives the parser that reads through strings.
	const std::string text = rdStripEffectSyntax(source);
	const char* strings[] = { text.c_str() };
	const int lengths[] = { static_cast<int>(text.size()) };
	const char* names[] = { "" };
	const std::string entry = (entryPoint && *entryPoint) ? entryPoint : "main";

	auto shader = std::make_unique<glslang::TShader>(language);
	shader->setStringsWithLengthsAndNames(strings, lengths, names, 1);
	shader->setPreamble(preamble.c_str());
	shader->setEntryPoint(entry.c_str());
	shader->setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientVulkan, 100);
	shader->setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_1);
	shader->setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_3);
	shader->setEnvTargetHlslFunctionality1();
	shader->setHlslIoMapping(true);
	shader->setAutoMapBindings(true);
	shader->setAutoMapLocations(true);
	// Register tN lands at binding N, sN at 32+N and bN at 48+N, in set 0, 1 or 2 by stage;
	// reflection subtracts the same bases to recover the registers.
	shader->setShiftBinding(glslang::EResTexture, RdTextureBindingBase);
	shader->setShiftBinding(glslang::EResSampler, RdSamplerBindingBase);
	shader->setShiftBinding(glslang::EResUbo, RdConstantBufferBindingBase);
	shader->setResourceSetBinding({ std::to_string(rdDescriptorSetOfStage(stage)) });
	shader->setDxPositionW(true);

	int messageFlags = EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl | EShMsgHlslOffsets;
	// Vertex and pixel stages get the DX9 compatibility flag; geometry does not.
	if (stage != ERdShaderStage::Geometry)
		messageFlags |= EShMsgHlslDX9Compatible;
	const EShMessages messages = static_cast<EShMessages>(messageFlags);

	CIncludeAdapter includer(include);
	glslang::TProgram program;
	bool ok = shader->parse(GetDefaultResources(), 100, false, messages, includer);
	if (ok)
	{
		program.addShader(shader.get());
		// When parse fails, linking is skipped and the program log stays empty, so errorText holds
		// the parser's log alone.
		ok = program.link(messages) && program.mapIO();
	}
	if (!ok)
	{
		errorText = joinLogs(shader->getInfoLog(), program.getInfoLog());
		if (errorText.empty())
			errorText = "Shader compilation failed";
		return false;
	}

	std::vector<unsigned int> words;
	spv::SpvBuildLogger logger;
	glslang::SpvOptions options;
	options.disableOptimizer = false; // HLSL needs the legalisation passes
	glslang::GlslangToSpv(*program.getIntermediate(language), words, &logger, &options);
	const std::string spvMessages = logger.getAllMessages();
	// Any message containing "error" fails the compile, even when words were produced.
	if (words.empty() || spvMessages.find("error") != std::string::npos)
	{
		errorText = spvMessages.empty() ? "Shader compilation failed" : joinLogs(spvMessages.c_str(), nullptr);
		return false;
	}
	std::vector<uint32_t> module(words.begin(), words.end());
	// The blob is assigned only after every step succeeds, so on any failure code keeps its
	// previous contents.
	if (!rdApplyDx9Semantics(module, stage))
	{
		errorText = "Shader compilation failed, unreadable SPIR-V output";
		return false;
	}
	// The size is in bytes: the word count times 4.
	code.assign(module.data(), static_cast<u32>(module.size() * sizeof(uint32_t)));
	return true;
}

} // namespace video
} // namespace irr
