// The GPU programming services and their compiled-shader disk cache over an extension that
// compiles without a GPU: cache names, reuse between runs, date checks, damaged entries, macro
// keys, hot reload and the failure texts.
#include "CRyGPUProgrammingServices.h"
#include "FakeShaderDriverExt.h"
#include "RyBase32.h"
#include "RyHash160.h"
#include "RyLog.h"
#include "temp_dir.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace irr;
namespace fs = std::filesystem;

namespace
{
// Records the text of every log event. It returns true so the device treats the event as handled.
// has matches a whole line and hasPrefix matches the start of a line.
class LogLines : public IEventReceiver
{
public:
	bool OnEvent(const SEvent& event) override
	{
		if (event.EventType == EET_LOG_TEXT_EVENT)
			lines.push_back(event.LogEvent.Text);
		return true;
	}
	bool has(const std::string& text) const { return std::find(lines.begin(), lines.end(), text) != lines.end(); }
	bool hasPrefix(const std::string& prefix) const
	{
		for (const std::string& line : lines)
			if (line.compare(0, prefix.size(), prefix) == 0)
				return true;
		return false;
	}
	std::vector<std::string> lines;
};

// Rebuilds the macro part of a cache name. The 160-bit hash comes as five 32-bit words and is laid
// out low byte first: byte i is bits 8*(i%4) of word i/4. Its 20 bytes are 160 bits, encoded as 32
// five-bit symbols that are then mapped to the alphabet.
std::string hashText(const std::string& macroText)
{
	u32 hash[5];
	ryHash160(macroText.data(), u32(macroText.size()), 0, hash);
	u8 bytes[20];
	for (u32 i = 0; i < 20; ++i)
		bytes[i] = u8(hash[i / 4] >> (8 * (i % 4)));
	u8 text[32];
	ryBase32Encode(bytes, 20, text);
	ryBase32MapAlphabet(text, 32, RyBase32Alphabet);
	return std::string(reinterpret_cast<const char*>(text), 32);
}

// Reads a whole file as binary. A file that cannot be opened gives an empty string.
std::string readFile(const fs::path& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), {});
}

// Moves a file's modification time by the given number of seconds, to make a source newer than its
// cached code.
[[maybe_unused]] void shiftTime(const fs::path& path, int seconds)
{
	fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(seconds));
}

// Each test gets a null device whose working directory is a temp folder with an empty cache
// subfolder. Debug log lines are routed into LogLines, and services are built over a fake
// extension that compiles without a GPU.
class ServicesTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
		ASSERT_NE(device, nullptr);
		device->setEventReceiver(&log);
		device->getLogger()->setLogLevel(ELL_DEBUG);
		ryAttachEngineLogger(device);
		// Relative names such as shaders/... and cache resolve inside the temp folder from here
		// on.
		ASSERT_TRUE(device->getFileSystem()->changeWorkingDirectoryTo(dir.str().c_str()));
		fs::create_directories(dir.path / "cache");
		ext = new FakeShaderDriverExt(device);
		services = newServices();
	}
	// Services are built over ext and the device, so they are deleted first. The engine logger is
	// detached before the device is dropped.
	void TearDown() override
	{
		delete services;
		delete ext;
		ryClearEngineLogger(device->getLogger());
		device->drop();
	}
	// Flags 7 are the default cache flags. The read-only test passes ERSCF_READ alone.
	CRyGPUProgrammingServices* newServices(u32 flags = 7)
	{
		CRyGPUProgrammingServices* made = new CRyGPUProgrammingServices(device, ext);
		made->setShaderCache("cache", flags);
		return made;
	}
	//! A new run: a fresh table over the same cache folder.
	void restart(u32 flags = 7)
	{
		delete services;
		services = newServices(flags);
		// The fake's counters are reset so each run counts only its own compilations. Its
		// materials are kept.
		ext->compiles = 0;
		ext->compiledEntries.clear();
	}
	// Calls getShaderMaterial with vertex target 4 and the given pixel target, and returns the
	// material type, or -1 on failure.
	s32 material(const char* vs, const char* ps, const SRyEffectMacro* macros = nullptr,
		core::stringc* error = nullptr, const char* vsEntry = "vsMain", const char* psEntry = "psMain",
		u32 psTarget = 4, const core::array<io::path>* folders = nullptr)
	{
		return services->getShaderMaterial(vs, vsEntry, 4, ps, psEntry, psTarget, nullptr, 0, 0, macros, folders,
			error);
	}
	// Sorted so that index 0 is stable from run to run.
	std::vector<fs::path> cacheFiles(const std::string& extension) const
	{
		std::vector<fs::path> found;
		for (const auto& entry : fs::directory_iterator(dir.path / "cache"))
			if (entry.path().extension() == extension)
				found.push_back(entry.path());
		std::sort(found.begin(), found.end());
		return found;
	}

	TempDir dir;
	LogLines log;
	IrrlichtDevice* device = nullptr;
	FakeShaderDriverExt* ext = nullptr;
	CRyGPUProgrammingServices* services = nullptr;
};
} // namespace

