// Definition records and their 41 operations; the technique lookup.
#include "EffectTestSupport.h"
#include "CRyEffectTechLookup.h"

using namespace irr;

namespace
{

//! A definition filled by the test itself.
class CTestEffectDef : public CRyEffectDef
{
public:
	// The optional error pointer lets a test see what the constructor reports; the file name is
	// relative so that its conversion to an absolute path can be checked.
	CTestEffectDef(io::IFileSystem* fs, const c8** error = nullptr) : CRyEffectDef(fs, "some/effect.dae", false, error) {}
	SEffect& records() { return Effect; }
};

// Type defaults to 0. The same helper builds annotations and shader binds, where only Name and
// Value are used.
SParameter param(const c8* name, const c8* value, const c8* semantic = "", u32 type = 0)
{
	SParameter p;
	p.Name = name;
	p.Value = value;
	p.Semantic = semantic;
	p.Type = type;
	return p;
}

class EffectDefTest : public EffectTest
{
protected:
	// Five parameters: Tint (float4, "Color"), Plain (float, no semantic), Tex (sampler2D,
	// "diffusemap", one annotation), TintCopy (float4, "COLOR") and UserTex (usertype,
	// "diffusemap"). There are two techniques, "Main" with one pass and an empty "depth", plus one
	// effect annotation.
	void SetUp() override
	{
		EffectTest::SetUp();
		Def = new CTestEffectDef(FileSystem);
		SEffect& e = Def->records();
		e.Parameters.push_back(param("Tint", "1 0.5 0.25 1", "Color", ERY_PARAM_FLOAT4));
		e.Parameters.push_back(param("Plain", "", "", ERY_PARAM_FLOAT));
		SParameter sampler = param("Tex", "", "diffusemap", ERY_PARAM_SAMPLER2D);
		sampler.Sampler.push_back(SSampler());
		sampler.Sampler[0].Image = "a.png";
		sampler.Sampler[0].MinFilter = "LINEAR";
		sampler.Annotations.push_back(param("SRGB", "true"));
		e.Parameters.push_back(sampler);
		e.Parameters.push_back(param("TintCopy", "", "COLOR", ERY_PARAM_FLOAT4));
		e.Parameters.push_back(param("UserTex", "", "diffusemap", ERY_PARAM_USERTYPE));

		STechnique t;
		t.Name = "Main";
		t.Annotations.push_back(param("render", "FX"));
		SPass pass;
		pass.Name = "p0";
		SState s;
		s.Name = "depth_func";
		s.Value = "LESS";
		pass.States.push_back(s);
		s.Name = "texture2D";
		s.Value = "";
		// The lower-case "tex" must still find the parameter Tex, which the lookup test relies on.
		s.Param = "tex";
		s.Index = 3;
		pass.States.push_back(s);
		SEvaluate ev;
		ev.Name = "color_target";
		// Like the bind value "TINT" below, "tint" resolves to Tint by a name match that ignores
		// case.
		ev.Value = "tint";
		pass.Evaluates.push_back(ev);
		SShader sh;
		sh.Stage = ERY_STAGE_FRAGMENT;
		sh.Entry = "ps_main";
		sh.Sources.push_back("#define A 1");
		SParameter bind = param("g_tint", "TINT");
		sh.Binds.push_back(bind);
		pass.Shaders.push_back(sh);
		t.Passes.push_back(pass);
		e.Techniques.push_back(t);
		STechnique second;
		second.Name = "depth";
		second.Annotations.push_back(param("tangents", "TRUE"));
		e.Techniques.push_back(second);
		e.Annotations.push_back(param("render", "no"));
	}

	void TearDown() override
	{
		Def->drop();
		EffectTest::TearDown();
	}

