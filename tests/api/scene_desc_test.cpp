/*
 * Checks that a scene description loaded from a text scene document and from its binary form
 * carries the same values, that its surfaces and effects evaluate, that exceeding a render-command
 * limit fails the load with a given message, and that comparing two descriptions looks only at
 * their render command lists. Helpers write text to temporary files, load them with
 * ryLoadSceneFile and hand each description to a unique_ptr that frees it with ryFreeSceneFile.
 * Small text builders compose minimal scene documents, so each table row varies a single count or
 * value.
 */
#include "RfBinaryWriter.h"
#include "RySceneDesc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
std::string readFile(const std::string& path)
{
	// Opening in binary mode hands the bytes to the parser unchanged, which matters because the
	// same bytes are parsed again in memory.
	std::ifstream in(path, std::ios::binary);
	std::stringstream all;
	all << in.rdbuf();
	return all.str();
}

// A file in the temporary folder that is removed again with the object.
struct STempFile
{
	// The path is kept whether or not mkstemp succeeds; bytes are written only when it returns a
	// valid descriptor.
	explicit STempFile(const std::string& bytes)
	{
		char name[] = "/tmp/ryno-scene-XXXXXX";
		const int fd = mkstemp(name);
		path = name;
		if (fd >= 0)
		{
			EXPECT_EQ(ssize_t(bytes.size()), write(fd, bytes.data(), bytes.size()));
			close(fd);
		}
	}
	// The file lives only as long as the object, so each loader must finish reading it before the
	// object leaves scope.
	~STempFile() { std::remove(path.c_str()); }
	std::string path;
};

struct SSceneDeleter
{
	void operator()(SRySceneDesc* desc) const { ryFreeSceneFile(desc); }
};
// Ownership passes to ScenePtr, so a description is freed even when an ASSERT returns from the
// test early.
typedef std::unique_ptr<SRySceneDesc, SSceneDeleter> ScenePtr;

ScenePtr loadText(const std::string& text)
{
	STempFile file(text);
	// The loader's printed output is captured and thrown away so it does not fill the test log;
	// the error text is read afterwards through ryGetSceneFileError.
	testing::internal::CaptureStdout();
	ScenePtr desc(ryLoadSceneFile(file.path.c_str()));
	testing::internal::GetCapturedStdout();
	return desc;
}

ScenePtr loadBinaryOf(const std::string& text)
{
	char* buffer = static_cast<char*>(std::malloc(text.size() + 1));
	std::memcpy(buffer, text.data(), text.size());
	// The text is parsed in memory, written out in binary form and then loaded from that file, so
	// this exercises the binary path of ryLoadSceneFile.
	SRfDocument* document = RF_Parse(buffer, text.size());
	EXPECT_NE(nullptr, document);
	STempFile file(rfWriteBinary(document));
	RF_Free(document);
	return ScenePtr(ryLoadSceneFile(file.path.c_str()));
}

// The sample scene is found under the folder given by the RYNO_TEST_DATA macro.
const std::string SamplePath = std::string(RYNO_TEST_DATA) + "/api/data/sample.lws.ini";

// Reads the first int of a node's data; the node must not be null, since it is dereferenced
// directly.
int word(const SRfNode* value)
{
	return static_cast<const int*>(value->value.data)[0];
}

const char* str(const SRfNode* value)
{
	return static_cast<const char*>(value->value.data);
}

