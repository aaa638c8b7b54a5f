// The packer: the scrambler and the footers of archives appended to a program, then the built
// program packing, extracting and refusing hostile input, each run from a copy in its own folder.
#include "PackerTestSupport.h"
#include "ZipFixtureWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// The engine part of every pack: these folders beside the program, these patterns.
const char* const EngineShaderFolders[] = {"shaders", "shadersPP", "shadersPP2", "shadersSURF", "shadersSURF2",
                                           "shadersSURF2/include", "shadersHV", "shadersHV/include"};
// hasExtension matches extensions exactly, so an asset whose extension differs only in case is
// left out of the expected engine part.
const char* const ShaderExtensions[] = {".hlsl", ".vsh", ".psh", ".fx", ".rfx", ".dae", ".xml", ".h", ".osl", ".fxh"};
const char* const ImageExtensions[] = {".jpg", ".png", ".jpeg", ".bmp", ".tga", ".gif", ".raw", ".dds", ".hdr"};

// N is deduced from the array, so lists of any length can be passed. path::extension looks only
// past the last dot, so "a.tar.hlsl" matches ".hlsl" and a file with no extension matches nothing.
template <size_t N>
bool hasExtension(const fs::path& file, const char* const (&list)[N])
{
	for (const char* extension : list)
		if (file.extension() == extension)
			return true;
	return false;
}

//! What the engine part of a pack must hold, read from the asset folders (entry -> bytes).
std::map<std::string, std::string> expectedEnginePart()
{
	std::map<std::string, std::string> expected;
	const fs::path assets = RYNO_ASSETS;
	auto addFolder = [&](const std::string& folder, bool images) {
		// A folder missing from the assets adds nothing instead of failing. directory_iterator
		// does not descend, so the include subfolders are scanned only because they are listed as
		// folders of their own.
		if (!fs::is_directory(assets / folder))
			return;
		for (const auto& entry : fs::directory_iterator(assets / folder))
			if (entry.is_regular_file() &&
			    (images ? hasExtension(entry.path(), ImageExtensions) : hasExtension(entry.path(), ShaderExtensions)))
				expected[folder + "/" + entry.path().filename().string()] = readBytes(entry.path());
	};
	for (const char* folder : EngineShaderFolders)
	{
		addFolder(folder, false);
		// The shader and image lists share no extension, so this pass never overwrites an entry of
		// the shader pass. Keys read like "shadersSURF2/include/x.h".
		addFolder(folder, true); // the renderers' lookup images beside their shaders
	}
	addFolder("textures", true);
	return expected;
}

// Entries are removed by name alone, whatever their bytes, so the tests compare only the files
// they packed. The map is taken by value, so the caller's copy stays whole.
std::map<std::string, std::string> withoutEnginePart(std::map<std::string, std::string> entries)
{
	for (const auto& engine : expectedEnginePart())
		entries.erase(engine.first);
	return entries;
}

std::vector<uint8_t> loadResource(const std::string& program, int id = RY_ARCHIVE_RESOURCE_ID)
{
	std::vector<uint8_t> bytes;
	std::string message;
	// This is EXPECT rather than ASSERT: on failure the test goes on with the bytes as returned,
	// and the later comparison shows the difference.
	EXPECT_EQ(RY_RESOURCE_LOADED, ryLoadArchiveResourceFrom(program.c_str(), id, &bytes, &message)) << message;
	return bytes;
}

// A refusal exits non-zero, which would hide a sanitizer's report in the same run: the refusal
// must come without one.
void expectNoSanitizerReport(const std::string& output)
{
	EXPECT_EQ(std::string::npos, output.find("Sanitizer")) << output;
	EXPECT_EQ(std::string::npos, output.find("runtime error:")) << output;
}

