/*
 * Reads a COLLADA effect library from XML into the SEffect records of a definition. CReader walks
 * the document recursively: each read method handles one element and must consume it up to its own
 * closing tag, and readChildren relies on that to find where its element ends. Unknown elements
 * are skipped whole, most with a printed notice. The OpenGL flag chooses which profile is read and
 * where uniform binds attach. Includes must come before the sources that import them.
 */
#include "CRyEffectDefLoaderCollada.h"
#include "CRyXmlReader.h"
#include "RyLog.h"

#include <IFileSystem.h>
#include <IReadFile.h>
#include <fast_atof.h>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace irr;
using namespace irr::io;

namespace
{

// Element names of the vocabulary, compared byte for byte.
const c8* const NameCollada = "COLLADA";
const c8* const NameAsset = "asset";
const c8* const NameLibraryEffects = "library_effects";
const c8* const NameEffect = "effect";
const c8* const NameTitle = "title";
const c8* const NameSubject = "subject";
const c8* const NameContributor = "contributor";
const c8* const NameComments = "comments";
const c8* const NameAnnotate = "annotate";
const c8* const NameString = "string";
const c8* const NameNewparam = "newparam";
const c8* const NameSemantic = "semantic";
const c8* const NameProfileCG = "profile_CG";
const c8* const NameProfileGLSL = "profile_GLSL";
const c8* const NameInclude = "include";
const c8* const NameTechnique = "technique";
const c8* const NamePass = "pass";
const c8* const NameStates = "states";
const c8* const NameEvaluate = "evaluate";
const c8* const NameProgram = "program";
const c8* const NameShader = "shader";
const c8* const NameSources = "sources";
const c8* const NameInline = "inline";
const c8* const NameImport = "import";
const c8* const NameCompiler = "compiler";
const c8* const NameBindUniform = "bind_uniform";
const c8* const NameParam = "param";
const c8* const NameValue = "value";
const c8* const NameBlendFunc = "blend_func";
const c8* const NameSrc = "src";
const c8* const NameDest = "dest";
const c8* const NameDraw = "draw";
const c8* const NameInstanceImage = "instance_image";

// Pairs an element or attribute text with the code stored for it.
struct SNameCode
{
	const c8* Name;
	u32 Code;
};

// Elements that carry a plain value. readNewparam takes a zero result from codeOf as no match.
const SNameCode ValueElements[] = {
	{"bool", ERY_PARAM_BOOL}, {"float", ERY_PARAM_FLOAT}, {"float2", ERY_PARAM_FLOAT2},
	{"float3", ERY_PARAM_FLOAT3}, {"float4", ERY_PARAM_FLOAT4}, {"float4x4", ERY_PARAM_FLOAT4X4},
	{"int", ERY_PARAM_INT}};

// Elements read as samplers, usertype among them.
const SNameCode SamplerElements[] = {
	{"sampler1D", ERY_PARAM_SAMPLER1D}, {"sampler2D", ERY_PARAM_SAMPLER2D},
	{"sampler3D", ERY_PARAM_SAMPLER3D}, {"samplerRect", ERY_PARAM_SAMPLERRECT},
	{"samplerCube", ERY_PARAM_SAMPLERCUBE}, {"samplerDepth", ERY_PARAM_SAMPLERDEPTH},
	{"usertype", ERY_PARAM_USERTYPE}};

// Evaluate children stored as entries; for a clear, the element's own text becomes its Value.
const c8* const EvaluateTargets[] = {"color_target", "depth_target", "stencil_target"};
const c8* const EvaluateClears[] = {"color_clear", "depth_clear", "stencil_clear"};

// Matched ignoring case against a shader's stage attribute; a stage not in the table gets code 0.
const SNameCode StageNames[] = {
	{"TESSELATION", ERY_STAGE_TESSELATION}, {"VERTEX", ERY_STAGE_VERTEX},
	{"GEOMETRY", ERY_STAGE_GEOMETRY}, {"FRAGMENT", ERY_STAGE_FRAGMENT}};

const SNameCode TargetNames[] = {
	{"vs_1_1", ERY_TARGET_VS_1_1}, {"vs_2_0", ERY_TARGET_VS_2_0}, {"vs_3_0", ERY_TARGET_VS_3_0},
	{"ps_1_1", ERY_TARGET_PS_1_1}, {"ps_2_0", ERY_TARGET_PS_2_0}, {"ps_3_0", ERY_TARGET_PS_3_0}};

// Linear search of a table, case-sensitive unless ignoreCase is set; returns 0 when the name is
// absent.
template <u32 N>
u32 codeOf(const SNameCode (&table)[N], const c8* name, bool ignoreCase)
{
	for (u32 i = 0; i < N; ++i)
		if (ignoreCase ? ryEffectTextEqualsNoCase(table[i].Name, name) : strcmp(table[i].Name, name) == 0)
			return table[i].Code;
	return 0;
}

template <u32 N>
bool isOneOf(const c8* const (&names)[N], const c8* name)
{
	for (u32 i = 0; i < N; ++i)
		if (strcmp(names[i], name) == 0)
			return true;
	return false;
}

} // namespace

