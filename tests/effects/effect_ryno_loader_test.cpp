// The engine's own effect text: a fixture with includes, techniques and every line kind, and
// the refusals of bad input.
#include "EffectTestSupport.h"
#include "CRyEffectDefLoaderRyno.h"

using namespace irr;

namespace
{

class RynoLoaderTest : public EffectTest
{
protected:
	void SetUp() override
	{
		EffectTest::SetUp();
		// A new loader for each test; TearDown drops it after the last loaded definition.
		Loader = ryCreateEffectDefLoaderRyno();
	}

	void TearDown() override
	{
		if (Def)
			Def->drop();
		Loader->drop();
		EffectTest::TearDown();
	}

	//! Loads a file; Error keeps a copy of the error text (null on success).
	const CRyEffectDef* load(const std::string& file, const SRyEffectMacro* macros = nullptr)
	{
		// Each load releases the previous definition, so a pointer returned by an earlier load
		// must not be used after the next one.
		if (Def)
			Def->drop();
		// The error pointer starts out non-null, so a success counts only if the loader writes
		// null into it; otherwise Failed stays true.
		const c8* error = "unset";
		Def = Loader->loadEffectDef(FileSystem, file.c_str(), macros, false, IncludeFolders, &error);
		Error = error ? error : "";
		Failed = error != nullptr;
		// Null when nothing was loaded or the result is not a CRyEffectDef.
		return dynamic_cast<const CRyEffectDef*>(Def);
	}

