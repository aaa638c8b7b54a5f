/*
 * Reads effect definitions that live in comment lines of shader source files between
 * "[RYNO_BEGIN]" and "[RYNO_END]" markers, and turns them into one effect with techniques,
 * parameters, states and shader bindings. The constructor opens the file and calls load, which
 * splits the text into lines once. It builds an unnamed default technique first, then builds one
 * more technique for each name listed in "techniques" config lines. Each build creates one pass
 * with a vertex and a pixel shader and a fresh preprocessor, then sends every definition line
 * through parseDefinitionLine to the config, texture or parameter handlers. Included files are
 * parsed recursively into the same technique. SBuild carries the shared per-load state, and every
 * error is written to one static buffer.
 */
#include "CRyEffectDefLoaderRyno.h"
#include "RyEffectPreprocessor.h"
#include "RyEffectRynoTables.h"
#include "RyLog.h"

#include <IFileSystem.h>
#include <IReadFile.h>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

using namespace irr;

namespace
{

// One buffer shared by all loads of this format; a definition's error text stays meaningful
// until the next load.
c8 RynoErrorBuffer[1024];

void setError(const c8* format, ...) RY_PRINTF_LIKE(1, 2);
// Formats into the shared buffer; vsnprintf cuts the text at 1023 characters and always ends it
// with a terminator.
void setError(const c8* format, ...)
{
	va_list args;
	va_start(args, format);
	vsnprintf(RynoErrorBuffer, sizeof(RynoErrorBuffer), format, args);
	va_end(args);
}

// The text is passed as a "%s" argument, so percent signs in preprocessor messages are not read as
// format directives.
void copyError(const core::stringc& text)
{
	snprintf(RynoErrorBuffer, sizeof(RynoErrorBuffer), "%s", text.c_str());
}

// An empty prefix always matches. A shorter text fails at its terminator because that byte differs
// from the prefix's next character. For example, "USE_FOG" starts with "USE_".
bool startsWith(const c8* text, const c8* prefix)
{
	while (*prefix)
		if (*text++ != *prefix++)
			return false;
	return true;
}

bool contains(const core::stringc& text, const c8* what)
{
	// stringc::find gives -1 when the text is absent, so any index of 0 or more means found.
	return text.find(what) >= 0;
}

//! Lines end at LF or CR; runs of line ends are skipped, so no line is empty.
void splitLines(const c8* text, core::array<core::stringc>& lines)
{
	const c8* p = text;
	while (*p)
	{
		while (*p == '\n' || *p == '\r')
			++p;
		const c8* begin = p;
		while (*p && *p != '\n' && *p != '\r')
			++p;
		// For example, "a\r\n\r\nb" gives "a" and "b". New lines are appended to whatever the
		// array already holds.
		if (p > begin)
			lines.push_back(core::stringc(begin, (u32)(p - begin)));
	}
}

// Only the ' ' character is trimmed; tabs stay part of the piece.
core::stringc stripSpaces(const c8* begin, const c8* end)
{
	while (begin < end && *begin == ' ')
		++begin;
	while (end > begin && end[-1] == ' ')
		--end;
	return core::stringc(begin, (u32)(end - begin));
}

//! Cuts at the separators into at most limit pieces; a separator at the very end adds no piece.
void splitParts(const c8* text, const c8* separators, u32 limit, core::array<core::stringc>& parts)
{
	const c8* begin = text;
	const c8* p = text;
	for (;; ++p)
	{
		// The *p test comes first because strchr would match the terminator of the separator list
		// itself.
		const bool atSeparator = *p && strchr(separators, *p);
		if (!*p || atSeparator)
		{
			// A separator at the very end adds no empty part.
			if (!*p && p == begin && p > text)
				break;
			// Once limit pieces are stored, later pieces are dropped rather than merged into the
			// last one. An empty text still yields one empty piece, and "a::b" with ":" yields
			// "a", "", "b".
			if (parts.size() < limit)
				parts.push_back(stripSpaces(begin, p));
			if (!*p)
				break;
			begin = p + 1;
		}
	}
}

//! Words separated by runs of the given characters; at most limit words.
void splitWords(const c8* text, const c8* separators, u32 limit, core::array<core::stringc>& words)
{
	const c8* p = text;
	// The limit is checked before each word, so a limit of 20 stops after the 20th word and
	// ignores the rest of the text.
	while (*p && words.size() < limit)
	{
		while (*p && strchr(separators, *p))
			++p;
		const c8* begin = p;
		while (*p && !strchr(separators, *p))
			++p;
		if (p > begin)
			words.push_back(core::stringc(begin, (u32)(p - begin)));
	}
}

// ORs the code of every table entry whose word matches any of the words, ignoring case. Unknown
// words add nothing and repeated words are harmless. count is the number of entries read from
// table.
u32 lookupFlags(const core::array<core::stringc>& words, const SRyEffectWordCode* table, u32 count)
{
	u32 bits = 0;
	for (u32 w = 0; w < words.size(); ++w)
		for (u32 i = 0; i < count; ++i)
			if (ryEffectEqualsNoCase(words[w], table[i].Word))
				bits |= table[i].Code;
	return bits;
}

SParameter annotation(const c8* name, const c8* value)
{
	SParameter a;
	a.Name = name;
	a.Value = value;
	return a;
}

// A binding names the parameter and uses the same name as its value.
SParameter bindOf(const core::stringc& name)
{
	SParameter bind;
	bind.Name = name;
	bind.Value = name;
	return bind;
}

SState stateOf(const c8* name, const core::stringc& value)
{
	SState state;
	state.Name = name;
	state.Value = value;
	return state;
}

// Exact, case-sensitive search over the effect-wide list. The first declaration of a name wins, so
// the same name on a later line or in a later technique adds no second parameter.
bool hasParameter(const SEffect& effect, const core::stringc& name)
{
	for (u32 i = 0; i < effect.Parameters.size(); ++i)
		if (effect.Parameters[i].Name == name)
			return true;
	return false;
}

bool isAsciiLetter(c8 c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// "Surface_" followed by a known surface channel becomes "LW_" plus the channel table's spelling.
// Otherwise the alias table is searched ignoring case; an alias with a null Semantic, or no match
// at all, returns the written text unchanged.
core::stringc parameterSemantic(const core::stringc& written)
{
	if (startsWith(written.c_str(), "Surface_"))
	{
		// 8 is the length of "Surface_", so the channel lookup sees only the rest of the name.
		const s32 channel = ryEffectFindSurfaceChannel(written.c_str() + 8);
		if (channel >= 0)
			return core::stringc("LW_") + RY_SURFACE_CHANNELS[channel];
	}
	for (u32 i = 0; i < sizeof(RY_EFFECT_SEMANTIC_ALIASES) / sizeof(RY_EFFECT_SEMANTIC_ALIASES[0]); ++i)
		if (ryEffectEqualsNoCase(written, RY_EFFECT_SEMANTIC_ALIASES[i].Written))
			return RY_EFFECT_SEMANTIC_ALIASES[i].Semantic ? core::stringc(RY_EFFECT_SEMANTIC_ALIASES[i].Semantic) : written;
	return written;
}

} // namespace

// Per-load state passed by reference through every parse call, so includes and nested lines write
// into the technique currently being built.
struct CRyEffectDefRyno::SBuild
{
	io::IFileSystem* FileSystem; // not held
	const core::array<io::path>* IncludeFolders; // not owned
	// Set only while buildTechniques runs, and cleared once that build finishes.
	SRyEffectPreprocessor* Preprocessor;
	// The caller's macros with any "USE_" prefix stripped, plus the current technique's symbols.
	// "//RYNO_PP" conditions are checked against this list.
	core::array<core::stringc> MacroNames;
	// True only while the default technique is built. cflag annotations are effect-wide and are
	// stored only then, so later builds do not repeat them.
	bool FirstPass;
	// Index in Effect.Techniques that the lines being parsed write into.
	u32 Technique;
	//! Absolute paths of the files being parsed, outermost first: a repeat is a cycle.
	core::array<io::path> OpenFiles;
	//! Include files read so far in this load, by the name as written: every technique parses
	//! the file again, and a file may include the same file many times.
	struct SIncludeText
	{
		io::path Absolute;
		core::array<core::stringc> Lines;
	};
	std::map<std::string, SIncludeText> Includes;
};

CRyFileReadCallBack::CRyFileReadCallBack(io::IReadFile* file) : File(file)
{
	// The callback holds its own reference, so the constructor can drop its reference right after
	// creating it.
	File->grab();
}

CRyFileReadCallBack::~CRyFileReadCallBack()
{
	File->drop();
}

int CRyFileReadCallBack::read(void* buffer, int sizeToRead)
{
	// A zero or negative request reads nothing and returns 0. Otherwise the return value is the
	// file's own count of bytes read.
	return sizeToRead > 0 ? File->read(buffer, (u32)sizeToRead) : 0;
}

long CRyFileReadCallBack::getSize() const
{
	return File->getSize();
}

CRyEffectDefRyno::CRyEffectDefRyno(io::IFileSystem* fileSystem, const c8* fileName, const SRyEffectMacro* macros,
	bool openGL, const core::array<io::path>& includeFolders, const c8** errorText)
	: CRyEffectDef(fileSystem, fileName ? fileName : "", openGL, errorText)
{
	// A null errorText is redirected to a local, so every later write can be done the same way.
	const c8* dummy = 0;
	if (!errorText)
		errorText = &dummy;
	*errorText = "Error";
	// A null file system or file name is treated like a file that cannot be opened.
	io::IReadFile* file = fileSystem && fileName ? fileSystem->createAndOpenFile(fileName) : 0;
	if (!file)
	{
		*errorText = "Cannot open file";
		return;
	}
	SBuild build;
	build.FileSystem = fileSystem;
	build.IncludeFolders = &includeFolders;
	build.Preprocessor = 0;
	build.FirstPass = true;
	build.Technique = 0;
	// The definition file itself is entry 0. findInclude looks up every include beside it, and the
	// cycle check in readInclude also compares against it.
	build.OpenFiles.push_back(FileName);
	CRyFileReadCallBack* callback = new CRyFileReadCallBack(file);
	// The callback's reference keeps the file open; this releases the constructor's own reference.
	file->drop();
	const bool loaded = load(*callback, build, macros);
	// Deleting the callback drops the last reference taken here, once load is done with the file.
	delete callback;
	*errorText = loaded ? 0 : (RynoErrorBuffer[0] ? RynoErrorBuffer : "Error");
}

bool CRyEffectDefRyno::load(CRyFileReadCallBack& file, SBuild& build, const SRyEffectMacro* macros)
{
	// Cleared first, so an empty file fails with an empty buffer and the constructor reports plain
	// "Error".
	RynoErrorBuffer[0] = 0;
	const long size = file.getSize();
	if (size < 1)
		return false;
	if (size > RY_EFFECT_MAX_FILE_SIZE)
	{
		setError("effect file is larger than %ld bytes", RY_EFFECT_MAX_FILE_SIZE);
		return false;
	}
	core::array<c8> text;
	// One byte more than the file, for the terminator.
	text.set_used((u32)size + 1);
	const int got = file.read(text.pointer(), (int)size);
	// The terminator goes after the bytes actually read; a failed or empty read leaves an empty
	// text.
	text[got > 0 ? (u32)got : 0] = 0;

	core::array<core::stringc> lines;
	splitLines(text.pointer(), lines);

	core::array<core::stringc> macroNames;
	// The macro list ends at the first entry with a null Name. For example, "USE_FOG" is kept as
	// "FOG", the form that "//RYNO_PP:D:FOG:" tests.
	for (const SRyEffectMacro* m = macros; m && m->Name; ++m)
		macroNames.push_back(startsWith(m->Name, "USE_") ? core::stringc(m->Name + 4) : core::stringc(m->Name));

	// The first pass builds the unnamed default technique. It gathers effect-wide data and the
	// "techniques" lists that name the other builds.
	if (!buildTechniques(lines, "", macroNames, true, build))
		return false;

	core::stringc joined;
	// Techniques[0] exists here because buildTechniques pushes its technique before parsing.
	const STechnique& first = Effect.Techniques[0];
	// Every "techniques" annotation is concatenated. For example, config lines "a b" and "c" give
	// the names a, b and c.
	for (u32 i = 0; i < first.Annotations.size(); ++i)
		if (ryEffectEqualsNoCase(first.Annotations[i].Name, "techniques"))
			joined += first.Annotations[i].Value + " ";
	core::array<core::stringc> names;
	splitWords(joined.c_str(), " ", 0xffffffff, names);
	// The default technique counts too. With a limit of 8, seven names give eight techniques and
	// pass, while eight names fail and are reported as 9.
	if (names.size() >= RY_EFFECT_MAX_TECHNIQUES)
	{
		setError("effect definition names %u techniques, more than %u", names.size() + 1, RY_EFFECT_MAX_TECHNIQUES);
		return false;
	}
	// Every name is a technique of its own, repeats included. A build depends only on the name
	// (the effect-wide parameters it meets change nothing in the technique), so a repeated name
	// takes a copy of its first build instead of parsing the whole file once more.
	std::map<std::string, u32> builtAt;
	// Techniques are deep records: make room once instead of copying them on every growth.
	Effect.Techniques.reallocate(Effect.Techniques.size() + names.size());
	for (u32 i = 0; i < names.size(); ++i)
	{
		// Names are keyed by exact spelling, so "Glow" and "glow" are built separately.
		const std::map<std::string, u32>::const_iterator earlier = builtAt.find(names[i].c_str());
		if (earlier != builtAt.end())
		{
			// Copied into a local first, so the value appended is not a reference into the array
			// that is growing.
			const STechnique copy = Effect.Techniques[earlier->second];
			Effect.Techniques.push_back(copy);
			continue;
		}
		if (!buildTechniques(lines, names[i], macroNames, false, build))
			return false;
		// buildTechniques appends exactly one technique, so the last index is the one just built.
		builtAt[names[i].c_str()] = Effect.Techniques.size() - 1;
	}
	return true;
}

// Builds a single technique, despite the name. Its one pass holds the vertex shader at Shaders[0]
// and the pixel shader at Shaders[1], with the entries vs_main and ps_main and 3.0 targets. The
// other parse methods rely on these two indices.
bool CRyEffectDefRyno::buildTechniques(const core::array<core::stringc>& lines, const core::stringc& name,
	const core::array<core::stringc>& macroNames, bool firstPass, SBuild& build)
{
	STechnique technique;
	technique.Name = name;
	SPass pass;
	SShader vertex;
	vertex.Stage = ERY_STAGE_VERTEX;
	vertex.Entry = "vs_main";
	vertex.File = FileName;
	vertex.Target = ERY_TARGET_VS_3_0;
	SShader pixel;
	pixel.Stage = ERY_STAGE_FRAGMENT;
	pixel.Entry = "ps_main";
	pixel.File = FileName;
	pixel.Target = ERY_TARGET_PS_3_0;

	// Reset to the caller's set on each build, so the symbols of an earlier technique do not leak
	// into this one.
	build.MacroNames = macroNames;
	// A name other than "" or "default" adds TECH_NDFLT and TECH_ plus the name with ASCII
	// lowercase raised. For example, "shadow" gives TECH_SHADOW for the conditions and
	// preprocessor, and "#define USE_TECH_SHADOW" in both shader sources.
	if (!name.empty() && name != "default")
	{
		build.MacroNames.push_back("TECH_NDFLT");
		vertex.Sources.push_back("#define USE_TECH_NDFLT");
		pixel.Sources.push_back("#define USE_TECH_NDFLT");
		core::stringc symbol = core::stringc("TECH_") + name;
		for (u32 i = 0; i < symbol.size(); ++i)
			if (symbol[i] >= 'a' && symbol[i] <= 'z')
				symbol[i] = symbol[i] - 'a' + 'A';
		build.MacroNames.push_back(symbol);
		vertex.Sources.push_back(core::stringc("#define USE_") + symbol);
		pixel.Sources.push_back(core::stringc("#define USE_") + symbol);
	}
	pass.Shaders.push_back(vertex);
	pass.Shaders.push_back(pixel);
	technique.Passes.push_back(pass);
	// Pushed before parsing, so the handlers reach it through build.Technique. It stays in the
	// list even when parsing then fails.
	Effect.Techniques.push_back(technique);

	// Generic message set before parsing; specific failures overwrite it.
	setError("Unknown error in Ryno shader");
	build.FirstPass = firstPass;
	build.Technique = Effect.Techniques.size() - 1;
	build.Preprocessor = ryCreateEffectPreprocessor();
	// Each macro is defined as a preprocessor symbol, so directive lines see the same set that
	// RYNO_PP conditions test.
	for (u32 i = 0; i < build.MacroNames.size(); ++i)
		ryDefineEffectSymbol(build.Preprocessor, build.MacroNames[i].c_str());

	const bool parsed = parseDefinitionBlock(lines, build);
	core::stringc finish;
	// The preprocessor is finished even after a parse failure. Its report only counts as an error
	// when parsing succeeded, so the first error is the one kept.
	ryFinishEffectPreprocessor(build.Preprocessor, finish);
	// Cleared so that no later call reaches the finished preprocessor.
	build.Preprocessor = 0;
	if (!parsed)
		return false;
	if (!finish.empty())
	{
		copyError(finish);
		return false;
	}
	return true;
}

// Lines up to and including the first one containing [RYNO_BEGIN] are skipped, and the first line
// containing [RYNO_END] stops parsing. With no BEGIN nothing is parsed and the call succeeds; with
// no END parsing runs to the end of the lines. Includes go through here too, so an included file
// needs its own BEGIN marker. The texture counter starts at 0 in each block and in each technique.
bool CRyEffectDefRyno::parseDefinitionBlock(const core::array<core::stringc>& lines, SBuild& build)
{
	u32 textureCounter = 0;
	bool begun = false;
	for (u32 i = 0; i < lines.size(); ++i)
	{
		if (!begun)
		{
			begun = contains(lines[i], "[RYNO_BEGIN]");
			continue;
		}
		if (contains(lines[i], "[RYNO_END]"))
			return true;
		if (!parseDefinitionLine(lines[i], build, textureCounter))
			return false;
	}
	return true;
}

bool CRyEffectDefRyno::parseDefinitionLine(const core::stringc& line, SBuild& build, u32& textureCounter)
{
	// Condition prefixes: a failed or malformed one makes the whole line read from its start,
	// where "RYNO_PP" is no keyword, so nothing is stored.
	const c8* p = line.c_str();
	while (startsWith(p, "//RYNO_PP:"))
	{
		// 10 is the length of "//RYNO_PP:".
		const c8* q = p + 10;
		const c8* colon = (q[0] == 'D' || q[0] == 'U') && q[1] == ':' ? strchr(q + 2, ':') : 0;
		if (!colon)
		{
			p = line.c_str();
			break;
		}
		const core::stringc macro(q + 2, (u32)(colon - (q + 2)));
		bool set = false;
		for (u32 i = 0; i < build.MacroNames.size() && !set; ++i)
			set = build.MacroNames[i] == macro;
		// A D condition fails when the macro is unset, and a U condition fails when it is set.
		if (set != (q[0] == 'D'))
		{
			p = line.c_str();
			break;
		}
		p = colon + 1;
	}
	// After the prefixes, only lines starting with "//" can carry definitions; every other line is
	// skipped successfully.
	if (!startsWith(p, "//"))
		return true;
	p += 2;
	while (*p == ' ' || *p == '\t')
		++p;
	// The first character after the spaces must be '#' or lie in the ASCII range '0' to 'z';
	// otherwise the line is ignored.
	if (!(*p == '#' || (*p >= '0' && *p <= 'z')))
		return true;

	core::stringc includeName, ppError;
	const c8* kept = ryPreprocessEffectLine(build.Preprocessor, p, includeName, ppError);
	if (!ppError.empty())
	{
		copyError(ppError);
		return false;
	}
	// The include is parsed at this point, into the same technique, before anything else on the
	// line.
	if (!includeName.empty())
	{
		if (!readInclude(includeName, build))
			return false;
	}
	// A null or '#'-led remainder means the preprocessor consumed the line.
	if (!kept || *kept == '#')
		return true;

	// The key must be followed by a space, and leading spaces of the text are dropped. A later
	// line with the same key overwrites an earlier one, and every technique build writes these
	// fields again.
	static const c8* const textKeys[3] = {"title", "subject", "comments"};
	core::stringc* textFields[3] = {&Effect.Title, &Effect.Subject, &Effect.Comments};
	for (u32 k = 0; k < 3; ++k)
	{
		const size_t n = strlen(textKeys[k]);
		if (startsWith(kept, textKeys[k]) && kept[n] == ' ')
		{
			const c8* text = kept + n;
			while (*text == ' ')
				++text;
			*textFields[k] = text;
			return true;
		}
	}
	// For example, "cflag FOG" stores an effect annotation with the value "USE_FOG", but only
	// during the first pass.
	if (startsWith(kept, "cflag") && kept[5] == ' ')
	{
		if (build.FirstPass)
		{
			const c8* text = kept + 5;
			while (*text == ' ')
				++text;
			Effect.Annotations.push_back(annotation("cflag", (core::stringc("USE_") + text).c_str()));
		}
		return true;
	}
	return parseStructuredLine(kept, build, textureCounter);
}

bool CRyEffectDefRyno::parseStructuredLine(const c8* body, SBuild& build, u32& textureCounter)
{
	core::array<core::stringc> parts;
	// The line is cut at ':' and ';' into up to 32 parts. The first part is then split into up to
	// 20 tokens at spaces, tabs, slashes and line ends.
	splitParts(body, ":;", 32, parts);
	if (parts.empty())
		return true;
	core::array<core::stringc> tokens;
	splitWords(parts[0].c_str(), " \t/\r\n", 20, tokens);
	if (tokens.empty())
		return true;
	// The number of parts after the first one.
	const s32 options = (s32)parts.size() - 1;
	SPass& pass = Effect.Techniques[build.Technique].Passes[0];

	// For example, "function vertexMain : myVS" sets the vertex entry to "myVS". An unknown second
	// token is accepted and changes nothing.
	if (ryEffectEqualsNoCase(tokens[0], "function"))
	{
		if (tokens.size() < 2)
		{
			setError("entry point has %d tokens0 less than 2", (int)tokens.size());
			return false;
		}
		if (options < 1)
		{
			setError("entry point has %d tokens less than 1", (int)options);
			return false;
		}
		if (ryEffectEqualsNoCase(tokens[1], "vertexMain"))
			pass.Shaders[0].Entry = parts[1];
		else if (ryEffectEqualsNoCase(tokens[1], "pixelMain"))
			pass.Shaders[1].Entry = parts[1];
		return true;
	}
	if (ryEffectEqualsNoCase(tokens[0], "config"))
	{
		if (tokens.size() < 2)
		{
			setError("config has %d tokens0 less than 2", (int)tokens.size());
			return false;
		}
		parseConfigLine(tokens, parts, build);
		return true;
	}
	if (ryEffectEqualsNoCase(tokens[0], "texture"))
	{
		parseTextureLine(tokens, parts, build, textureCounter);
		return true;
	}
	// Any other first token is treated as a parameter type; an unknown type is ignored there.
	return parseParameterLine(tokens, parts, build);
}

void CRyEffectDefRyno::parseConfigLine(const core::array<core::stringc>& tokens,
	const core::array<core::stringc>& parts, SBuild& build)
{
	STechnique& technique = Effect.Techniques[build.Technique];
	SPass& pass = technique.Passes[0];
	const core::stringc& key = tokens[1];
	const bool hasOption = parts.size() > 1;
	const core::stringc option = hasOption ? parts[1] : core::stringc();

	// tangents and point_size_enable need no option. Every other key is ignored when it has no
	// option.
	if (ryEffectEqualsNoCase(key, "tangents"))
		technique.Annotations.push_back(annotation("tangents", "true"));
	else if (ryEffectEqualsNoCase(key, "point_size_enable"))
		pass.States.push_back(stateOf("point_size_enable", "true"));
	else if (!hasOption)
		return;
	else if (ryEffectEqualsNoCase(key, "baseMaterial"))
		pass.Annotations.push_back(annotation("baseMaterial", option.c_str()));
	else if (ryEffectEqualsNoCase(key, "render"))
		technique.Annotations.push_back(annotation("render", option.c_str()));
	else if (ryEffectEqualsNoCase(key, "rendertarget"))
		technique.Annotations.push_back(annotation("rendertarget", option.c_str()));
	else if (ryEffectEqualsNoCase(key, "depth_test_enable"))
		pass.States.push_back(stateOf("depth_test_enable", option));
	else if (ryEffectEqualsNoCase(key, "depth_mask"))
		pass.States.push_back(stateOf("depth_mask", option));
	else if (ryEffectEqualsNoCase(key, "depth_func"))
		pass.States.push_back(stateOf("depth_func", option));
	else if (ryEffectEqualsNoCase(key, "techniques"))
	{
		core::array<core::stringc> words;
		// The list is normalised to single spaces, at most 20 words; load splits it again. For
		// example, "shadow   glow" is stored as "shadow glow".
		splitWords(option.c_str(), " \t\r\n", 20, words);
		core::stringc joined;
		for (u32 i = 0; i < words.size(); ++i)
		{
			if (i)
				joined += " ";
			joined += words[i];
		}
		technique.Annotations.push_back(annotation("techniques", joined.c_str()));
	}
}

bool CRyEffectDefRyno::parseParameterLine(const core::array<core::stringc>& tokens,
	const core::array<core::stringc>& parts, SBuild& build)
{
	u32 type = 0;
	// The first table entry matching tokens[0], ignoring case, gives the type. No match leaves 0,
	// and the whole line is ignored successfully.
	for (u32 i = 0; i < sizeof(RY_EFFECT_PARAMETER_TYPES) / sizeof(RY_EFFECT_PARAMETER_TYPES[0]) && !type; ++i)
		if (ryEffectEqualsNoCase(tokens[0], RY_EFFECT_PARAMETER_TYPES[i].Word))
			type = RY_EFFECT_PARAMETER_TYPES[i].Code;
	if (!type)
		return true;
	if (tokens.size() < 2)
	{
		setError("param line has %d tokens0 less than 2", (int)tokens.size());
		return false;
	}
	if (parts.size() < 2)
	{
		setError("param line has %d tokens less than 1", (int)parts.size() - 1);
		return false;
	}

	SParameter parameter;
	parameter.Name = tokens[1];
	parameter.Type = type;
	const core::stringc& option = parts[1];
	const core::stringc semantic = parameterSemantic(option);
	// The option is a semantic when the alias mapping changed it or it starts with an ASCII
	// letter. Otherwise it holds default values: for example, "1, 0.5,0" becomes "1  0.5  0  ".
	if (semantic != option || (option.size() && isAsciiLetter(option[0])))
		parameter.Semantic = semantic;
	else
	{
		core::array<core::stringc> values;
		splitParts(option.c_str(), ",", 32, values);
		for (u32 i = 0; i < values.size(); ++i)
			parameter.Value += values[i] + "  ";
	}

	u32 flags = 0;
	if (parts.size() > 2)
	{
		core::array<core::stringc> words;
		splitWords(parts[2].c_str(), " \t\r\n", 20, words);
		// The third part holds flag words, looked up in the parameter flag table of 8 entries.
		flags = lookupFlags(words, RY_EFFECT_PARAMETER_FLAGS, 8);
	}
	// Color takes priority over Percent; the divider and instance-count flags combine freely.
	if (flags & ERY_PFLAG_COLOR)
		parameter.Annotations.push_back(annotation("UIWidget", "Color"));
	else if (flags & ERY_PFLAG_PERCENT)
		parameter.Annotations.push_back(annotation("UIWidget", "Percent"));
	if (flags & ERY_PFLAG_DIVIDER)
		parameter.Annotations.push_back(annotation("UIDivider", "before"));
	if (flags & ERY_PFLAG_DIVAFTER)
		parameter.Annotations.push_back(annotation("UIDivider", "after"));
	if (flags & ERY_PFLAG_INSTANCECOUNT)
		parameter.Annotations.push_back(annotation("InstanceCount", ""));

	if (!hasParameter(Effect, parameter.Name))
		Effect.Parameters.push_back(parameter);

	SPass& pass = Effect.Techniques[build.Technique].Passes[0];
	const SParameter bind = bindOf(parameter.Name);
	// The stage flags are checked in the order pixel, vertex, both. A parameter with none of them
	// binds to the vertex shader.
	if (flags & ERY_PFLAG_PIXEL)
		pass.Shaders[1].Binds.push_back(bind);
	else if (flags & ERY_PFLAG_VERTEX)
		pass.Shaders[0].Binds.push_back(bind);
	else if (flags & ERY_PFLAG_BOTH)
	{
		pass.Shaders[0].Binds.push_back(bind);
		pass.Shaders[1].Binds.push_back(bind);
	}
	else
		pass.Shaders[0].Binds.push_back(bind);
	return true;
}

void CRyEffectDefRyno::parseTextureLine(const core::array<core::stringc>& tokens,
	const core::array<core::stringc>& parts, SBuild& build, u32& textureCounter)
{
	STechnique& technique = Effect.Techniques[build.Technique];
	SPass& pass = technique.Passes[0];

	// A slot outside the material's layers is kept: the effect builder refuses it with its own
	// message, so the line itself never fails.
	s32 slot = -1;
	core::stringc name;
	// A texture with no name token takes the next counter slot; an explicit slot does not advance
	// the counter.
	if (tokens.size() < 2)
		slot = (s32)core::min_(textureCounter++, (u32)0x7FFFFFFF);
	else
	{
		bool digits = true;
		// A second token made only of digits is an explicit slot; any other character makes it a
		// named texture. splitWords never yields an empty word.
		for (u32 i = 0; i < tokens[1].size() && digits; ++i)
			digits = tokens[1][i] >= '0' && tokens[1][i] <= '9';
		if (digits)
		{
			// Saturate: a slot past the largest state index is as illegal as the largest.
			s64 value = 0;
			// For example, "99999999999" stops at 2147483647.
			for (u32 i = 0; i < tokens[1].size(); ++i)
				value = core::min_(value * 10 + (tokens[1][i] - '0'), (s64)0x7FFFFFFF);
			slot = (s32)value;
		}
		else
			name = tokens[1];
	}

	u32 flags = 0;
	if (parts.size() > 2)
	{
		core::array<core::stringc> words;
		splitWords(parts[2].c_str(), " \t\r\n", 20, words);
		flags = lookupFlags(words, RY_EFFECT_TEXTURE_FLAGS, 20);
	}

	SParameter parameter;
	// An unnamed texture gets a generated name, for example "Tex__0" in the default technique or
	// "Tex_glow_2" for slot 2 of technique "glow".
	parameter.Name = name.empty() ? core::stringc("Tex_") + technique.Name + "_" + core::stringc(slot) : name;
	const c8* kind = "texture2D";
	parameter.Type = ERY_PARAM_SAMPLER2D;
	// Cube takes priority over 3D; without either flag the texture is 2D.
	if (flags & ERY_TFLAG_CUBE)
	{
		kind = "textureCUBE";
		parameter.Type = ERY_PARAM_SAMPLERCUBE;
	}
	else if (flags & ERY_TFLAG_3D)
	{
		kind = "texture3D";
		parameter.Type = ERY_PARAM_SAMPLER3D;
	}
	parameter.Sampler.push_back(SSampler());
	SSampler& sampler = parameter.Sampler[0];

	if (parts.size() > 1)
	{
		const core::stringc& option = parts[1];
		const SRyEffectAlias* channel = 0;
		for (u32 i = 0; i < sizeof(RY_EFFECT_TEXTURE_CHANNELS) / sizeof(RY_EFFECT_TEXTURE_CHANNELS[0]) && !channel; ++i)
			if (ryEffectEqualsNoCase(option, RY_EFFECT_TEXTURE_CHANNELS[i].Written))
				channel = &RY_EFFECT_TEXTURE_CHANNELS[i];
		// With the preset flag the option is used verbatim as the semantic. Otherwise a known
		// channel word becomes "LW_Tex_" plus the channel, and any other text is taken as the
		// image.
		if (flags & ERY_TFLAG_PRESET)
			parameter.Semantic = option;
		else if (channel)
			parameter.Semantic = core::stringc("LW_Tex_") + channel->Semantic;
		else
			sampler.Image = option;
	}

	// Wrap flags are applied in this order and later ones win. For example, REPEAT with
	// CLAMP_TO_BORDER clamps to border on all three axes, while CLAMP_V alone repeats on S and P
	// and clamps T.
	if (flags & ERY_TFLAG_REPEAT)
		sampler.WrapS = sampler.WrapT = sampler.WrapP = "REPEAT";
	if (flags & ERY_TFLAG_CLAMP)
		sampler.WrapS = sampler.WrapT = sampler.WrapP = "CLAMP";
	if (flags & ERY_TFLAG_CLAMP_TO_EDGE)
		sampler.WrapS = sampler.WrapT = sampler.WrapP = "CLAMP_TO_EDGE";
	if (flags & ERY_TFLAG_CLAMP_V)
	{
		sampler.WrapS = sampler.WrapP = "REPEAT";
		sampler.WrapT = "CLAMP";
	}
	if (flags & ERY_TFLAG_CLAMP_TO_EDGE_V)
	{
		sampler.WrapS = sampler.WrapP = "REPEAT";
		sampler.WrapT = "CLAMP_TO_EDGE";
	}
	if (flags & ERY_TFLAG_CLAMP_TO_BORDER)
		sampler.WrapS = sampler.WrapT = sampler.WrapP = "CLAMP_TO_BORDER";
	if (flags & ERY_TFLAG_NOMIPMAP)
		sampler.MipFilter = "NONE";
	// Trilinear is applied after point filtering, so it overrides the min and mag filters when
	// both are given.
	if (flags & ERY_TFLAG_FILTERPOINT)
		sampler.MinFilter = sampler.MagFilter = "NEAREST";
	if (flags & ERY_TFLAG_TRILINEAR)
		sampler.MipFilter = sampler.MinFilter = sampler.MagFilter = "LINEAR";
	if (flags & ERY_TFLAG_R32F)
		parameter.Annotations.push_back(annotation("format", "r32f"));
	// When both SRGB and LINEAR are given, both annotations are stored, true first.
	if (flags & ERY_TFLAG_SRGB)
		parameter.Annotations.push_back(annotation("SRGB", "true"));
	if (flags & ERY_TFLAG_LINEAR)
		parameter.Annotations.push_back(annotation("SRGB", "false"));
	if (flags & ERY_TFLAG_IMAGE)
		parameter.Annotations.push_back(annotation("UIWidget", "Image"));
	if (flags & ERY_TFLAG_IMAGEREF)
		parameter.Annotations.push_back(annotation("UIWidget", "ImageRef"));
	if (flags & ERY_TFLAG_DIVIDER)
		parameter.Annotations.push_back(annotation("UIDivider", "before"));
	if (flags & ERY_TFLAG_DIVAFTER)
		parameter.Annotations.push_back(annotation("UIDivider", "after"));

	if (!hasParameter(Effect, parameter.Name))
		Effect.Parameters.push_back(parameter);

	// A named texture is bound to the pixel shader, or to the vertex shader with the vertex flag.
	// An unnamed one becomes a pass state carrying its kind, generated name and slot.
	if (!name.empty())
		pass.Shaders[(flags & ERY_TFLAG_VERTEX) ? 0 : 1].Binds.push_back(bindOf(name));
	else
	{
		SState state;
		state.Name = kind;
		state.Param = parameter.Name;
		state.Index = slot;
		pass.States.push_back(state);
	}
}

bool CRyEffectDefRyno::readInclude(const core::stringc& rawName, SBuild& build)
{
	// Content written on Windows separates folders with '\'.
	core::stringc name = rawName;
	name.replace('\\', '/');
	// The name is empty only when it was written empty.
	if (name.empty())
	{
		setError("failed to load effect definition include '%s'", rawName.c_str());
		return false;
	}
	// Cached by the normalised name as written. The first use reads the file; repeated includes
	// and later techniques reuse the stored lines.
	std::map<std::string, SBuild::SIncludeText>::iterator known = build.Includes.find(name.c_str());
	if (known == build.Includes.end())
	{
		SBuild::SIncludeText include;
		if (!findInclude(name, rawName, build, include.Absolute, include.Lines))
			return false;
		known = build.Includes.insert(std::make_pair(std::string(name.c_str()), include)).first;
	}
	const io::path& absolute = known->second.Absolute;
	// Finding the file among those being parsed means it includes itself, directly or through
	// other files.
	for (u32 i = 0; i < build.OpenFiles.size(); ++i)
		if (build.OpenFiles[i] == absolute)
		{
			setError("effect definition include '%s' includes itself", rawName.c_str());
			return false;
		}
	// The count includes the definition file itself.
	if (build.OpenFiles.size() > RY_EFFECT_MAX_INCLUDE_DEPTH)
	{
		setError("effect definition include '%s' nested deeper than %u files", rawName.c_str(),
			RY_EFFECT_MAX_INCLUDE_DEPTH);
		return false;
	}

	// Pushed for the nested parse and popped after it, so sibling includes do not see each other
	// as cycles.
	build.OpenFiles.push_back(absolute);
	// Parsed with the same technique, preprocessor and macros; parseDefinitionBlock gives it its
	// own texture counter.
	const bool parsed = parseDefinitionBlock(known->second.Lines, build);
	build.OpenFiles.erase(build.OpenFiles.size() - 1);
	return parsed;
}

bool CRyEffectDefRyno::findInclude(const core::stringc& name, const core::stringc& rawName, SBuild& build,
	io::path& absolute, core::array<core::stringc>& lines)
{
	io::IFileSystem* fs = build.FileSystem;
	// Nested includes, too, are looked up beside the definition file itself.
	io::path candidate = fs->getFileDir(build.OpenFiles[0]) + "/" + name;
	if (!fs->existFile(candidate))
	{
		for (u32 i = 0; i < build.IncludeFolders->size(); ++i)
		{
			candidate = (*build.IncludeFolders)[i] + "/" + name;
			if (fs->existFile(candidate))
				break;
		}
	}
	// When no candidate exists, the last path tried is kept, and opening it fails below with the
	// load error.
	absolute = fs->getAbsolutePath(candidate);
	io::IReadFile* file = fs->createAndOpenFile(candidate);
	const long size = file ? file->getSize() : 0;
	// An empty or oversized include fails with the same message as one that cannot be opened.
	if (size < 1 || size > RY_EFFECT_MAX_FILE_SIZE)
	{
		if (file)
			file->drop();
		setError("failed to load effect definition include '%s'", rawName.c_str());
		return false;
	}
	core::array<c8> text;
	text.set_used((u32)size + 1);
	const s32 got = file->read(text.pointer(), (u32)size);
	file->drop();
	// The terminator goes after the bytes actually read.
	text[got > 0 ? (u32)got : 0] = 0;
	splitLines(text.pointer(), lines);
	return true;
}

bool CRyEffectDefLoaderRyno::isALoadableFileExtension(const io::path& fileName) const
{
	// Only the text after the last '.' counts, ignoring case. For example, "a.FX" loads, while
	// "a.fx.bak" and a name without a dot do not.
	const s32 dot = fileName.findLast('.');
	if (dot < 0)
		return false;
	const c8* extension = fileName.c_str() + dot + 1;
	return ryEffectTextEqualsNoCase(extension, "hlsl") || ryEffectTextEqualsNoCase(extension, "fx") ||
		ryEffectTextEqualsNoCase(extension, "osl");
}

IRyEffectDef* CRyEffectDefLoaderRyno::loadEffectDef(io::IFileSystem* fileSystem, const c8* fileName,
	const SRyEffectMacro* macros, bool openGL, const core::array<io::path>& includeFolders, const c8** errorText)
{
	// An object is returned even when loading fails; the failure is reported through errorText.
	return new CRyEffectDefRyno(fileSystem, fileName, macros, openGL, includeFolders, errorText);
}

IRyEffectDefLoader* ryCreateEffectDefLoaderRyno()
{
	return new CRyEffectDefLoaderRyno();
}