// A copy of the program carrying the ZIP archive file as its archive.
std::string programCarrying(const STempFolder& folder, const std::string& zipFile)
{
	// copy_file with default options fails when the target already exists, so one folder can hold
	// only one such program.
	const std::string program = folder.file("packed");
	fs::copy_file(RYNO_PROGRAM, program);
	EXPECT_EQ(0, ryWriteArchiveResource(program.c_str(), zipFile.c_str(), RY_ARCHIVE_RESOURCE_ID));
	return program;
}

} // namespace

TEST(ArchiveResourceTest, ScramblerUndoesItselfForSizes0To9)
{
	// Sizes 0 to 9 cover an empty buffer, a lone tail of one to three bytes, one and two whole
	// words, and words followed by a tail.
	for (size_t size = 0; size <= 9; ++size)
	{
		SCOPED_TRACE(size);
		std::vector<uint8_t> bytes(size);
		// 17 * i + 3 gives 3, 20, 37 and so on, all distinct, so a word left unchanged would show.
		for (size_t i = 0; i < size; ++i)
			bytes[i] = uint8_t(17 * i + 3);
		std::vector<uint8_t> scrambled = bytes;
		ryScrambleArchive(scrambled.data(), scrambled.size());
		// The size is rounded down to a multiple of four: 9 gives 8 scrambled bytes and a one-byte
		// tail, while 3 gives no whole word.
		const size_t words = size / 4 * 4;
		// Whole words change, the tail stays.
		for (size_t w = 0; w < words; w += 4)
			EXPECT_NE(0, std::memcmp(&bytes[w], &scrambled[w], 4));
		EXPECT_TRUE(std::equal(bytes.begin() + long(words), bytes.end(), scrambled.begin() + long(words)));
		// A second pass must restore the original bytes, so the scrambler is its own inverse.
		ryScrambleArchive(scrambled.data(), scrambled.size());
		EXPECT_EQ(bytes, scrambled);
	}
}

TEST(ArchiveResourceTest, FootersWriteReadBackAndReplaceOneIdKeepingTheOther)
{
	STempFolder folder;
	// These 1000 bytes of program must survive every write as the file's prefix.
	const std::string program(1000, 'P');
	folder.write("prog", program);
	folder.write("first", "first archive, 29 bytes long.");
	folder.write("shaders", "shader archive");
	folder.write("second", "the second archive");
	const std::string prog = folder.file("prog");

	std::vector<uint8_t> bytes;
	std::string message;
	// Before any write, the lookup reports MISSING rather than DAMAGED.
	EXPECT_EQ(RY_RESOURCE_MISSING, ryLoadArchiveResourceFrom(prog.c_str(), 500, &bytes, &message));
	ASSERT_EQ(0, ryWriteArchiveResource(prog.c_str(), folder.file("first").c_str(), 500));
	EXPECT_EQ(bytesOf("first archive, 29 bytes long."), loadResource(prog));
	// On disk it is scrambled.
	EXPECT_EQ(std::string::npos, readBytes(prog).find("first archive"));
	// Only the id that was written is found; 501 is still absent.
	EXPECT_EQ(RY_RESOURCE_MISSING, ryLoadArchiveResourceFrom(prog.c_str(), 501, &bytes, &message));

	ASSERT_EQ(0, ryWriteArchiveResource(prog.c_str(), folder.file("shaders").c_str(), 501));
	// Rewriting id 500 after 501 replaces its payload and keeps 501 readable.
	ASSERT_EQ(0, ryWriteArchiveResource(prog.c_str(), folder.file("second").c_str(), 500));
	EXPECT_EQ(bytesOf("the second archive"), loadResource(prog, 500));
	EXPECT_EQ(bytesOf("shader archive"), loadResource(prog, 501));
	const std::string file = readBytes(prog);
	EXPECT_EQ(program, file.substr(0, program.size()));
	// The file is the program, the 18 bytes of "the second archive", the 14 bytes of "shader
	// archive" and one footer for each. The 29-byte first payload is gone, and a scrambled payload
	// keeps its length.
	EXPECT_EQ(program.size() + 18 + 14 + 2 * RY_RESOURCE_FOOTER_SIZE, file.size());
}