TEST(ShaderCacheName, HashAndBase32GiveTheWorkedValues)
{
	const struct
	{
		const char* macroText;
		const char* name;
	} cases[] = {
		{ "", "3ZVJB5AZ5AKM63EVB1PCZVS9VHG93B7P" },
		{ "abc", "1BB9DTD5P5NK6RWRB6VTYBRA3JFZSH2R" },
		{ "USE_SEAMLESS 1~", "PDHTJ9WXWM1UYUWFY3BM7DS9NXC81ETS" },
	};
	for (const auto& c : cases)
		EXPECT_EQ(hashText(c.macroText), c.name) << '"' << c.macroText << '"';

	const struct
	{
		// The encoded length is the bit count divided by 5, rounded up: 1 byte is 8 bits and 2
		// symbols, 4 bytes are 32 bits and 7 symbols, 6 bytes are 48 bits and 10 symbols.
		u32 bytes, characters;
	} lengths[] = { { 0, 0 }, { 1, 2 }, { 2, 4 }, { 4, 7 }, { 5, 8 }, { 6, 10 }, { 20, 32 } };
	for (const auto& l : lengths)
		EXPECT_EQ(ryBase32EncodedLength(l.bytes), l.characters) << l.bytes;

	// A short last group is padded with zero bytes: 0xFF gives 11111 then 111|00.
	const u8 one = 0xFF;
	u8 values[2];
	ryBase32Encode(&one, 1, values);
	EXPECT_EQ(values[0], 31);
	EXPECT_EQ(values[1], 28);
}

// A cache name is the source's last folder, its base name without extension, the entry point and
// the macro hash, joined by '!', with .vso or .pso by stage. A file with no folder gives ".", and
// backslash paths split the same way.
TEST(ShaderCacheName, NamesFromFolderBaseEntryMacrosAndStage)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(8, 8));
	ASSERT_NE(device, nullptr);
	io::IFileSystem* fileSystem = device->getFileSystem();
	auto name = [&](const char* file, const char* entry, std::initializer_list<SRyEffectMacro> list, u8 stage) {
		std::vector<SRyEffectMacro> macros(list);
		// The null pair ends the list, as rySortShaderMacros expects.
		macros.push_back({ nullptr, nullptr });
		core::array<SShaderMacro> sorted;
		rySortShaderMacros(macros.data(), sorted);
		return std::string(CRyGPUProgrammingServices::getCacheFileName(fileSystem, file, entry, sorted, stage).c_str());
	};
	// No macros give empty macro text, so the hash part equals the first worked value above.
	EXPECT_EQ(name("shaders/Lpp.hlsl", "main", {}, ERSS_VERTEX), "shaders!Lpp!main!3ZVJB5AZ5AKM63EVB1PCZVS9VHG93B7P.vso");
	EXPECT_EQ(name("data/shaders/Lpp.hlsl", "main", {}, ERSS_PIXEL), "shaders!Lpp!main!3ZVJB5AZ5AKM63EVB1PCZVS9VHG93B7P.pso");
	EXPECT_EQ(name("data\\shadersPP\\Blur.fx", "ps", {}, ERSS_PIXEL), "shadersPP!Blur!ps!3ZVJB5AZ5AKM63EVB1PCZVS9VHG93B7P.pso");
	EXPECT_EQ(name("Lpp.hlsl", "main", {}, ERSS_VERTEX), ".!Lpp!main!3ZVJB5AZ5AKM63EVB1PCZVS9VHG93B7P.vso");
	EXPECT_EQ(name("a/s/x.hlsl", "main", { { "USE_SEAMLESS", "1" } }, ERSS_VERTEX),
		"s!x!main!PDHTJ9WXWM1UYUWFY3BM7DS9NXC81ETS.vso");
	// One set of macros in any order, and a null definition as the empty one, is one name.
	EXPECT_EQ(name("s/x.hlsl", "main", { { "B", "2" }, { "A", nullptr } }, ERSS_VERTEX),
		name("s/x.hlsl", "main", { { "A", "" }, { "B", "2" } }, ERSS_VERTEX));
	EXPECT_NE(name("s/x.hlsl", "main", { { "A", "1" } }, ERSS_VERTEX), name("s/x.hlsl", "main", {}, ERSS_VERTEX));
	// Files of the same last folder and base name share an entry, whatever their extension.
	EXPECT_EQ(name("a/s/x.hlsl", "main", {}, ERSS_PIXEL), name("b/s/x.fx", "main", {}, ERSS_PIXEL));
	device->drop();
}