class CRyEffectDefCollada::CReader
{
public:
	CReader(IXMLReaderUTF8* xml, CRyEffectDefCollada& definition)
		: Xml(xml), Def(definition), Effect(definition.Effect), OpenGL(definition.OpenGL != 0)
	{
	}

	// Only COLLADA elements at the top level are read; any other element is skipped with a notice.
	void readDocument()
	{
		while (Xml->read())
		{
			if (Xml->getNodeType() != EXN_ELEMENT)
				continue;
			if (is(NameCollada))
				readCollada();
			else
				skipSection(true);
		}
	}

private:
	bool is(const c8* name) const
	{
		return strcmp(Xml->getNodeName(), name) == 0;
	}

	core::stringc attribute(const c8* name) const
	{
		const c8* value = Xml->getAttributeValue(name);
		return value ? core::stringc(value) : core::stringc();
	}

	//! Low 32 bits of the truncated number; an index that fits no 32 bits is refused (0).
	s32 indexAttribute(const c8* element, bool* refused = 0) const
	{
		if (refused)
			*refused = false;
		const c8* text = Xml->getAttributeValue("index");
		if (!text)
			return 0;
		const f32 value = core::fast_atof(text);
		if (!std::isfinite(value) || value <= -2147483649.f || value >= 4294967296.f)
		{
			ryEngineLog(RY_LOG_WARN, "CRyEffectDefCollada::readIndex: index \"%s\" of %s out of range in %s",
				text, element, Def.FileName.c_str());
			if (refused)
				*refused = true;
			return 0;
		}
		return (s32)(u32)(s64)value;
	}

	//! Skips the current element with everything inside it.
	void skipSection(bool warn)
	{
		if (warn)
			printf("COLLADA skipping section %s\n", Xml->getNodeName());
		if (Xml->isEmptyElement())
			return;
		// Counts nesting. An empty element opens no level because the reader reports no closing
		// tag for it.
		u32 depth = 1;
		while (depth && Xml->read())
		{
			if (Xml->getNodeType() == EXN_ELEMENT && !Xml->isEmptyElement())
				++depth;
			else if (Xml->getNodeType() == EXN_ELEMENT_END)
				--depth;
		}
	}

	//! Reads up to the first closing tag of any name.
	void passOver()
	{
		// Meant for elements whose data lies in attributes; a nested element would end the walk at
		// its own closing tag.
		if (Xml->isEmptyElement())
			return;
		while (Xml->read() && Xml->getNodeType() != EXN_ELEMENT_END)
			;
	}

	//! The last text piece before the first closing tag, trimmed.
	core::stringc readText()
	{
		core::stringc text;
		if (Xml->isEmptyElement())
			return text;
		while (Xml->read() && Xml->getNodeType() != EXN_ELEMENT_END)
			if (Xml->getNodeType() == EXN_TEXT)
				text = Xml->getNodeData();
		text.trim(" \t\n\r");
		return text;
	}

	//! Calls child for each element start until the element's own closing tag; the child must
	//! read its element to its end. text, when given, sees the element's own text nodes.
	template <class Child, class Text>
	void readChildren(Child child, Text text)
	{
		// Must return at once for an empty element: no closing tag would come, and the loop would
		// swallow the parent's children.
		if (Xml->isEmptyElement())
			return;
		const core::stringc own(Xml->getNodeName());
		while (Xml->read())
		{
			const EXML_NODE type = Xml->getNodeType();
			if (type == EXN_ELEMENT)
				child();
			else if (type == EXN_ELEMENT_END && own == Xml->getNodeName())
				return;
			else if (type == EXN_TEXT)
				text(Xml->getNodeData());
		}
	}

	template <class Child>
	void readChildren(Child child)
	{
		readChildren(child, [](const c8*) {});
	}

