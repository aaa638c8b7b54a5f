// The COLLADA FX writer: fixed lines, round trips through the reader, write failures.
#include "EffectTestSupport.h"
#include "CRyEffectDefLoaderCollada.h"
#include "CRyEffectDefLoaderRyno.h"
#include "CRyEffectDefWriterCollada.h"

#include <sstream>

using namespace irr;

namespace
{

// Exposes the protected Effect records so a test can build a definition by hand instead of loading
// one; the error out-pointer is null, so nothing reports the construction state.
class CTestEffectDef : public CRyEffectDef
{
public:
	explicit CTestEffectDef(io::IFileSystem* fs) : CRyEffectDef(fs, "t.dae", false, nullptr) {}
	SEffect& records() { return Effect; }
};

//! Takes Limit bytes, then refuses every write.
class CLimitedWriteFile : public io::IWriteFile
{
public:
	explicit CLimitedWriteFile(u32 limit) : Limit(limit), Name("limited.dae") {}
	s32 write(const void* buffer, u32 size) override
	{
		// The room is clamped at zero, so a buffer already at the limit never underflows. For
		// example, with Limit 10, 8 bytes kept and a 5-byte write, room is 2, 2 bytes are appended
		// and 2 is returned, which is short of the 5 asked for.
		const u32 room = Limit > Data.size() ? Limit - (u32)Data.size() : 0;
		const u32 taken = size < room ? size : room;
		Data.append((const char*)buffer, taken);
		return (s32)taken;
	}
	// Seeking is always refused, so any position comes from getPos, which is the count of bytes
	// kept so far.
	bool seek(long, bool) override { return false; }
	long getPos() const override { return (long)Data.size(); }
	const io::path& getFileName() const override { return Name; }
	// Limit is the total number of bytes ever accepted, and Data holds exactly those bytes. Tests
	// compare Data with the text of an unlimited write.
	u32 Limit;
	io::path Name;
	std::string Data;
};

// Holds one writer and one reader for each test. Every definition handed to track, or loaded by
// roundTrip, is dropped once in TearDown, so tests must not drop those themselves.
class ColladaWriterTest : public EffectTest
{
protected:
	void SetUp() override
	{
		EffectTest::SetUp();
		Writer = ryCreateEffectDefWriterCollada();
		Reader = ryCreateEffectDefLoaderCollada();
	}

	void TearDown() override
	{
		// Definitions are released before the writer and reader, and the base TearDown runs last.
		for (IRyEffectDef* def : Defs)
			def->drop();
		Writer->drop();
		Reader->drop();
		EffectTest::TearDown();
	}

	std::string writeToText(IRyEffectDef* def)
	{
		// The limit of 1u << 30 (1073741824 bytes) is far above any fixture, so this write is
		// never cut short. The text is copied out of Data before drop, because the drop may delete
		// the file object.
		CLimitedWriteFile* file = new CLimitedWriteFile(1u << 30);
		EXPECT_TRUE(Writer->writeEffectDef(file, def));
		const std::string text = file->Data;
		file->drop();
		return text;
	}

	//! Written through the file system and read back by the reader.
	const SEffect& roundTrip(IRyEffectDef* def)
	{
		// The definition is written to a real file under the test folder and then loaded again by
		// path. The write file is dropped before the reader opens the same path.
		const std::string path = (Folder / "out.dae").string();
		io::IWriteFile* file = FileSystem->createAndWriteFile(path.c_str());
		EXPECT_NE(nullptr, file);
		EXPECT_TRUE(Writer->writeEffectDef(file, def));
		file->drop();
		// The error starts as a non-null text, so the later check proves the reader set it to
		// null, not merely left it alone.
		const c8* error = "unset";
		// Whatever the reader prints goes into the capture. Printed keeps it so a test can check
		// which sections were skipped.
		CStdoutCapture quiet;
		IRyEffectDef* back = Reader->loadEffectDef(FileSystem, path.c_str(), nullptr, false, Folders, &error);
		Printed = quiet.text();
		EXPECT_EQ(nullptr, error);
		// The loaded definition is tracked, so the returned reference stays valid until TearDown.
		Defs.push_back(back);
		return dynamic_cast<CRyEffectDef*>(back)->getEffect();
	}