TEST(ShaderMacros, SortedByNameThenValueAsSignedBytes)
{
	const SRyEffectMacro macros[] = { { "b", "1" }, { "\xe9", "x" }, { "a", "2" }, { "a", "10" }, { "a", nullptr },
		{ nullptr, nullptr } };
	core::array<SShaderMacro> sorted;
	rySortShaderMacros(macros, sorted);
	// The terminating pair is not counted.
	ASSERT_EQ(sorted.size(), 5u);
	// A byte above 127 is negative as a signed character and sorts first.
	EXPECT_EQ(ryShaderMacroString(sorted), core::stringc("\xe9 x~a ~a 10~a 2~b 1~"));
	EXPECT_EQ(ryShaderMacroString(core::array<SShaderMacro>()), core::stringc(""));
}

TEST_F(ServicesTest, ASecondRunTakesEveryShaderFromTheCache)
{
	dir.write("shaders/lit.hlsl", "#include \"common.h\"\nvertex lit\n");
	dir.write("shaders/common.h", "common 1\n");
	dir.write("shaders/flat.hlsl", "pixel flat\n");
	const SRyEffectMacro macros[] = { { "B", "2" }, { "A", nullptr }, { nullptr, nullptr } };
	// The first run compiles both stages and writes one code file for each.
	const s32 first = material("shaders/lit.hlsl", "shaders/flat.hlsl", macros);
	ASSERT_GE(first, 24);
	EXPECT_EQ(ext->compiles, 2);
	ASSERT_EQ(cacheFiles(".vso").size(), 1u);
	ASSERT_EQ(cacheFiles(".pso").size(), 1u);
	// The info file holds the macro text exactly, with no line end.
	EXPECT_EQ(readFile(cacheFiles(".vso")[0].string() + ".inf"), "A ~B 2~");

	restart();
	const s32 second = material("shaders/lit.hlsl", "shaders/flat.hlsl", macros);
	ASSERT_GE(second, 24);
	EXPECT_EQ(ext->compiles, 0);
	// Both stages come from the cache, and the fake's stored text shows the sorted macros appended
	// as #define lines.
	EXPECT_EQ(ext->materials[second].vertex, ext->materials[first].vertex);
	EXPECT_EQ(ext->materials[second].pixel, "pixel flat\n#define A \n#define B 2\n");
}

