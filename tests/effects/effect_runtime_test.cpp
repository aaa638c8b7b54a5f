// The run-time effect and its constant callback: technique ids, instance counts, pass materials,
// parameter values set by name, by record and by index reaching the shader constants, clones,
// textures placed into pass layers, and what the callback and the binds may refuse.
#include "EffectRuntimeSupport.h"

using namespace irr;

namespace
{
//! A pass whose pixel stage reads gain (by name), tint (by register 2) and count, and whose
//! vertex stage reads flag and the matrix m.
CTestEffectDef* constantsEffect()
{
	// The parameter order fixes the indices used later: gain is 0, tint 1, count 2, flag 3 and m
	// 4, so getParameter(nullptr, 3) is flag and index 99 is past the end.
	CTestEffectDef* definition = new CTestEffectDef();
	definition->addParameter("gain", ERY_PARAM_FLOAT, "", "0.5");
	definition->addParameter("tint", ERY_PARAM_FLOAT4, "", "1 1 1 1");
	definition->addParameter("count", ERY_PARAM_INT, "", "3");
	definition->addParameter("flag", ERY_PARAM_BOOL, "", "false");
	definition->addParameter("m", ERY_PARAM_FLOAT4X4);
	// Shaders[1] of the pass is the pixel stage and Shaders[0] the vertex stage, which is why the
	// pixel-side and vertex-side constant maps in SetUp name the binds this way.
	SPass& pass = CTestEffectDef::addPass(definition->addTechnique("main"));
	CTestEffectDef::bind(pass.Shaders[1], "g_gain", "gain");
	CTestEffectDef::bind(pass.Shaders[1], "g_tint", "tint");
	CTestEffectDef::bind(pass.Shaders[1], "g_count", "count");
	CTestEffectDef::bind(pass.Shaders[0], "g_flag", "flag");
	CTestEffectDef::bind(pass.Shaders[0], "g_m", "m");
	return definition;
}

class EffectConstantsTest : public EffectRuntimeTest
{
protected:
	void SetUp() override
	{
		EffectRuntimeTest::SetUp();
		// Only g_tint is given a register (2), so the effect sets it by index and the recorded
		// call shows up as "#2"; the others, at { -1, 0 }, reach the shader by name.
		Services.PixelConstants["g_gain"] = { -1, 0 };
		Services.PixelConstants["g_tint"] = { 2, 4 };
		Services.PixelConstants["g_count"] = { -1, 0 };
		Services.VertexConstants["g_flag"] = { -1, 0 };
		Services.VertexConstants["g_m"] = { -1, 0 };
	}