	IRyEffectDef* track(IRyEffectDef* def)
	{
		Defs.push_back(def);
		return def;
	}

	IRyEffectDefWriter* Writer = nullptr;
	IRyEffectDefLoader* Reader = nullptr;
	// Folders stays empty and is passed to every load. Printed holds only the output of the last
	// roundTrip.
	std::vector<IRyEffectDef*> Defs;
	core::array<io::path> Folders;
	std::string Printed;
};

// Splits on '\n' with getline, so a final newline adds no empty last element and a '\r' would stay
// at the end of its line.
std::vector<std::string> lines(const std::string& text)
{
	std::vector<std::string> out;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);)
		out.push_back(line);
	return out;
}

// Matches whole lines exactly, including leading spaces, so the indentation of an expected line is
// part of the check.
bool hasLine(const std::string& text, const std::string& line)
{
	for (const std::string& l : lines(text))
		if (l == line)
			return true;
	return false;
}

core::stringc withFile(const core::stringc& location)
{
	return location.find("file://") == 0 ? location : core::stringc("file://") + location;
}

// An ASSERT in this helper returns only from the helper, so a count mismatch skips the pairwise
// annotation checks but the calling test goes on. Annotations are compared in order.
void expectSameParameterBasics(const SParameter& a, const SParameter& b)
{
	EXPECT_EQ(a.Name, b.Name);
	EXPECT_EQ(a.Semantic, b.Semantic) << a.Name.c_str();
	ASSERT_EQ(a.Annotations.size(), b.Annotations.size()) << a.Name.c_str();
	for (u32 i = 0; i < a.Annotations.size(); ++i)
	{
		EXPECT_EQ(a.Annotations[i].Name, b.Annotations[i].Name);
		EXPECT_EQ(a.Annotations[i].Value, b.Annotations[i].Value);
	}
}