// Everything the sample scene says, checked on one description.
void expectSampleScene(const SRySceneDesc& d)
{
	EXPECT_EQ(0, d.frameStart);
	EXPECT_EQ(100, d.frameEnd);
	EXPECT_EQ(1, d.frameStep);
	EXPECT_EQ(30.f, d.framesPerSecond);
	EXPECT_STREQ("theme.mp3", str(d.loadAudio));
	EXPECT_EQ(1.5f, RF_GetFloat(d.audioStartTime, 0));
	// The render camera steps to 0 at frame 50.
	EXPECT_EQ(0.f, RF_FP_Step(d.renderCamera, 50.f));
	EXPECT_EQ(2, d.objectCount);
	EXPECT_EQ(1, d.cameraCount);
	EXPECT_EQ(2, d.lightCount);
	EXPECT_EQ(1, d.fxEmitterCount);
	EXPECT_EQ(1, d.cameraShaderCount);
	EXPECT_EQ(1, d.meshCount);
	EXPECT_EQ(1, d.cubeMapCount);
	EXPECT_EQ(1, d.probeCount);

	const SRySceneObject& box = d.objectRecords[0];
	EXPECT_STREQ("Box", box.name);
	float p[3];
	// The box's position curve is evaluated at two times: 26.5 gives (1.25, 2, 1), while at 0.5 x
	// and z are still 0.
	RF_FP3_Lerp(box.position, 26.5f, p);
	EXPECT_FLOAT_EQ(1.25f, p[0]);
	EXPECT_FLOAT_EQ(2.f, p[1]);
	EXPECT_FLOAT_EQ(1.f, p[2]);
	RF_FP3_Lerp(box.position, 0.5f, p);
	EXPECT_FLOAT_EQ(0.f, p[0]);
	EXPECT_FLOAT_EQ(0.f, p[2]);
	EXPECT_EQ(1, box.hasMDD);
	EXPECT_EQ(1, box.applyCacheTo);
	EXPECT_EQ(3, box.endBehavior);
	EXPECT_EQ(4.f, box.mddTotalTime);
	EXPECT_FLOAT_EQ(2.f, RF_FP_Lerp(box.times, 0.5f));
	int numbers[4];
	float weights[4];
	// ryEvaluateMorphWeights fills up to the given capacity with morph numbers and weights and
	// returns how many it wrote, so a capacity of 1 returns 1 even though two morphs are active.
	ASSERT_EQ(2, ryEvaluateMorphWeights(4, numbers, weights, &box.morphs, 0.f));
	EXPECT_EQ(2, numbers[0]);
	EXPECT_EQ(0.5f, weights[0]);
	EXPECT_EQ(4, numbers[1]);
	EXPECT_EQ(1.f, weights[1]);
	EXPECT_EQ(1, ryEvaluateMorphWeights(1, numbers, weights, &box.morphs, 0.f)) << "stops at the capacity";
	ASSERT_EQ(2, box.cubeMapUseCount);
	EXPECT_EQ(0, box.cubeMapUses[0].cubeMapIndex);
	EXPECT_EQ(0.75f, RF_FP_Lerp(box.cubeMapUses[0].influence, 3.f));
	// The second cube map use carries index -1 rather than pointing at a cube map record.
	EXPECT_EQ(-1, box.cubeMapUses[1].cubeMapIndex);
	EXPECT_EQ(4, box.instanceCount);
	EXPECT_EQ(&d.meshRecords[0], box.mesh);
	EXPECT_EQ(nullptr, d.objectRecords[1].mesh);
	EXPECT_EQ(0, d.objectRecords[1].hasMDD);

	EXPECT_EQ(320, word(d.cameraRecords[0].resolution));
	EXPECT_EQ(3.2f, RF_FP_Lerp(d.cameraRecords[0].zoomFactor, 7.f));

	const SRySceneLight& sun = d.lightRecords[0];
	EXPECT_STREQ("Sun", sun.name);
	// The volumetric entries are a fixed array of nodes in which unset entries stay null; the
	// second light has none set at all.
	EXPECT_NE(nullptr, sun.volumetric[0]);
	EXPECT_EQ(nullptr, sun.volumetric[1]);
	EXPECT_EQ(0.3f, RF_FP_Lerp(sun.volumetric[11], 0.f));
	EXPECT_FLOAT_EQ(0.25f, RF_FP_Lerp(sun.intensity, 0.25f));
	for (const SRfNode* entry : d.lightRecords[1].volumetric)
		EXPECT_EQ(nullptr, entry);

	const SRySceneFxEmitter& emitter = d.fxEmitterRecords[0];
	EXPECT_NE(nullptr, emitter.entries[0]);
	EXPECT_EQ(nullptr, emitter.entries[2]) << "no scale";
	EXPECT_EQ(0.1f, RF_GetFloat(emitter.entries[3], 0)) << "particleSize";
	EXPECT_STREQ("spark.png", str(emitter.entries[13])) << "clipFilename";
	EXPECT_EQ(100.f, RF_FP_Lerp(emitter.entries[25], 0.f)) << "birthRate";
	ASSERT_NE(nullptr, emitter.effect);
	EXPECT_STREQ("particle.fx", emitter.effect->filename);

	const SRySceneCameraShader& shader = d.cameraShaderRecords[0];
	EXPECT_EQ(10, word(shader.startframe));
	ASSERT_NE(nullptr, shader.effect);
	EXPECT_STREQ("-DFAST", shader.effect->cflags);
	ASSERT_EQ(1, shader.effect->paramCount);
	EXPECT_EQ(RY_PARAM_FLOAT, shader.effect->params[0].kind);
	EXPECT_STREQ("gamma", shader.effect->params[0].name);

	const SRySceneMesh& mesh = d.meshRecords[0];
	ASSERT_EQ(2, mesh.surfaceCount);
	const SRySceneSurface& paint = mesh.surfaces[0];
	// Channels are indexed by slot: a three-component value gives FLOAT3, a four-component FP
	// gives FLOAT, slot 31 holds a word and slots 35 and 36 hold textures.
	EXPECT_EQ(RY_PARAM_FLOAT3, paint.channels[0].kind);
	EXPECT_EQ(RY_PARAM_FLOAT3, paint.channels[1].kind) << "absent channels keep kind 0";
	EXPECT_EQ(nullptr, paint.channels[1].value);
	EXPECT_EQ(RY_PARAM_FLOAT, paint.channels[2].kind) << "an FP of four components is one float";
	EXPECT_EQ(RY_PARAM_WORD, paint.channels[31].kind);
	EXPECT_EQ(RY_PARAM_TEXTURE, paint.channels[35].kind);
	EXPECT_EQ(0, paint.channels[35].imgMipmap);
	EXPECT_EQ(1, paint.channels[36].imgMipmap);
	EXPECT_EQ(RY_PARAM_NONE, paint.channels[33].kind);
	EXPECT_EQ(1, paint.applyToSurface);

	const SRySceneCubeMap& cube = d.cubeMapRecords[0];
	EXPECT_STREQ("Mirror", cube.name);
	EXPECT_EQ(256, cube.textureSize);
	ASSERT_EQ(2, cube.visibility.hideCount);
	// The hide list holds object indices; index 1 is the object that owns the cube map.
	EXPECT_EQ(0, cube.visibility.hide[0]);
	EXPECT_EQ(1, cube.visibility.hide[1]) << "the cube map's own object";
	EXPECT_EQ(0, cube.visibility.showCount);

	EXPECT_EQ(1, d.probesSettings.present);
	EXPECT_EQ(64, d.probesSettings.textureSize);
	ASSERT_EQ(1, d.probesSettings.visibility.showCount);
	EXPECT_EQ(1, d.probesSettings.visibility.show[0]);
	EXPECT_EQ(1, d.probesEnabled);
	EXPECT_EQ(3.f, RF_GetFloat(d.probeRecords[0].radius, 0));

	EXPECT_NE(nullptr, d.renderChannels[0]);
	EXPECT_EQ(2, word(d.renderChannels[32])) << "CH_AA_MODE";
	EXPECT_EQ(nullptr, d.renderChannels[1]);

	const SRySceneRenderCommandList* list = ryGetSceneRenderCommands(&d);
	ASSERT_NE(nullptr, list);
	ASSERT_EQ(2, list->count);
	// The first command gains a third parameter, ViewNode, pointing at a light; the loader appends
	// it when View is 2 and ViewSelect names a light.
	const SRySceneRenderCommand& shadows = list->commands[0];
	EXPECT_STREQ("Render Objects", shadows.cmd);
	EXPECT_STREQ("depthTarget", shadows.inputs[0].value);
	EXPECT_STREQ("shadowMap", shadows.outputs[0].value);
	ASSERT_EQ(3, shadows.paramCount);
	EXPECT_STREQ("ViewNode", shadows.params[2].name);
	EXPECT_EQ(RY_COMMAND_PARAM_LIGHT, shadows.params[2].kind);
	EXPECT_EQ(1, shadows.params[2].index) << "the light named Lamp";
	const SRySceneRenderCommand& post = list->commands[1];
	ASSERT_EQ(3, post.paramCount);
	EXPECT_EQ(RY_COMMAND_PARAM_EFFECT, post.params[0].kind);
	EXPECT_EQ(0, post.params[0].index);
	EXPECT_EQ(RY_COMMAND_PARAM_FLOAT, post.params[1].kind);
	EXPECT_EQ(0.5f, post.params[1].value);
	EXPECT_EQ(RY_COMMAND_PARAM_FLOAT3, post.params[2].kind);
	EXPECT_EQ(3.f, post.params[2].float3[2]);
	ASSERT_EQ(1, d.effectCount);
	EXPECT_STREQ("Blur.hlsl", d.effects[0]->filename);
}
} // namespace

