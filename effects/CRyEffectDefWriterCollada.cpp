/*
 * Writes one effect definition as a COLLADA FX document, text line by line. writeEffectDef checks
 * that there is a file and that the definition is a CRyEffectDef. CDocument::write then emits the
 * asset, the effect's annotations and parameters, and one GLSL or CG profile holding the
 * techniques. Every line passes through line() and raw(): the first short write clears Ok, every
 * later write is skipped, and write() reports Ok. Inside profile() the include list is filled
 * before any technique is written, because shader() uses that list to turn a shader file into an
 * include sid.
 */
#include "CRyEffectDefWriterCollada.h"
#include "CRyEffectDef.h"
#include "RyLog.h"

#include <IWriteFile.h>
#include <cstring>

using namespace irr;

namespace
{

const c8* const ColladaNamespace = "http://www.collada.org/2008/03/COLLADASchema";
const c8* const SchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";
// These are the state names the reader gives the two children of a blend_func element; states()
// matches on them to put the pair back under one element.
const c8* const BlendFuncSrc = "blend_func src";
const c8* const BlendFuncDest = "blend_func dest";

// Element is the COLLADA element name for a parameter type, and Default is the text written when
// the parameter has no value; sampler types have no default.
struct STypeName
{
	const c8* Element;
	const c8* Default;
};

// Indexed by the parameter type code, so the order must match those codes. For example, type 3
// with an empty value writes <float2>0 0</float2>, and codes 8 to 13 are the sampler elements.
// Codes 15 and above fall outside the table, and each use checks for them.
const STypeName TypeNames[15] = {
	{"unknown", ""}, {"bool", "false"}, {"float", "0"}, {"float2", "0 0"}, {"float3", "0 0 0"},
	{"float4", "0 0 0 0"}, {"float4x4", "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"}, {"int", "0"},
	{"sampler1D", ""}, {"sampler2D", ""}, {"sampler3D", ""}, {"samplerRect", ""},
	{"samplerCube", ""}, {"samplerDepth", ""}, {"usertype", ""}};

// Stage codes 1 to 4 map to the names in this order, so a code 2 shader writes stage="VERTEX"; 0
// and anything above 4 give UNKNOWN.
const c8* stageName(u32 stage)
{
	static const c8* const names[] = {"TESSELATION", "VERTEX", "GEOMETRY", "FRAGMENT"};
	return stage >= 1 && stage <= 4 ? names[stage - 1] : "UNKNOWN";
}

// Compiler targets use the same scheme for 1 to 6: code 5 gives ps_2_0, and any code outside 1 to
// 6 gives UNKNOWN.
const c8* targetName(u32 target)
{
	static const c8* const names[] = {"vs_1_1", "vs_2_0", "vs_3_0", "ps_1_1", "ps_2_0", "ps_3_0"};
	return target >= 1 && target <= 6 ? names[target - 1] : "UNKNOWN";
}

// Escapes &, < and > always, and the double quote only in attribute text, because attribute values
// are written between double quotes. For example, a<b&"c" as an attribute becomes
// a&lt;b&amp;&quot;c&quot;.
core::stringc escape(const core::stringc& text, bool attribute)
{
	core::stringc out;
	for (u32 i = 0; i < text.size(); ++i)
	{
		const c8 c = text[i];
		if (c == '&')
			out += "&amp;";
		else if (c == '<')
			out += "&lt;";
		else if (c == '>')
			out += "&gt;";
		else if (c == '"' && attribute)
			out += "&quot;";
		else
			out.append(c);
	}
	return out;
}

core::stringc fileUrl(const core::stringc& location)
{
	if (strncmp(location.c_str(), "file://", 7) == 0)
		return location;
	return core::stringc("file://") + location;
}

//! State and evaluate names become element names: only names XML takes are written.
bool isElementName(const core::stringc& name)
{
	if (name.empty())
		return false;
	for (u32 i = 0; i < name.size(); ++i)
	{
		const unsigned char c = (unsigned char)name[i];
		// Bytes 0x80 and above count as letters so UTF-8 names pass. Digits, '-' and '.' are
		// allowed only after the first character, so "2d" and "-x" are refused while "x2.d" is
		// written.
		const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
		const bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
		if (!(letter || (i > 0 && other)))
			return false;
	}
	return true;
}

// Any non-zero index gets an index attribute, and so do clip_plane*, texture* and light_* names at
// index 0. So clip_plane at index 0 writes index="0", while light_model_ambient at index 0 writes
// none.
bool needsIndex(const SState& state)
{
	const c8* name = state.Name.c_str();
	return state.Index != 0 || strncmp(name, "clip_plane", 10) == 0 ||
		(strncmp(name, "light_", 6) == 0 && strncmp(name, "light_model_", 12) != 0) ||
		strncmp(name, "texture", 7) == 0;
}

// Holds the state for writing one document: the file, the effect records, the profile choice, the
// Ok flag, a counter for generated include sids, and the working include list.
class CDocument
{
public:
	// Effect is a reference into the definition, so the definition must outlive the document.
	CDocument(io::IWriteFile* file, const CRyEffectDef& definition)
		: File(file), Effect(definition.getEffect()), OpenGL(definition.isOpenGL()), Ok(true), Generated(0)
	{
	}