//! Every field that reads back unchanged, and the documented differences.
void expectRoundTrip(const SEffect& a, const SEffect& b)
{
	EXPECT_EQ(a.Id, b.Id);
	EXPECT_EQ(a.EffectName, b.EffectName);
	// Title and Comments are expected to read back empty, whatever the original held.
	EXPECT_STREQ("", b.Title.c_str());
	EXPECT_STREQ("", b.Comments.c_str());
	ASSERT_EQ(a.Annotations.size(), b.Annotations.size());
	for (u32 i = 0; i < a.Annotations.size(); ++i)
	{
		EXPECT_EQ(a.Annotations[i].Name, b.Annotations[i].Name);
		EXPECT_EQ(a.Annotations[i].Value, b.Annotations[i].Value);
	}
	ASSERT_EQ(a.Parameters.size(), b.Parameters.size());
	for (u32 i = 0; i < a.Parameters.size(); ++i)
	{
		const SParameter& pa = a.Parameters[i];
		const SParameter& pb = b.Parameters[i];
		expectSameParameterBasics(pa, pb);
		// Type codes above 14 read back as 0. For example, type 99 is written as an unknown
		// section that the reader skips.
		EXPECT_EQ(pa.Type <= 14 ? pa.Type : 0, pb.Type) << pa.Name.c_str();
		// Values are compared only for types 1..7, and against the original with surrounding
		// blanks trimmed, so " 1 2\n" must read back as "1 2".
		if (pa.Type >= 1 && pa.Type <= 7 && !pa.Value.empty())
		{
			EXPECT_EQ(core::stringc(pa.Value).trim(" \t\n\r"), pb.Value) << pa.Name.c_str();
		}
		if (ryIsSamplerType(pa.Type) && pa.Sampler.size())
		{
			ASSERT_EQ(1u, pb.Sampler.size());
			const SSampler& sa = pa.Sampler[0];
			const SSampler& sb = pb.Sampler[0];
			EXPECT_EQ(sa.WrapS, sb.WrapS);
			EXPECT_EQ(sa.WrapT, sb.WrapT);
			EXPECT_EQ(sa.WrapP, sb.WrapP);
			EXPECT_EQ(sa.MinFilter, sb.MinFilter);
			EXPECT_EQ(sa.MagFilter, sb.MagFilter);
			EXPECT_EQ(sa.MipFilter, sb.MipFilter);
			EXPECT_EQ(sa.Image.empty() ? core::stringc() : withFile(sa.Image), sb.Image);
		}
	}
	// The read-back effect may hold more includes than the original. The extras follow the
	// originals and are named in order: with 2 original includes and 4 read back, entries 2 and 3
	// must be source_shader_0 and source_shader_1.
	ASSERT_LE(a.Includes.size(), b.Includes.size());
	for (u32 i = 0; i < a.Includes.size(); ++i)
	{
		EXPECT_EQ(a.Includes[i].Sid, b.Includes[i].Sid);
		EXPECT_EQ(withFile(a.Includes[i].Url), b.Includes[i].Url);
	}
	for (u32 i = a.Includes.size(); i < b.Includes.size(); ++i)
		EXPECT_EQ(core::stringc("source_shader_") + core::stringc(i - a.Includes.size()), b.Includes[i].Sid);
	ASSERT_EQ(a.Techniques.size(), b.Techniques.size());
	for (u32 t = 0; t < a.Techniques.size(); ++t)
	{
		const STechnique& ta = a.Techniques[t];
		const STechnique& tb = b.Techniques[t];
		EXPECT_EQ(ta.Name, tb.Name);
		// For techniques and passes, only the annotation counts are compared, not the annotation
		// contents.
		EXPECT_EQ(ta.Annotations.size(), tb.Annotations.size());
		ASSERT_EQ(ta.Passes.size(), tb.Passes.size());
		for (u32 p = 0; p < ta.Passes.size(); ++p)
		{
			const SPass& pa = ta.Passes[p];
			const SPass& pb = tb.Passes[p];
			EXPECT_EQ(pa.Name, pb.Name);
			EXPECT_EQ(pa.Annotations.size(), pb.Annotations.size());
			ASSERT_EQ(pa.States.size(), pb.States.size());
			for (u32 s = 0; s < pa.States.size(); ++s)
			{
				EXPECT_EQ(pa.States[s].Name, pb.States[s].Name);
				EXPECT_EQ(pa.States[s].Index, pb.States[s].Index);
				EXPECT_EQ(pa.States[s].Value, pb.States[s].Value);
				// Param is compared only for states without a value, since a state with a value is
				// written with a value attribute and no param attribute.
				if (pa.States[s].Value.empty())
				{
					EXPECT_EQ(pa.States[s].Param, pb.States[s].Param);
				}
			}
			ASSERT_EQ(pa.Shaders.size(), pb.Shaders.size());
			for (u32 s = 0; s < pa.Shaders.size(); ++s)
			{
				const SShader& sa = pa.Shaders[s];
				const SShader& sb = pb.Shaders[s];
				EXPECT_EQ(sa.Stage, sb.Stage);
				EXPECT_EQ(sa.Entry, sb.Entry);
				EXPECT_EQ(sa.Target <= 6 ? sa.Target : 0, sb.Target);
				EXPECT_EQ(withFile(sa.File), sb.File);
				ASSERT_EQ(sa.Sources.size(), sb.Sources.size());
				for (u32 i = 0; i < sa.Sources.size(); ++i)
					EXPECT_EQ(sa.Sources[i], sb.Sources[i]);
				ASSERT_EQ(sa.Binds.size(), sb.Binds.size());
				for (u32 i = 0; i < sa.Binds.size(); ++i)
				{
					EXPECT_EQ(sa.Binds[i].Name, sb.Binds[i].Name);
					EXPECT_EQ(sa.Binds[i].Value, sb.Binds[i].Value);
				}
			}
			ASSERT_EQ(pa.Evaluates.size(), pb.Evaluates.size());
			for (u32 i = 0; i < pa.Evaluates.size(); ++i)
			{
				EXPECT_EQ(pa.Evaluates[i].Name, pb.Evaluates[i].Name);
				EXPECT_EQ(pa.Evaluates[i].Index, pb.Evaluates[i].Index);
				EXPECT_EQ(pa.Evaluates[i].Value, pb.Evaluates[i].Value);
			}
		}
	}
}