TEST_F(ServicesTest, ANewerIncludeRecompilesOnlyTheShadersUsingIt)
{
	dir.write("shaders/common.h", "common 1\n");
	dir.write("shaders/inner.h", "inner 1\n");
	dir.write("shaders/mid.h", "#include \"inner.h\"\n");
	dir.write("shaders/lit.hlsl", "#include \"common.h\"\nvertex lit\n");
	dir.write("shaders/a.hlsl", "#include \"mid.h\"\npixel a\n");
	dir.write("shaders/b.hlsl", "// #include \"gone.h\"\npixel b\n");
	ASSERT_GE(material("shaders/lit.hlsl", "shaders/a.hlsl"), 24);
	ASSERT_GE(material("shaders/lit.hlsl", "shaders/b.hlsl"), 24);
	// Three compilations: lit once, since the second material reuses it, plus a and b.
	ASSERT_EQ(ext->compiles, 3);
	// Sources and cached code all of one time: equal times count as up to date.
	const fs::file_time_type time = fs::last_write_time(dir.path / "shaders/inner.h") - std::chrono::hours(1);
	// Every source and cache file gets the same time, an hour back, so nothing counts as newer.
	for (const char* folder : { "shaders", "cache" })
		for (const auto& entry : fs::directory_iterator(dir.path / folder))
			fs::last_write_time(entry.path(), time);
	restart();
	ASSERT_GE(material("shaders/lit.hlsl", "shaders/a.hlsl"), 24);
	ASSERT_GE(material("shaders/lit.hlsl", "shaders/b.hlsl"), 24);
	EXPECT_EQ(ext->compiles, 0);
	// The include in b's comment line is still scanned. The missing file is logged, and the cached
	// entry is used anyway.
	EXPECT_TRUE(log.has("RyGPU: failed to stat file 'shaders/gone.h'")) << "reported, and the entry still used";

	// One second newer, two includes down: only the pixel shader that reaches it compiles.
	fs::last_write_time(dir.path / "shaders/inner.h", time + std::chrono::seconds(1));
	restart();
	ASSERT_GE(material("shaders/lit.hlsl", "shaders/a.hlsl"), 24);
	ASSERT_GE(material("shaders/lit.hlsl", "shaders/b.hlsl"), 24);
	// inner.h is reached from a through mid.h, so only a's pixel shader compiles. lit and b are
	// taken from the cache.
	EXPECT_EQ(ext->compiledEntries, std::vector<std::string>{ "P:psMain" });
	EXPECT_TRUE(log.has("RyGPU: file 'shaders/inner.h' more recent")) << "the dependency found through mid.h";
}

TEST_F(ServicesTest, DamagedCacheFilesAreCompiledAgainAndRewritten)
{
	dir.write("shaders/v.hlsl", "vertex\n");
	dir.write("shaders/p.hlsl", "pixel\n");
	ASSERT_GE(material("shaders/v.hlsl", "shaders/p.hlsl"), 24);
	const fs::path code = cacheFiles(".pso").at(0);
	const std::string good = readFile(code);
	// Sixty-four bytes with a foreign header that the fake does not take as its own code.
	const std::string dxbc = "DXBC" + std::string(60, '\x01');
	const struct
	{
		const char* what;
		std::string code;
		std::string info;
		const char* line;
	} cases[] = {
		{ "zero-length", "", "", "RyGPU: Cached Compiled Shader file cannot be read " },
		{ "torn in the middle", good.substr(0, good.size() / 2), "", "RyGPU: Cached Compiled Shader is not valid code" },
		{ "torn at a word", good.substr(0, good.size() - 4), "", "RyGPU: Cached Compiled Shader is not valid code" },
		{ "foreign", dxbc, "", "RyGPU: Cached Compiled Shader is not valid code" },
		{ "info off by one character", good, "A", "RyGPU: WARNING ! Conflict in Shader Cache on" },
		{ "info longer", good, " ", "RyGPU: WARNING ! Conflict in Shader Cache on" },
	};
	// Each case damages the pixel code or its info file and then starts a new run. Only the pixel
	// shader should compile, both files should be rewritten, and the info is written empty because
	// no macros are given. Info of "A" or " " differs from the empty macro text, so it shows up as
	// a conflict.
	for (const auto& c : cases)
	{
		std::ofstream(code, std::ios::binary | std::ios::trunc) << c.code;
		std::ofstream(code.string() + ".inf", std::ios::binary | std::ios::trunc) << c.info;
		restart();
		log.lines.clear();
		const s32 type = material("shaders/v.hlsl", "shaders/p.hlsl");
		EXPECT_GE(type, 24) << c.what;
		EXPECT_EQ(ext->compiledEntries, std::vector<std::string>{ "P:psMain" }) << c.what;
		EXPECT_EQ(ext->materials[type].pixel, "pixel\n") << c.what;
		EXPECT_TRUE(log.hasPrefix(c.line)) << c.what;
		const std::string rewritten = readFile(code);
		EXPECT_EQ(ext->textOf(rewritten.data(), u32(rewritten.size())), "pixel\n") << c.what;
		EXPECT_EQ(readFile(code.string() + ".inf"), "") << c.what;
	}
}