TEST(SceneDesc, SampleSceneInTextAndBinaryForm)
{
	// The text form is loaded straight from the sample, and its error message is printed if the
	// load fails.
	ScenePtr text(ryLoadSceneFile(SamplePath.c_str()));
	ASSERT_NE(nullptr, text) << ryGetSceneFileError();
	expectSampleScene(*text);

	ScenePtr binary = loadBinaryOf(readFile(SamplePath));
	ASSERT_NE(nullptr, binary) << ryGetSceneFileError();
	// This confirms that the second description really came from binary form, so the comparison
	// below checks one form against the other.
	EXPECT_EQ(RF_FORM_BINARY, binary->document->form);
	expectSampleScene(*binary);
	EXPECT_EQ(0, ryCompareSceneFiles(text.get(), binary.get()));
}

TEST(SceneDesc, SurfacesEvaluateWithTheirEffects)
{
	ScenePtr desc(ryLoadSceneFile(SamplePath.c_str()));
	ASSERT_NE(nullptr, desc);
	SRySurfaceBlock blocks[4];
	// ryEvaluateSurfaces fills at most the given number of blocks and returns how many it filled,
	// and a null mesh gives 0.
	ASSERT_EQ(2, ryEvaluateSurfaces(blocks, 4, desc->objectRecords[0].mesh, 0.5f));
	EXPECT_EQ(1, ryEvaluateSurfaces(blocks, 1, desc->objectRecords[0].mesh, 0.5f));
	EXPECT_EQ(0, ryEvaluateSurfaces(blocks, 4, nullptr, 0.5f));
	// The evaluation is repeated with full capacity because the capacity-1 call above left only
	// the first block filled.
	ryEvaluateSurfaces(blocks, 4, desc->objectRecords[0].mesh, 0.5f);

	const SRySurfaceBlock& paint = blocks[0];
	EXPECT_STREQ("Paint", paint.name);
	EXPECT_EQ(1.f, paint.channels[0].value[0]);
	EXPECT_EQ(0.8f, paint.channels[2].value[0]);
	uint32_t sidedness;
	// Sidedness is stored as raw bits in a float slot; memcpy reads them back as an integer
	// without converting the value.
	std::memcpy(&sidedness, &paint.channels[31].value[0], 4);
	EXPECT_EQ(2u, sidedness);
	EXPECT_STREQ("sky.png", paint.channels[35].imgFilename);
	ASSERT_EQ(1, paint.hasEffect);
	EXPECT_STREQ("Surface.hlsl", paint.effect.filename);
	ASSERT_EQ(4, paint.effect.count);
	EXPECT_EQ(RY_PARAM_FLOAT3, paint.effect.params[0].kind);
	EXPECT_FLOAT_EQ(1.f, paint.effect.params[0].float3[0]);
	EXPECT_FLOAT_EQ(0.5f, paint.effect.params[0].float3[1]);
	EXPECT_STREQ("paint.png", paint.effect.params[1].text);
	EXPECT_EQ(1, paint.effect.params[1].imgColorspace);
	EXPECT_EQ(7u, paint.effect.params[2].word);
	// A parameter with no usable value keeps its name but has kind NONE.
	EXPECT_EQ(RY_PARAM_NONE, paint.effect.params[3].kind);
	EXPECT_STREQ("missing", paint.effect.params[3].name);

	// A surface without an effect takes the default one (the last with applyToSurface 1).
	EXPECT_STREQ("Trim", blocks[1].name);
	EXPECT_EQ(1, blocks[1].hasEffect);
	EXPECT_STREQ("Surface.hlsl", blocks[1].effect.filename);
}