	CTestEffectDef* Def = nullptr;
};

TEST_F(EffectDefTest, ConstructionStartsWithErrorAndAbsolutePath)
{
	const c8* error = nullptr;
	CTestEffectDef* fresh = new CTestEffectDef(FileSystem, &error);
	// A fresh definition reports "Error" through the pointer at construction, and the file name is
	// stored as an absolute path.
	EXPECT_STREQ("Error", error);
	fresh->drop();
	EXPECT_EQ(FileSystem->getAbsolutePath("some/effect.dae"), Def->getFileName());
	EXPECT_EQ('/', Def->getFileName()[0]);
}

TEST_F(EffectDefTest, LookupsFollowTheirCaseRules)
{
	// Technique names match case-sensitively, while state names, parameter names, semantics and
	// annotation names match ignoring case.
	EXPECT_EQ(0, Def->getTechniqueIndex("Main"));
	EXPECT_EQ(-1, Def->getTechniqueIndex("main"));
	EXPECT_EQ(1, Def->getTechniqueIndex("depth"));
	EXPECT_EQ(-1, Def->getTechniqueIndex(nullptr));

	const SPass* pass = Def->getPass(Def->getTechnique(0), 0);
	ASSERT_NE(nullptr, pass);
	EXPECT_EQ(&pass->States[0], Def->getPassStateByName(pass, "DEPTH_FUNC"));
	EXPECT_EQ(nullptr, Def->getPassStateByName(pass, "depth"));
	EXPECT_EQ(nullptr, Def->getPassState(pass, 2));
	EXPECT_EQ(nullptr, Def->getPass(Def->getTechnique(0), 1));
	EXPECT_EQ(nullptr, Def->getTechnique(2));
	EXPECT_EQ(nullptr, Def->getPass(nullptr, 0));

	const SParameter* tint = Def->getParameter(nullptr, 0);
	EXPECT_EQ(tint, Def->getParameterByName(nullptr, "tint"));
	EXPECT_EQ(tint, Def->getParameterBySemantic(nullptr, "COLOR"));
	// Passing a parameter as the scope gives null, while a null scope means the effect's own list.
	EXPECT_EQ(nullptr, Def->getParameter(tint, 0)) << "a scope answers null";
	EXPECT_EQ(nullptr, Def->getParameter(nullptr, 5));
	EXPECT_EQ(2, Def->getParameterIndex(Def->getParameterByAnnotation(nullptr, "srgb")));
	// A bind lives in its shader, not in the parameter list, so it has no parameter index.
	EXPECT_EQ(-1, Def->getParameterIndex(&pass->Shaders[0].Binds[0]));
	// A null semantic is the empty text: the first parameter without a semantic.
	EXPECT_EQ(Def->getParameter(nullptr, 1), Def->getParameterBySemantic(nullptr, nullptr));

	core::array<const SParameter*> found;
	found.push_back(tint);
	// The list is pre-filled with tint. Ending empty after "nothing" shows the call clears the
	// list before adding matches.
	Def->getParametersBySemantic(nullptr, "nothing", found);
	EXPECT_EQ(0u, found.size());
	Def->getParametersBySemantic(nullptr, "color", found);
	ASSERT_EQ(2u, found.size());
	EXPECT_EQ(tint, found[0]);
	// Matches come in parameter order: Tint first, then TintCopy at index 3.
	EXPECT_EQ(Def->getParameter(nullptr, 3), found[1]);

	// Only sampler codes 8..13 count: the usertype parameter with the same semantic does not.
	EXPECT_EQ(2, Def->getSamplerIndexBySemantic(nullptr, "DiffuseMap"));
	// "color" matches Tint and TintCopy, but neither is a sampler, so the answer is -1.
	EXPECT_EQ(-1, Def->getSamplerIndexBySemantic(nullptr, "color"));

	const SShader* shader = Def->getShader(pass, 0);
	EXPECT_EQ(tint, Def->getBindParameter(Def->getShaderBind(shader, 0)));
	EXPECT_EQ(nullptr, Def->getShaderBind(shader, 1));
	// The state with Param "tex" finds Tex; the state with a value "LESS" and no param finds
	// nothing.
	EXPECT_EQ(Def->getParameter(nullptr, 2), Def->getStateParameter(&pass->States[1]));
	EXPECT_EQ(nullptr, Def->getStateParameter(&pass->States[0]));
	EXPECT_EQ(tint, Def->getEvaluateParameter(Def->getPassEvaluate(pass, 0)));
}

TEST_F(EffectDefTest, DescriptorsPointIntoTheRecords)
{
	SRyEffectDesc effect;
	ASSERT_TRUE(Def->getEffectDesc(&effect));
	EXPECT_EQ(5u, effect.ParameterCount);
	EXPECT_EQ(2u, effect.TechniqueCount);
	EXPECT_EQ(1u, effect.AnnotationCount);
	// An effect with no title reports an empty text, not null.
	EXPECT_STREQ("", effect.Title);

	const STechnique* technique = Def->getTechnique(0);
	SRyTechniqueDesc td;
	ASSERT_TRUE(Def->getTechniqueDesc(technique, &td));
	EXPECT_STREQ("Main", td.Name);
	EXPECT_EQ(1u, td.PassCount);
	EXPECT_EQ(1u, td.AnnotationCount);

	const SPass* pass = Def->getPass(technique, 0);
	SRyPassDesc pd;
	ASSERT_TRUE(Def->getPassDesc(pass, &pd));
	EXPECT_STREQ("p0", pd.Name);
	EXPECT_EQ(1u, pd.ShaderCount);
	EXPECT_EQ(2u, pd.StateCount);
	EXPECT_EQ(1u, pd.EvaluateCount);

	SRyShaderDesc sd;
	ASSERT_TRUE(Def->getShaderDesc(Def->getShader(pass, 0), &sd));
	EXPECT_EQ((u32)ERY_STAGE_FRAGMENT, sd.Stage);
	EXPECT_STREQ("ps_main", sd.Entry);
	EXPECT_EQ(1u, sd.SourceCount);
	EXPECT_EQ(1u, sd.BindCount);
	const c8* source = nullptr;
	EXPECT_TRUE(Def->getShaderSource(Def->getShader(pass, 0), 0, &source));
	EXPECT_STREQ("#define A 1", source);
	EXPECT_FALSE(Def->getShaderSource(Def->getShader(pass, 0), 1, &source));
	// A failed source lookup also sets the out pointer to null.
	EXPECT_EQ(nullptr, source);

	SRyStateDesc state;
	ASSERT_TRUE(Def->getStateDesc(Def->getPassState(pass, 1), &state));
	EXPECT_STREQ("texture2D", state.Name);
	EXPECT_STREQ("tex", state.Param);
	EXPECT_EQ(3, state.Index);

	SRySamplerDesc sampler;
	ASSERT_TRUE(Def->getSamplerDesc(Def->getParameter(nullptr, 2), &sampler));
	EXPECT_STREQ("a.png", sampler.Image);
	EXPECT_STREQ("LINEAR", sampler.MinFilter);
	// Unset sampler fields read as empty texts, and a non-sampler parameter (Tint) still succeeds
	// with every sampler field empty.
	EXPECT_STREQ("", sampler.WrapS);
	ASSERT_TRUE(Def->getSamplerDesc(Def->getParameter(nullptr, 0), &sampler));
	for (const c8* text : {sampler.Image, sampler.WrapS, sampler.WrapT, sampler.WrapP, sampler.MinFilter,
			 sampler.MagFilter, sampler.MipFilter})
		EXPECT_STREQ("", text);

	SRyParameterDesc parameter;
	ASSERT_TRUE(Def->getParameterDesc(Def->getParameter(nullptr, 2), &parameter));
	EXPECT_STREQ("Tex", parameter.Name);
	EXPECT_STREQ("diffusemap", parameter.Semantic);
	EXPECT_EQ((u32)ERY_PARAM_SAMPLER2D, parameter.Type);
	EXPECT_EQ(1u, parameter.AnnotationCount);

	// Null records are refused instead of read.
	EXPECT_FALSE(Def->getPassDesc(nullptr, &pd));
	EXPECT_FALSE(Def->getStateDesc(nullptr, &state));
}

TEST_F(EffectDefTest, AnnotationsByRecordKind)
{
	const STechnique* technique = Def->getTechnique(0);
	const SPass* pass = Def->getPass(technique, 0);
	EXPECT_STREQ("FX", Def->getAnnotationByName(technique, "RENDER")->Value.c_str());
	// A null record means the effect itself, which gives the same answer as passing the effect's
	// own records.
	EXPECT_STREQ("no", Def->getAnnotationByName(nullptr, "render")->Value.c_str());
	EXPECT_STREQ("no", Def->getAnnotationByName(&Def->records(), "render")->Value.c_str());
	EXPECT_STREQ("true", Def->getAnnotation(Def->getParameter(nullptr, 2), 0)->Value.c_str());
	EXPECT_EQ(nullptr, Def->getAnnotation(technique, 1));
	// The pass has no annotations, and index 1 is past the technique's single one.
	EXPECT_EQ(nullptr, Def->getAnnotation(pass, 0));
	// Shaders and states carry no annotations.
	EXPECT_EQ(nullptr, Def->getAnnotation(Def->getShader(pass, 0), 0));
	EXPECT_EQ(nullptr, Def->getAnnotation(Def->getPassState(pass, 0), 0));
}

// Count numbers are requested from Text, Floats are the expected results and Complete is the
// expected return value.
struct SValueCase
{
	const c8* Text;
	u32 Count;
	std::vector<f32> Floats;
	bool Complete;
};

TEST_F(EffectDefTest, ValueTextsReadAsNumbers)
{
	// The cases show that reading stops at the first text that is not a number and fills zeros
	// after it but still answers true, as with "1,2,3", "4 x 5" and "e5 7". The answer is false
	// only when the text runs out first, as with "1 2" for 3 numbers, or "".
	const SValueCase cases[] = {
		{"1,2,3", 3, {1, 0, 0}, true},
		{"1 2", 3, {1, 2, 0}, false},
		{" 2.5", 1, {2.5f}, true},
		{"\t-1.5e2\n 3", 2, {-150.f, 3.f}, true},
		{"", 2, {0, 0}, false},
		{"4 x 5", 3, {4, 0, 0}, true},
		{".5 -.25", 2, {0.5f, -0.25f}, true},
		{"e5 7", 2, {0, 0}, true},
	};
	for (const SValueCase& c : cases)
	{
		SParameter p = param("p", c.Text);
		f32 values[4] = {9, 9, 9, 9};
		EXPECT_EQ(c.Complete, Def->getValueFloatArray(&p, values, c.Count)) << c.Text;
		for (u32 i = 0; i < c.Count; ++i)
			EXPECT_FLOAT_EQ(c.Floats[i], values[i]) << c.Text << " #" << i;
		// The sentinel 9 at index Count proves nothing is written past the requested count; every
		// count here is at most 3, inside the 4-element array.
		EXPECT_FLOAT_EQ(9.f, values[c.Count]) << "nothing written past count for " << c.Text;
	}

	SParameter blankFirst = param("p", " 2.5");
	f32 one = 7;
	EXPECT_TRUE(Def->getValueFloat(&blankFirst, &one));
	// Unlike the array read of the same text, the single-value read gives 0 for " 2.5" and still
	// answers true.
	EXPECT_FLOAT_EQ(0.f, one);

	// Fractions are cut toward zero, and values beyond the s32 range saturate: 1e12 gives
	// 2147483647 and -1e12 gives -2147483648.
	SParameter ints = param("p", "2.9 -2.9 1e12 -1e12");
	s32 i4[4];
	EXPECT_TRUE(Def->getValueIntArray(&ints, i4, 4));
	EXPECT_EQ(2, i4[0]);
	EXPECT_EQ(-2, i4[1]);
	EXPECT_EQ(2147483647, i4[2]) << "saturates instead of overflowing";
	EXPECT_EQ(-2147483647 - 1, i4[3]);

	// Booleans are read as numbers, so "true" gives false and any non-zero number gives true.
	// Leading blanks are skipped and trailing letters ignored: "  42abc" gives 42.
	struct SBoolCase { const c8* Text; bool Bool; s32 Int; } bools[] = {
		{"true", false, 0}, {"1", true, 1}, {"-3", true, -3}, {"  42abc", true, 42}, {"0", false, 0},
		{"99999999999", true, 2147483647}};
	for (const SBoolCase& c : bools)
	{
		SParameter p = param("p", c.Text);
		// The out values start opposite to the expected ones, so each check proves the value was
		// written.
		bool b = !c.Bool;
		s32 i = 12345;
		EXPECT_TRUE(Def->getValueBool(&p, &b));
		EXPECT_TRUE(Def->getValueInt(&p, &i));
		EXPECT_EQ(c.Bool, b) << c.Text;
		EXPECT_EQ(c.Int, i) << c.Text;
	}
}

TEST_F(EffectDefTest, MatrixNeedsSixteenNumbers)
{
	core::stringc sixteen;
	for (int i = 1; i <= 16; ++i)
		sixteen += core::stringc(i) + " ";
	SParameter full = param("m", sixteen.c_str());
	core::matrix4 m;
	ASSERT_TRUE(Def->getValueMatrix(&full, &m));
	// The sixteen numbers fill m[0..15] in text order.
	for (u32 i = 0; i < 16; ++i)
		EXPECT_FLOAT_EQ((f32)(i + 1), m[i]);

	SParameter fifteen = param("m", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15");
	core::matrix4 untouched;
	untouched.setTranslation(core::vector3df(7, 8, 9));
	core::matrix4 copy = untouched;
	// With only fifteen numbers the read answers false and leaves the matrix exactly as it was.
	EXPECT_FALSE(Def->getValueMatrix(&fifteen, &untouched));
	EXPECT_EQ(copy, untouched);
}

TEST_F(EffectDefTest, RenderFxAndTangents)
{
	// Technique 0's "render" annotation "FX" counts as FX, ignoring case. Adding an exact "true"
	// under the name "Tangents" on technique 0 turns needsTangents true.
	EXPECT_TRUE(Def->isRenderFx()) << "technique 0 says FX, ignoring case";
	EXPECT_FALSE(Def->needsTangents()) << "\"TRUE\" is not exactly \"true\"";
	Def->records().Techniques[0].Annotations.push_back(param("Tangents", "true"));
	EXPECT_TRUE(Def->needsTangents());

	CTestEffectDef* bare = new CTestEffectDef(FileSystem);
	bare->records().Annotations.push_back(param("render", "fx"));
	// With no techniques, the effect's own "render" annotation is used.
	EXPECT_TRUE(bare->isRenderFx()) << "without techniques the effect's own annotation answers";
	// The answer is computed once.
	bare->records().Annotations[0].Value = "no";
	EXPECT_TRUE(bare->isRenderFx());
	bare->drop();
}

TEST(EffectTechLookup, DepthShadowAndNewNames)
{
	// "depth" and "shadow" start with ids 0 and 1. New names get the next ids in order of their
	// first request, and names are matched case-sensitively, so "Depth" is new. Null or empty
	// names give -1, and findTechniqueId never adds a name.
	CRyEffectTechLookup* lookup = new CRyEffectTechLookup();
	EXPECT_EQ(-1, lookup->findTechniqueId("glow"));
	EXPECT_EQ(0, lookup->findTechniqueId("depth"));
	EXPECT_EQ(1, lookup->findTechniqueId("shadow"));
	EXPECT_EQ(0, lookup->getOrAddTechniqueId("depth"));
	EXPECT_EQ(1, lookup->getOrAddTechniqueId("shadow"));
	EXPECT_EQ(-1, lookup->getOrAddTechniqueId(nullptr));
	EXPECT_EQ(-1, lookup->getOrAddTechniqueId(""));
	EXPECT_EQ(-1, lookup->findTechniqueId(nullptr));
	EXPECT_EQ(2, lookup->getOrAddTechniqueId("Depth")) << "another name than depth";
	EXPECT_EQ(3, lookup->getOrAddTechniqueId("glow"));
	EXPECT_EQ(4, lookup->getOrAddTechniqueId("alpha"));
	// A second effect using the same names gets the same ids, in any order.
	EXPECT_EQ(4, lookup->getOrAddTechniqueId("alpha"));
	EXPECT_EQ(3, lookup->getOrAddTechniqueId("glow"));
	EXPECT_EQ(2, lookup->findTechniqueId("Depth"));
	EXPECT_EQ(5, lookup->getOrAddTechniqueId("zeta"));
	EXPECT_EQ(-1, lookup->findTechniqueId("shadows"));
	lookup->drop();
}

} // namespace