TEST(ArchiveResourceTest, AProgramCarryingTheMostResourcesTakesNoOtherOne)
{
	STempFolder folder;
	folder.write("prog", std::string(100, 'P'));
	folder.write("archive", "payload");
	const std::string prog = folder.file("prog");
	// Ids 1 to 64 fill the chain to the count the writer accepts.
	for (int id = 1; id <= 64; ++id)
		ASSERT_EQ(0, ryWriteArchiveResource(prog.c_str(), folder.file("archive").c_str(), id)) << id;
	// This snapshot shows that the refused write below changes no byte.
	const std::string full = readBytes(prog);
	// One more would make a chain that the reader refuses, losing every resource: refused, the
	// program unchanged.
	EXPECT_EQ(-1, ryWriteArchiveResource(prog.c_str(), folder.file("archive").c_str(), 500));
	EXPECT_EQ(full, readBytes(prog));
	// Replacing one of them still works and keeps the others.
	folder.write("archive", "new payload");
	// Replacing id 7 at the limit is accepted, and id 64 still reads back its old payload.
	ASSERT_EQ(0, ryWriteArchiveResource(prog.c_str(), folder.file("archive").c_str(), 7));
	EXPECT_EQ(bytesOf("new payload"), loadResource(prog, 7));
	EXPECT_EQ(bytesOf("payload"), loadResource(prog, 64));
}

TEST(ArchiveResourceTest, DatPathIsTheNameWithoutExtension)
{
	const struct
	{
		const char* path;
		const char* dat;
	} cases[] = {{"a/b.exe", "a/b.dat"}, {"a/b", "a/b.dat"}, {"a.d/b", "a.d/b.dat"},
	             {"show.tar.gz", "show.tar.dat"}, {"a/.hidden", "a/.hidden.dat"}, {"ryno", "ryno.dat"}};
	// Only the last extension of the last component is replaced. The dot in "a.d" stays,
	// "show.tar.gz" loses only ".gz", and ".hidden" counts as a name with no extension.
	for (const auto& c : cases)
		EXPECT_EQ(c.dat, ryGetArchiveDatPath(c.path)) << c.path;
}

TEST(ArchiveResourceTest, DamagedFootersAreRefusedBeforeAnythingIsAllocated)
{
	const size_t programSize = 100, payloadSize = 40;
	// The footer starts right after the payload, at byte 100 + 40 = 140.
	const size_t footerAt = programSize + payloadSize;
	const struct
	{
		const char* name;
		size_t offset;  // where in the file bytes are changed
		std::string bytes;
		E_RY_RESOURCE_LOAD result;
		const char* message;
	} cases[] = {
		{"size runs past the file", footerAt + 8, std::string("\0\0\0\0\0\0\0\x40", 8), RY_RESOURCE_DAMAGED, "runs past the file"},
		{"offset not before the footer", footerAt, std::string("\x05\0\0\0\0\0\0\0", 8), RY_RESOURCE_DAMAGED, "runs past the file"},
		{"wrong checksum", programSize + 3, "X", RY_RESOURCE_DAMAGED, "checksum"},
	};
	// Each case writes a fresh program and archive, so one case's damage never carries into the
	// next. The third case changes a payload byte that only the checksum can catch.
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		STempFolder folder;
		folder.write("prog", std::string(programSize, 'P'));
		folder.write("archive", std::string(payloadSize, 'A'));
		const std::string prog = folder.file("prog");
		ASSERT_EQ(0, ryWriteArchiveResource(prog.c_str(), folder.file("archive").c_str(), 500));
		std::string file = readBytes(prog);
		// replace keeps the file's length, so only the chosen bytes differ from what was written.
		file.replace(c.offset, c.bytes.size(), c.bytes);
		folder.write("prog", file);
		std::vector<uint8_t> bytes;
		std::string message;
		EXPECT_EQ(c.result, ryLoadArchiveResourceFrom(prog.c_str(), 500, &bytes, &message));
		EXPECT_NE(std::string::npos, message.find(c.message)) << message;
		// The out-parameter stays empty because the refusal comes before any payload is read into
		// it.
		EXPECT_TRUE(bytes.empty());
		// A damaged chain is not written over either.
		EXPECT_EQ(-1, ryWriteArchiveResource(prog.c_str(), folder.file("archive").c_str(), 501));
	}
}