TEST_F(ServicesTest, ReadOnlyCacheSkipsDatesAndNeverWrites)
{
	dir.write("shaders/v.hlsl", "vertex\n");
	dir.write("shaders/p.hlsl", "pixel\n");
	ASSERT_GE(material("shaders/v.hlsl", "shaders/p.hlsl"), 24);
	shiftTime(dir.path / "shaders/p.hlsl", 100);
	restart(ERSCF_READ);
	ASSERT_GE(material("shaders/v.hlsl", "shaders/p.hlsl"), 24);
	// In read-only mode, p.hlsl is 100 seconds newer yet its cached code is still used.
	EXPECT_EQ(ext->compiles, 0) << "an archive's cache is used without a date check";

	dir.write("shaders/q.hlsl", "pixel q\n");
	ASSERT_GE(material("shaders/v.hlsl", "shaders/q.hlsl"), 24);
	// A shader not in the cache compiles, but its code is not written, so one .pso remains.
	EXPECT_EQ(ext->compiles, 1);
	EXPECT_EQ(cacheFiles(".pso").size(), 1u) << "nothing is written";
	EXPECT_TRUE(log.has("RyGPU: Cache not write enabled"));
}

TEST_F(ServicesTest, AMissingCacheFolderOnlyCostsCompilations)
{
	dir.write("shaders/v.hlsl", "vertex\n");
	dir.write("shaders/p.hlsl", "pixel\n");
	services->setShaderCache("nowhere", 7);
	ASSERT_GE(material("shaders/v.hlsl", "shaders/p.hlsl"), 24);
	// A missing cache folder is logged on the read and again on the write, and it is never
	// created.
	EXPECT_TRUE(log.hasPrefix("RyGPU: File does not exist in the cache 'nowhere/"));
	EXPECT_TRUE(log.hasPrefix("RyGPU: Cached Compiled Shader cannot be opened for write 'nowhere/"));
	EXPECT_FALSE(fs::exists(dir.path / "nowhere"));
}

TEST_F(ServicesTest, IncludeScanFollowsQuotedLinesWithALineEnd)
{
	dir.write("s/main.hlsl", "#include <system.h>\n// #include \"commented.h\"\n#include \"sub/a.h\"\r\n"
							 "#include \"onlyInFolder.h\"\n#include \"last.h\"");
	dir.write("s/sub/a.h", "#include \"b.h\"\n");
	dir.write("s/sub/b.h", "#include \"c.h\"\n");
	dir.write("s/sub/c.h", "#include \"d.h\"\n");
	dir.write("s/sub/d.h", "#include \"e.h\"\n");
	dir.write("s/sub/e.h", "#include \"f.h\"\n");
	dir.write("s/sub/f.h", "#include \"g.h\"\n");
	dir.write("extra/onlyInFolder.h", "x\n");
	core::array<io::path> folders;
	folders.push_back("missing");
	folders.push_back("extra");
	core::array<io::path> dependencies;
	// Four is passed as the depth. A quoted name is joined to the including file's folder.
	// onlyInFolder.h, absent from s, is taken from extra after the missing folder is skipped. A
	// name found nowhere stays in the includer's folder, as s/commented.h shows.
	CRyGPUProgrammingServices::getShaderIncludesRecursive(device->getFileSystem(), "s/main.hlsl", &folders, 4,
		dependencies);
	std::vector<std::string> got;
	for (u32 i = 0; i < dependencies.size(); ++i)
		got.push_back(dependencies[i].c_str());
	// Sorted because the order of dependencies is not checked.
	std::sort(got.begin(), got.end());
	// Angle brackets and a last line without line end add nothing; a commented quoted include
	// does; five levels below the file are followed and no further.
	EXPECT_EQ(got, (std::vector<std::string>{ "extra/onlyInFolder.h", "s/commented.h", "s/sub/a.h", "s/sub/b.h",
					   "s/sub/c.h", "s/sub/d.h", "s/sub/e.h" }));
}