	IRyEffectDefLoader* Loader = nullptr;
	IRyEffectDef* Def = nullptr;
	core::array<io::path> IncludeFolders;
	std::string Error;
	bool Failed = false;
};

void expectAnnotation(const SParameter& a, const c8* name, const c8* value)
{
	EXPECT_STREQ(name, a.Name.c_str());
	EXPECT_STREQ(value, a.Value.c_str());
	// Annotations read from the text carry type 0, whatever their value looks like.
	EXPECT_EQ(0u, a.Type);
}

std::vector<std::string> names(const core::array<SParameter>& list)
{
	std::vector<std::string> out;
	for (u32 i = 0; i < list.size(); ++i)
		out.push_back(list[i].Name.c_str());
	return out;
}

TEST_F(RynoLoaderTest, GlassFixtureLoadsFieldByField)
{
	// Macros end at a null name; USE_SHADOW is defined without a value.
	const SRyEffectMacro macros[] = {{"USE_SHADOW", nullptr}, {"OTHER", "1"}, {nullptr, nullptr}};
	const CRyEffectDef* def = load(fixture("glass.hlsl"), macros);
	ASSERT_NE(nullptr, def);
	ASSERT_FALSE(Failed) << Error;
	const SEffect& e = def->getEffect();
	// Every shader is expected to carry the absolute path of the top file, not the relative
	// fixture path.
	const core::stringc file = FileSystem->getAbsolutePath(fixture("glass.hlsl").c_str());

	EXPECT_STREQ("Glass pane", e.Title.c_str());
	EXPECT_STREQ("\"odd\" spelling: tokens0", e.Subject.c_str());
	EXPECT_STREQ("Two techniques & includes", e.Comments.c_str());
	ASSERT_EQ(1u, e.Annotations.size()) << "cflag only in the first build";
	expectAnnotation(e.Annotations[0], "cflag", "USE_GLASS");

	// Declared parameters keep file order, and each technique's texture lines add parameters named
	// Tex_<technique>_<slot> when that technique is built. The unnamed technique gives the double
	// underscore in Tex__0, and the later techniques' textures follow the first build's
	// parameters, with glowAmount last.
	const std::vector<std::string> expectedNames = {"tint", "gain", "offs", "wvp", "view", "count", "Tex__0",
		"Tex__1", "envMap", "Tex__5", "shadowBias", "deep", "Tex_depth_0", "Tex_depth_1", "Tex_depth_5",
		"Tex_shadow_0", "Tex_shadow_1", "Tex_shadow_5", "Tex_glow_0", "Tex_glow_1", "Tex_glow_5", "glowAmount"};
	EXPECT_EQ(expectedNames, names(e.Parameters));
	ASSERT_EQ(expectedNames.size(), e.Parameters.size());

	// Stored values are the value tokens, each followed by two spaces, e.g. "1 2 3" becomes "1  2
	// 3  ".
	struct SParamCase { u32 Index; u32 Type; const c8* Value; const c8* Semantic; } params[] = {
		{0, ERY_PARAM_FLOAT4, "", "LW_BaseColor"},
		{1, ERY_PARAM_FLOAT, "0.5  ", ""},
		{2, ERY_PARAM_FLOAT3, "1  2  3  ", ""},
		{3, ERY_PARAM_FLOAT4X4, "", "WorldViewProjectionTranspose"},
		{4, ERY_PARAM_FLOAT4X4, "", "ViewTranspose"},
		{5, ERY_PARAM_INT, "7  ", ""},
		{6, ERY_PARAM_SAMPLER2D, "", "LW_Tex_Bump"},
		{7, ERY_PARAM_SAMPLER2D, "", "LW_Tex_BaseColor"},
		{8, ERY_PARAM_SAMPLERCUBE, "", ""},
		{9, ERY_PARAM_SAMPLER3D, "", ""},
		{10, ERY_PARAM_FLOAT, "0.01  ", ""},
		{11, ERY_PARAM_FLOAT, "", "Time"},
		{21, ERY_PARAM_FLOAT, "2  ", ""},
	};
	for (const SParamCase& c : params)
	{
		const SParameter& p = e.Parameters[c.Index];
		EXPECT_EQ(c.Type, p.Type) << p.Name.c_str();
		EXPECT_STREQ(c.Value, p.Value.c_str()) << p.Name.c_str();
		EXPECT_STREQ(c.Semantic, p.Semantic.c_str()) << p.Name.c_str();
	}
	ASSERT_EQ(1u, e.Parameters[0].Annotations.size());
	expectAnnotation(e.Parameters[0].Annotations[0], "UIWidget", "Color");
	ASSERT_EQ(2u, e.Parameters[1].Annotations.size());
	expectAnnotation(e.Parameters[1].Annotations[0], "UIWidget", "Percent");
	expectAnnotation(e.Parameters[1].Annotations[1], "UIDivider", "before");
	// Annotations keep file order; InstanceCount sits on view as its second annotation.
	ASSERT_EQ(2u, e.Parameters[4].Annotations.size());
	expectAnnotation(e.Parameters[4].Annotations[0], "UIDivider", "after");
	expectAnnotation(e.Parameters[4].Annotations[1], "InstanceCount", "");

	// Samplers: wraps, filters, images, annotations.
	const SSampler& bump = e.Parameters[6].Sampler[0];
	EXPECT_STREQ("CLAMP", bump.WrapS.c_str());
	EXPECT_STREQ("CLAMP", bump.WrapT.c_str());
	EXPECT_STREQ("CLAMP", bump.WrapP.c_str());
	EXPECT_STREQ("LINEAR", bump.MinFilter.c_str());
	EXPECT_STREQ("LINEAR", bump.MagFilter.c_str());
	EXPECT_STREQ("LINEAR", bump.MipFilter.c_str());
	EXPECT_STREQ("", bump.Image.c_str());
	const SParameter& color = e.Parameters[7];
	EXPECT_STREQ("REPEAT", color.Sampler[0].WrapT.c_str());
	ASSERT_EQ(2u, color.Annotations.size());
	// The SRGB annotation appears twice with different values, and both are kept in order without
	// being merged.
	expectAnnotation(color.Annotations[0], "SRGB", "true");
	expectAnnotation(color.Annotations[1], "SRGB", "false");
	EXPECT_STREQ("sky.dds", e.Parameters[8].Sampler[0].Image.c_str());
	const SSampler& noise = e.Parameters[9].Sampler[0];
	EXPECT_STREQ("noise.png", noise.Image.c_str());
	EXPECT_STREQ("NEAREST", noise.MinFilter.c_str());
	EXPECT_STREQ("NEAREST", noise.MagFilter.c_str());
	EXPECT_STREQ("NONE", noise.MipFilter.c_str());
	// The noise sampler names no wrap, so its wrap fields stay empty instead of taking a default.
	EXPECT_STREQ("", noise.WrapS.c_str());
	ASSERT_EQ(1u, e.Parameters[9].Annotations.size());
	expectAnnotation(e.Parameters[9].Annotations[0], "format", "r32f");

	// Techniques: "" first, then the configured names in order.
	ASSERT_EQ(4u, e.Techniques.size());
	const c8* techniqueNames[] = {"", "depth", "shadow", "glow"};
	// The unnamed technique uses vs_main and ps_main; the named ones swap in their own entry
	// points where their conditions select one.
	const c8* vertexEntries[] = {"vs_main", "vs_depth", "vs_main", "vs_main"};
	const c8* pixelEntries[] = {"ps_main", "ps_main", "ps_shadow", "ps_main"};
	for (u32 t = 0; t < 4; ++t)
	{
		const STechnique& technique = e.Techniques[t];
		EXPECT_STREQ(techniqueNames[t], technique.Name.c_str());
		ASSERT_EQ(1u, technique.Passes.size());
		const SPass& pass = technique.Passes[0];
		EXPECT_STREQ("", pass.Name.c_str());
		ASSERT_EQ(2u, pass.Shaders.size());
		EXPECT_EQ((u32)ERY_STAGE_VERTEX, pass.Shaders[0].Stage);
		EXPECT_EQ((u32)ERY_TARGET_VS_3_0, pass.Shaders[0].Target);
		EXPECT_EQ((u32)ERY_STAGE_FRAGMENT, pass.Shaders[1].Stage);
		EXPECT_EQ((u32)ERY_TARGET_PS_3_0, pass.Shaders[1].Target);
		EXPECT_STREQ(vertexEntries[t], pass.Shaders[0].Entry.c_str()) << techniqueNames[t];
		EXPECT_STREQ(pixelEntries[t], pass.Shaders[1].Entry.c_str()) << techniqueNames[t];
		for (u32 s = 0; s < 2; ++s)
		{
			EXPECT_EQ(file, pass.Shaders[s].File);
			// The unnamed technique gets no source lines; each named one gets USE_TECH_NDFLT and
			// then its name in upper case, e.g. depth gives "#define USE_TECH_DEPTH".
			if (t == 0)
				EXPECT_EQ(0u, pass.Shaders[s].Sources.size());
			else
			{
				ASSERT_EQ(2u, pass.Shaders[s].Sources.size());
				EXPECT_STREQ("#define USE_TECH_NDFLT", pass.Shaders[s].Sources[0].c_str());
				EXPECT_EQ(core::stringc("#define USE_TECH_") + core::stringc(techniqueNames[t]).make_upper(),
					pass.Shaders[s].Sources[1]);
			}
		}
		// Pass and technique annotations are the same in each of the four builds.
		ASSERT_EQ(1u, pass.Annotations.size());
		expectAnnotation(pass.Annotations[0], "baseMaterial", "transparent_one_one");
		ASSERT_EQ(3u, technique.Annotations.size());
		expectAnnotation(technique.Annotations[0], "render", "fx");
		expectAnnotation(technique.Annotations[1], "tangents", "true");
		expectAnnotation(technique.Annotations[2], "techniques", "depth shadow glow");
	}
	EXPECT_TRUE(def->isRenderFx());
	EXPECT_TRUE(def->needsTangents());

	// Pass states of the first technique: texture slots (the include counts from 0 again).
	const SPass& first = e.Techniques[0].Passes[0];
	struct SStateCase { const c8* Name; const c8* Value; const c8* Param; s32 Index; } states[] = {
		{"texture2D", "", "Tex__0", 0}, {"texture2D", "", "Tex__1", 1}, {"texture3D", "", "Tex__5", 5},
		{"depth_func", "LEQUAL", "", 0}, {"depth_mask", "false", "", 0}, {"texture2D", "", "Tex__0", 0}};
	ASSERT_EQ(6u, first.States.size());
	for (u32 i = 0; i < 6; ++i)
	{
		EXPECT_STREQ(states[i].Name, first.States[i].Name.c_str()) << i;
		EXPECT_STREQ(states[i].Value, first.States[i].Value.c_str()) << i;
		EXPECT_STREQ(states[i].Param, first.States[i].Param.c_str()) << i;
		EXPECT_EQ(states[i].Index, first.States[i].Index) << i;
	}
	EXPECT_EQ(5u, e.Techniques[3].Passes[0].States.size()) << "glow has no depth_mask";

	// Uniform binds per stage.
	const std::vector<std::string> vertexBinds = {"gain", "offs", "wvp", "view", "count", "envMap", "deep"};
	const std::vector<std::string> pixelBinds = {"tint", "gain", "shadowBias"};
	EXPECT_EQ(vertexBinds, names(first.Shaders[0].Binds));
	EXPECT_EQ(pixelBinds, names(first.Shaders[1].Binds));
	for (u32 i = 0; i < first.Shaders[0].Binds.size(); ++i)
		EXPECT_EQ(first.Shaders[0].Binds[i].Name, first.Shaders[0].Binds[i].Value);
	// The glow build binds glowAmount in its pixel stage, ahead of shadowBias.
	const std::vector<std::string> glowPixel = {"tint", "gain", "glowAmount", "shadowBias"};
	EXPECT_EQ(glowPixel, names(e.Techniques[3].Passes[0].Shaders[1].Binds));
}

// Every name of the techniques lines is a technique, in order, a repeated name included; a
// repeat is the same technique as its first build.
TEST_F(RynoLoaderTest, TechniquesNamedTwiceAreBuiltEachTime)
{
	const CRyEffectDef* def = load(write("twice.fx",
		"//[RYNO_BEGIN]\n"
		"// config techniques : depth shadow depth\n"
		"// config techniques : default default\n"
		"//RYNO_PP:D:TECH_DEPTH:// function pixelMain : ps_depth\n"
		"//RYNO_PP:D:TECH_SHADOW:// function pixelMain : ps_shadow\n"
		"// texture : Bump\n"
		"//[RYNO_END]\n"));
	ASSERT_FALSE(Failed) << Error;
	const SEffect& e = def->getEffect();
	const struct
	{
		const char* Name;
		const char* PixelEntry;
		const char* Symbol; // null: no technique symbols
	} rows[] = {
		{ "", "ps_main", nullptr },
		{ "depth", "ps_depth", "#define USE_TECH_DEPTH" },
		{ "shadow", "ps_shadow", "#define USE_TECH_SHADOW" },
		{ "depth", "ps_depth", "#define USE_TECH_DEPTH" },
		{ "default", "ps_main", nullptr },
		{ "default", "ps_main", nullptr },
	};
	ASSERT_EQ(6u, e.Techniques.size());
	// The description counts the repeats too: six techniques.
	SRyEffectDesc desc;
	ASSERT_TRUE(def->getEffectDesc(&desc));
	EXPECT_EQ(6u, desc.TechniqueCount);
	for (u32 t = 0; t < 6; ++t)
	{
		SCOPED_TRACE(t);
		const STechnique& technique = e.Techniques[t];
		EXPECT_STREQ(rows[t].Name, technique.Name.c_str());
		ASSERT_EQ(1u, technique.Passes.size());
		const SPass& pass = technique.Passes[0];
		EXPECT_STREQ(rows[t].PixelEntry, pass.Shaders[1].Entry.c_str());
		// Techniques named default get no technique symbols, like the unnamed one.
		ASSERT_EQ(rows[t].Symbol ? 2u : 0u, pass.Shaders[1].Sources.size());
		if (rows[t].Symbol)
		{
			EXPECT_STREQ(rows[t].Symbol, pass.Shaders[1].Sources[1].c_str());
		}
		// The single texture line gives each technique one state; its parameter is named after the
		// technique, so the repeats share one parameter and the count comes to four: Tex__0,
		// Tex_depth_0, Tex_shadow_0 and Tex_default_0.
		ASSERT_EQ(1u, pass.States.size());
		EXPECT_EQ(core::stringc("Tex_") + rows[t].Name + "_0", pass.States[0].Param);
		EXPECT_EQ(2u, technique.Annotations.size()) << "both techniques lines";
	}
	EXPECT_EQ(1, def->getTechniqueIndex("depth")) << "a name finds its first technique";
	EXPECT_EQ(4, def->getTechniqueIndex("default"));
	EXPECT_EQ(4u, e.Parameters.size()) << "one texture parameter per technique name";

	// At most 256 techniques in all, the unnamed one included.
	for (u32 named : { 255u, 256u })
	{
		std::string text = "//[RYNO_BEGIN]\n";
		// The names go twenty to a line, so 255 names take thirteen lines, the last with fifteen.
		for (u32 i = 0; i < named; i += 20)
		{
			text += "// config techniques :";
			for (u32 k = i; k < named && k < i + 20; ++k)
				text += " t";
			text += "\n";
		}
		const CRyEffectDef* many = load(write("many.fx", text));
		if (named == 255)
		{
			ASSERT_FALSE(Failed) << Error;
			EXPECT_EQ(256u, many->getEffect().Techniques.size());
		}
		else
		{
			EXPECT_TRUE(Failed);
			EXPECT_EQ("effect definition names 257 techniques, more than 256", Error);
		}
	}
}

TEST_F(RynoLoaderTest, MacrosDecideConditions)
{
	// The first line nests two conditions; the second passes its condition but is not a comment
	// line, so notComment never appears; the third checks an empty macro name; the last uses the
	// #if form.
	const std::string file = write("m.fx",
		"//[RYNO_BEGIN]\n"
		"//RYNO_PP:D:A://RYNO_PP:U:B:// float both : 1\n"
		"//RYNO_PP:D:A:float notComment : 1\n"
		"//RYNO_PP:D::// float emptyName : 1\n"
		"//#if SHADOW\n// float shadow : 1\n//#endif\n");
	const SRyEffectMacro onlyA[] = {{"USE_A", nullptr}, {nullptr, nullptr}};
	// A bare A does not satisfy D:A, only USE_A does; USE_SHADOW counts as defined even with the
	// value "0", so shadow is read.
	const SRyEffectMacro both[] = {{"A", nullptr}, {"USE_B", nullptr}, {"USE_SHADOW", "0"}, {nullptr, nullptr}};
	// An empty condition name is tested as the macro USE_.
	const SRyEffectMacro emptyName[] = {{"USE_", nullptr}, {nullptr, nullptr}};
	std::vector<std::string> expected = {"both"};
	EXPECT_EQ(expected, names(load(file, onlyA)->getEffect().Parameters));
	expected = {"shadow"};
	EXPECT_EQ(expected, names(load(file, both)->getEffect().Parameters));
	expected = {"emptyName"};
	EXPECT_EQ(expected, names(load(file, emptyName)->getEffect().Parameters));
}

TEST_F(RynoLoaderTest, DefaultsWithoutBlock)
{
	// A file with no RYNO block gets one unnamed technique with the default vs_main and ps_main
	// entries and no parameters.
	const CRyEffectDef* def = load(write("plain.HLSL", "float4 ps_main() : COLOR { return 0; }\n"));
	ASSERT_FALSE(Failed) << Error;
	const SEffect& e = def->getEffect();
	ASSERT_EQ(1u, e.Techniques.size());
	EXPECT_STREQ("", e.Techniques[0].Name.c_str());
	EXPECT_STREQ("vs_main", e.Techniques[0].Passes[0].Shaders[0].Entry.c_str());
	EXPECT_STREQ("ps_main", e.Techniques[0].Passes[0].Shaders[1].Entry.c_str());
	EXPECT_EQ(0u, e.Parameters.size());

	// The extension check ignores case and any folders in the path; a bare "hlsl" without a dot is
	// not accepted.
	EXPECT_TRUE(Loader->isALoadableFileExtension("a/b.HLSL"));
	EXPECT_TRUE(Loader->isALoadableFileExtension("b.fx"));
	EXPECT_TRUE(Loader->isALoadableFileExtension("b.Osl"));
	EXPECT_FALSE(Loader->isALoadableFileExtension("b.dae"));
	EXPECT_FALSE(Loader->isALoadableFileExtension("hlsl"));
	EXPECT_TRUE(Loader->isMacroDependent());
}

TEST_F(RynoLoaderTest, LineErrorsUseTheirOwnTexts)
{
	// Each error text is compared exactly as the loader produces it.
	struct SCase { const c8* Line; const c8* Error; } cases[] = {
		{"// function", "entry point has 1 tokens0 less than 2"},
		{"// function vertexMain", "entry point has 0 tokens less than 1"},
		{"// config", "config has 1 tokens0 less than 2"},
		{"// float", "param line has 1 tokens0 less than 2"},
		{"// float x", "param line has 0 tokens less than 1"},
		{"//#if 1", "missing #endif"},
		{"//#endif", "invalid #endif without #if"},
		{"//#include nofile", "include 'nofile' miss begin double quote"},
		{"//#include \"nofile.fxh\"", "failed to load effect definition include 'nofile.fxh'"},
	};
	for (const SCase& c : cases)
	{
		// The same file name is rewritten for each case, and each case holds only the block marker
		// and the bad line.
		load(write("bad.fx", std::string("//[RYNO_BEGIN]\n") + c.Line + "\n"));
		EXPECT_TRUE(Failed) << c.Line;
		EXPECT_EQ(c.Error, Error) << c.Line;
	}
	// Lines that are no definition lines or unknown kinds are ignored.
	load(write("ok.fx", "//[RYNO_BEGIN]\n// unknowntype x : 1\n// config nokey : 1\n// %comment\n//\n"
						"// function geometryMain : g\n// texture\n"));
	EXPECT_FALSE(Failed) << Error;
	// write returns the path; appending "missing" names a file that does not exist.
	EXPECT_STREQ("Cannot open file", (load(write("x", "") + "missing"), Error.c_str()));
	load(write("empty.fx", ""));
	// An empty file fails with only the word "Error".
	EXPECT_EQ("Error", Error);
}

TEST_F(RynoLoaderTest, IncludeCyclesStop)
{
	write("self.fx", "//[RYNO_BEGIN]\n//#include \"self.fx\"\n");
	load((Folder / "self.fx").string());
	EXPECT_TRUE(Failed);
	EXPECT_EQ("effect definition include 'self.fx' includes itself", Error);

	write("a.fx", "//[RYNO_BEGIN]\n//#include \"b.fxh\"\n");
	write("b.fxh", "//[RYNO_BEGIN]\n//#include \"a.fx\"\n");
	load((Folder / "a.fx").string());
	// The cycle runs through b.fxh and is reported on a.fx, the file that is met a second time.
	EXPECT_EQ("effect definition include 'a.fx' includes itself", Error);

	// The same file included twice one after the other is no cycle.
	write("twice.fx", "//[RYNO_BEGIN]\n//#include \"t.fxh\"\n//#include \"t.fxh\"\n");
	write("t.fxh", "//[RYNO_BEGIN]\n// texture\n");
	const CRyEffectDef* def = load((Folder / "twice.fx").string());
	EXPECT_FALSE(Failed) << Error;
	// The first include finishes before the second starts, so both texture lines count: two
	// states.
	EXPECT_EQ(2u, def->getEffect().Techniques[0].Passes[0].States.size());

	// A long chain of distinct files stops at the depth limit.
	for (int i = 0; i < 40; ++i)
		write("chain" + std::to_string(i) + ".fxh",
			"//[RYNO_BEGIN]\n//#include \"chain" + std::to_string(i + 1) + ".fxh\"\n");
	write("chain.fx", "//[RYNO_BEGIN]\n//#include \"chain0.fxh\"\n");
	load((Folder / "chain.fx").string());
	EXPECT_TRUE(Failed);
	EXPECT_NE(std::string::npos, Error.find("nested deeper than 32 files")) << Error;
}

TEST_F(RynoLoaderTest, IncludeFoldersAreSearched)
{
	write("inc/lib.fxh", "//[RYNO_BEGIN]\n// float fromLib : 1\n");
	// The first include folder does not exist; the search goes on to the next one instead of
	// failing.
	IncludeFolders.push_back((Folder / "nowhere").string().c_str());
	IncludeFolders.push_back((Folder / "inc").string().c_str());
	const CRyEffectDef* def = load(write("main.fx", "//[RYNO_BEGIN]\n//#include \"lib.fxh\"\n"));
	ASSERT_FALSE(Failed) << Error;
	ASSERT_EQ(1u, def->getEffect().Parameters.size());
	EXPECT_STREQ("fromLib", def->getEffect().Parameters[0].Name.c_str());
}

TEST_F(RynoLoaderTest, LongLinesAndNamesAreHandled)
{
	const std::string longMacro(300, 'M');
	const std::string longTitle(2000, 't');
	const std::string longName(1000, 'p');
	const std::string code(20000, 'x');
	// The long condition macro is defined, so the D: line is read and the U: line is skipped; the
	// 20000-character code after the block end is not parsed.
	const std::string text = "//[RYNO_BEGIN]\n// title " + longTitle + "\n//RYNO_PP:D:" + longMacro +
		":// float " + longName + " : 1\n//RYNO_PP:U:" + longMacro + ":// float hidden : 1\n//[RYNO_END]\n" +
		code + "\n";
	const SRyEffectMacro macros[] = {{longMacro.c_str(), nullptr}, {nullptr, nullptr}};
	const CRyEffectDef* def = load(write("long.fx", text), macros);
	ASSERT_FALSE(Failed) << Error;
	EXPECT_EQ(longTitle, def->getEffect().Title.c_str());
	ASSERT_EQ(1u, def->getEffect().Parameters.size());
	EXPECT_EQ(longName, def->getEffect().Parameters[0].Name.c_str());

	// Error texts that would not fit the error buffer are cut, not overrun.
	load(write("longerr.fx", "//[RYNO_BEGIN]\n//#include \"" + std::string(3000, 'n') + "\"\n"));
	EXPECT_TRUE(Failed);
	EXPECT_EQ(1023u, Error.size());
	EXPECT_EQ(0u, Error.find("failed to load effect definition include 'nnn"));
}

TEST_F(RynoLoaderTest, TextureSlotsOutsideTheLayersAreKept)
{
	// The texture line never fails: a slot past the layers is the effect builder's to refuse.
	std::string text = "//[RYNO_BEGIN]\n// texture 7 : a.png\n// texture 8 : b.png\n"
					   "// texture 99999999999999999999999 : c.png\n// texture 007 : d.png\n";
	// Nine texture lines without a slot are numbered 0 to 8, no matter which slots the named lines
	// already used.
	for (int i = 0; i < 9; ++i)
		text += "// texture\n";
	const CRyEffectDef* def = load(write("slots.fx", text));
	ASSERT_FALSE(Failed) << Error;
	const SPass& pass = def->getEffect().Techniques[0].Passes[0];
	ASSERT_EQ(13u, pass.States.size()) << "slots 7, 8, the largest, 7 again, then the unnamed slots 0 to 8";
	// "007" reads as 7, and the over-long number becomes the largest s32.
	const s32 named[4] = { 7, 8, 0x7FFFFFFF, 7 };
	for (u32 i = 0; i < 4; ++i)
		EXPECT_EQ(named[i], pass.States[i].Index) << i;
	EXPECT_STREQ("Tex__8", pass.States[1].Param.c_str());
	EXPECT_STREQ("Tex__2147483647", pass.States[2].Param.c_str()) << "a slot past 32 bits is the largest";
	for (u32 i = 4; i < 13; ++i)
	{
		EXPECT_EQ((s32)i - 4, pass.States[i].Index);
		EXPECT_EQ(core::stringc("Tex__") + core::stringc((s32)i - 4), pass.States[i].Param);
	}
	// The slot-8 parameter can be looked up by name, even though slot 8 is used both by a named
	// line and by an unnamed one.
	EXPECT_TRUE(def->getParameterByName(nullptr, "Tex__8") != nullptr);
	EXPECT_TRUE(Log.Lines.empty()) << "nothing to warn of";
}

} // namespace