	// Emits the whole document in a fixed order; the optional asset children are written only when
	// their text is not empty. A false result means some write fell short and the file holds a
	// partial document.
	bool write()
	{
		line(0, "<?xml version=\"1.0\"?>");
		line(0, core::stringc("<COLLADA xmlns=\"") + ColladaNamespace + "\" version=\"1.5.0\" xmlns:xsi=\"" +
			SchemaInstanceNamespace + "\" xsi:schemaLocation=\"" + ColladaNamespace + " collada_schema_1_5.xsd\">");
		line(1, "<asset>");
		if (!Effect.Comments.empty())
		{
			line(2, "<contributor>");
			line(3, element("comments", Effect.Comments));
			line(2, "</contributor>");
		}
		line(2, "<created>2012-01-01T00:00:00</created>");
		line(2, "<modified>2012-01-01T00:00:00</modified>");
		if (!Effect.Subject.empty())
			line(2, element("subject", Effect.Subject));
		if (!Effect.Title.empty())
			line(2, element("title", Effect.Title));
		line(1, "</asset>");
		line(1, "<library_effects>");
		core::stringc start = core::stringc("<effect id=") + quoted(Effect.Id);
		if (!Effect.EffectName.empty())
			start += core::stringc(" name=") + quoted(Effect.EffectName);
		line(2, start + " >");
		for (u32 i = 0; i < Effect.Annotations.size(); ++i)
			annotation(3, Effect.Annotations[i]);
		for (u32 i = 0; i < Effect.Parameters.size(); ++i)
			parameter(Effect.Parameters[i]);
		profile();
		line(2, "</effect>");
		line(1, "</library_effects>");
		line(0, "</COLLADA>");
		return Ok;
	}

private:
	static core::stringc quoted(const core::stringc& value)
	{
		return core::stringc("\"") + escape(value, true) + "\"";
	}

	static core::stringc element(const c8* name, const core::stringc& text)
	{
		return core::stringc("<") + name + ">" + escape(text, false) + "</" + name + ">";
	}

	// Indents two spaces per depth level and ends each line with a newline.
	void line(u32 depth, const core::stringc& text)
	{
		core::stringc out;
		for (u32 i = 0; i < depth; ++i)
			out += "  ";
		out += text;
		out += "\n";
		raw(out);
	}

	// Once a write falls short, Ok stays false and every later write is skipped, so the failure
	// surfaces once, from write().
	void raw(const core::stringc& text)
	{
		if (!Ok)
			return;
		if (File->write(text.c_str(), text.size()) != (s32)text.size())
			Ok = false;
	}

	void annotation(u32 depth, const SParameter& annotation)
	{
		line(depth, core::stringc("<annotate name=") + quoted(annotation.Name) + " >");
		line(depth + 1, element("string", annotation.Value));
		line(depth, "</annotate>");
	}

	// A sampler type with at least one sampler record writes the first record's image and only its
	// non-empty wrap and filter settings. Any other parameter, including a sampler with no record,
	// writes its value, or the type's default when the value is empty.
	void parameter(const SParameter& parameter)
	{
		line(3, core::stringc("<newparam sid=") + quoted(parameter.Name) + ">");
		for (u32 i = 0; i < parameter.Annotations.size(); ++i)
			annotation(4, parameter.Annotations[i]);
		if (!parameter.Semantic.empty())
			line(4, element("semantic", parameter.Semantic));
		// Codes past the table get a fallback element name instead of a read beyond the table.
		const c8* type = parameter.Type < 15 ? TypeNames[parameter.Type].Element : "unnknown";
		if (ryIsSamplerType(parameter.Type) && !parameter.Sampler.empty())
		{
			const SSampler& sampler = parameter.Sampler[0];
			line(4, core::stringc("<") + type + ">");
			if (!sampler.Image.empty())
				line(5, core::stringc("<instance_image url=") + quoted(fileUrl(sampler.Image)) + " />");
			const core::stringc* texts[6] = {&sampler.WrapS, &sampler.WrapT, &sampler.WrapP,
				&sampler.MinFilter, &sampler.MagFilter, &sampler.MipFilter};
			static const c8* const names[6] = {"wrap_s", "wrap_t", "wrap_p", "minfilter", "magfilter", "mipfilter"};
			for (u32 i = 0; i < 6; ++i)
				if (!texts[i]->empty())
					line(5, element(names[i], *texts[i]));
			line(4, core::stringc("</") + type + ">");
		}
		else
		{
			const core::stringc value = !parameter.Value.empty() ? parameter.Value
				: core::stringc(parameter.Type < 15 ? TypeNames[parameter.Type].Default : "");
			line(4, element(type, value));
		}
		line(3, "</newparam>");
	}