	// Returns the values of the first matching call, or an empty vector when no call matches, so a
	// missing constant makes the comparison fail instead of crashing. By-name calls match on their
	// name; index calls match on "#" plus the register, e.g. register 2 matches "#2".
	static std::vector<f32> valuesOf(const std::vector<CRecordingServices::SCall>& calls, const std::string& name)
	{
		for (const auto& call : calls)
			if ((call.ByName && call.Name == name) || (!call.ByName && name == "#" + std::to_string(call.Index)))
				return call.Values;
		return {};
	}
};

TEST_F(EffectConstantsTest, ParametersSetByNameRecordAndIndexReachTheShader)
{
	CRyEffect* effect = build(constantsEffect());
	ASSERT_NE(nullptr, effect) << Error.c_str();
	auto calls = draw(effect);
	// The definition's default texts reach the shader as floats: "0.5" gives 0.5, the int "3"
	// gives 3.0 and "false" gives 0.0.
	EXPECT_EQ(std::vector<f32>{ 0.5f }, valuesOf(calls, "g_gain"));
	EXPECT_EQ((std::vector<f32>{ 1, 1, 1, 1 }), valuesOf(calls, "#2"));
	EXPECT_EQ(std::vector<f32>{ 3.0f }, valuesOf(calls, "g_count"));
	EXPECT_EQ(std::vector<f32>{ 0.0f }, valuesOf(calls, "g_flag"));

	// Each setter path is used once here: by name, by the record from getParameterByName, and by
	// the record from getParameter at index 3, which is flag.
	EXPECT_TRUE(effect->setParameterFloatByName("gain", 2.25f));
	const f32 tint[4] = { 0.1f, 0.2f, 0.3f, 0.4f };
	EXPECT_TRUE(effect->setParameterFloatArray(effect->getParameterByName(nullptr, "tint"), tint, 4));
	EXPECT_TRUE(effect->setParameterIntByName("count", 9));
	EXPECT_TRUE(effect->setParameterBool(effect->getParameter(nullptr, 3), true));
	core::matrix4 m;
	// The translation makes the matrix differ from identity, so the element-by-element check
	// against m.pointer() shows all sixteen values arrive in order.
	m.setTranslation(core::vector3df(4, 5, 6));
	EXPECT_TRUE(effect->setParameterMatrixByName("m", m));
	calls = draw(effect);
	EXPECT_EQ(std::vector<f32>{ 2.25f }, valuesOf(calls, "g_gain"));
	EXPECT_EQ((std::vector<f32>{ 0.1f, 0.2f, 0.3f, 0.4f }), valuesOf(calls, "#2"));
	EXPECT_EQ(std::vector<f32>{ 9.0f }, valuesOf(calls, "g_count"));
	EXPECT_EQ(std::vector<f32>{ 1.0f }, valuesOf(calls, "g_flag"));
	EXPECT_EQ(std::vector<f32>(m.pointer(), m.pointer() + 16), valuesOf(calls, "g_m"));

	// The effect answers its own values, not the definition's defaults.
	f32 gain = 0;
	EXPECT_TRUE(effect->getValueFloat(effect->getParameterByName(nullptr, "gain"), &gain));
	EXPECT_EQ(2.25f, gain);
	s32 count = 0;
	EXPECT_TRUE(effect->getValueInt(effect->getParameterByName(nullptr, "count"), &count));
	EXPECT_EQ(9, count);
	bool flag = false;
	EXPECT_TRUE(effect->getValueBool(effect->getParameterByName(nullptr, "flag"), &flag));
	EXPECT_TRUE(flag);
}

TEST_F(EffectConstantsTest, UnknownNamesAndForeignRecordsAreRefused)
{
	CRyEffect* effect = build(constantsEffect());
	ASSERT_NE(nullptr, effect) << Error.c_str();
	// Twenty values, four more than one value slot holds, so the array set later has to be cut.
	const f32 values[20] = { 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7 };
	const s32 ints[2] = { 1, 2 };
	EXPECT_FALSE(effect->setParameterFloatByName("nothing", 1.0f));
	// There is no parameter named "gains", so the array setter is refused like the single-value
	// one.
	EXPECT_FALSE(effect->setParameterFloatArrayByName("gains", values, 2));
	// A null name is refused just like an unknown one, and so is an empty name below.
	EXPECT_FALSE(effect->setParameterIntByName(nullptr, 1));
	EXPECT_FALSE(effect->setParameterIntArrayByName("", ints, 2));
	EXPECT_FALSE(effect->setParameterBoolByName("nothing", true));
	EXPECT_FALSE(effect->setParameterMatrixByName("nothing", core::matrix4()));
	EXPECT_FALSE(effect->setParameterTextureByName("nothing", nullptr, false));
	// A record of another definition is not one of this effect's parameters.
	SParameter foreign;
	// The record's name matches a real parameter, yet every call refuses it: a record is accepted
	// only if it is one of the effect's own records, not because its name matches.
	foreign.Name = "gain";
	EXPECT_FALSE(effect->setParameterFloat(&foreign, 1.0f));
	EXPECT_FALSE(effect->setParameterMatrix(&foreign, core::matrix4()));
	EXPECT_FALSE(effect->setParameterTexture(&foreign, nullptr, false));
	// Index 99 lies past the five parameters.
	EXPECT_FALSE(effect->setParameterTextureByIndex(99, nullptr, false));
	f32 read = 0;
	EXPECT_FALSE(effect->getValueFloat(&foreign, &read));
	// After all these refusals, gain still draws its default, so no refused call changed any
	// value.
	EXPECT_EQ(std::vector<f32>{ 0.5f }, valuesOf(draw(effect), "g_gain"));

	// Arrays longer than a value slot are cut at sixteen values.
	EXPECT_TRUE(effect->setParameterFloatArrayByName("m", values, 20));
	f32 back[16] = {};
	EXPECT_TRUE(effect->getValueFloatArray(effect->getParameterByName(nullptr, "m"), back, 16));
	EXPECT_EQ(7.0f, back[15]);
}

TEST_F(EffectConstantsTest, CloneDrivesItsOwnConstants)
{
	CRyEffect* effect = build(constantsEffect());
	ASSERT_NE(nullptr, effect) << Error.c_str();
	IRyEffect* copy = effect->clone();
	ASSERT_NE(nullptr, copy);
	// The copy keeps its own values: setting gain on it leaves the original drawing 0.5.
	EXPECT_TRUE(copy->setParameterFloatByName("gain", 4.0f));
	EXPECT_EQ(std::vector<f32>{ 0.5f }, valuesOf(draw(effect), "g_gain"));
	EXPECT_EQ(std::vector<f32>{ 4.0f }, valuesOf(draw(copy), "g_gain"));

	// The clone holds the definition and the binds itself.
	Effects.clear();
	effect->drop();
	EXPECT_TRUE(copy->setParameterFloatByName("gain", 5.0f));
	EXPECT_EQ(std::vector<f32>{ 5.0f }, valuesOf(draw(copy), "g_gain"));
	// Count was never set on the copy, so its 3 is the definition's default, which the clone
	// carries too.
	EXPECT_EQ(std::vector<f32>{ 3.0f }, valuesOf(draw(copy), "g_count"));
	copy->drop();
}

TEST_F(EffectConstantsTest, CallbackSetsNothingWithoutAValidRecord)
{
	CRyEffect* effect = build(constantsEffect());
	ASSERT_NE(nullptr, effect) << Error.c_str();
	// A valid record produces calls; this makes sure the empty results below come from the records
	// themselves.
	ASSERT_FALSE(draw(effect).empty());
	// Each record is wrong in exactly one way: a wrong magic, a null effect, technique 1, or pass
	// 1. The definition has just one technique with one pass, so neither of those exists.
	SRyNodeExtMaterial records[] = {
		{ 0x123457, effect, 0, 0, nullptr, 0, nullptr, nullptr, {} },
		{ RY_NODE_EXT_MATERIAL_MAGIC, nullptr, 0, 0, nullptr, 0, nullptr, nullptr, {} },
		{ RY_NODE_EXT_MATERIAL_MAGIC, effect, 1, 0, nullptr, 0, nullptr, nullptr, {} },
		{ RY_NODE_EXT_MATERIAL_MAGIC, effect, 0, 1, nullptr, 0, nullptr, nullptr, {} },
	};
	for (SRyNodeExtMaterial& record : records)
	{
		video::SMaterial material;
		material.MaterialExt = &record;
		// A fresh recorder for each record, so each check sees only the calls made for that
		// record.
		CRecordingServices services;
		Callback->OnSetMaterial(material);
		Callback->OnSetConstants(&services, 0);
		EXPECT_TRUE(services.Calls.empty()) << record.Magic << " " << record.Technique << " " << record.Pass;
	}
	// A material with no extension record, and then a callback that has never seen OnSetMaterial,
	// must also set nothing.
	video::SMaterial plain;
	CRecordingServices services;
	Callback->OnSetMaterial(plain);
	Callback->OnSetConstants(&services, 0);
	EXPECT_TRUE(services.Calls.empty());
	CRyEffectCallback fresh;
	fresh.OnSetConstants(&services, 0);
	EXPECT_TRUE(services.Calls.empty());
}

//! A bind that answers one semantic and may refuse the material.
class CRefusingBind : public IRyEffectBind
{
public:
	// Counts the calls and keeps the last extension record, so the test can check that exactly one
	// call was made per draw and which record it got; the result is whatever Accept holds.
	bool onSetMaterial(const video::SMaterial&, const SRyNodeExtMaterial* ext, s32 userData) override
	{
		++Calls;
		LastExt = ext;
		return Accept;
	}
	// Answers only parameters whose semantic is "Refusable" and returns nullptr for the rest, a
	// null semantic included. The 42 it writes into data is what set later reads back.
	RyEffectBindFunction getBindFunction(const SRyFxConstBind& constant, u8* data) override
	{
		if (!constant.Semantic || std::string(constant.Semantic) != "Refusable")
			return nullptr;
		data[0] = 42;
		return ryBindFunction(&CRefusingBind::set);
	}
	void set(video::IMaterialRendererServices* services, const SRyFxConstBind& constant, const u8* data)
	{
		// The byte that getBindFunction stored is widened to a float, so 42 reaches the shader as
		// 42.0.
		const f32 value = data[0];
		services->setPixelShaderConstant(constant.Name, &value, 1);
	}
	bool Accept = true;
	int Calls = 0;
	const SRyNodeExtMaterial* LastExt = nullptr;
};

TEST_F(EffectConstantsTest, RefusedMaterialSetsNoConstant)
{
	CRefusingBind* refusing = new CRefusingBind();
	// Registers the bind with the fixture before the effect is built, so the build can ask it
	// about r's semantic.
	Binds.insert(refusing, 0);
	CTestEffectDef* definition = constantsEffect();
	definition->addParameter("r", ERY_PARAM_FLOAT, "Refusable");
	// The new parameter is bound into the pixel stage of the one pass that constantsEffect made.
	CTestEffectDef::bind(definition->records().Techniques[0].Passes[0].Shaders[1], "g_r", "r");
	Services.PixelConstants["g_r"] = { -1, 0 };
	CRyEffect* effect = build(definition);
	ASSERT_NE(nullptr, effect) << Error.c_str();
	refusing->drop(); // the effect holds it

	auto calls = draw(effect);
	EXPECT_EQ(std::vector<f32>{ 42.0f }, valuesOf(calls, "g_r"));
	EXPECT_EQ(1, refusing->Calls);
	// The record the bind sees is the fixture's own Ext, the one that draw uses.
	EXPECT_EQ(&Ext, refusing->LastExt);
	// Once the bind refuses the material, the draw sets no constant at all, not even those the
	// bind has nothing to do with, and the refusal is logged.
	refusing->Accept = false;
	EXPECT_TRUE(draw(effect).empty());
	EXPECT_TRUE(Log.contains("CRyEffect::onSetShaderConstants : onSetMaterial() failed, abort"));
}

TEST_F(EffectRuntimeTest, TechniquesAreFoundByEngineId)
{
	CTestEffectDef* definition = new CTestEffectDef();
	for (const char* name : { "depth", "main", "shadow", "glow" })
		CTestEffectDef::addPass(definition->addTechnique(name));
	IRyEffect* effect = build(definition);
	ASSERT_NE(nullptr, effect) << Error.c_str();
	// Ids 0 and 1 find the techniques named depth and shadow, here at indices 0 and 2; main and
	// glow are found through the ids the lookup gives for their names; an unknown id gives -1.
	EXPECT_EQ(0, effect->getTechniqueById(0));
	EXPECT_EQ(2, effect->getTechniqueById(1));
	EXPECT_EQ(1, effect->getTechniqueById(u32(Lookup->findTechniqueId("main"))));
	EXPECT_EQ(3, effect->getTechniqueById(u32(Lookup->findTechniqueId("glow"))));
	EXPECT_EQ(-1, effect->getTechniqueById(99));

	CTestEffectDef* other = new CTestEffectDef();
	CTestEffectDef::addPass(other->addTechnique("glow"));
	IRyEffect* second = build(other);
	ASSERT_NE(nullptr, second);
	// The answer is an index into this effect's own techniques: glow is index 0 here, and ids for
	// names the effect does not have give -1.
	EXPECT_EQ(-1, second->getTechniqueById(0));
	EXPECT_EQ(-1, second->getTechniqueById(1));
	EXPECT_EQ(0, second->getTechniqueById(u32(Lookup->findTechniqueId("glow"))));
	EXPECT_EQ(-1, second->getTechniqueById(u32(Lookup->findTechniqueId("main"))));
}

TEST_F(EffectRuntimeTest, InstanceCountComesFromTheAnnotatedParameter)
{
	const struct
	{
		u32 Type; //!< 0: no annotated parameter
		const char* Value;
		u32 Expected;
		bool Logged;
	} rows[] = {
		{ 0, "", 1, false },
		{ ERY_PARAM_FLOAT, "3.7", 3, false },
		{ ERY_PARAM_INT, "10000", 10000, false },
		{ ERY_PARAM_INT, "0", 0, false },
		{ ERY_PARAM_INT, "10001", 1, true },
		{ ERY_PARAM_INT, "-1", 1, true },
	};
	for (const auto& row : rows)
	{
		// The log is cleared for each row, so the logged check sees only this row's build.
		Log.Lines.clear();
		CTestEffectDef* definition = new CTestEffectDef();
		// A parameter comes before the annotated one, so the count is found by its annotation, not
		// by its position.
		definition->addParameter("other", ERY_PARAM_FLOAT, "", "5");
		if (row.Type)
			CTestEffectDef::annotate(definition->addParameter("instances", row.Type, "", row.Value).Annotations,
				"InstanceCount", "");
		CTestEffectDef::addPass(definition->addTechnique("main"));
		IRyEffect* effect = build(definition);
		ASSERT_NE(nullptr, effect) << Error.c_str();
		EXPECT_EQ(row.Expected, effect->getInstanceCount()) << row.Value;
		EXPECT_EQ(row.Logged, Log.contains("ERROR: Invalid material instance count " + std::string(row.Value) +
			". force to 1")) << row.Value;
		video::SMaterial material;
		// The instance count is also copied into each pass material's InstanceCount.
		ASSERT_TRUE(effect->getPassMaterial(0, 0, material, false));
		EXPECT_EQ(row.Expected, material.InstanceCount);
	}
}

TEST_F(EffectRuntimeTest, PassMaterialCopiesThePassStatesOnly)
{
	CTestEffectDef* definition = new CTestEffectDef();
	definition->addParameter("tex", ERY_PARAM_SAMPLER2D);
	STechnique& technique = definition->addTechnique("main");
	SPass& first = CTestEffectDef::addPass(technique);
	CTestEffectDef::bind(first.Shaders[1], "g_tex", "tex");
	CTestEffectDef::state(first, "point_size_enable", "true");
	SPass& second = CTestEffectDef::addPass(technique);
	CTestEffectDef::state(second, "depth_func", "GEQUAL");
	// The pixel sampler g_tex sits in texture layer 2, so the texture bound to tex is expected
	// there.
	Services.PixelSlots["g_tex"] = 2;
	IRyEffect* effect = build(definition);
	ASSERT_NE(nullptr, effect) << Error.c_str();
	video::ITexture* tex = texture("t");
	ASSERT_TRUE(effect->setParameterTextureByName("tex", tex, true));

	SRyNodeExtMaterial ext = { RY_NODE_EXT_MATERIAL_MAGIC, effect, 0, 0, nullptr, 0, nullptr, nullptr, {} };
	video::SMaterial material;
	material.MaterialExt = &ext;
	material.Wireframe = true;
	material.MaterialType = video::EMT_TRANSPARENT_ADD_COLOR;
	// A copy to prove that the refused calls below leave the caller's material unchanged.
	const video::SMaterial untouched = material;
	// Technique 1 and pass 2 do not exist in this single-technique, two-pass effect.
	EXPECT_FALSE(effect->getPassMaterial(1, 0, material, true));
	EXPECT_FALSE(effect->getPassMaterial(0, 2, material, true));
	EXPECT_TRUE(material == untouched);

	ASSERT_TRUE(effect->getPassMaterial(0, 0, material, true));
	EXPECT_EQ(24, s32(material.MaterialType));
	EXPECT_EQ(tex, material.TextureLayer[2].Texture);
	// The texture was set with the SRGB argument true, which shows up as 1 in its layer.
	EXPECT_EQ(1, material.TextureLayer[2].SRGB);
	EXPECT_TRUE(material.PointSizeEnable);
	// The first pass sets no depth state, so the default applies: no depth writes and an
	// ECFN_ALWAYS comparison.
	EXPECT_FALSE(material.ZWriteEnable);
	EXPECT_EQ(video::ECFN_ALWAYS, material.ZBuffer);
	// The extension record and the wireframe flag are the caller's; only pass states are copied
	// over them.
	EXPECT_EQ(&ext, material.MaterialExt);
	EXPECT_TRUE(material.Wireframe);
	// The second pass sets a depth state of its own: the default does not apply.
	ASSERT_TRUE(effect->getPassMaterial(0, 1, material, true));
	EXPECT_EQ(25, s32(material.MaterialType));
	EXPECT_EQ(video::ECFN_GREATEREQUAL, material.ZBuffer);
	EXPECT_TRUE(material.ZWriteEnable);
	// The same material object is reused, yet point size and the layer-2 texture are reset,
	// because the second pass neither enables point size nor samples tex.
	EXPECT_FALSE(material.PointSizeEnable);
	EXPECT_EQ(nullptr, material.TextureLayer[2].Texture);
	// Technique 3 does not exist, and its state flags come back as 0.
	EXPECT_EQ(0u, effect->getPassStateFlags(3, 0));
}

TEST_F(EffectRuntimeTest, TexturesGoToEveryPassAndStageThatSamplesThem)
{
	CTestEffectDef* definition = new CTestEffectDef();
	// When an SRGB annotation is present, it wins over the argument: "TRUE" turns SRGB on even
	// though the argument is false, while "yes" turns it off even though the argument is true.
	// With no annotation, as for plain, the argument decides.
	CTestEffectDef::annotate(definition->addParameter("tex", ERY_PARAM_SAMPLER2D).Annotations, "SRGB", "TRUE");
	CTestEffectDef::annotate(definition->addParameter("linear", ERY_PARAM_SAMPLER2D).Annotations, "SRGB", "yes");
	definition->addParameter("plain", ERY_PARAM_SAMPLER2D);
	STechnique& technique = definition->addTechnique("main");
	SPass& first = CTestEffectDef::addPass(technique);
	CTestEffectDef::bind(first.Shaders[1], "g_tex", "tex");
	CTestEffectDef::bind(first.Shaders[1], "g_linear", "linear");
	CTestEffectDef::bind(first.Shaders[1], "g_plain", "plain");
	SPass& second = CTestEffectDef::addPass(technique);
	// The second pass samples tex only from its vertex stage, which lands in vertex layer 2 of
	// that pass.
	CTestEffectDef::bind(second.Shaders[0], "g_vtex", "tex");
	Services.PixelSlots = { { "g_tex", 4 }, { "g_linear", 5 }, { "g_plain", 6 } };
	Services.VertexSlots["g_vtex"] = 2;
	IRyEffect* effect = build(definition);
	ASSERT_NE(nullptr, effect) << Error.c_str();
	video::ITexture* tex = texture("t");
	// Index 0 is tex, the first parameter declared.
	ASSERT_TRUE(effect->setParameterTextureByIndex(0, tex, false));
	ASSERT_TRUE(effect->setParameterTextureByName("linear", tex, true));
	ASSERT_TRUE(effect->setParameterTexture(effect->getParameterByName(nullptr, "plain"), tex, true));
	video::SMaterial first0;
	video::SMaterial second0;
	effect->getPassMaterial(0, 0, first0, false);
	effect->getPassMaterial(0, 1, second0, false);
	EXPECT_EQ(tex, first0.TextureLayer[4].Texture);
	EXPECT_EQ(1, first0.TextureLayer[4].SRGB);
	EXPECT_EQ(0, first0.TextureLayer[5].SRGB);
	EXPECT_EQ(1, first0.TextureLayer[6].SRGB);
	EXPECT_EQ(tex, second0.TextureLayerVertex[2].Texture);
	// Pixel layer 4 belongs only to the first pass, so the second pass's material leaves it empty.
	EXPECT_EQ(nullptr, second0.TextureLayer[4].Texture);

	// Into the caller's material for one pass only; the effect's own layers stay.
	video::ITexture* other = texture("other");
	video::SMaterial mine;
	// Only pass 0's layers are written into the caller's material: pixel layer 4 gets the texture,
	// but the vertex layer 2 of pass 1 stays empty.
	EXPECT_TRUE(effect->setMaterialTexture(0, 0, effect->getParameter(nullptr, 0), mine, other, false));
	EXPECT_EQ(other, mine.TextureLayer[4].Texture);
	EXPECT_EQ(nullptr, mine.TextureLayerVertex[2].Texture);
	effect->getPassMaterial(0, 0, first0, false);
	EXPECT_EQ(tex, first0.TextureLayer[4].Texture);
	// Pass 5 does not exist, so the call is refused.
	EXPECT_FALSE(effect->setMaterialTexture(0, 5, effect->getParameter(nullptr, 0), mine, other, false));
}
}