namespace
{
// Builds an effect whose parameters p0 to p(n-1) each hold their own index as a value, so p29
// evaluates to 29.
std::string effectText(int params)
{
	std::string text = "{ Effect\nfilename STR e.hlsl\n{ Parameters\n";
	for (int i = 0; i < params; ++i)
		text += "{ p" + std::to_string(i) + "\nvalue FP " + std::to_string(i) + "\n}\n";
	return text + "}\n}\n";
}

// The extra text in more goes before the Parameters block; the limit rows use it for Inputs and
// Outputs blocks.
std::string command(const std::string& cmd, const std::string& parameters, const std::string& more = "")
{
	return "{ Command\nname STR c\ncmd STR " + cmd + "\n" + more + "{ Parameters\n" + parameters + "}\n}\n";
}

std::string param(const std::string& name, const std::string& value)
{
	return "{ p\nname STR " + name + "\n" + value + "}\n";
}

// Every scene has one light, named Key, so that a ViewSelect of Key resolves to light index 0.
std::string scene(const std::string& commands)
{
	return "{ Scene\n{ Lights\n{ L\nname STR Key\n}\n}\n{ RynoRenderCommands\n{ Commands\n" + commands + "}\n}\n}\n";
}

std::string repeat(const std::string& text, int times)
{
	std::string all;
	for (int i = 0; i < times; ++i)
		all += text;
	return all;
}
} // namespace