TEST(PackerProgramTest, SampleDemoPacksExactlyItsFilesAndTheSameBytesTwice)
{
	SProgramCopy copy;
	STempFolder work;
	const fs::path sample = RYNO_SAMPLE_DEMO;
	const std::string demo = (sample / "show.demo.ini").string();

	// -demodat writes out/show.dat; the name given, out/show, is not itself created.
	SProgramRun run = runProgramIn(work.path, copy.program, {"-demodat", demo, "out/show"});
	ASSERT_EQ(0, run.status) << run.output;
	EXPECT_FALSE(fs::exists(work.path / "out/show"));
	const std::string dat = readBytes(work.path / "out/show.dat");
	// The expected archive holds the engine part, the demo file under the name ryno.demo.ini, the
	// eleven scene files, the music, the grade shader and the loading shader, each with its bytes.
	std::map<std::string, std::string> expected = expectedEnginePart();
	ASSERT_FALSE(expected.empty());
	expected["ryno.demo.ini"] = readBytes(demo);
	std::map<std::string, std::string> scenes;
	for (const char* name : {"blob.x", "blob.morph1.x", "blob.morph2.x", "crate.x", "crate.png", "floor.x", "glass.x",
	                         "lamp.x", "orb.x", "stage.rscn", "closeup.rscn"})
	{
		scenes[name] = readBytes(sample / "scenes" / name);
		expected[std::string("scenes/") + name] = scenes[name];
	}
	expected["music/tone.mp3"] = readBytes(sample / "music/tone.mp3");
	expected["shaders/grade.hlsl"] = readBytes(sample / "shaders/grade.hlsl");
	expected["loading.hlsl"] = readBytes(sample / "loading.hlsl");
	// Map equality is exact, so any extra, missing or changed entry fails.
	EXPECT_EQ(expected, zipEntries(bytesOf(dat)));

	run = runProgramIn(work.path, copy.program, {"-demodat", demo, "out/show"});
	ASSERT_EQ(0, run.status) << run.output;
	// A second pack into the same name must give byte-identical output.
	EXPECT_EQ(dat, readBytes(work.path / "out/show.dat"));

	// The executable form carries the same archive behind the program.
	for (int pass = 0; pass < 2; ++pass)
	{
		// Packing twice over the same executable checks that an existing target is replaced.
		run = runProgramIn(work.path, copy.program, {"-demoexe", demo, "out/show.exe"});
		ASSERT_EQ(0, run.status) << run.output;
	}
	const std::string packed = (work.path / "out/show.exe").string();
	// The executable carries the same bytes as the .dat, behind an unchanged copy of the program,
	// and it can be run.
	EXPECT_EQ(bytesOf(dat), loadResource(packed));
	const std::string program = readBytes(RYNO_PROGRAM);
	EXPECT_EQ(program, readBytes(packed).substr(0, program.size()));
	EXPECT_EQ(0, access(packed.c_str(), X_OK));
	// Nothing temporary is left; the ".dat" of the first pack is untouched.
	EXPECT_EQ((std::set<std::string>{"show.dat", "show.exe"}), [&] {
		std::set<std::string> names;
		for (const auto& entry : fs::directory_iterator(work.path / "out"))
			names.insert(entry.path().filename().string());
		return names;
	}());
	// A third pack over the same file is compared with this one byte for byte; its status is not
	// checked.
	const std::string firstExe = readBytes(packed);
	run = runProgramIn(work.path, copy.program, {"-demoexe", demo, "out/show.exe"});
	EXPECT_EQ(firstExe, readBytes(packed));

	// A packed program packing again copies itself and replaces its archive.
	run = runProgramIn(work.path, packed, {"-dirdat", (sample / "scenes").string(), "again"});
	ASSERT_EQ(0, run.status) << run.output;
	// The comparison is exact, so the .dat made by the packed program holds the eleven scene files
	// and nothing else.
	EXPECT_EQ(scenes, zipEntries(bytesOf(readBytes(work.path / "again.dat"))));
}

