// The COLLADA FX reader and the XML reader beneath it.
#include "EffectTestSupport.h"
#include "CRyEffectDefLoaderCollada.h"
#include "CRyXmlReader.h"

using namespace irr;

namespace
{

// Holds one loader per test and the last loaded definition. Each load drops the previous
// definition, and TearDown drops both, so a test may call load as often as it likes.
class ColladaReaderTest : public EffectTest
{
protected:
	void SetUp() override
	{
		EffectTest::SetUp();
		Loader = ryCreateEffectDefLoaderCollada();
	}

	void TearDown() override
	{
		if (Def)
			Def->drop();
		Loader->drop();
		EffectTest::TearDown();
	}

	// Captures stdout during the load because the reader prints its section warnings there; the
	// tests check them through Printed. error starts non-null, so Failed stays true unless the
	// loader clears it.
	const SEffect& load(const std::string& file, bool openGL = false)
	{
		if (Def)
			Def->drop();
		const c8* error = "unset";
		CStdoutCapture capture;
		Def = Loader->loadEffectDef(FileSystem, file.c_str(), nullptr, openGL, Folders, &error);
		Printed = capture.text();
		Error = error ? error : "";
		Failed = error != nullptr;
		return dynamic_cast<const CRyEffectDef*>(Def)->getEffect();
	}