	void readCollada()
	{
		readChildren([this] {
			if (is(NameAsset))
				skipSection(false);
			else if (is(NameLibraryEffects))
				readChildren([this] {
					if (is(NameEffect))
						readEffect();
					else
						skipSection(true);
				});
			else
			{
				printf("COLLADA loader warning: Wrong tag usage found %s\n", Xml->getNodeName());
				skipSection(true);
			}
		});
	}

	void readEffect()
	{
		Effect.Id = attribute("id");
		Effect.EffectName = attribute("name");
		readChildren([this] {
			if (is(NameAsset))
				readAsset();
			else if (is(NameNewparam))
				readNewparam();
			else if (is(NameProfileCG))
			{
				// Only the profile that matches the driver is read, CG without OpenGL and GLSL
				// with it; the other is skipped without a notice.
				if (OpenGL)
					skipSection(false);
				else
					readProfile();
			}
			else if (is(NameProfileGLSL))
			{
				if (OpenGL)
					readProfile();
				else
					skipSection(false);
			}
			else if (is(NameAnnotate))
				Effect.Annotations.push_back(readAnnotate());
			else
				skipSection(true);
		});
	}

	void readAsset()
	{
		readChildren([this] {
			if (is(NameTitle))
				Effect.Title = readText();
			else if (is(NameSubject))
				Effect.Subject = readText();
			else if (is(NameContributor))
				readChildren([this] {
					if (is(NameComments))
						Effect.Comments = readText();
					else
						skipSection(true);
				});
			else
				skipSection(true);
		});
	}

	SParameter readAnnotate()
	{
		SParameter annotation;
		// An annotation takes its Name from the name attribute and its Value from a string child;
		// other value kinds are skipped.
		annotation.Name = attribute("name");
		readChildren([this, &annotation] {
			if (is(NameString))
				annotation.Value = readText();
			else
				skipSection(true);
		});
		return annotation;
	}

	void readNewparam()
	{
		SParameter parameter;
		parameter.Name = attribute("sid");
		readChildren([this, &parameter] {
			const u32 value = codeOf(ValueElements, Xml->getNodeName(), false);
			const u32 sampler = codeOf(SamplerElements, Xml->getNodeName(), false);
			if (is(NameSemantic))
				parameter.Semantic = readText();
			else if (is(NameAnnotate))
				parameter.Annotations.push_back(readAnnotate());
			else if (value)
			{
				parameter.Type = value;
				parameter.Value = readText();
			}
			else if (sampler)
			{
				parameter.Type = sampler;
				readSampler(parameter);
			}
			else
				skipSection(true);
		});
		// The parameter is kept even when no type element was found; its Type is then left as
		// constructed.
		Effect.Parameters.push_back(parameter);
	}

	void readSampler(SParameter& parameter)
	{
		// One sampler record per sampler element, and every child writes into the first record.
		parameter.Sampler.push_back(SSampler());
		readChildren([this, &parameter] {
			SSampler& sampler = parameter.Sampler[0];
			if (is(NameInstanceImage))
			{
				sampler.Image = attribute("url");
				passOver();
			}
			else if (is("wrap_s"))
				sampler.WrapS = readText();
			else if (is("wrap_t"))
				sampler.WrapT = readText();
			else if (is("wrap_p"))
				sampler.WrapP = readText();
			else if (is("minfilter"))
				sampler.MinFilter = readText();
			else if (is("magfilter"))
				sampler.MagFilter = readText();
			else if (is("mipfilter"))
				sampler.MipFilter = readText();
			else
				skipSection(true);
		});
	}

	void readProfile()
	{
		readChildren([this] {
			if (is(NameInclude))
			{
				// Includes are stored as they are read. readSources resolves an import only
				// against includes already read, so an include placed after the technique that
				// imports it is not found.
				SInclude include;
				include.Sid = attribute("sid");
				include.Url = attribute("url");
				passOver();
				Effect.Includes.push_back(include);
			}
			else if (is(NameTechnique))
				readTechnique();
			else
				skipSection(true);
		});
	}

	void readTechnique()
	{
		STechnique technique;
		technique.Name = attribute("sid");
		readChildren([this, &technique] {
			if (is(NamePass))
				technique.Passes.push_back(readPass());
			else if (is(NameAnnotate))
				technique.Annotations.push_back(readAnnotate());
			else
				skipSection(true);
		});
		Effect.Techniques.push_back(technique);
	}