TEST_F(ServicesTest, MacroKeysAndTargets)
{
	dir.write("shaders/v.hlsl", "vertex\n");
	dir.write("shaders/p.hlsl", "pixel\n");
	const SRyEffectMacro ab[] = { { "A", nullptr }, { "B", "1" }, { nullptr, nullptr } };
	const SRyEffectMacro ba[] = { { "B", "1" }, { "A", "" }, { nullptr, nullptr } };
	const s32 type = material("shaders/v.hlsl", "shaders/p.hlsl", ab);
	ASSERT_GE(type, 24);
	// The same macro set in another order, with a null value written as "", finds the same
	// material.
	EXPECT_EQ(material("shaders/v.hlsl", "shaders/p.hlsl", ba), type);
	EXPECT_EQ(material("shaders/v.hlsl", "shaders/p.hlsl", ab, nullptr, "vsMain", "psMain", 9), type)
		<< "a target alone makes no new material";
	EXPECT_EQ(ext->compiles, 2);
	EXPECT_TRUE(log.has("RyGPU: Found already created shader shaders/v.hlsl shaders/p.hlsl"));

	// Another pixel shader over the same vertex shader reuses its compiled code.
	dir.write("shaders/q.hlsl", "pixel q\n");
	// The vertex shader's compiled code is reused, so only the new pixel shader compiles.
	EXPECT_GT(material("shaders/v.hlsl", "shaders/q.hlsl", ab), type);
	EXPECT_EQ(ext->compiles, 3);
	EXPECT_TRUE(log.has("RyGPU: Found already compiled shader shaders/v.hlsl Vertex"));
}

TEST_F(ServicesTest, ThirtyNineMacrosCompileAndFortyDoNot)
{
	dir.write("shaders/v.hlsl", "vertex\n");
	dir.write("shaders/p.hlsl", "pixel\n");
	std::vector<std::string> names;
	for (int i = 0; i < 40; ++i)
		names.push_back("M" + std::to_string(100 + i));
	std::vector<SRyEffectMacro> macros;
	for (int i = 0; i < 39; ++i)
		macros.push_back({ names[i].c_str(), "1" });
	macros.push_back({ nullptr, nullptr });
	EXPECT_GE(material("shaders/v.hlsl", "shaders/p.hlsl", macros.data()), 24);

	macros.back() = { names[39].c_str(), "1" };
	macros.push_back({ nullptr, nullptr });
	const int compiled = ext->compiles;
	core::stringc error;
	// Forty macros fail with -1 and an error text, before any compilation.
	EXPECT_EQ(material("shaders/v.hlsl", "shaders/p.hlsl", macros.data(), &error), -1);
	EXPECT_EQ(error, core::stringc("Too many defines for shader shaders/v.hlsl"));
	EXPECT_EQ(ext->compiles, compiled);
}

TEST_F(ServicesTest, FailuresGoToTheErrorTextOrTheLog)
{
	dir.write("shaders/v.hlsl", "vertex\n");
	dir.write("shaders/bad.hlsl", "#error\n");
	dir.write("shaders/p.hlsl", "pixel\n");
	core::stringc error;
	EXPECT_EQ(material("shaders/v.hlsl", "shaders/none.hlsl", nullptr, &error), -1);
	// A missing source is reported before anything compiles, naming both files.
	EXPECT_EQ(error, core::stringc("Shader files not found : shaders/v.hlsl shaders/none.hlsl"));
	EXPECT_EQ(ext->compiles, 0) << "not even the vertex shader";

	EXPECT_EQ(material("shaders/v.hlsl", "shaders/bad.hlsl", nullptr, &error), -1);
	// The fake turns #error into this compiler message, which is appended to the failure line.
	EXPECT_EQ(error, core::stringc("Failed to Compile Pixel shader shaders/bad.hlsl\nsource(1): error: forced"));
	log.lines.clear();
	EXPECT_EQ(material("shaders/v.hlsl", "shaders/bad.hlsl"), -1);
	EXPECT_TRUE(log.has("RyGPU: Failed to Compile Pixel shader shaders/bad.hlsl\nsource(1): error: forced"));
	EXPECT_TRUE(log.has("RyGPU: Failed to get shader shaders/v.hlsl shaders/bad.hlsl"));
	// The vertex shader compiled once is kept, while the failed pixel shader is not kept, so the
	// second request compiles it again.
	EXPECT_EQ(ext->compiledEntries, (std::vector<std::string>{ "V:vsMain", "P:psMain", "P:psMain" }))
		<< "the vertex shader is kept, the failed pixel shader tried again";

	// The engine's driver answers a built-in type when it cannot make the shaders.
	ext->addAnswer = 5;
	EXPECT_EQ(material("shaders/v.hlsl", "shaders/p.hlsl", nullptr, &error), -1);
	EXPECT_EQ(error, core::stringc("RyGPU: addHighLevelShaderMaterial failed"));
}

