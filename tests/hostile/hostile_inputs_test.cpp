// Inputs that fuzzing found to crash, hang or misbehave a reader: one row each, read as the
// engine reads it. Each is refused or loaded without its bad part, says so in one log line, and
// takes under a second.
#include "CmdListText.h"
#include "CPSAMeshFileLoader.h"
#include "CPSKMeshFileLoader.h"
#include "CRyEffectDefLoaderRyno.h"
#include "IRyEffectDef.h"
#include "RdShaderReflection.h"
#include "RyFile.h"
#include "RyIniLoad.h"
#include "RyCmdList.h"
#include "RyLog.h"
#include "SRyCmdConditionScope.h"
#include "SRyRendererCmdsDesc.h"

#include <gtest/gtest.h>
#include <iniparser/iniparser.h>
#include <irrlicht.h>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace irr;

namespace
{
const std::string Inputs = std::string(RYNO_TEST_DATA) + "/hostile/";

std::vector<char> readInput(const std::string& name)
{
	std::ifstream in(Inputs + name, std::ios::binary);
	return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

//! The bytes of a gzipped input, unpacked.
std::vector<char> readGzippedInput(const std::string& name)
{
	std::vector<char> bytes;
	gzFile in = gzopen((Inputs + name).c_str(), "rb");
	if (!in)
		return bytes;
	char block[65536];
	for (int got; (got = gzread(in, block, sizeof(block))) > 0;)
		bytes.insert(bytes.end(), block, block + got);
	gzclose(in);
	return bytes;
}

//! The library's log events and the engine layer's log lines, in one list.
class CLogLines : public IEventReceiver, public ILogger
{
public:
	bool OnEvent(const SEvent& event) override
	{
		if (event.EventType == EET_LOG_TEXT_EVENT)
			Lines.push_back(event.LogEvent.Text);
		return true;
	}
	ELOG_LEVEL getLogLevel() const override { return ELL_DEBUG; }
	void setLogLevel(ELOG_LEVEL) override {}
	void log(const c8* text, ELOG_LEVEL) override { Lines.push_back(text); }
	void log(const c8* text, const c8* hint, ELOG_LEVEL) override { Lines.push_back(std::string(text) + ": " + hint); }
	void log(const c8* text, const wchar_t*, ELOG_LEVEL) override { Lines.push_back(text); }
	void log(const wchar_t*, const wchar_t*, ELOG_LEVEL) override {}
	void log(const wchar_t*, ELOG_LEVEL) override {}

	bool has(const std::string& part) const
	{
		for (const std::string& line : Lines)
			if (line.find(part) != std::string::npos)
				return true;
		return false;
	}
	std::string all() const
	{
		std::string text;
		for (const std::string& line : Lines)
			text += line + "\n";
		return text;
	}

	std::vector<std::string> Lines;
};

class HostileInputs : public ::testing::Test
{
public:
	void SetUp() override
	{
		Device = createDevice(video::EDT_NULL, core::dimension2du(64, 64), 16, false, false, false, &Log);
		ASSERT_NE(nullptr, Device);
		SavedLogger = ryEngineLogger;
		ryEngineLogger = &Log;
		// the skeletal loaders join the library's as the engine's start adds them
		scene::ISceneManager* smgr = Device->getSceneManager();
		for (scene::IMeshLoader* loader : { static_cast<scene::IMeshLoader*>(new scene::CPSKMeshFileLoader(smgr, Device->getFileSystem())),
				 static_cast<scene::IMeshLoader*>(new scene::CPSAMeshFileLoader(smgr, Device->getFileSystem())) })
		{
			smgr->addExternalMeshLoader(loader);
			loader->drop();
		}
	}
	void TearDown() override
	{
		ryEngineLogger = SavedLogger;
		if (Device)
			Device->drop();
	}

	scene::ISkinnedMesh* loadX(const std::string& name)
	{
		std::vector<char> bytes = readInput(name);
		io::IReadFile* file = Device->getFileSystem()->createMemoryReadFile(bytes.data(), s32(bytes.size()), name.c_str(), false);
		scene::IAnimatedMesh* mesh = Device->getSceneManager()->getMesh(file);
		file->drop();
		if (!mesh)
			return nullptr;
		EXPECT_EQ(scene::EAMT_SKINNED, mesh->getMeshType());
		// every frame's pose walks the joint tree
		for (u32 frame = 0; frame < mesh->getFrameCount(); ++frame)
			mesh->getMesh(s32(frame));
		return static_cast<scene::ISkinnedMesh*>(mesh);
	}

	//! The skeletal mesh or animation the scene manager makes of bytes named name, posed at every
	//! frame (a mesh without animation at frame 0); null when refused.
	scene::IAnimatedMesh* loadSkeletal(std::vector<char> bytes, const char* name)
	{
		io::IReadFile* file = Device->getFileSystem()->createMemoryReadFile(bytes.data(), s32(bytes.size()), name, false);
		scene::IAnimatedMesh* mesh = Device->getSceneManager()->getMesh(file);
		file->drop();
		if (mesh)
			for (u32 frame = 0; frame == 0 || frame < mesh->getFrameCount(); ++frame)
				mesh->getMesh(s32(frame));
		return mesh;
	}

	//! The input decoded by the library's image loaders, or null.
	video::IImage* loadImage(const char* input)
	{
		std::vector<char> bytes = readInput(input);
		EXPECT_FALSE(bytes.empty());
		io::IReadFile* file = Device->getFileSystem()->createMemoryReadFile(bytes.data(), s32(bytes.size()), input, false);
		video::IImage* image = Device->getVideoDriver()->createImageFromFile(file);
		file->drop();
		return image;
	}

	//! Builds a command list of the input's lines (command word, tab, name) and walks it over
	//! frames at 0, 2.5 and 5 s; answers each condition's value in the last frame.
	std::vector<double> walkCommandList(const char* input)
	{
		const std::vector<char> bytes = readInput(input);
		const SRyRendererCmdsDesc desc = ryCmdListFromText(std::string(bytes.begin(), bytes.end()));
		EXPECT_FALSE(desc.Commands.empty());
		SFlipFlopList flipFlops;
		SRyCmdConditionScope scope;
		SRyCmdNodeList solid, renderable;
		SRyRenderCmdBindContext bind;
		bind.Driver = Device->getVideoDriver();
		bind.FlipFlops = &flipFlops;
		bind.Scope = &scope;
		bind.Nodes.Solid = &solid;
		bind.Nodes.Renderable = &renderable;
		SRyCmdList commands;
		std::vector<double> values;
		if (!ryBuildRenderCommands(bind, desc, commands))
			return values;
		SRyRenderCmdContext context;
		context.Driver = Device->getVideoDriver();
		context.FlipFlops = &flipFlops;
		context.Scope = &scope;
		struct SNoLoops : IRyCmdLoopVariables
		{
			void setLoopVariables(u32, u32) override {}
			void setBlockLoopVariables(u32, u32) override {}
		} loops;
		for (u32 ms : { 0u, 2500u, 5000u })
		{
			SRyCmdFrameTimes times;
			times.PrevSceneTime = ms ? ms - 100 : 0;
			times.SceneTime = ms;
			times.FrameRate = 30.f;
			scope.setFrame(times, false);
			ryWalkRenderCommands(commands, context, loops);
		}
		for (u32 i = 0; i < commands.size(); ++i)
			values.push_back(commands[i]->Gate.Condition ? commands[i]->Gate.Condition->evaluate() : 0.0);
		ryDestroyRenderCommands(commands);
		return values;
	}

	IrrlichtDevice* Device = nullptr;
	CLogLines Log;
	ILogger* SavedLogger = nullptr;
};

struct SHostileCase
{
	const char* Input;
	//! Part of the log line that says what was refused or dropped (empty: the file is sound and
	//! loads without a warning).
	const char* LogLine;
	//! Reads the input and checks what the reader made of it.
	std::function<void(HostileInputs&, const char* input)> Read;
};

// A frame named like its parent becomes a joint of its own: the joints stay a tree.
void expectJointTree(scene::ISkinnedMesh* mesh)
{
	ASSERT_NE(nullptr, mesh);
	const core::array<scene::ISkinnedMesh::SJoint*>& joints = mesh->getAllJoints();
	ASSERT_EQ(3u, joints.size());
	std::vector<int> parents(joints.size(), 0);
	for (u32 j = 0; j < joints.size(); ++j)
		for (u32 c = 0; c < joints[j]->Children.size(); ++c)
		{
			EXPECT_NE(joints[j], joints[j]->Children[c]) << "joint " << j << " is its own child";
			for (u32 k = 0; k < joints.size(); ++k)
				parents[k] += joints[k] == joints[j]->Children[c];
		}
	EXPECT_EQ(std::vector<int>({ 0, 1, 1 }), parents);
	EXPECT_EQ(joints[1], joints[0]->Children[0]);
	EXPECT_EQ(joints[2], joints[1]->Children[0]);
}

const SHostileCase Cases[] = {
	{ "x/fvfdata-stride-0.x", "FVFData without a texture coordinate pair per vertex ignored",
		[](HostileInputs& t, const char* input) {
			scene::ISkinnedMesh* mesh = t.loadX(input);
			ASSERT_NE(nullptr, mesh);
			ASSERT_EQ(1u, mesh->getMeshBufferCount());
			EXPECT_EQ(video::EVT_STANDARD, mesh->getMeshBuffer(0)->getVertexType());
		} },
	{ "x/frame-named-like-its-parent.x", "Frame named like another frame on its path kept as a separate joint",
		[](HostileInputs& t, const char* input) { expectJointTree(t.loadX(input)); } },
	{ "x/colour-out-of-range.x", "Colour component outside 0..1 clamped",
		[](HostileInputs& t, const char* input) {
			scene::ISkinnedMesh* mesh = t.loadX(input);
			ASSERT_NE(nullptr, mesh);
			ASSERT_EQ(1u, mesh->getMeshBufferCount());
			EXPECT_EQ(video::SColor(255, 255, 255, 255), mesh->getMeshBuffer(0)->getMaterial().DiffuseColor);
		} },
	{ "x/binary-misaligned.x", "",
		[](HostileInputs& t, const char* input) {
			scene::ISkinnedMesh* mesh = t.loadX(input);
			ASSERT_NE(nullptr, mesh);
			ASSERT_EQ(1u, mesh->getMeshBufferCount());
			EXPECT_EQ(core::vector3df(1, 1, 0), mesh->getMeshBuffer(0)->getPosition(2));
		} },
	{ "jpeg/ends-inside-a-segment.jpg", "JPEG datastream contains no image",
		[](HostileInputs& t, const char* input) {
			video::IImage* image = t.loadImage(input);
			EXPECT_EQ(nullptr, image);
			if (image)
				image->drop();
		} },
	{ "ini/section-named-like-key.ini", "Setup:windowed names a section, not a value",
		[](HostileInputs&, const char* input) {
			rfile_setup_stdio();
			rfile_set_dir(Inputs.c_str());
			dictionary* ini = ryIniparserLoad(input);
			rfile_set_dir("");
			ASSERT_NE(nullptr, ini);
			EXPECT_EQ(-1, ryIniGetInt(ini, "Setup:windowed", -1));
			EXPECT_EQ(-2.5, ryIniGetDouble(ini, "Setup:windowed", -2.5));
			EXPECT_TRUE(ryIniGetBoolean(ini, "Setup:windowed", true));
			EXPECT_STREQ("none", ryIniGetString(ini, "Setup:windowed", "none"));
			EXPECT_STREQ("800x600", ryIniGetString(ini, "setup:display", ""));
			EXPECT_EQ(800, ryIniGetInt(ini, "setup:display", -1));
			iniparser_freedict(ini);
		} },
	{ "effects/many-technique-names.hlsl", "effect definition names 4001 techniques, more than 256",
		[](HostileInputs& t, const char* input) {
			IRyEffectDefLoader* loader = ryCreateEffectDefLoaderRyno();
			const c8* error = nullptr;
			const std::string path = Inputs + input;
			IRyEffectDef* def = loader->loadEffectDef(t.Device->getFileSystem(), path.c_str(), nullptr, false,
				core::array<io::path>(), &error);
			loader->drop();
			ASSERT_NE(nullptr, def);
			// Every repeat of "t" is a technique of its own; so many are refused before any is
			// built, instead of a pass through the file (or a copy) for each.
			ASSERT_NE(nullptr, error);
			t.Log.Lines.push_back(error);
			def->drop();
		} },
	{ "spirv/cbuffer-array-2pow28.spv", "is larger than a constant buffer may be (4096 registers of 16 bytes)",
		[](HostileInputs& t, const char* input) {
			const std::vector<char> code = readInput(input);
			std::string error;
			std::unique_ptr<video::SRdShaderReflection> r(video::rdReflectShader(code.data(), code.size(), nullptr, error));
			EXPECT_EQ(nullptr, r);
			t.Log.Lines.push_back(error);
		} },
	{ "spirv/cbuffer-array-4128771.spv", "is larger than a constant buffer may be (4096 registers of 16 bytes)",
		[](HostileInputs& t, const char* input) {
			const std::vector<char> code = readInput(input);
			std::string error;
			std::unique_ptr<video::SRdShaderReflection> r(video::rdReflectShader(code.data(), code.size(), nullptr, error));
			EXPECT_EQ(nullptr, r);
			t.Log.Lines.push_back(error);
		} },
	{ "psk/psa-animation-end-overflow.psa", "animation 0 needs frames up to",
		[](HostileInputs& t, const char* input) { EXPECT_EQ(nullptr, t.loadSkeletal(readInput(input), input)); } },
	{ "psk/psa-no-bones-animation-end-overflow.psa", "needs frames up to",
		[](HostileInputs& t, const char* input) { EXPECT_EQ(nullptr, t.loadSkeletal(readInput(input), input)); } },
	{ "psk/psa-20-animations-of-2pow31-frames.psa", "needs frames up to",
		[](HostileInputs& t, const char* input) { EXPECT_EQ(nullptr, t.loadSkeletal(readInput(input), input)); } },
	{ "psk/psk-20000-bone-parent-chain.psk.gz", "bones deep, more than 256",
		[](HostileInputs& t, const char*) {
			const std::vector<char> bytes = readGzippedInput("psk/psk-20000-bone-parent-chain.psk.gz");
			ASSERT_FALSE(bytes.empty());
			EXPECT_EQ(nullptr, t.loadSkeletal(bytes, "psk-20000-bone-parent-chain.psk"));
		} },
	// A non-finite count has no combinations: the condition is not a number (which enables its
	// command, as any such result does).
	{ "cmdlist/ncr-infinite-arguments-at-load.txt", "",
		[](HostileInputs& t, const char* input) {
			const std::vector<double> values = t.walkCommandList(input);
			ASSERT_EQ(1u, values.size());
			EXPECT_TRUE(std::isnan(values[0])) << values[0];
		} },
	{ "cmdlist/ncr-infinite-arguments-per-frame.txt", "",
		[](HostileInputs& t, const char* input) {
			const std::vector<double> values = t.walkCommandList(input);
			ASSERT_EQ(1u, values.size());
			EXPECT_TRUE(std::isnan(values[0])) << values[0];
		} },
	{ "image/tga-zero-side.tga", "TGA image has no pixels",
		[](HostileInputs& t, const char* input) {
			video::IImage* image = t.loadImage(input);
			EXPECT_EQ(nullptr, image);
			if (image)
			{
				// what any user of the image may do with it
				video::IImage* copy = t.Device->getVideoDriver()->createImage(video::ECF_A8R8G8B8, core::dimension2du(4, 4));
				image->copyToScaling(copy);
				copy->drop();
				image->drop();
			}
		} },
};

} // namespace

TEST_F(HostileInputs, EachIsRefusedOrLoadedWithoutItsBadPartInUnderASecond)
{
	for (const SHostileCase& c : Cases)
	{
		SCOPED_TRACE(c.Input);
		Log.Lines.clear();
		const auto start = std::chrono::steady_clock::now();
		c.Read(*this, c.Input);
		const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		EXPECT_LT(seconds, 1.0);
		if (*c.LogLine)
			EXPECT_TRUE(Log.has(c.LogLine)) << Log.all();
		else
			EXPECT_FALSE(Log.has("x file")) << Log.all();
	}
}