	SPass readPass()
	{
		SPass pass;
		pass.Name = attribute("sid");
		readChildren([this, &pass] {
			// Each child of states is one state, named by its tag.
			if (is(NameStates))
				readChildren([this, &pass] { readState(pass); });
			else if (is(NameEvaluate))
				readEvaluate(pass);
			else if (is(NameProgram))
				readProgram(pass);
			else if (is(NameAnnotate))
				pass.Annotations.push_back(readAnnotate());
			else
				skipSection(true);
		});
		return pass;
	}

	//! Texture states name a material layer. One past the layers is kept (the effect builder
	//! refuses it with its own message); a negative one names no layer at all and is dropped.
	void appendState(SPass& pass, const SState& state, bool indexRefused)
	{
		// A prefix match on 7 characters, so every state whose name starts with texture is
		// checked.
		if (strncmp(state.Name.c_str(), "texture", 7) == 0 && (indexRefused || state.Index < 0))
		{
			ryEngineLog(RY_LOG_WARN, "CRyEffectDefCollada::readState: %s index %d is no layer in %s, state ignored",
				state.Name.c_str(), (int)state.Index, Def.FileName.c_str());
			return;
		}
		pass.States.push_back(state);
	}

	void readState(SPass& pass)
	{
		SState state;
		state.Name = Xml->getNodeName();
		state.Value = attribute("value");
		state.Param = attribute("param");
		bool refused = false;
		state.Index = indexAttribute(state.Name.c_str(), &refused);
		bool hasChild = false;
		// A blend_func with src or dest children becomes separate states named "blend_func src"
		// and "blend_func dest", each with its own value, param and index.
		const bool blendFunc = state.Name == NameBlendFunc;
		readChildren([&] {
			hasChild = true;
			if (blendFunc)
			{
				if (is(NameSrc) || is(NameDest))
				{
					SState part;
					part.Name = state.Name + " " + Xml->getNodeName();
					part.Value = attribute("value");
					part.Param = attribute("param");
					bool partRefused = false;
					part.Index = indexAttribute(part.Name.c_str(), &partRefused);
					// Consumes the child whole, without a notice, once its attributes are taken.
					skipSection(false);
					appendState(pass, part, partRefused);
				}
				else
					skipSection(true);
			}
			else if (is(NameParam))
				state.Param = readText();
			else if (is(NameValue))
				state.Value = readText();
			else
				skipSection(true);
		});
		// A blend_func with any child, even a skipped one, is replaced by its parts; a childless
		// blend_func, or any other state, is kept as it is.
		if (!(blendFunc && hasChild))
			appendState(pass, state, refused);
	}

	void readEvaluate(SPass& pass)
	{
		readChildren([this, &pass] {
			const c8* name = Xml->getNodeName();
			// Targets and clears share one entry shape. For a clear, both its own text and a param
			// child's ref write Value, so whichever comes later wins.
			if (isOneOf(EvaluateTargets, name) || isOneOf(EvaluateClears, name))
			{
				SEvaluate entry;
				entry.Name = name;
				entry.Index = indexAttribute(name);
				const bool clear = isOneOf(EvaluateClears, name);
				readChildren(
					[this, &entry] {
						if (is(NameParam))
						{
							entry.Value = attribute("ref");
							passOver();
						}
						else if (is(NameInstanceImage))
						{
							entry.Image = attribute("url");
							passOver();
						}
						else
							skipSection(true);
					},
					[clear, &entry](const c8* text) {
						if (clear)
						{
							entry.Value = text;
							entry.Value.trim(" \t\n\r");
						}
					});
				pass.Evaluates.push_back(entry);
			}
			else if (is(NameDraw))
			{
				SEvaluate entry;
				// draw keeps its text as Value and has no index.
				entry.Name = NameDraw;
				entry.Value = readText();
				pass.Evaluates.push_back(entry);
			}
			else
				skipSection(true);
		});
	}

	void readProgram(SPass& pass)
	{
		readChildren([this, &pass] {
			if (is(NameShader))
				pass.Shaders.push_back(readShader());
			else if (OpenGL && is(NameBindUniform))
			{
				const SParameter bind = readBindUniform();
				for (u32 i = 0; i < pass.Shaders.size(); ++i)
					if (pass.Shaders[i].Stage == ERY_STAGE_FRAGMENT)
					{
						pass.Shaders[i].Binds.push_back(bind);
						break;
					}
			}
			else
				skipSection(true);
		});
	}