TEST(SceneDesc, RenderCommandLimits)
{
	// The rows pin the limits at 150 commands, 20 parameters, 10 inputs, 5 outputs and 50 effects;
	// the view-node row has 2 + 18 = 20 parameters, leaving no room for the appended ViewNode.
	const std::string plain = command("Clear", param("Value", "value I4 1\n"));
	const std::string viewKey = param("View", "value I4 2\n") + param("ViewSelect", "value STR Key\n");
	const std::string connection = "{ c\nname STR n\nvalue STR v\n}\n";
	struct
	{
		const char* name;
		std::string commands;
		const char* error; // null: loads
	} rows[] = {
		{ "150 commands", repeat(plain, 150), nullptr },
		{ "151 commands", repeat(plain, 151), "Renderer: too much commands" },
		{ "20 parameters", command("Clear", repeat(param("x", "value FP 1\n"), 20)), nullptr },
		{ "21 parameters", command("Clear", repeat(param("x", "value FP 1\n"), 21)), "Renderer: too much parameters" },
		{ "no room for the view node", command("Render Objects", viewKey + repeat(param("x", "value FP 1\n"), 18)),
		  "Renderer: too much parameters to add extra" },
		{ "light not found", command("Render Objects", param("View", "value I4 2\n") + param("ViewSelect", "value STR Nobody\n")),
		  "Renderer: cannot find light for Render Objects" },
		{ "11 inputs", command("Clear", "", "{ Inputs\n" + repeat(connection, 11) + "}\n"), "Renderer: too much inputs" },
		{ "6 outputs", command("Clear", "", "{ Outputs\n" + repeat(connection, 6) + "}\n"), "Renderer: too much outputs" },
		{ "curve value", command("Clear", param("x", "value FP_C RUN 2 1\n")), "Renderer: unknown param value type" },
		{ "array value", command("Clear", param("x", "value I4 [\n1\n]\n")), "Renderer: unknown param type" },
		{ "50 effects", repeat(command("Draw", param("Shader", effectText(1))), 50), nullptr },
		{ "51 effects", repeat(command("Draw", param("Shader", effectText(1))), 51), "Renderer: too much shaders" },
	};
	for (const auto& row : rows)
	{
		// A row with no error must load; any other row must fail with exactly its message.
		ScenePtr desc = loadText(scene(row.commands));
		if (!row.error)
		{
			EXPECT_NE(nullptr, desc) << row.name << ": " << ryGetSceneFileError();
			continue;
		}
		EXPECT_EQ(nullptr, desc) << row.name;
		EXPECT_STREQ(row.error, ryGetSceneFileError()) << row.name;
	}

	// Neither command gains a ViewNode: the first names no light, and the second has View 1.
	ScenePtr none = loadText(scene(command("Render Objects", param("View", "value I4 2\n") + param("ViewSelect", "value STR (none)\n")) +
	                               command("Render Objects", param("View", "value I4 1\n") + param("ViewSelect", "value STR Key\n"))));
	ASSERT_NE(nullptr, none) << ryGetSceneFileError();
	EXPECT_EQ(2, none->renderCommands.commands[0].paramCount);
	EXPECT_EQ(2, none->renderCommands.commands[1].paramCount);

	// A document without a Scene block fails to load but leaves the error text empty.
	ScenePtr missing = loadText("{ Other\n}\n{ Scenery\n}\n");
	EXPECT_EQ(nullptr, missing);
	EXPECT_STREQ("", ryGetSceneFileError());
}