TEST_F(ServicesTest, UpdateShadersRecompilesWhatAChangedFileReaches)
{
	dir.write("shaders/common.h", "common 1\n");
	dir.write("shaders/pixel.h", "pixel.h 1\n");
	dir.write("shaders/v.hlsl", "#include \"common.h\"\nvertex\n");
	dir.write("shaders/p.hlsl", "#include \"pixel.h\"\npixel p\n");
	dir.write("shaders/q.hlsl", "pixel q\n");
	const s32 first = material("shaders/v.hlsl", "shaders/p.hlsl");
	const s32 second = material("shaders/v.hlsl", "shaders/q.hlsl");
	ASSERT_GE(first, 24);
	ASSERT_GT(second, first);

	// A change to the vertex shader's include reaches both materials, named as the watch would.
	dir.write("shaders/common.h", "common 2\n");
	core::array<io::path> changed;
	// The changed name has upper case, ".." and "." in it and is absolute, yet it still matches
	// common.h.
	changed.push_back((dir.str() + "/SHADERS/../shaders/./Common.h").c_str());
	core::array<s32> updated;
	// The prefilled 99 is gone afterwards: the list is refilled with the updated materials only.
	updated.push_back(99);
	core::stringc error;
	ASSERT_TRUE(services->updateShaders(changed, updated, nullptr, &error));
	ASSERT_EQ(updated.size(), 2u);
	// Compared as sets because the order of the updated types is not checked.
	EXPECT_EQ(std::set<s32>({ updated[0], updated[1] }), std::set<s32>({ first, second }));
	EXPECT_EQ(ext->materials[first].vertex, "common 2\nvertex\n");
	EXPECT_EQ(ext->materials[second].vertex, "common 2\nvertex\n");
	EXPECT_EQ(error, core::stringc(""));

	// The pixel shader's include reaches one material only.
	dir.write("shaders/pixel.h", "pixel.h 2\n");
	// A relative backslash name matches too.
	changed[0] = "shaders\\pixel.h";
	ext->compiledEntries.clear();
	ASSERT_TRUE(services->updateShaders(changed, updated, nullptr, &error));
	EXPECT_EQ(ext->compiledEntries, std::vector<std::string>{ "P:psMain" });
	ASSERT_EQ(updated.size(), 1u);
	EXPECT_EQ(updated[0], first);
	EXPECT_EQ(ext->materials[first].pixel, "pixel.h 2\npixel p\n");
	// The new code went to the cache too.
	restart();
	// The fake is kept across restart, so this is a new type, 24 + 2, and its pixel code is the
	// updated code read from the cache.
	ASSERT_EQ(material("shaders/v.hlsl", "shaders/p.hlsl"), 24 + 2);
	EXPECT_EQ(ext->compiles, 0);
	EXPECT_EQ(ext->materials[26].pixel, "pixel.h 2\npixel p\n");
}

TEST_F(ServicesTest, AShaderThatNoLongerCompilesKeepsItsCode)
{
	dir.write("shaders/v.hlsl", "vertex\n");
	dir.write("shaders/p.hlsl", "pixel 1\n");
	const s32 type = material("shaders/v.hlsl", "shaders/p.hlsl");
	ASSERT_GE(type, 24);
	dir.write("shaders/p.hlsl", "#error\n");
	core::array<io::path> changed;
	changed.push_back("shaders/p.hlsl");
	core::array<s32> updated;
	core::stringc error;
	// A failed recompile still returns true. The failure goes to the error text, and the material
	// keeps its old code.
	EXPECT_TRUE(services->updateShaders(changed, updated, nullptr, &error)) << "failures are in the text";
	EXPECT_EQ(updated.size(), 0u);
	EXPECT_EQ(error, core::stringc("Failed to compile shaders/p.hlsl\nFailed to Compile Pixel shader shaders/p.hlsl\n"
								   "source(1): error: forced\n"));
	EXPECT_TRUE(log.has("RyGPU: recompile shaders/p.hlsl (Pixel)..."));
	EXPECT_EQ(ext->materials[type].pixel, "pixel 1\n");

	// Without an error text the reason is logged; a refused update is reported too.
	log.lines.clear();
	ASSERT_TRUE(services->updateShaders(changed, updated, nullptr, nullptr));
	EXPECT_TRUE(log.has("RyGPU: Failed to Compile Pixel shader shaders/p.hlsl\nsource(1): error: forced"));
	dir.write("shaders/p.hlsl", "pixel 2\n");
	// The fake refuses updates for this type, which adds a line to the error text.
	ext->refuseUpdates.insert(type);
	ASSERT_TRUE(services->updateShaders(changed, updated, nullptr, &error));
	EXPECT_EQ(error, core::stringc("Failed to update material shaders/p.hlsl\n"));
}