TEST_F(ColladaWriterTest, ColladaFixtureReadsBackUnchanged)
{
	const c8* error = nullptr;
	// The fixture is loaded with no macros and the empty folder list. The definition is tracked
	// because roundTrip reads it again.
	IRyEffectDef* def = track(Reader->loadEffectDef(FileSystem, fixture("water.dae").c_str(), nullptr, false, Folders, &error));
	ASSERT_EQ(nullptr, error);
	const SEffect& original = dynamic_cast<CRyEffectDef*>(def)->getEffect();
	const SEffect& back = roundTrip(def);
	expectRoundTrip(original, back);
	// The shader whose include came later was written with a generated include.
	EXPECT_STREQ("source_shader_0", back.Includes[2].Sid.c_str());
	EXPECT_STREQ("file://later", back.Includes[2].Url.c_str());
	// The parameter without a value type is written as "unknown", which the reader skips.
	EXPECT_EQ("COLLADA skipping section unknown\n", Printed);
}

TEST_F(ColladaWriterTest, OwnTextFixtureReadsBackUnchanged)
{
	IRyEffectDefLoader* ryno = ryCreateEffectDefLoaderRyno();
	// The macro list ends with a null pair, and USE_SHADOW is defined with no value.
	const SRyEffectMacro macros[] = {{"USE_SHADOW", nullptr}, {nullptr, nullptr}};
	const c8* error = nullptr;
	IRyEffectDef* def = track(ryno->loadEffectDef(FileSystem, fixture("glass.hlsl").c_str(), macros, false, Folders, &error));
	// The loader can be dropped at once, because the definition it produced is held by track.
	ryno->drop();
	ASSERT_EQ(nullptr, error);
	const SEffect& original = dynamic_cast<CRyEffectDef*>(def)->getEffect();
	const SEffect& back = roundTrip(def);
	expectRoundTrip(original, back);
	ASSERT_EQ(1u, back.Includes.size()) << "all shaders share the one file";
	EXPECT_EQ(withFile(original.Techniques[0].Passes[0].Shaders[0].File), back.Includes[0].Url);
}