	// Searches the working list by url and answers -1 when the url is absent. It compares the raw
	// url, before fileUrl adds a scheme.
	s32 findInclude(const core::stringc& url) const
	{
		for (u32 i = 0; i < Includes.size(); ++i)
			if (Includes[i].Url == url)
				return (s32)i;
		return -1;
	}

	// Copies the effect's own includes first, so a shader file already named there reuses its sid.
	// Each other shader file is written as an include before any technique, once per distinct file
	// across all techniques and passes.
	void profile()
	{
		line(3, OpenGL ? "<profile_GLSL>" : "<profile_CG>");
		Includes = Effect.Includes;
		for (u32 i = 0; i < Effect.Includes.size(); ++i)
			line(5, core::stringc("<include sid=") + quoted(Effect.Includes[i].Sid) + " url=" +
				quoted(fileUrl(Effect.Includes[i].Url)) + " />");
		for (u32 t = 0; t < Effect.Techniques.size(); ++t)
			for (u32 p = 0; p < Effect.Techniques[t].Passes.size(); ++p)
			{
				const SPass& pass = Effect.Techniques[t].Passes[p];
				for (u32 s = 0; s < pass.Shaders.size(); ++s)
				{
					const core::stringc& file = pass.Shaders[s].File;
					if (findInclude(file) >= 0)
						continue;
					SInclude include;
					// Generated counts across the whole document, so the second unmatched file
					// gets source_shader_1 even when it sits in another technique.
					include.Sid = core::stringc("source_shader_") + core::stringc(Generated++);
					include.Url = file;
					line(4, core::stringc("<include sid=") + quoted(include.Sid) + " url=" + quoted(fileUrl(file)) + " />");
					Includes.push_back(include);
				}
			}
		for (u32 t = 0; t < Effect.Techniques.size(); ++t)
			technique(Effect.Techniques[t]);
		line(3, OpenGL ? "</profile_GLSL>" : "</profile_CG>");
	}

	void technique(const STechnique& technique)
	{
		line(4, core::stringc("<technique sid=") + quoted(technique.Name) + ">");
		for (u32 i = 0; i < technique.Annotations.size(); ++i)
			annotation(5, technique.Annotations[i]);
		for (u32 i = 0; i < technique.Passes.size(); ++i)
			pass(5, technique.Passes[i]);
		line(4, "</technique>");
	}

	// A literal value wins over a parameter reference: a state with Value "true" writes
	// value="true" and ignores Param. Only an empty Value writes param.
	core::stringc stateAttributes(const SState& state)
	{
		core::stringc text = !state.Value.empty() ? core::stringc(" value=") + quoted(state.Value)
			: core::stringc(" param=") + quoted(state.Param);
		if (needsIndex(state))
			text += core::stringc(" index=\"") + core::stringc((u32)state.Index) + "\"";
		return text;
	}

	void states(u32 depth, const SPass& pass)
	{
		const core::array<SState>& list = pass.States;
		for (u32 i = 0; i < list.size(); ++i)
		{
			const SState& state = list[i];
			// Gathers a run of consecutive src and dest states into one blend_func element. The
			// inner loop leaves i one past the run, so the --i lets the outer ++i land on the
			// first state after it. Runs separated by other states give separate blend_func
			// elements.
			if (state.Name == BlendFuncSrc || state.Name == BlendFuncDest)
			{
				// The reader makes these two states from the children of one blend_func element.
				line(depth, "<blend_func>");
				for (; i < list.size() && (list[i].Name == BlendFuncSrc || list[i].Name == BlendFuncDest); ++i)
					line(depth + 1, core::stringc(list[i].Name == BlendFuncSrc ? "<src" : "<dest") +
						stateAttributes(list[i]) + " />");
				--i;
				line(depth, "</blend_func>");
				continue;
			}
			// Other state names become element names, so a name XML would refuse is logged and
			// dropped rather than written into the document.
			if (!isElementName(state.Name))
			{
				ryEngineLog(RY_LOG_WARN, "CRyEffectDefWriterCollada::writeEffectDef: state \"%s\" is no element name, not written",
					state.Name.c_str());
				continue;
			}
			line(depth, core::stringc("<") + state.Name + stateAttributes(state) + " />");
		}
	}