	SShader readShader()
	{
		SShader shader;
		shader.Stage = codeOf(StageNames, attribute("stage").c_str(), true);
		bool hasCompiler = false;
		readChildren([this, &shader, &hasCompiler] {
			if (is(NameSources))
				readSources(shader);
			else if (is(NameCompiler))
			{
				hasCompiler = true;
				shader.Target = codeOf(TargetNames, attribute("target").c_str(), true);
				passOver();
			}
			else if (!OpenGL && is(NameBindUniform))
				shader.Binds.push_back(readBindUniform());
			else
				skipSection(true);
		});
		// Without a compiler element, an OpenGL shader gets a 2.0 target chosen by its stage, and
		// other stages get ERY_TARGET_NONE. A non-OpenGL shader keeps its Target as constructed.
		if (!hasCompiler && OpenGL)
			shader.Target = shader.Stage == ERY_STAGE_VERTEX ? ERY_TARGET_VS_2_0
				: shader.Stage == ERY_STAGE_FRAGMENT ? ERY_TARGET_PS_2_0 : ERY_TARGET_NONE;
		return shader;
	}

	void readSources(SShader& shader)
	{
		// entry comes from the sources element, and each inline child adds one source text.
		shader.Entry = attribute("entry");
		readChildren([this, &shader] {
			if (is(NameInline))
				shader.Sources.push_back(readText());
			else if (is(NameImport))
			{
				const core::stringc ref = attribute("ref");
				shader.File = ref;
				bool found = false;
				// The first include whose sid matches ref ignoring case supplies the file. An
				// unmatched ref stays as the file name itself, with a printed warning.
				for (u32 i = 0; i < Effect.Includes.size() && !found; ++i)
					if (ryEffectEqualsNoCase(Effect.Includes[i].Sid, ref.c_str()))
					{
						shader.File = Effect.Includes[i].Url;
						found = true;
					}
				if (!found)
					printf("COLLADA Warning missing include reference for source ref '%s'\n", ref.c_str());
				passOver();
			}
			else
				skipSection(true);
		});
	}

	SParameter readBindUniform()
	{
		SParameter bind;
		// symbol names the shader variable. The param child's ref, stored in Value, names the
		// effect parameter that getBindParameter later looks up.
		bind.Name = attribute("symbol");
		readChildren([this, &bind] {
			if (is(NameParam))
			{
				bind.Value = attribute("ref");
				passOver();
			}
			else
				skipSection(true);
		});
		return bind;
	}

	IXMLReaderUTF8* Xml;
	CRyEffectDefCollada& Def;
	SEffect& Effect;
	bool OpenGL;
};

CRyEffectDefCollada::CRyEffectDefCollada(IFileSystem* fileSystem, const c8* fileName, bool openGL,
	const c8** errorText)
	: CRyEffectDef(fileSystem, fileName ? fileName : "", openGL, errorText)
{
	// Points errorText at a local when the caller gave none, so the writes below need no checks.
	const c8* dummy = 0;
	if (!errorText)
		errorText = &dummy;
	IReadFile* file = fileSystem ? fileSystem->createAndOpenFile(FileName) : 0;
	IXMLReaderUTF8* xml = file ? ryCreateXmlReaderUTF8(file) : 0;
	if (file)
		file->drop();
	// No file system, a file that cannot be opened or a failed reader all report "File Not Found"
	// in place of the base's "Error" and leave the records empty.
	if (!xml)
	{
		*errorText = "File Not Found";
		return;
	}
	CReader reader(xml, *this);
	// Any document that could be read counts as a success, whatever it held; the null error text
	// below marks it.
	reader.readDocument();
	xml->drop();
	*errorText = 0;
}

bool CRyEffectDefLoaderCollada::isALoadableFileExtension(const path& fileName) const
{
	// Uses the text after the last dot: "scene.DAE" is accepted, and a name with no dot is not.
	const s32 dot = fileName.findLast('.');
	if (dot < 0)
		return false;
	const c8* extension = fileName.c_str() + dot + 1;
	return ryEffectTextEqualsNoCase(extension, "dae") || ryEffectTextEqualsNoCase(extension, "xml");
}

IRyEffectDef* CRyEffectDefLoaderCollada::loadEffectDef(IFileSystem* fileSystem, const c8* fileName,
	const SRyEffectMacro*, bool openGL, const core::array<path>&, const c8** errorText)
{
	// This loader does not use the macros or include folders. A definition is returned even when
	// loading failed, and errorText tells the caller which case it is.
	return new CRyEffectDefCollada(fileSystem, fileName, openGL, errorText);
}

IRyEffectDefLoader* ryCreateEffectDefLoaderCollada()
{
	return new CRyEffectDefLoaderCollada();
}