TEST_F(ColladaWriterTest, FixedLines)
{
	// Builds by hand the cases the writer must escape, map or skip: an ampersand in the id, type
	// 99, a sampler with an image, states with and without a value, an index of -1, a name with a
	// space, and stage 7.
	CTestEffectDef* def = new CTestEffectDef(FileSystem);
	track(def);
	SEffect& e = def->records();
	e.Id = "a&b";
	SParameter f3;
	f3.Name = "v";
	f3.Type = ERY_PARAM_FLOAT3;
	e.Parameters.push_back(f3);
	SParameter odd;
	odd.Name = "odd";
	odd.Type = 99;
	e.Parameters.push_back(odd);
	SParameter s2;
	s2.Name = "s";
	s2.Type = ERY_PARAM_SAMPLER2D;
	s2.Sampler.push_back(SSampler());
	s2.Sampler[0].Image = "img.png";
	s2.Sampler[0].MinFilter = "LINEAR";
	e.Parameters.push_back(s2);
	STechnique t;
	t.Name = "t";
	SPass pass;
	pass.Name = "p";
	SState state;
	state.Name = "blend_enable";
	state.Value = "true";
	pass.States.push_back(state);
	state.Name = "texture2D";
	state.Value = "";
	state.Param = "s";
	pass.States.push_back(state);
	state.Name = "light_enable";
	state.Param = "";
	state.Value = "1";
	// An index of -1 is written as the unsigned number 4294967295.
	state.Index = -1;
	pass.States.push_back(state);
	// This state keeps the value "1" and index -1 of the previous one; only the space in the name
	// makes the writer skip it and log it.
	state.Name = "bad name";
	pass.States.push_back(state);
	SShader shader;
	// Stage 7 and the default target are written as "UNKNOWN". The source holds '<' and '&', which
	// must come out escaped inside the inline element.
	shader.Stage = 7;
	shader.File = "x.hlsl";
	shader.Sources.push_back("a < b && c");
	pass.Shaders.push_back(shader);
	// The second shader keeps the same File and Sources, so both import the one generated include
	// and only one include element is written.
	shader.Stage = ERY_STAGE_TESSELATION;
	shader.Target = ERY_TARGET_PS_2_0;
	pass.Shaders.push_back(shader);
	t.Passes.push_back(pass);
	e.Techniques.push_back(t);

	const std::string text = writeToText(def);
	const std::vector<std::string> head = lines(text);
	// At least 8 lines must exist before head[0..3] is indexed.
	ASSERT_GE(head.size(), 8u);
	EXPECT_EQ("<?xml version=\"1.0\"?>", head[0]);
	EXPECT_EQ("<COLLADA xmlns=\"http://www.collada.org/2008/03/COLLADASchema\" version=\"1.5.0\" "
			  "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
			  "xsi:schemaLocation=\"http://www.collada.org/2008/03/COLLADASchema collada_schema_1_5.xsd\">",
		head[1]);
	EXPECT_EQ("  <asset>", head[2]);
	EXPECT_EQ("    <created>2012-01-01T00:00:00</created>", head[3]) << "no contributor without comments";
	// Each expected line must appear somewhere with exactly this indentation; the order between
	// them is not checked.
	for (const c8* expected : {
			 "    <effect id=\"a&amp;b\" >",
			 "        <float3>0 0 0</float3>",
			 "        <unnknown></unnknown>",
			 "        <sampler2D>",
			 "          <instance_image url=\"file://img.png\" />",
			 "          <minfilter>LINEAR</minfilter>",
			 "        </sampler2D>",
			 "        <include sid=\"source_shader_0\" url=\"file://x.hlsl\" />",
			 "              <blend_enable value=\"true\" />",
			 "              <texture2D param=\"s\" index=\"0\" />",
			 "              <light_enable value=\"1\" index=\"4294967295\" />",
			 "              <shader stage=\"UNKNOWN\">",
			 "                  <inline>a &lt; b &amp;&amp; c</inline>",
			 "                  <import ref=\"source_shader_0\"/>",
			 "                <compiler platform=\"PC\" target=\"UNKNOWN\"/>",
			 "              <shader stage=\"TESSELATION\">",
			 "                <compiler platform=\"PC\" target=\"ps_2_0\"/>",
		 })
		EXPECT_TRUE(hasLine(text, expected)) << expected << "\n" << text;
	EXPECT_EQ(1u, countOf(text, "<include ")) << "two shaders, one file";
	EXPECT_EQ(std::string::npos, text.find("bad name"));
	EXPECT_TRUE(Log.contains("CRyEffectDefWriterCollada::writeEffectDef: state \"bad name\" is no element name"));
	// The pass has no evaluates, so no evaluate block may be opened after the states.
	EXPECT_EQ(std::string::npos, text.find("<states>\n            <evaluate>"));
	EXPECT_EQ(0u, countOf(text, "<evaluate>")) << "no evaluate block without entries";

	// The extension check ignores case: ".DaE" is accepted, ".xml" is refused.
	EXPECT_TRUE(Writer->isAWritableFileExtension("x.DaE"));
	EXPECT_FALSE(Writer->isAWritableFileExtension("x.xml"));
}

TEST_F(ColladaWriterTest, FailedWritesAnswerFalse)
{
	const c8* error = nullptr;
	IRyEffectDef* def = track(Reader->loadEffectDef(FileSystem, fixture("water.dae").c_str(), nullptr, false, Folders, &error));
	const std::string whole = writeToText(def);
	// Each limit cuts the output short somewhere, so every write must answer false. With a whole
	// text of 2000 bytes, the limits are 0, 10, 1000 and 1999. The log line is checked once, after
	// all failures.
	for (u32 limit : {0u, 10u, (u32)whole.size() / 2, (u32)whole.size() - 1})
	{
		CLimitedWriteFile* file = new CLimitedWriteFile(limit);
		EXPECT_FALSE(Writer->writeEffectDef(file, def)) << limit;
		file->drop();
	}
	EXPECT_TRUE(Log.contains("CRyEffectDefWriterCollada::writeEffectDef: writing limited.dae failed"));
	// With the limit equal to the full size, the write succeeds and yields the same bytes, which
	// shows the output is the same from one call to the next.
	CLimitedWriteFile* exact = new CLimitedWriteFile((u32)whole.size());
	EXPECT_TRUE(Writer->writeEffectDef(exact, def));
	EXPECT_EQ(whole, exact->Data);
	exact->drop();
	EXPECT_FALSE(Writer->writeEffectDef(nullptr, def));
}

} // namespace