TEST(PackerProgramTest, FoldersAndListsTakeTheirFilesAndRefuseEscapes)
{
	SProgramCopy copy;
	STempFolder work;
	work.write("src/main.lua", "print('x')\n");
	work.write("src/ryno-setup.ini", "[Setup]\n");
	// Files in a subfolder of a packed folder are not taken.
	work.write("src/sub/deep.txt", "not taken");
	work.write("models/a.x", "a");
	work.write("models/B.X", "b");
	work.write("models/c.png", "c");
	work.write("models/sub/d.x", "d");
	work.write("x/e.png", "e");
	// Leading spaces, CRLF and blank lines are ignored, and the backslash acts as a separator.
	// "*.X" matches a.x and B.X alike but neither c.png nor sub/d.x.
	work.write("list.txt", "  \r\n  models\\*.X\r\n\n");
	// The first line is valid; the second line alone makes the whole pack fail.
	work.write("escape.txt", "models/*.x\n../x/*.png\n");
	work.write("absolute.txt", work.file("x/*.png") + "\n");
	// musicdirectory points outside the demo's folder, so the packer would reach
	// music/escaped.mp3.
	work.write("d/music.demo.ini", "[setup]\nmusicdirectory = ../music\n[a part]\ntime = 0\n[end part]\ntime = 10\n");
	work.write("music/escaped.mp3", "m");

	SProgramRun run = runProgramIn(work.path, copy.program, {"-dirdat", "src", "out/p"});
	ASSERT_EQ(0, run.status) << run.output;
	EXPECT_EQ((std::map<std::string, std::string>{{"main.lua", "print('x')\n"}, {"ryno-setup.ini", "[Setup]\n"}}),
	          withoutEnginePart(zipEntries(bytesOf(readBytes(work.path / "out/p.dat")))));

	run = runProgramIn(work.path, copy.program, {"-dirlistdat", "list.txt", "out/q"});
	ASSERT_EQ(0, run.status) << run.output;
	const std::string listed = readBytes(work.path / "out/q.dat");
	EXPECT_EQ((std::map<std::string, std::string>{{"models/B.X", "b"}, {"models/a.x", "a"}}),
	          withoutEnginePart(zipEntries(bytesOf(listed))));

	const struct
	{
		const char* name;
		std::vector<std::string> args;
		const char* message;
	} refused[] = {
		{"list line climbing out", {"-dirlistdat", "escape.txt", "out/q"}, "../x/*.png"},
		{"absolute list line", {"-dirlistdat", "absolute.txt", "out/q"}, "x/*.png (it leaves the folder)"},
		{"music folder climbing out", {"-demodat", "d/music.demo.ini", "out/q"}, "music/escaped.mp3"},
		{"missing folder", {"-dirdat", "nowhere", "out/q"}, "Failed to read folder nowhere"},
		{"missing demo file", {"-demodat", "none.demo.ini", "out/q"}, "Failed to load ini file none.demo.ini"},
		{"missing list", {"-dirlistexe", "none.txt", "out/q"}, "Failed to read  none.txt"},
		{"into the program itself", {"-direxe", "src", copy.program}, "Refusing to pack into the running program"},
	};
	// Each refusal must exit non-zero with its message and leave the whole working tree and the
	// program copy byte for byte as they were.
	for (const auto& c : refused)
	{
		SCOPED_TRACE(c.name);
		const auto before = treeOf(work.path);
		const std::string programBefore = readBytes(copy.program);
		run = runProgramIn(work.path, copy.program, c.args);
		EXPECT_NE(0, run.status);
		EXPECT_NE(std::string::npos, run.output.find(c.message)) << run.output;
		expectNoSanitizerReport(run.output);
		// The earlier target stays whole and no temporary is left.
		EXPECT_EQ(before, treeOf(work.path));
		EXPECT_EQ(programBefore, readBytes(copy.program));
	}
}