	IRyEffectDefLoader* Loader = nullptr;
	IRyEffectDef* Def = nullptr;
	core::array<io::path> Folders;
	std::string Printed;
	std::string Error;
	bool Failed = false;
};

TEST_F(ColladaReaderTest, WaterFixtureLoadsFieldByField)
{
	const SEffect& e = load(fixture("water.dae"));
	ASSERT_FALSE(Failed) << Error;
	EXPECT_STREQ("water", e.Id.c_str());
	EXPECT_STREQ("Water & Waves", e.EffectName.c_str());
	EXPECT_STREQ("Water", e.Title.c_str());
	EXPECT_STREQ("Surface", e.Subject.c_str());
	EXPECT_STREQ("made <here>", e.Comments.c_str()) << "numeric references decoded";
	ASSERT_EQ(1u, e.Annotations.size());
	EXPECT_STREQ("render", e.Annotations[0].Name.c_str());
	EXPECT_STREQ("fx", e.Annotations[0].Value.c_str());

	ASSERT_EQ(5u, e.Parameters.size());
	EXPECT_STREQ("early", e.Parameters[0].Name.c_str()) << "two effects merge into one definition";
	const SParameter& tint = e.Parameters[1];
	EXPECT_STREQ("tint", tint.Name.c_str());
	EXPECT_EQ((u32)ERY_PARAM_FLOAT4, tint.Type);
	EXPECT_STREQ("1 0.5 0.25 1", tint.Value.c_str());
	EXPECT_STREQ("Diffuse", tint.Semantic.c_str());
	ASSERT_EQ(1u, tint.Annotations.size());
	EXPECT_STREQ("UIWidget", tint.Annotations[0].Name.c_str());
	EXPECT_STREQ("Color", tint.Annotations[0].Value.c_str());
	const SParameter& waves = e.Parameters[2];
	EXPECT_EQ((u32)ERY_PARAM_SAMPLER2D, waves.Type);
	ASSERT_EQ(1u, waves.Sampler.size());
	EXPECT_STREQ("file:///C:/textures/waves.png", waves.Sampler[0].Image.c_str());
	EXPECT_STREQ("LINEAR", waves.Sampler[0].MinFilter.c_str());
	// Sampler fields absent from the file stay as empty strings.
	for (const core::stringc* text : {&waves.Sampler[0].WrapS, &waves.Sampler[0].WrapT, &waves.Sampler[0].WrapP,
			 &waves.Sampler[0].MagFilter, &waves.Sampler[0].MipFilter})
		EXPECT_STREQ("", text->c_str());
	// A parameter with only a semantic has type 0 and no value.
	EXPECT_EQ(0u, e.Parameters[3].Type);
	EXPECT_STREQ("Time", e.Parameters[3].Semantic.c_str());
	EXPECT_STREQ("", e.Parameters[3].Value.c_str());
	const SParameter& custom = e.Parameters[4];
	EXPECT_EQ((u32)ERY_PARAM_INT, custom.Type) << "the last value element decides";
	EXPECT_STREQ("3", custom.Value.c_str());
	ASSERT_EQ(1u, custom.Sampler.size());
	EXPECT_STREQ("CLAMP", custom.Sampler[0].WrapS.c_str());

	ASSERT_EQ(2u, e.Includes.size());
	EXPECT_STREQ("Main_Src", e.Includes[0].Sid.c_str());
	EXPECT_STREQ("water.hlsl", e.Includes[0].Url.c_str());
	EXPECT_STREQ("later", e.Includes[1].Sid.c_str());

	// Without the OpenGL flag, only profile_CG techniques are read.
	ASSERT_EQ(2u, e.Techniques.size()) << "only profile_CG";
	EXPECT_STREQ("main", e.Techniques[0].Name.c_str());
	EXPECT_STREQ("empty", e.Techniques[1].Name.c_str());
	EXPECT_EQ(0u, e.Techniques[1].Passes.size());
	ASSERT_EQ(2u, e.Techniques[0].Passes.size());
	EXPECT_STREQ("p1", e.Techniques[0].Passes[1].Name.c_str());
	const SPass& pass = e.Techniques[0].Passes[0];
	EXPECT_STREQ("p0", pass.Name.c_str());
	ASSERT_EQ(1u, pass.Annotations.size());
	EXPECT_STREQ("solid", pass.Annotations[0].Value.c_str());

	// The expected states in file order; texture states carry a parameter and a layer index and no
	// value.
	struct SStateCase { const c8* Name; const c8* Value; const c8* Param; s32 Index; } states[] = {
		{"blend_func src", "ONE", "", 0}, {"blend_func dest", "ZERO", "", 0}, {"blend_enable", "true", "", 0},
		{"depth_func", "LESS", "", 0}, {"texture2D", "", "waves", 2}, {"textureCUBE", "", "waves", 9},
		{"clip_plane", "1", "", 0}, {"cull_face", "BACK", "", 0}};
	ASSERT_EQ(8u, pass.States.size());
	for (u32 i = 0; i < 8; ++i)
	{
		EXPECT_STREQ(states[i].Name, pass.States[i].Name.c_str()) << i;
		EXPECT_STREQ(states[i].Value, pass.States[i].Value.c_str()) << i;
		EXPECT_STREQ(states[i].Param, pass.States[i].Param.c_str()) << i;
		EXPECT_EQ(states[i].Index, pass.States[i].Index) << i;
	}
	// A negative texture layer and an out-of-range clip_plane index are both logged.
	EXPECT_TRUE(Log.contains("CRyEffectDefCollada::readState: texture2D index -1 is no layer"));
	EXPECT_FALSE(Log.contains("textureCUBE")) << "a layer past the eight is the builder's to refuse";
	EXPECT_TRUE(Log.contains("CRyEffectDefCollada::readIndex: index \"1e30\" of clip_plane out of range"));

	ASSERT_EQ(2u, pass.Shaders.size());
	const SShader& vs = pass.Shaders[0];
	EXPECT_EQ((u32)ERY_STAGE_VERTEX, vs.Stage);
	EXPECT_STREQ("vs_main", vs.Entry.c_str());
	EXPECT_STREQ("water.hlsl", vs.File.c_str()) << "import refs ignore case";
	EXPECT_EQ((u32)ERY_TARGET_VS_3_0, vs.Target);
	ASSERT_EQ(2u, vs.Sources.size());
	EXPECT_STREQ("#define A 1 < 2 &&#60;", vs.Sources[0].c_str()) << "decoded once, never twice";
	EXPECT_STREQ("", vs.Sources[1].c_str()) << "CDATA is no text";
	ASSERT_EQ(1u, vs.Binds.size());
	EXPECT_STREQ("g_tint", vs.Binds[0].Name.c_str());
	EXPECT_STREQ("tint", vs.Binds[0].Value.c_str());
	const SShader& ps = pass.Shaders[1];
	EXPECT_EQ((u32)ERY_STAGE_FRAGMENT, ps.Stage);
	EXPECT_STREQ("later", ps.File.c_str()) << "its include comes later";
	EXPECT_EQ(0u, ps.Target);

	// Evaluates keep their index, value or image in file order.
	ASSERT_EQ(4u, pass.Evaluates.size());
	EXPECT_STREQ("color_target", pass.Evaluates[0].Name.c_str());
	EXPECT_EQ(1, pass.Evaluates[0].Index);
	EXPECT_STREQ("tint", pass.Evaluates[0].Value.c_str());
	EXPECT_STREQ("color_clear", pass.Evaluates[1].Name.c_str());
	EXPECT_EQ(1, pass.Evaluates[1].Index);
	EXPECT_STREQ("0 0 0 1", pass.Evaluates[1].Value.c_str());
	EXPECT_STREQ("depth.png", pass.Evaluates[2].Image.c_str());
	EXPECT_STREQ("draw", pass.Evaluates[3].Name.c_str());
	EXPECT_STREQ("SCENE_GEOMETRY", pass.Evaluates[3].Value.c_str());

	// Each of these warnings must be printed exactly once.
	EXPECT_EQ(1u, countOf(Printed, "COLLADA skipping section profile_COMMON\n"));
	EXPECT_EQ(1u, countOf(Printed, "COLLADA loader warning: Wrong tag usage found library_images\n"));
	EXPECT_EQ(1u, countOf(Printed, "COLLADA skipping section unknown_outer\n"));
	EXPECT_EQ(1u, countOf(Printed, "COLLADA Warning missing include reference for source ref 'later'\n"));
	for (const c8* name : {"border_color", "mystery", "newparam", "code"})
		EXPECT_EQ(1u, countOf(Printed, std::string("COLLADA skipping section ") + name + "\n")) << name;
	// Other skipped content stays silent, including profile_GLSL when the OpenGL flag is off.
	for (const c8* quiet : {"unknown_inner", "profile_GLSL", "section asset", "deeper"})
		EXPECT_EQ(0u, countOf(Printed, quiet)) << quiet;
}

TEST_F(ColladaReaderTest, OpenGLFlagTakesTheGlslProfile)
{
	// A GLSL profile whose binds come before, inside and after its shaders, followed by a CG
	// profile that the OpenGL flag must ignore.
	const std::string file = write("gl.xml",
		"<COLLADA><library_effects><effect id=\"e\"><profile_GLSL><technique sid=\"gl\"><pass sid=\"p\"><program>"
		"<bind_uniform symbol=\"early\"><param ref=\"x\"/></bind_uniform>"
		"<shader stage=\"VERTEX\"/><shader stage=\"FRAGMENT\"><bind_uniform symbol=\"inside\"/></shader>"
		"<bind_uniform symbol=\"late\"><param ref=\"y\"/></bind_uniform>"
		"</program></pass></technique></profile_GLSL><profile_CG><technique sid=\"cg\"/></profile_CG>"
		"</effect></library_effects></COLLADA>");
	const SEffect& e = load(file, true);
	ASSERT_EQ(1u, e.Techniques.size());
	EXPECT_STREQ("gl", e.Techniques[0].Name.c_str());
	const SPass& pass = e.Techniques[0].Passes[0];
	// GLSL shaders without a target get VS_2_0 and PS_2_0.
	EXPECT_EQ((u32)ERY_TARGET_VS_2_0, pass.Shaders[0].Target);
	EXPECT_EQ((u32)ERY_TARGET_PS_2_0, pass.Shaders[1].Target);
	ASSERT_EQ(1u, pass.Shaders[1].Binds.size()) << "the bind before any fragment shader is dropped";
	EXPECT_STREQ("late", pass.Shaders[1].Binds[0].Name.c_str());
	EXPECT_EQ(1u, countOf(Printed, "COLLADA skipping section bind_uniform\n"));
}

TEST_F(ColladaReaderTest, ExtensionsAndMissingFiles)
{
	EXPECT_TRUE(Loader->isALoadableFileExtension("a.DAE"));
	EXPECT_TRUE(Loader->isALoadableFileExtension("a.Xml"));
	// Only the final extension counts, in any case, and a bare "dae" has no extension.
	EXPECT_FALSE(Loader->isALoadableFileExtension("a.dae.bak"));
	EXPECT_FALSE(Loader->isALoadableFileExtension("dae"));
	EXPECT_FALSE(Loader->isMacroDependent());
	load((Folder / "missing.dae").string());
	EXPECT_EQ("File Not Found", Error);
}

TEST_F(ColladaReaderTest, HostileDocumentsGiveEmptyDefinitionsWithoutCrashing)
{
	// Truncated markup, bad or oversized character references, 100000 bare '<' characters, and
	// 20000 inside an element all have to load without an error and give at most one parameter.
	const std::string documents[] = {
		"", "not xml at all", "<?xml", "<!", "<!-", "<!>", "<!-->", "<![CDATA[", "<COLLADA", "<COLLADA a=",
		"<COLLADA a=\"x", "<COLLADA><library_effects><effect id=\"e\"><newparam sid=\"p\"><float>1",
		"</", "<<<<>>>>", "<COLLADA><library_effects><effect><profile_CG><technique><pass><states><blend_func><src",
		"&#99999999999999;&#x110000;&#;&#xZZ;&", std::string(100000, '<'),
		"<COLLADA>" + std::string(20000, '<') + "a>"};
	for (const std::string& text : documents)
	{
		const SEffect& e = load(write("h.dae", text));
		EXPECT_FALSE(Failed) << text.substr(0, 40);
		EXPECT_EQ(0u, e.Parameters.size() > 1) << text.substr(0, 40);
	}
	// Deep nesting of unknown elements is skipped without recursion.
	std::string deep = "<COLLADA><library_effects><effect id=\"d\"><x>";
	for (int i = 0; i < 100000; ++i)
		deep += "<y>";
	const SEffect& e = load(write("deep.dae", deep));
	EXPECT_STREQ("d", e.Id.c_str());
	// The truncated value keeps what was read.
	const SEffect& t = load(write("t.dae", "<COLLADA><library_effects><effect id=\"e\"><newparam sid=\"p\"><float>1.5"));
	ASSERT_EQ(1u, t.Parameters.size());
	EXPECT_STREQ("1.5", t.Parameters[0].Value.c_str());
}

TEST_F(ColladaReaderTest, Utf16DocumentsAreRead)
{
	const std::string text = "<COLLADA><library_effects><effect id=\"\xC3\xA9t\xC3\xA9\"/></library_effects></COLLADA>";
	// The little-endian byte-order mark tells the reader that the text is UTF-16.
	std::string utf16 = "\xFF\xFE";
	// Latin text only: each UTF-8 pair above is one UTF-16 unit.
	for (size_t i = 0; i < text.size(); ++i)
	{
		unsigned char c = text[i];
		unsigned code = c;
		// A two-byte sequence led by 0xC3 encodes code points 0xC0 to 0xFF, so the unit is 0xC0
		// plus the low six bits of the next byte.
		if (c == 0xC3)
			code = 0xC0 | (text[++i] & 0x3F);
		// The low byte goes first, to match the little-endian mark.
		utf16 += (char)(code & 0xFF);
		utf16 += (char)(code >> 8);
	}
	const SEffect& e = load(write("u.dae", utf16));
	// The reader converts the text back to UTF-8, so the id matches the original bytes.
	EXPECT_STREQ("\xC3\xA9t\xC3\xA9", e.Id.c_str());
}

TEST(XmlReader, NodeSequence)
{
	// One document covering a declaration, attributes in both quote styles with spaces around '=',
	// entity and numeric references, an empty element, whitespace-only text and a comment.
	const std::string text = "<?xml version=\"1.0\"?><a x='1' y = \"&lt;&#65;&#x42;&bogus;\"><b/>  \n <c>t&amp;t</c><!-- c --></a>";
	io::IXMLReaderUTF8* xml = ryCreateXmlReaderUTF8(text.c_str(), (u32)text.size());
	ASSERT_NE(nullptr, xml);
	// The whitespace-only text gives no node, the declaration comes back as an unknown node named
	// by its inner text, and an unknown entity stays literal.
	struct SNode { io::EXML_NODE Type; const c8* Name; bool Empty; } nodes[] = {
		{io::EXN_UNKNOWN, "xml version=\"1.0\"", false}, {io::EXN_ELEMENT, "a", false}, {io::EXN_ELEMENT, "b", true},
		{io::EXN_ELEMENT, "c", false}, {io::EXN_TEXT, "t&t", false}, {io::EXN_ELEMENT_END, "c", false},
		{io::EXN_COMMENT, " c ", false}, {io::EXN_ELEMENT_END, "a", false}};
	for (const SNode& node : nodes)
	{
		ASSERT_TRUE(xml->read());
		EXPECT_EQ(node.Type, xml->getNodeType()) << node.Name;
		EXPECT_STREQ(node.Name, xml->getNodeName());
		EXPECT_EQ(node.Empty, xml->isEmptyElement()) << node.Name;
		if (std::string(node.Name) == "a" && node.Type == io::EXN_ELEMENT)
		{
			EXPECT_STREQ("1", xml->getAttributeValue("x"));
			EXPECT_STREQ("<AB&bogus;", xml->getAttributeValue("y"));
			EXPECT_EQ(nullptr, xml->getAttributeValue("z"));
			// getAttributeValueSafe gives an empty string where getAttributeValue gives null.
			EXPECT_STREQ("", xml->getAttributeValueSafe("z"));
		}
	}
	// Once the root's closing tag has been read, read reports the end of the document.
	EXPECT_FALSE(xml->read());
	xml->drop();
}

} // namespace
