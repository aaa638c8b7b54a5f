// The effect builder over recording GPU programming services: base materials and blend
// packing, compile macros, depth states, samplers and their textures, and which bind each
// shader constant gets.
#include "EffectRuntimeSupport.h"

using namespace irr;

namespace
{
//! A definition of one technique and one pass whose shaders bind nothing.
CTestEffectDef* onePass(SPass** pass = nullptr)
{
	// Each call makes a fresh definition with a technique named "main" holding one pass, so the
	// rows of a table never share states, shaders or annotations.
	CTestEffectDef* definition = new CTestEffectDef();
	SPass& first = CTestEffectDef::addPass(definition->addTechnique("main"));
	// The out-parameter is optional: onePass() with no argument gives just the definition, for
	// tests that only need a build to run.
	if (pass)
		*pass = &first;
	return definition;
}

// Reads back the blend word of technique 0, pass 0: core::IR reinterprets the float
// MaterialTypeParam bit for bit as an unsigned integer, so exact bit patterns can be compared
// instead of float values.
u32 parameterBits(IRyEffect* effect)
{
	video::SMaterial material;
	effect->getPassMaterial(0, 0, material, false);
	return core::IR(material.MaterialTypeParam);
}

TEST_F(EffectRuntimeTest, BaseMaterialComesFromBlendStatesAnnotationOrCaller)
{
	// Each row sets optional blend states and a baseMaterial annotation on a fresh pass, builds
	// with Caller as the base material, and expects the Base sent to the services and the packed
	// Bits. Enabled blend states give base 23 whatever the caller passed, even with an unknown
	// source name or no functions at all. A false blend_enable or no states leaves the caller's
	// value, and -1 with nothing set gives 0. A baseMaterial annotation replaces the caller's
	// value, and its names match in any case.
	const struct
	{
		const char* BlendEnable; //!< null: no blend states
		const char* Source;
		const char* Destination;
		const char* Annotation; //!< null: none
		s32 Caller;
		s32 Base;
		u32 Bits;
	} rows[] = {
		{ "true", "SRC_ALPHA", "one_minus_src_alpha", nullptr, 5, 23, 0x216767 },
		{ "TRUE", nullptr, nullptr, "solid", 5, 23, 0x211010 },
		{ "true", "nonsense", "DEST_COLOR", nullptr, -1, 23, 0x211212 },
		{ "false", "SRC_ALPHA", "ONE", nullptr, 12, 12, 0 },
		{ nullptr, nullptr, nullptr, nullptr, 12, 12, 0 },
		{ nullptr, nullptr, nullptr, nullptr, -1, 0, 0 },
		{ nullptr, nullptr, nullptr, "TRANSPARENT", 4, 13, 0 },
		{ nullptr, nullptr, nullptr, "transparent_sub_color", 4, 23, 0x10505 },
		{ nullptr, nullptr, nullptr, "Transparent_One_One", -1, 23, 0x11111 },
	};
	for (const auto& row : rows)
	{
		SPass* pass = nullptr;
		CTestEffectDef* definition = onePass(&pass);
		if (row.BlendEnable)
			CTestEffectDef::state(*pass, "blend_enable", row.BlendEnable);
		// State names come in mixed case, "BLEND_FUNC SRC" beside "blend_func dest", and the rows
		// expect both to count, since the two enabled rows with functions expect different bits.
		if (row.Source)
			CTestEffectDef::state(*pass, "BLEND_FUNC SRC", row.Source);
		if (row.Destination)
			CTestEffectDef::state(*pass, "blend_func dest", row.Destination);
		if (row.Annotation)
			CTestEffectDef::annotate(pass->Annotations, "baseMaterial", row.Annotation);
		// Clearing per row keeps index 0 as this row's compile request, so the size check sees
		// exactly one.
		Services.Requests.clear();
		IRyEffect* effect = build(definition, row.Caller);
		ASSERT_NE(nullptr, effect) << Error.c_str();
		ASSERT_EQ(1u, Services.Requests.size());
		EXPECT_EQ(row.Base, Services.Requests[0].BaseMaterial) << row.Annotation;
		EXPECT_EQ(row.Bits, parameterBits(effect)) << std::hex << row.Bits;
		video::SMaterial material;
		effect->getPassMaterial(0, 0, material, false);
		// Every row expects the same material type 24 and a zero MaterialTypeParam2, so the chosen
		// base shows only in the request and in the packed bits.
		EXPECT_EQ(24, s32(material.MaterialType));
		EXPECT_EQ(0.0f, material.MaterialTypeParam2);
	}

	// An annotation naming no known base material fails the whole build, and the error quotes the
	// value.
	SPass* pass = nullptr;
	CTestEffectDef* definition = onePass(&pass);
	CTestEffectDef::annotate(pass->Annotations, "baseMaterial", "glass");
	EXPECT_EQ(nullptr, build(definition));
	EXPECT_STREQ("Invalid base material annotation glass", Error.c_str());
}

TEST_F(EffectRuntimeTest, ShaderFilesEntriesAndTargetsReachTheServices)
{
	// v.hlsl sits beside the definition file and p.hlsl only in the second include folder.
	write("fx/v.hlsl", "// beside the definition");
	write("inc/p.hlsl", "// in an include folder");
	// A folder that does not exist comes first, so the pixel file is found only if the search
	// moves on past it.
	IncludeFolders.push_back((Folder / "none").string().c_str());
	IncludeFolders.push_back((Folder / "inc").string().c_str());
	CTestEffectDef* definition = new CTestEffectDef((Folder / "fx" / "test.fx").string().c_str());
	SPass& pass = CTestEffectDef::addPass(definition->addTechnique("main"), "file:///v.hlsl", "p.hlsl");
	pass.Shaders[1].Target = ERY_TARGET_PS_2_0;
	// A later shader of the same stage replaces the earlier one.
	SShader later = pass.Shaders[0];
	// The replacement names a file that exists nowhere, yet the request below expects that name
	// unchanged, so an unresolved name is passed on as written.
	later.File = "missing.hlsl";
	later.Entry = "vs_late";
	later.Target = ERY_TARGET_VS_1_1;
	pass.Shaders.push_back(later);
	ASSERT_NE(nullptr, build(definition)) << Error.c_str();
	ASSERT_EQ(1u, Services.Requests.size());
	const CRecordingGPUServices::SRequest& request = Services.Requests[0];
	EXPECT_EQ("missing.hlsl", request.VertexFile);
	EXPECT_EQ("vs_late", request.VertexEntry);
	// Effect targets map onto the driver's enums, here ERY_TARGET_VS_1_1 to EVST_VS_1_1 and
	// ERY_TARGET_PS_2_0 to EPST_PS_2_0.
	EXPECT_EQ(u32(video::EVST_VS_1_1), request.VertexTarget);
	EXPECT_EQ((Folder / "inc" / "p.hlsl").string(), request.PixelFile);
	EXPECT_EQ("ps_main", request.PixelEntry);
	EXPECT_EQ(u32(video::EPST_PS_2_0), request.PixelTarget);
	// The caller's callback is passed through, and with no macros given the macro list is sent as
	// null rather than empty.
	EXPECT_EQ(Callback, request.Callback);
	EXPECT_TRUE(request.NullMacroList);

	// Each row gives one shader either a target of the other stage, or a file that is only a
	// scheme or empty, and expects the build to fail with that message.
	const struct
	{
		u32 Stage;
		u32 Target;
		const char* File;
		const char* Error;
	} failures[] = {
		{ ERY_STAGE_VERTEX, ERY_TARGET_PS_3_0, "v.hlsl", "Unsupported Vertex Compiler target" },
		{ ERY_STAGE_FRAGMENT, ERY_TARGET_VS_3_0, "p.hlsl", "Unsupported Pixel Compiler target" },
		{ ERY_STAGE_VERTEX, ERY_TARGET_VS_3_0, "file://", "Inconsistent Vertex Shader Filename file://" },
		{ ERY_STAGE_FRAGMENT, ERY_TARGET_PS_3_0, "", "Inconsistent Pixel Shader Filename " },
	};
	for (const auto& failure : failures)
	{
		SPass* broken = nullptr;
		CTestEffectDef* bad = onePass(&broken);
		// Shaders[0] is the vertex shader and Shaders[1] the fragment shader of a freshly added
		// pass.
		SShader& shader = broken->Shaders[failure.Stage == ERY_STAGE_VERTEX ? 0 : 1];
		shader.Target = failure.Target;
		shader.File = failure.File;
		EXPECT_EQ(nullptr, build(bad));
		EXPECT_EQ(failure.Error, std::string(Error.c_str()));
	}
	// The recording services can be told to fail; their message becomes the build error word for
	// word.
	Services.Failure = "Shader files not found : a b";
	EXPECT_EQ(nullptr, build(onePass()));
	EXPECT_STREQ("Shader files not found : a b", Error.c_str());
}

TEST_F(EffectRuntimeTest, CallerMacrosBeatInlineDefines)
{
	SPass* pass = nullptr;
	CTestEffectDef* definition = onePass(&pass);
	// A source may start with a comment line; the define on its second line still counts.
	pass->Shaders[0].Sources.push_back("// first\n#define A 2");
	// A tab may separate #define from the name, and a name with no value becomes a macro without a
	// definition.
	pass->Shaders[1].Sources.push_back("#define\tB");
	// The spaces after the name are skipped, but the space inside the value is kept, giving "x y".
	pass->Shaders[1].Sources.push_back("#define D  x y");
	// A is defined again with another value in the later shader, which forces a merge conflict.
	pass->Shaders[1].Sources.push_back("#define A 3");
	// The caller's list ends at the entry with a null name; a null definition means a macro with
	// no value.
	const SRyEffectMacro macros[] = { { "A", "1" }, { "C", nullptr }, { nullptr, nullptr } };
	ASSERT_NE(nullptr, build(definition, -1, macros)) << Error.c_str();
	ASSERT_EQ(1u, Services.Requests.size());
	// Caller macros come first in their order, then inline macros in order of first appearance,
	// each name once; macros with no definition are shown as "<null>".
	const std::vector<std::pair<std::string, std::string>> expected = {
		{ "A", "1" }, { "C", "<null>" }, { "B", "<null>" }, { "D", "x y" } };
	EXPECT_EQ(expected, Services.Requests[0].Macros);
	EXPECT_FALSE(Services.Requests[0].NullMacroList);
	// The earlier shader's A (2) is kept over the later one's, then the caller's over both.
	EXPECT_TRUE(Log.contains("Warning: when merging macros, duplicate A with different definitions '2' and '3' "));
	EXPECT_TRUE(Log.contains("Warning: when merging macros, duplicate A with different definitions '1' and '2' "));

	// A source with no #define at all, or a #define followed only by whitespace, fails the build
	// with these messages.
	const struct
	{
		const char* Source;
		const char* Error;
	} broken[] = {
		{ "define A", "Invalid source inline : no #define" },
		{ "#define  \t", "Invalid source inline : malformed after #define" },
	};
	for (const auto& row : broken)
	{
		SPass* bad = nullptr;
		CTestEffectDef* badDefinition = onePass(&bad);
		bad->Shaders[1].Sources.push_back(row.Source);
		EXPECT_EQ(nullptr, build(badDefinition));
		EXPECT_EQ(row.Error, std::string(Error.c_str()));
	}
}

TEST_F(EffectRuntimeTest, DepthAndPointSizeStates)
{
	// Each row applies its states in order to a fresh pass and compares depth write, compare
	// function, point size and the raw state flags. The first row holds the defaults: writes on,
	// LESSEQUAL and no flags. "leq" is read as LESSEQUAL, and a name such as "Depth_Mask" matches
	// in any case.
	const struct
	{
		std::vector<std::pair<const char*, const char*>> States;
		bool ZWrite;
		u8 ZBuffer;
		bool PointSize;
		u32 Flags;
	} rows[] = {
		{ {}, true, video::ECFN_LESSEQUAL, false, 0 },
		{ { { "depth_test_enable", "false" }, { "depth_mask", "true" } }, false, video::ECFN_DISABLED, false, 0xC },
		{ { { "depth_mask", "TRUE" }, { "depth_test_enable", "true" } }, false, video::ECFN_LESSEQUAL, false, 0xC },
		{ { { "depth_func", "leq" } }, true, video::ECFN_LESSEQUAL, false, 0x2 },
		{ { { "depth_func", "GREATER" } }, true, video::ECFN_GREATER, false, 0x2 },
		{ { { "depth_func", "NEVER" }, { "Depth_Mask", "false" } }, true, video::ECFN_NEVER, false, 0x2 },
		{ { { "point_size_enable", "true" } }, true, video::ECFN_LESSEQUAL, true, 0x10 },
	};
	for (const auto& row : rows)
	{
		SPass* pass = nullptr;
		CTestEffectDef* definition = onePass(&pass);
		for (const auto& state : row.States)
			CTestEffectDef::state(*pass, state.first, state.second);
		IRyEffect* effect = build(definition);
		ASSERT_NE(nullptr, effect) << Error.c_str();
		video::SMaterial material;
		ASSERT_TRUE(effect->getPassMaterial(0, 0, material, false));
		EXPECT_EQ(row.ZWrite, material.ZWriteEnable) << row.Flags;
		EXPECT_EQ(row.ZBuffer, material.ZBuffer) << row.Flags;
		EXPECT_EQ(row.PointSize, material.PointSizeEnable);
		// The flags are read separately from the material, by technique and pass index.
		EXPECT_EQ(row.Flags, effect->getPassStateFlags(0, 0));
	}
}

TEST_F(EffectRuntimeTest, SamplersTakeTheirStatesLayersAndTextures)
{
	CTestEffectDef* definition = new CTestEffectDef();
	SParameter& colour = definition->addParameter("colour", ERY_PARAM_SAMPLER2D, "ColourTexture");
	// Wrap and filter names match in any case; "sideways" is no wrap mode, and the checks below
	// expect WrapW to stay 0.
	colour.Sampler[0].WrapS = "mirrored_repeat";
	colour.Sampler[0].WrapT = "Border";
	colour.Sampler[0].WrapP = "sideways";
	// A LINEAR min filter with a nearest mag filter and a linear mip filter turns bilinear off and
	// trilinear on.
	colour.Sampler[0].MinFilter = "LINEAR";
	colour.Sampler[0].MagFilter = "nearest";
	colour.Sampler[0].MipFilter = "linear";
	// The SRGB annotation set to TRUE gives the layer SRGB 1.
	CTestEffectDef::annotate(colour.Annotations, "SRGB", "TRUE");
	SParameter& height = definition->addParameter("height", ERY_PARAM_SAMPLER2D, "HeightTexture");
	// An ANISOTROPIC min filter gives the vertex layer anisotropy 8 with bilinear on.
	height.Sampler[0].MinFilter = "ANISOTROPIC";
	// This sampler has an image URL, but no shader binds it, so it is logged and never resolved.
	SParameter& unused = definition->addParameter("unused", ERY_PARAM_SAMPLER2D);
	unused.Sampler[0].Image = "file://unused.png";
	SPass& pass = CTestEffectDef::addPass(definition->addTechnique("main"));
	CTestEffectDef::bind(pass.Shaders[1], "g_colour", "colour");
	CTestEffectDef::bind(pass.Shaders[0], "g_height", "height");
	// The texture2D pass state also puts 'height' on pixel layer 5, beside its vertex-stage bind.
	CTestEffectDef::state(pass, "texture2D", "", "height", 5);
	// Reflected slots choose the layer: g_colour goes to pixel layer 3 and g_height to vertex
	// layer 1.
	Services.PixelSlots["g_colour"] = 3;
	Services.VertexSlots["g_height"] = 1;
	video::ITexture* colourTexture = texture("colour");
	video::ITexture* heightTexture = texture("height");
	// The resolver is keyed by the parameter's semantic name, not its own name.
	Resolver->Textures["ColourTexture"] = colourTexture;
	Resolver->Textures["HeightTexture"] = heightTexture;

	IRyEffect* effect = build(definition);
	ASSERT_NE(nullptr, effect) << Error.c_str();
	video::SMaterial material;
	ASSERT_TRUE(effect->getPassMaterial(0, 0, material, false));
	const video::SMaterialLayer& layer = material.TextureLayer[3];
	EXPECT_EQ(colourTexture, layer.Texture);
	EXPECT_EQ(5, layer.TextureWrapU);
	EXPECT_EQ(3, layer.TextureWrapV);
	EXPECT_EQ(0, layer.TextureWrapW);
	EXPECT_FALSE(layer.BilinearFilter);
	EXPECT_TRUE(layer.TrilinearFilter);
	EXPECT_EQ(1, layer.SRGB);
	// The vertex stage's sampler and the pass texture state's layer in the pixel stage.
	EXPECT_EQ(heightTexture, material.TextureLayerVertex[1].Texture);
	EXPECT_EQ(8, material.TextureLayerVertex[1].AnisotropicFilter);
	EXPECT_TRUE(material.TextureLayerVertex[1].BilinearFilter);
	EXPECT_EQ(heightTexture, material.TextureLayer[5].Texture);
	// Layer 0 stays empty because nothing is bound there.
	EXPECT_EQ(nullptr, material.TextureLayer[0].Texture);
	// The sampler no stage reads is never resolved.
	EXPECT_EQ((std::vector<std::string>{ "ColourTexture|", "HeightTexture|" }), Resolver->Asked);
	EXPECT_TRUE(Log.contains("CRyEffectBuilder::loadTextures : The Texture Parameter 'unused' is not bound to any "
							 "shader sampler, do not load texture."));
}

TEST_F(EffectRuntimeTest, SamplerLayersOutsideTheMaterialFailTheBuild)
{
	// Pixel layers run from 0 to 7 and vertex layers from 0 to 3. Index 8 or -1 fails for a
	// texture state or a pixel bind, index 4 fails for a vertex bind, and 7 for pixel or 3 for
	// vertex builds.
	const struct
	{
		const char* State; //!< null: a uniform bind at the given slot
		s32 Layer;
		bool Vertex;
		const char* Error;
	} rows[] = {
		{ "texture2D", 8, false, "Sampler illegal index > MATERIAL_MAX_TEXTURES" },
		{ "textureCUBE", -1, false, "Sampler illegal index > MATERIAL_MAX_TEXTURES" },
		{ nullptr, 8, false, "Sampler illegal index > MATERIAL_MAX_TEXTURES" },
		{ nullptr, 4, true, "Sampler illegal index > MATERIAL_MAX_TEXTURES_VERTEX" },
		{ nullptr, 7, false, nullptr },
		{ nullptr, 3, true, nullptr },
	};
	for (const auto& row : rows)
	{
		CTestEffectDef* definition = new CTestEffectDef();
		definition->addParameter("tex", ERY_PARAM_SAMPLERCUBE);
		SPass& pass = CTestEffectDef::addPass(definition->addTechnique("main"));
		if (row.State)
			CTestEffectDef::state(pass, row.State, "", "tex", row.Layer);
		else
			CTestEffectDef::bind(pass.Shaders[row.Vertex ? 0 : 1], "g_tex", "tex");
		(row.Vertex ? Services.VertexSlots : Services.PixelSlots)["g_tex"] = row.Layer;
		const bool built = build(definition) != nullptr;
		EXPECT_EQ(row.Error == nullptr, built) << row.Layer;
		if (row.Error)
		{
			EXPECT_EQ(row.Error, std::string(Error.c_str()));
		}
		// Slots are cleared so that one row's reflection does not carry over into the next.
		Services.VertexSlots.clear();
		Services.PixelSlots.clear();
	}

	// A texture state naming no parameter.
	SPass* pass = nullptr;
	CTestEffectDef* definition = onePass(&pass);
	CTestEffectDef::state(*pass, "texture2D", "", "nothing", 0);
	EXPECT_EQ(nullptr, build(definition));
	EXPECT_STREQ("failed to get Param 'nothing' for the texture state'texture2D'", Error.c_str());
}

TEST_F(EffectRuntimeTest, SamplersWithoutReflectedSlotsTakeLayersInOrder)
{
	CTestEffectDef* definition = new CTestEffectDef();
	definition->addParameter("a", ERY_PARAM_SAMPLER2D);
	definition->addParameter("b", ERY_PARAM_SAMPLER2D);
	definition->addParameter("c", ERY_PARAM_SAMPLER2D);
	SPass& pass = CTestEffectDef::addPass(definition->addTechnique("main"));
	for (const char* name : { "a", "b", "c" })
		CTestEffectDef::bind(pass.Shaders[1], name, name);
	// -1 means no reflected slot. Such samplers take the lowest free layers in bind order, so a
	// gets 0, b keeps its 6, and c gets 1.
	Services.PixelSlots["a"] = -1;
	Services.PixelSlots["b"] = 6;
	Services.PixelSlots["c"] = -1;
	IRyEffect* effect = build(definition);
	ASSERT_NE(nullptr, effect) << Error.c_str();
	video::ITexture* textures[3] = { texture("a"), texture("b"), texture("c") };
	// Indices 0 to 2 follow the order in which the parameters were added.
	for (u32 i = 0; i < 3; ++i)
		ASSERT_TRUE(effect->setParameterTextureByIndex(i, textures[i], false));
	video::SMaterial material;
	effect->getPassMaterial(0, 0, material, false);
	EXPECT_EQ(textures[0], material.TextureLayer[0].Texture);
	EXPECT_EQ(textures[1], material.TextureLayer[6].Texture);
	EXPECT_EQ(textures[2], material.TextureLayer[1].Texture);
}

TEST_F(EffectRuntimeTest, TextureResolverFailureFailsTheBuild)
{
	CTestEffectDef* definition = new CTestEffectDef();
	SParameter& parameter = definition->addParameter("tex", ERY_PARAM_SAMPLER2D, "Broken");
	parameter.Sampler[0].Image = "img.png";
	SPass& pass = CTestEffectDef::addPass(definition->addTechnique("main"));
	CTestEffectDef::bind(pass.Shaders[1], "g_tex", "tex");
	Services.PixelSlots["g_tex"] = 0;
	// The resolver fails for this semantic, and the error names the semantic, the image URL and
	// the parameter.
	Resolver->Failing = "Broken";
	EXPECT_EQ(nullptr, build(definition));
	EXPECT_STREQ("Failed to get Texture [ Semantic=Broken ImageUrl=img.png ] of parameter tex", Error.c_str());
}

TEST_F(EffectRuntimeTest, ConstantsTakeTheFirstBindThatAnswers)
{
	CTestEffectDef* definition = new CTestEffectDef();
	// Time is a known semantic. Mystery and the lowercase "time" are not, so semantics match
	// case-sensitively and those two fall back to their values. v has no semantic, only a value,
	// and no warning is expected for it.
	definition->addParameter("t", ERY_PARAM_FLOAT, "Time");
	definition->addParameter("u", ERY_PARAM_FLOAT, "Mystery", "2");
	definition->addParameter("v", ERY_PARAM_FLOAT3, "", "1  2  3  ");
	definition->addParameter("w", ERY_PARAM_FLOAT, "time", "4");
	definition->addParameter("gone", ERY_PARAM_FLOAT, "Gone");
	SPass& pass = CTestEffectDef::addPass(definition->addTechnique("main"));
	for (const char* name : { "t", "u", "v", "w", "gone" })
		CTestEffectDef::bind(pass.Shaders[1], (std::string("g_") + name).c_str(), name);
	// g_gone gets no reflected constant, so it is never set, and a draw makes only four calls.
	for (const char* name : { "g_t", "g_u", "g_v", "g_w" })
		Services.PixelConstants[name] = { -1, 0 };
	// The stopped timer held at 2500 ms makes the Time semantic give 2.5 at draw time.
	Device->getTimer()->stop();
	Device->getTimer()->setTime(2500);

	IRyEffect* effect = build(definition);
	ASSERT_NE(nullptr, effect) << Error.c_str();
	EXPECT_FALSE(Log.contains("Semantic 'Time'"));
	EXPECT_TRUE(Log.contains("Warning: test.fx: the Semantic 'Mystery' has no corresponding binding"));
	EXPECT_TRUE(Log.contains("Warning: test.fx: the Semantic 'time' has no corresponding binding"));
	EXPECT_FALSE(Log.contains("Semantic ''"));
	EXPECT_FALSE(Log.contains("Gone"));

	const auto calls = draw(effect);
	ASSERT_EQ(4u, calls.size());
	EXPECT_EQ("g_t", calls[0].Name);
	EXPECT_EQ(std::vector<f32>{ 2.5f }, calls[0].Values);
	EXPECT_EQ(std::vector<f32>{ 2.0f }, calls[1].Values);
	// Doubled and trailing spaces in the value text still give exactly three floats.
	EXPECT_EQ((std::vector<f32>{ 1.0f, 2.0f, 3.0f }), calls[2].Values);
	EXPECT_EQ(std::vector<f32>{ 4.0f }, calls[3].Values);
}

TEST_F(EffectRuntimeTest, ConstantBindFailures)
{
	// Each row makes one bind fail in a different way: a missing parameter, a geometry stage
	// shader, or no bind functions at all.
	const struct
	{
		const char* Parameter; //!< the bind's parameter name
		u32 Stage;
		bool NoBinds;
		const char* Error;
	} rows[] = {
		{ "nothing", ERY_STAGE_FRAGMENT, false, "failed to get Param 'nothing' for the Bind 'g_x'" },
		{ "x", ERY_STAGE_GEOMETRY, false, "initConstantBind: Unsupported shader stage" },
		{ "x", ERY_STAGE_FRAGMENT, true, "failed to get a bind function for g_x" },
	};
	for (const auto& row : rows)
	{
		CTestEffectDef* definition = new CTestEffectDef();
		definition->addParameter("x", ERY_PARAM_FLOAT);
		SPass& pass = CTestEffectDef::addPass(definition->addTechnique("main"));
		if (row.Stage == ERY_STAGE_FRAGMENT)
			CTestEffectDef::bind(pass.Shaders[1], "g_x", row.Parameter);
		else
		{
			// The geometry shader is appended after the pass's vertex and fragment shaders.
			SShader shader;
			shader.Stage = row.Stage;
			CTestEffectDef::bind(shader, "g_x", row.Parameter);
			pass.Shaders.push_back(shader);
		}
		Services.PixelConstants["g_x"] = { 0, 1 };
		// Clearing the fixture's bind functions leaves nothing that can answer g_x.
		if (row.NoBinds)
			Binds.clear();
		EXPECT_EQ(nullptr, build(definition));
		EXPECT_EQ(row.Error, std::string(Error.c_str()));
	}
}
}