TEST(PackerProgramTest, PackedSceneExtractsIntoFoldersByKindAndADemoDoesNot)
{
	SProgramCopy copy;
	STempFolder work;
	work.write("scene/show.rscn", "scene text");
	work.write("scene/a.x", "mesh");
	work.write("scene/tex.png", "png bytes");
	work.write("scene/look.hlsl", "float4 main() : SV_Target { return 1; }");
	work.write("scene/scene_backup/obj.lwo", "lwo bytes");
	work.write("scene/scene_backup/s.lws", "lws bytes");
	// Only the .lwo and .lws files of scene_backup are packed; notes.txt is left out.
	work.write("scene/scene_backup/notes.txt", "not packed");
	SProgramRun run = runProgramIn(work.path, copy.program, {"-demoexe", "scene/show.rscn", "app"});
	ASSERT_EQ(0, run.status) << run.output;
	// The scene file is packed as ryno.rscn, and the engine part is removed before comparing.
	EXPECT_EQ((std::map<std::string, std::string>{{"a.x", "mesh"},
	                                              {"look.hlsl", "float4 main() : SV_Target { return 1; }"},
	                                              {"ryno.rscn", "scene text"},
	                                              {"scene_backup/obj.lwo", "lwo bytes"},
	                                              {"scene_backup/s.lws", "lws bytes"},
	                                              {"tex.png", "png bytes"}}),
	          withoutEnginePart(zipEntries(loadResource(work.file("app")))));

	STempFolder target;
	run = runProgramIn(target.path, work.file("app"), {"-extract"});
	ASSERT_EQ(0, run.status) << run.output;
	// Extraction sorts by kind into four flat folders and drops scene_backup/ from the names. The
	// mesh a.x and ryno.rscn are not extracted.
	EXPECT_EQ((std::map<std::string, std::string>{{"ExeExtract/Images/tex.png", "png bytes"},
	                                              {"ExeExtract/Objects/obj.lwo", "lwo bytes"},
	                                              {"ExeExtract/Scenes/s.lws", "lws bytes"},
	                                              {"ExeExtract/Shaders/look.hlsl",
	                                               "float4 main() : SV_Target { return 1; }"}}),
	          treeOf(target.path));

	// A packed demo is not extracted, and a ".dat" beside a program never is.
	run = runProgramIn(work.path, copy.program, {"-demoexe", std::string(RYNO_SAMPLE_DEMO) + "/show.demo.ini", "demo"});
	ASSERT_EQ(0, run.status) << run.output;
	STempFolder demoTarget;
	// A program carrying a demo exits non-zero, prints nothing and writes nothing.
	run = runProgramIn(demoTarget.path, work.file("demo"), {"-extract"});
	EXPECT_NE(0, run.status);
	EXPECT_EQ("", run.output) << "a packed demo is refused without a message";
	expectNoSanitizerReport(run.output);
	EXPECT_TRUE(fs::is_empty(demoTarget.path));

	// This packs ryno.dat beside the program copy. -extract on that copy then fails to open an
	// archive and writes nothing from the .dat.
	run = runProgramIn(work.path, copy.program, {"-dirdat", "scene", (copy.folder.path / "ryno").string()});
	ASSERT_EQ(0, run.status) << run.output;
	ASSERT_TRUE(fs::exists(copy.folder.path / "ryno.dat"));
	run = runProgramIn(demoTarget.path, copy.program, {"-extract"});
	EXPECT_NE(0, run.status);
	EXPECT_NE(std::string::npos, run.output.find("Failed to open archive")) << run.output;
	expectNoSanitizerReport(run.output);
	EXPECT_TRUE(fs::is_empty(demoTarget.path));
}