TEST(SceneDesc, EffectsEvaluateTheirFirstThirtyParameters)
{
	ScenePtr desc = loadText(scene(command("Draw", param("Shader", effectText(31)))));
	ASSERT_NE(nullptr, desc) << ryGetSceneFileError();
	ASSERT_EQ(31, desc->effects[0]->paramCount);
	SRyEffectParamBlock block;
	// Evaluates effect 0 at time 0; of its 31 parameters only the first 30 reach the block.
	ryEvaluateRenderCommandEffect(&block, desc.get(), 0, 0.f);
	EXPECT_EQ(30, block.count);
	EXPECT_STREQ("p29", block.params[29].name);
	EXPECT_EQ(29.f, block.params[29].value);
	// An effect index past the end leaves the block with a count of 0.
	ryEvaluateRenderCommandEffect(&block, desc.get(), 1, 0.f);
	EXPECT_EQ(0, block.count) << "no such effect";
}

TEST(SceneDesc, ComparesRenderCommandParts)
{
	const std::string base = command("Draw", param("Shader", effectText(1)) + param("Texture", "value STR a.png\n"));
	ScenePtr a = loadText(scene(base));
	ASSERT_NE(nullptr, a);
	struct
	{
		const char* name;
		std::string text;
		int differs;
	} rows[] = {
		{ "same", scene(base), 0 },
		{ "other text", scene(command("Draw", param("Shader", effectText(1)) + param("Texture", "value STR b.png\n"))), 1 },
		{ "other command", scene(base + base), 1 },
		{ "other effect parameter count", scene(command("Draw", param("Shader", effectText(2)) + param("Texture", "value STR a.png\n"))), 1 },
		{ "no list", "{ Scene\n{ X\n}\n}\n", 1 },
	};
	for (const auto& row : rows)
	{
		ScenePtr b = loadText(row.text);
		ASSERT_NE(nullptr, b) << row.name;
		// ryCompareSceneFiles returns 1 when the render command lists differ in text, length or
		// effect parameter count, or when one side has no list.
		EXPECT_EQ(row.differs, ryCompareSceneFiles(b.get(), a.get())) << row.name;
	}
	// Without lists, nothing else matters.
	ScenePtr plainA = loadText("{ Scene\n{ SceneInfo\nframeEnd I4 5\n}\n}\n");
	ScenePtr plainB = loadText("{ Scene\n{ SceneInfo\nframeEnd I4 9\n}\n}\n");
	// The frame ends differ, yet the comparison still reports them as equal.
	EXPECT_EQ(0, ryCompareSceneFiles(plainA.get(), plainB.get()));
}