TEST_F(ServicesTest, WithoutTheDriverFeatures)
{
	dir.write("shaders/v.hlsl", "vertex\n");
	dir.write("shaders/p.hlsl", "pixel\n");
	ASSERT_GE(material("shaders/v.hlsl", "shaders/p.hlsl"), 24);
	ext->features = { 3, 4, 6 };
	core::array<io::path> changed;
	changed.push_back("shaders/p.hlsl");
	core::array<s32> updated;
	updated.push_back(42);
	// With these features, updateShaders returns false, leaves the list as it was and compiles
	// nothing.
	EXPECT_FALSE(services->updateShaders(changed, updated, nullptr, nullptr));
	ASSERT_EQ(updated.size(), 1u);
	EXPECT_EQ(updated[0], 42);
	EXPECT_EQ(ext->compiles, 2);

	s32 index = 5, size = 5, slot = 5;
	// The fake answers index 7 and size 4 for "colour", and slot 3 for "tex".
	EXPECT_TRUE(services->getPixelShaderConstantInfo(24, "colour", &index, &size));
	EXPECT_EQ(index, 7);
	EXPECT_EQ(size, 4);
	EXPECT_FALSE(services->getPixelShaderConstantInfo(24, "missing", &index, &size));
	EXPECT_TRUE(services->getPixelShaderTextureSlot(24, "tex", &slot));
	EXPECT_EQ(slot, 3);

	ext->features = { 3, 4, 5 };
	EXPECT_TRUE(services->getPixelShaderConstantInfo(24, "colour", &index, &size));
	EXPECT_TRUE(services->getVertexShaderConstantInfo(24, "colour", &index, &size));
	// With these features, the vertex queries return true but give index -1, size 0 and slot -1.
	EXPECT_EQ(index, -1);
	EXPECT_EQ(size, 0);
	EXPECT_TRUE(services->getVertexShaderTextureSlot(24, "tex", &slot));
	EXPECT_EQ(slot, -1);

	// Without compilation the engine library's own path is taken; its null driver refuses.
	ext->features = {};
	dir.write("shaders/q.hlsl", "pixel q\n");
	core::stringc error;
	EXPECT_EQ(material("shaders/v.hlsl", "shaders/q.hlsl", nullptr, &error), -1);
	EXPECT_EQ(error, core::stringc("RyGPU: addHighLevelShaderMaterial failed"));
}

TEST_F(ServicesTest, TheFirstIncludeIsTakenFromTheShadersOwnFolder)
{
	dir.write("shaders/v.hlsl", "#include \"x.h\"\nvertex\n");
	dir.write("shaders/x.h", "own\n");
	dir.write("extra/x.h", "extra\n");
	dir.write("extra/y.h", "y\n");
	dir.write("shaders/p.hlsl", "#include \"y.h\"\n#include \"sub\\z.h\"\npixel\n");
	dir.write("shaders/sub/z.h", "z\n");
	core::array<io::path> folders;
	folders.push_back("extra");
	// extra is passed as an include folder for both stages.
	const s32 type = material("shaders/v.hlsl", "shaders/p.hlsl", nullptr, nullptr, "vsMain", "psMain", 4, &folders);
	ASSERT_GE(type, 24);
	// x.h exists in both shaders and extra, and the copy beside the shader wins.
	EXPECT_EQ(ext->materials[type].vertex, "own\nvertex\n");
	EXPECT_EQ(ext->materials[type].pixel, "y\nz\npixel\n") << "a backslash include is found too";

	// The include found in a caller's folder is a dependency like any other.
	dir.write("extra/y.h", "y 2\n");
	core::array<io::path> changed;
	// An absolute name in the caller's folder reaches the one material whose pixel shader includes
	// y.h.
	changed.push_back((dir.str() + "/extra/y.h").c_str());
	core::array<s32> updated;
	ASSERT_TRUE(services->updateShaders(changed, updated, &folders, nullptr));
	ASSERT_EQ(updated.size(), 1u);
	EXPECT_EQ(ext->materials[type].pixel, "y 2\nz\npixel\n");
}