TEST(PackerProgramTest, HostileAndDamagedArchivesAreRefusedAndWriteNothingOutside)
{
	// The base scene has two valid entries. sceneWith appends one more, so only the appended entry
	// can be the reason for a refusal.
	const std::vector<SZipFixtureEntry> scene = {{"ryno.rscn", "scene"}, {"scene_backup/ok.lwo", "lwo"}};
	auto sceneWith = [&](std::vector<SZipFixtureEntry> more) {
		std::vector<SZipFixtureEntry> entries = scene;
		entries.insert(entries.end(), more.begin(), more.end());
		return entries;
	};
	// Each form sets where the damaged archive lives and how the program is run.
	enum EForm
	{
		CARRIED,         // the archive carried by the program, extracted
		CARRIED_PROGRAM, // the same, the damage done to the program's footer or payload
		DAT,             // the ".dat" beside the program, played
	};
	const struct
	{
		const char* name;
		EForm form;
		std::vector<SZipFixtureEntry> entries;
		// Changes the archive file (or, carried, the program) after it is written.
		std::function<void(std::string&)> damage;
		const char* message;
	} cases[] = {
		{"absolute name", CARRIED, sceneWith({{"/abs.lwo", "x"}}), nullptr, "'/abs.lwo' has an absolute name"},
		{"climbing backup name", CARRIED, sceneWith({{"scene_backup/../../x.lwo", "x"}}), nullptr, "has a '..' in its name"},
		{"climbing Windows name", CARRIED, sceneWith({{"..\\..\\x.png", "x"}}), nullptr, "has a '..' in its name"},
		{"link entry", CARRIED, sceneWith({{"scene_backup/l.lwo", "/etc/passwd", true}}), nullptr, "has a link entry"},
		{"two entries on one file", CARRIED, sceneWith({{"scene_backup/a/ok.lwo", "other"}}), nullptr,
		 "would both be written to Objects/ok.lwo"},
		{"control character", CARRIED, sceneWith({{"scene_backup/x\x01.lwo", "x"}}), nullptr, "a control character"},
		{"bad CRC", CARRIED, sceneWith({{"scene_backup/crc.lwo", "CRCDATA"}}),
		 [](std::string& zip) { zip[zip.find("CRCDATA")] = 'X'; }, "CRC error"},
		{"footer size past the file", CARRIED_PROGRAM, scene,
		 [](std::string& program) { program[program.size() - 24] = '\x7f'; }, "Failed to load resources from executable"},
		{"wrong checksum", CARRIED_PROGRAM, scene,
		 [](std::string& program) { program[program.size() - 40] ^= 1; }, "checksum does not match"},
		{"truncated dat", DAT, scene, [](std::string& zip) { zip.resize(zip.size() / 2); }, "Failed to open archive"},
		{"empty dat", DAT, scene, [](std::string& zip) { zip.clear(); }, "Failed to open archive"},
		{"cut central directory", DAT, scene,
		 [](std::string& zip) { zip.erase(zip.find("PK\x01\x02") + 10, 6); }, "Failed to open archive"},
		{"bad CRC in dat", DAT, sceneWith({{"ryno-setup.ini", "CRCDATA"}}),
		 [](std::string& zip) { zip[zip.find("CRCDATA")] = 'X'; }, "CRC error"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		STempFolder work;
		work.write("sentinel.txt", "unchanged");
		work.write("run/keep.txt", "kept");
		const std::string zip = work.file("fixture.zip");
		ASSERT_TRUE(writeZipFixture(zip, c.entries));
		std::string program;
		std::vector<std::string> args;
		if (c.form != DAT)
		{
			// CARRIED damages the ZIP before the program takes it, so the footer is valid over a
			// bad archive. CARRIED_PROGRAM damages the program's own bytes afterwards.
			if (c.damage && c.form == CARRIED)
			{
				std::string bytes = readBytes(zip);
				c.damage(bytes);
				work.write("fixture.zip", bytes);
			}
			program = programCarrying(work, zip);
			if (c.form == CARRIED_PROGRAM)
			{
				std::string bytes = readBytes(program);
				c.damage(bytes);
				work.write("packed", bytes);
			}
			args = {"-extract"};
		}
		else
		{
			// The program is copied to prog/ryno with the damaged archive beside it as
			// prog/ryno.dat, then run with no arguments. Every DAT case must supply damage,
			// because it is called here without a check.
			program = work.file("prog/ryno");
			fs::create_directories(work.path / "prog");
			fs::copy_file(RYNO_PROGRAM, program);
			std::string bytes = readBytes(zip);
			c.damage(bytes);
			work.write("prog/ryno.dat", bytes);
		}
		// The fixture is deleted before the snapshot, so the comparison covers only what the run
		// could touch.
		fs::remove(zip);
		const auto before = treeOf(work.path);
		// The program runs inside run/, so any extraction lands in run/ExeExtract beside keep.txt.
		const SProgramRun run = runProgramIn(work.path / "run", program, args);
		EXPECT_NE(0, run.status) << run.output;
		EXPECT_NE(std::string::npos, run.output.find(c.message)) << run.output;
		expectNoSanitizerReport(run.output);
		// Nothing outside the extraction folder.
		auto after = treeOf(work.path);
		for (auto it = after.begin(); it != after.end();)
			it = it->first.compare(0, 15, "run/ExeExtract/") == 0 ? after.erase(it) : std::next(it);
		EXPECT_EQ(before, after);
	}
}

TEST(PackerProgramTest, ExtractionFollowsNoLinkPlacedInItsFolder)
{
	STempFolder work;
	work.write("fixture.zip", "");
	ASSERT_TRUE(writeZipFixture(work.file("fixture.zip"), {{"ryno.rscn", "scene"}, {"scene_backup/ok.lwo", "lwo"},
	                                                        {"scene_backup/s.lws", "lws"}}));
	const std::string program = programCarrying(work, work.file("fixture.zip"));
	fs::create_directories(work.path / "outside");
	fs::create_directories(work.path / "run/ExeExtract");
	// Objects is made a link to outside before extraction, and the program must refuse to create
	// the folder through it.
	fs::create_directory_symlink(work.path / "outside", work.path / "run/ExeExtract/Objects");
	SProgramRun run = runProgramIn(work.path / "run", program, {"-extract"});
	EXPECT_NE(0, run.status);
	EXPECT_NE(std::string::npos, run.output.find("Failed to create directory")) << run.output;
	expectNoSanitizerReport(run.output);
	EXPECT_TRUE(fs::is_empty(work.path / "outside"));

	// A link standing where a file goes is not written through either.
	fs::remove(work.path / "run/ExeExtract/Objects");
	fs::create_directories(work.path / "run/ExeExtract/Scenes");
	// Scenes is now a real folder, but s.lws is a link to a file in outside that does not exist
	// yet; writing through the link would create outside/victim.
	fs::create_symlink(work.path / "outside/victim", work.path / "run/ExeExtract/Scenes/s.lws");
	run = runProgramIn(work.path / "run", program, {"-extract"});
	EXPECT_NE(0, run.status);
	EXPECT_NE(std::string::npos, run.output.find("Failed to write file")) << run.output;
	expectNoSanitizerReport(run.output);
	// outside must still be empty after both runs.
	EXPECT_TRUE(fs::is_empty(work.path / "outside"));
}