	// States and evaluate are written only when they are non-empty, but the program element is
	// always written, even for a pass with no shaders.
	void pass(u32 depth, const SPass& pass)
	{
		line(depth, core::stringc("<pass sid=") + quoted(pass.Name) + ">");
		for (u32 i = 0; i < pass.Annotations.size(); ++i)
			annotation(depth + 1, pass.Annotations[i]);
		if (!pass.States.empty())
		{
			line(depth + 1, "<states>");
			states(depth + 2, pass);
			line(depth + 1, "</states>");
		}
		line(depth + 1, "<program>");
		for (u32 i = 0; i < pass.Shaders.size(); ++i)
			shader(depth + 2, pass.Shaders[i]);
		line(depth + 1, "</program>");
		if (!pass.Evaluates.empty())
		{
			line(depth + 1, "<evaluate>");
			for (u32 i = 0; i < pass.Evaluates.size(); ++i)
				evaluate(depth + 2, pass.Evaluates[i]);
			line(depth + 1, "</evaluate>");
		}
		line(depth, "</pass>");
	}

	// The draw entry holds text, which is written escaped. Any other entry writes a param ref from
	// Value; failing that, an instance_image from Image; and nothing inside when both are empty.
	void evaluate(u32 depth, const SEvaluate& entry)
	{
		if (!isElementName(entry.Name))
		{
			ryEngineLog(RY_LOG_WARN, "CRyEffectDefWriterCollada::writeEffectDef: evaluate \"%s\" is no element name, not written",
				entry.Name.c_str());
			return;
		}
		core::stringc start = core::stringc("<") + entry.Name;
		if (entry.Index != 0)
			start += core::stringc(" index=\"") + core::stringc((u32)entry.Index) + "\"";
		line(depth, start + ">");
		if (entry.Name == "draw")
			line(depth + 1, escape(entry.Value, false));
		else if (entry.Value.empty())
		{
			if (!entry.Image.empty())
				line(depth + 1, core::stringc("<instance_image url=") + quoted(fileUrl(entry.Image)) + "/>");
		}
		else
			line(depth + 1, core::stringc("<param ref=") + quoted(entry.Value) + "/>");
		line(depth, core::stringc("</") + entry.Name + ">");
	}

	// The import refers to the include sid that profile() gave this shader file, with the raw file
	// name as the fallback. Each inline source is written escaped before it.
	void shader(u32 depth, const SShader& shader)
	{
		line(depth, core::stringc("<shader stage=\"") + stageName(shader.Stage) + "\">");
		line(depth + 1, core::stringc("<sources entry=") + quoted(shader.Entry) + ">");
		for (u32 i = 0; i < shader.Sources.size(); ++i)
			line(depth + 2, element("inline", shader.Sources[i]));
		const s32 include = findInclude(shader.File);
		line(depth + 2, core::stringc("<import ref=") + quoted(include >= 0 ? Includes[include].Sid : shader.File) + "/>");
		line(depth + 1, "</sources>");
		line(depth + 1, core::stringc("<compiler platform=\"PC\" target=\"") + targetName(shader.Target) + "\"/>");
		for (u32 i = 0; i < shader.Binds.size(); ++i)
		{
			line(depth + 1, core::stringc("<bind_uniform symbol=") + quoted(shader.Binds[i].Name) + " >");
			line(depth + 2, core::stringc("<param ref=") + quoted(shader.Binds[i].Value) + "/>");
			line(depth + 1, "</bind_uniform>");
		}
		line(depth, "</shader>");
	}

	io::IWriteFile* File;
	const SEffect& Effect;
	bool OpenGL;
	bool Ok;
	u32 Generated;
	core::array<SInclude> Includes;
};

} // namespace

// Takes names ending in .dae in any case; a name without a dot is refused.
bool CRyEffectDefWriterCollada::isAWritableFileExtension(const io::path& fileName) const
{
	const s32 dot = fileName.findLast('.');
	return dot >= 0 && ryEffectTextEqualsNoCase(fileName.c_str() + dot + 1, "dae");
}

bool CRyEffectDefWriterCollada::writeEffectDef(io::IWriteFile* file, IRyEffectDef* definition)
{
	// The dynamic_cast limits this writer to definitions that expose effect records; any other
	// IRyEffectDef implementation is logged and refused.
	const CRyEffectDef* records = dynamic_cast<const CRyEffectDef*>(definition);
	if (!file || !records)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyEffectDefWriterCollada::writeEffectDef: %s",
			file ? "the definition holds no effect records" : "no file to write");
		return false;
	}
	CDocument document(file, *records);
	if (!document.write())
	{
		ryEngineLog(RY_LOG_ERROR, "CRyEffectDefWriterCollada::writeEffectDef: writing %s failed, the file is incomplete",
			file->getFileName().c_str());
		return false;
	}
	return true;
}

IRyEffectDefWriter* ryCreateEffectDefWriterCollada()
{
	return new CRyEffectDefWriterCollada();
}
