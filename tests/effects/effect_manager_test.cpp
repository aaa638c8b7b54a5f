// The effect manager's definition cache, loaders, writers, binds and errors, and the built-in
// texture resolver, on the library's null device with a recording GPU programming services.
#include "EffectRuntimeSupport.h"
#include "EffectTestSupport.h"

#include "CRyEffectManager.h"
#include "CRyEffectTechLookup.h"
#include "CRyEffectTextureResolver.h"
#include "IRyEffect.h"
#include "IRyEffectBind.h"
#include "IRyEffectBindSemanticMap.h"
#include "IRyTextureManager.h"
#include "SRyFxRecords.h"

#include <algorithm>
#include <map>

using namespace irr;

namespace
{
//! Answers procedural names and files from the test's tables and records what it was asked.
class CTableTextureManager : public IRyTextureManager
{
public:
	// Only getTextureByType and getProceduralTexture answer anything; every other lookup returns
	// nullptr.
	video::ITexture* getTexture(const io::path&, bool) override { return nullptr; }
	video::ITexture* getTextureByType(const io::path& name, s32 type) override
	{
		// Records each request as "path#type" so a test can check which file was asked for, and
		// under which type.
		Asked.push_back(std::string(name.c_str()) + "#" + std::to_string(type));
		// Files is keyed by full path, so only paths that the test registered resolve.
		const auto found = Files.find(name.c_str());
		return found == Files.end() ? nullptr : found->second;
	}
	video::ITexture* getTextureCube(const io::path&, bool) override { return nullptr; }
	video::ITexture* getTextureAnyType(const io::path&, bool) override { return nullptr; }
	video::ITexture* getReflectionMapFiltered(const io::path&) override { return nullptr; }
	video::ITexture* getTextureR32F(const io::path&) override { return nullptr; }
	video::ITexture* getTexture3DFromStrip(const io::path&) override { return nullptr; }
	video::ITexture* createTextureCubeManualMipMap(u32, video::ECOLOR_FORMAT, const io::path&) override { return nullptr; }
	video::ITexture* createTexture2dManualMipMap(const core::dimension2du&, video::ECOLOR_FORMAT, const io::path&) override
	{
		return nullptr;
	}
	void clearTexture(video::ITexture*) override {}
	video::ITexture* getTextureRandRot() override { return nullptr; }
	video::ITexture* getTextureRandVec() override { return nullptr; }
	video::ITexture* getTextureCurlNoise3D() override { return nullptr; }
	video::ITexture* getProceduralTexture(const io::path& name) override
	{
		const auto found = Procedural.find(name.c_str());
		return found == Procedural.end() ? nullptr : found->second;
	}
	video::ITexture* getRenderTargetTexture(const core::dimension2du&, video::ECOLOR_FORMAT) override { return nullptr; }
	video::ITexture* createMeshVertexTexture(scene::IMesh*, const io::path&, bool, u32, bool) override { return nullptr; }
	video::ITexture* createInstanceDataTexture(const io::path&, u32&, u32&, f32&, s32&, s32&, bool, u32) override
	{
		return nullptr;
	}

	// Maps a procedural name to a texture, consulted by getProceduralTexture.
	std::map<std::string, video::ITexture*> Procedural;
	// Maps a full file path to a texture, consulted by getTextureByType.
	std::map<std::string, video::ITexture*> Files;
	// Every getTextureByType request, in call order.
	std::vector<std::string> Asked;
};

//! Answers one semantic and records the order binds are asked in.
class COrderBind : public IRyEffectBind
{
public:
	COrderBind(const char* name, std::vector<std::string>* order) : Name(name), Order(order) {}
	bool onSetMaterial(const video::SMaterial&, const SRyNodeExtMaterial*, s32) override { return true; }
	// Records that it was asked and returns no function. Because of that, the test can see every
	// bind that is consulted for one constant.
	RyEffectBindFunction getBindFunction(const SRyFxConstBind&, u8*) override
	{
		Order->push_back(Name);
		return nullptr;
	}

	std::string Name;
	std::vector<std::string>* Order;
};

// The header between the RYNO markers declares gain with 0.5 and pixel. The body holds the pixel
// and vertex entry points that the recording services accept.
const char* const PlainEffect = "//[RYNO_BEGIN]\n// float gain : 0.5 : pixel\n//[RYNO_END]\n"
								"float gain;\nfloat4 pixelMain() : COLOR { return gain; }\n"
								"float4 vertexMain(float4 p : POSITION) : POSITION { return p; }\n";

class EffectManagerTest : public EffectTest
{
protected:
	void SetUp() override
	{
		EffectTest::SetUp();
		Lookup = new CRyEffectTechLookup();
		// Services and Textures are members passed by address, so Manager must be deleted in
		// TearDown before they are destroyed.
		Manager = new CRyEffectManager(Device, nullptr, &Services, Lookup, nullptr, nullptr, &Textures, nullptr, nullptr);
	}
	void TearDown() override
	{
		delete Manager;
		// Lookup is released only after the manager that uses it has been deleted.
		Lookup->drop();
		EffectTest::TearDown();
	}

	CRecordingGPUServices Services;
	CTableTextureManager Textures;
	CRyEffectTechLookup* Lookup = nullptr;
	CRyEffectManager* Manager = nullptr;
};
} // namespace

TEST_F(EffectManagerTest, DefinitionsAreCachedByFileAndSortedMacros)
{
	const std::string file = write("plain.fx", PlainEffect);
	// Each macro list ends with a {nullptr, nullptr} entry. ab and ba hold the same pairs in a
	// different order.
	const SRyEffectMacro ab[] = {{"A", "1"}, {"B", nullptr}, {nullptr, nullptr}};
	const SRyEffectMacro ba[] = {{"B", nullptr}, {"A", "1"}, {nullptr, nullptr}};
	const SRyEffectMacro changed[] = {{"B", nullptr}, {"A", "2"}, {nullptr, nullptr}};

	IRyEffectDef* first = Manager->loadEffectDef(file.c_str(), ab);
	ASSERT_NE(nullptr, first) << Manager->getLastError();
	// Reordering the macros hits the same entry, because the cache key sorts them.
	EXPECT_EQ(first, Manager->loadEffectDef(file.c_str(), ba));
	// A different value for A is a different key, and so a new definition.
	IRyEffectDef* second = Manager->loadEffectDef(file.c_str(), changed);
	ASSERT_NE(nullptr, second);
	EXPECT_NE(first, second);
	IRyEffectDef* none = Manager->loadEffectDef(file.c_str(), nullptr);
	EXPECT_NE(nullptr, none);
	EXPECT_NE(first, none);
	// The three entries are ab/ba, changed, and no macros.
	EXPECT_EQ(3u, Manager->getCachedDefinitionCount());

	// A relative name of the same file shares the absolute name's entry.
	FileSystem->changeWorkingDirectoryTo(Folder.c_str());
	EXPECT_EQ(first, Manager->loadEffectDef("plain.fx", ba));
	EXPECT_EQ(3u, Manager->getCachedDefinitionCount());

	// A COLLADA FX definition does not depend on macros: one entry for any list.
	IRyEffectDef* water = Manager->loadEffectDef(fixture("water.dae").c_str(), nullptr);
	ASSERT_NE(nullptr, water) << Manager->getLastError();
	EXPECT_EQ(water, Manager->loadEffectDef(fixture("water.dae").c_str(), ab));
	EXPECT_EQ(water, Manager->loadEffectDef(fixture("water.dae").c_str(), changed));
	// The three COLLADA loads add only one entry, 3 + 1 = 4.
	EXPECT_EQ(4u, Manager->getCachedDefinitionCount());
}

TEST_F(EffectManagerTest, FailuresAreReportedAndNotCached)
{
	// No loader takes the extension: the log names the file and the last error is empty.
	const std::string unknown = write("effect.xyz", PlainEffect);
	EXPECT_EQ(nullptr, Manager->createEffect(unknown.c_str(), -1, nullptr, nullptr));
	EXPECT_TRUE(Log.contains("CRyEffectManager: Cannot load effect " + unknown));
	// With no loader for .xyz, only the log explains the failure; the last error stays empty.
	EXPECT_STREQ("", Manager->getLastError());

	// A broken definition gives the loader's text, and once mended the file loads.
	const std::string file = write("broken.fx", "//[RYNO_BEGIN]\n//#include \"missing.fxh\"\n");
	EXPECT_EQ(nullptr, Manager->loadEffectDef(file.c_str(), nullptr));
	const std::string error = Manager->getLastError();
	EXPECT_FALSE(error.empty());
	EXPECT_TRUE(Log.contains("CRyEffectManager: ERROR IRyEffectDef : " + error));
	// The failed load was not cached, so after rewriting the same path the next load parses the
	// file again.
	write("broken.fx", PlainEffect);
	EXPECT_NE(nullptr, Manager->loadEffectDef(file.c_str(), nullptr));
	// A success leaves the last failure's text.
	EXPECT_EQ(error, Manager->getLastError());

	// A build failure keeps the definition cached and reports the builder's text.
	Services.Failure = "no compiler here";
	EXPECT_EQ(nullptr, Manager->createEffect(file.c_str(), -1, nullptr, nullptr));
	EXPECT_NE(std::string::npos, std::string(Manager->getLastError()).find("no compiler here"));
	EXPECT_TRUE(Log.contains("CRyEffectManager: ERROR CRyEffect : "));
	// The only cached definition is broken.fx: the two failed loads added nothing, and
	// createEffect reused the cached entry.
	EXPECT_EQ(1u, Manager->getCachedDefinitionCount());
}

// A texture on a layer past the material's eight loads with its definition in both formats; the
// effect made from it fails with the builder's text, which the manager keeps as its last error.
TEST_F(EffectManagerTest, TextureSlotsPastTheLayersFailTheEffectNotTheDefinition)
{
	// Builds a one-pass COLLADA effect whose single state binds the tex sampler at the given
	// texture2D index.
	const auto collada = [](const char* index) {
		return std::string("<COLLADA><library_effects><effect id=\"e\">"
			"<newparam sid=\"tex\"><semantic>LW_Tex_Bump</semantic><sampler2D/></newparam><profile_CG>"
			"<include sid=\"src\" url=\"e.hlsl\"/><technique sid=\"t\"><pass sid=\"p\"><states>"
			"<texture2D param=\"tex\" index=\"") + index + "\"/></states><program>"
			"<shader stage=\"VERTEX\"><sources entry=\"vs_main\"><import ref=\"src\"/></sources>"
			"<compiler target=\"vs_3_0\"/></shader>"
			"<shader stage=\"FRAGMENT\"><sources entry=\"ps_main\"><import ref=\"src\"/></sources>"
			"<compiler target=\"ps_3_0\"/></shader></program></pass></technique></profile_CG></effect>"
			"</library_effects></COLLADA>\n";
	};
	// Nine texture lines without explicit slots; the row below expects the ninth to land on layer
	// 8.
	std::string ninth = "//[RYNO_BEGIN]\n";
	for (int i = 0; i < 9; ++i)
		ninth += "// texture : Bump\n";
	const struct
	{
		const char* File;
		std::string Text;
		s32 Layer;
		bool Builds;
	} rows[] = {
		{ "slot7.fx", "//[RYNO_BEGIN]\n// texture 7 : Bump\n//[RYNO_END]\n", 7, true },
		{ "slot8.fx", "//[RYNO_BEGIN]\n// texture 8 : Bump\n//[RYNO_END]\n", 8, false },
		{ "ninth.fx", ninth, 8, false },
		{ "index7.dae", collada("7"), 7, true },
		{ "index9.dae", collada("9"), 9, false },
	};
	for (const auto& row : rows)
	{
		SCOPED_TRACE(row.File);
		const std::string file = write(row.File, row.Text);
		IRyEffectDef* definition = Manager->loadEffectDef(file.c_str(), nullptr);
		ASSERT_NE(nullptr, definition) << Manager->getLastError();
		// Casts to the concrete definition to read the parsed pass; the texture state is the
		// pass's last state.
		const SPass& pass = static_cast<const CRyEffectDef*>(definition)->getEffect().Techniques[0].Passes[0];
		ASSERT_FALSE(pass.States.empty());
		EXPECT_EQ(row.Layer, pass.States.getLast().Index) << "the texture state is kept";
		IRyEffect* effect = Manager->createEffect(file.c_str(), -1, nullptr, nullptr);
		if (row.Builds)
		{
			EXPECT_NE(nullptr, effect) << Manager->getLastError();
			if (effect)
				effect->drop();
		}
		else
		{
			EXPECT_EQ(nullptr, effect);
			EXPECT_NE(std::string::npos,
				std::string(Manager->getLastError()).find("Sampler illegal index > MATERIAL_MAX_TEXTURES"))
				<< Manager->getLastError();
		}
	}
}

TEST_F(EffectManagerTest, EffectsUseTheDefaultCallbackAndTheMacros)
{
	const std::string file = write("plain.fx", PlainEffect);
	const SRyEffectMacro macros[] = {{"USE_X", nullptr}, {nullptr, nullptr}};
	IRyEffect* effect = Manager->createEffect(file.c_str(), -1, macros, nullptr);
	ASSERT_NE(nullptr, effect) << Manager->getLastError();
	ASSERT_FALSE(Services.Requests.empty());
	// The caller passed no callback, so the non-null callback in the first request is the
	// manager's default.
	EXPECT_NE(nullptr, Services.Requests[0].Callback);
	EXPECT_EQ(0, Services.Requests[0].BaseMaterial);
	bool hasMacro = false;
	for (const auto& macro : Services.Requests[0].Macros)
		hasMacro |= macro.first == "USE_X";
	EXPECT_TRUE(hasMacro);
	// The caller holds the only reference; the manager keeps none of its own.
	EXPECT_EQ(1, effect->getReferenceCount());
	effect->drop();
}

TEST_F(EffectManagerTest, LaterBindsAreAskedFirstAndTheGenericBindLast)
{
	std::vector<std::string> order;
	COrderBind* first = new COrderBind("first", &order);
	COrderBind* second = new COrderBind("second", &order);
	Manager->addBind(first);
	Manager->addBind(second);
	first->drop();
	second->drop();
	// Makes the recording services report gain as a pixel constant, so the effect needs a bind for
	// it.
	Services.PixelConstants["gain"] = {0, 1};
	const std::string file = write("plain.fx", PlainEffect);
	IRyEffect* effect = Manager->createEffect(file.c_str(), -1, nullptr, nullptr);
	ASSERT_NE(nullptr, effect) << Manager->getLastError();
	// Each added bind is asked exactly once for gain, and the one added last is asked first.
	ASSERT_EQ(2u, order.size());
	EXPECT_EQ("second", order[0]);
	EXPECT_EQ("first", order[1]);
	// "gain" has no semantic, so only the generic bind at the end of the list could answer it:
	// the effect's value reaches the constant.
	EXPECT_TRUE(effect->setParameterFloatByName("gain", 0.25f));
	SRyNodeExtMaterial ext = { RY_NODE_EXT_MATERIAL_MAGIC, effect, 0, 0, nullptr, 0, nullptr, nullptr, {} };
	video::SMaterial material;
	material.MaterialExt = &ext;
	CRecordingServices services;
	// The effect's value of 0.25 replaces the header's 0.5 in the single constant upload.
	effect->onSetShaderConstants(&services, 0, material, &ext);
	ASSERT_EQ(1u, services.Calls.size());
	ASSERT_FALSE(services.Calls[0].Values.empty());
	EXPECT_EQ(0.25f, services.Calls[0].Values[0]);
	effect->drop();

	IRyEffectBindSemanticMap* map = Manager->createSemanticMap();
	ASSERT_NE(nullptr, map);
	// One reference for the caller, one for the bind list.
	EXPECT_EQ(2, map->getReferenceCount());
	map->drop();
}

TEST_F(EffectManagerTest, DefinitionsAreWrittenByExtension)
{
	IRyEffectDef* water = Manager->loadEffectDef(fixture("water.dae").c_str(), nullptr);
	ASSERT_NE(nullptr, water);
	// A new path is a new cache key, so the reload returns a new definition rather than water
	// itself.
	const std::string out = (Folder / "copy.dae").string();
	ASSERT_TRUE(Manager->writeEffectDefFile(water, out.c_str()));
	IRyEffectDef* copy = Manager->loadEffectDef(out.c_str(), nullptr);
	ASSERT_NE(nullptr, copy);
	EXPECT_NE(water, copy);
	SRyEffectDesc a, b;
	ASSERT_TRUE(water->getEffectDesc(&a));
	ASSERT_TRUE(copy->getEffectDesc(&b));
	EXPECT_EQ(a.TechniqueCount, b.TechniqueCount);
	EXPECT_EQ(a.ParameterCount, b.ParameterCount);
	// No writer takes another extension, and a folder that does not exist gives no file.
	EXPECT_FALSE(Manager->writeEffectDefFile(water, (Folder / "copy.txt").string().c_str()));
	EXPECT_FALSE(Manager->writeEffectDefFile(water, (Folder / "no" / "such" / "x.dae").string().c_str()));
	// A null destination writes nothing.
	EXPECT_FALSE(Manager->writeEffectDef(water, nullptr));
}

TEST_F(EffectManagerTest, ResolverFindsProceduralNamesAndFilesInTheFolders)
{
	video::IVideoDriver* driver = Device->getVideoDriver();
	video::ITexture* procedural = driver->addTexture(core::dimension2du(4, 4), "proc");
	video::ITexture* fromFile = driver->addTexture(core::dimension2du(4, 4), "file");
	Textures.Procedural["CurlNoise3D"] = procedural;
	// The files exist but hold one byte and are not images. Only paths registered in
	// Textures.Files yield a texture.
	write("fx/sub/in_effect.png", "x");
	write("tex1/sub/in_textures.png", "x");
	write("tex2/sub/in_textures.png", "x");
	const std::string inEffect = (Folder / "fx" / "sub" / "in_effect.png").string();
	const std::string inTextures = (Folder / "tex1" / "sub" / "in_textures.png").string();
	Textures.Files[inEffect] = fromFile;
	Textures.Files[inTextures] = fromFile;

	CRyEffectTextureResolver resolver(Device, &Textures);
	core::array<io::path> folders;
	folders.push_back((Folder / "tex1").c_str());
	folders.push_back((Folder / "tex2").c_str());
	const io::path effectFolder = (Folder / "fx").c_str();
	struct SCase
	{
		const char* Name;
		u32 Type;
		const char* Semantic;
		const char* Url;
		video::ITexture* Expected;
		bool Failed;
	};
	// "first texture folder" exists under both tex1 and tex2, but only tex1's path is registered,
	// so a result proves tex1 was searched first.
	const SCase cases[] = {
		{"semantic wins over the url", 9, "CurlNoise3D", "file://sub/in_effect.png", procedural, false},
		{"unknown semantic is no failure", 9, "Nope", "", nullptr, false},
		{"no url", 9, "", nullptr, nullptr, false},
		{"empty file after the scheme", 9, "", "file://", nullptr, false},
		{"effect folder", 9, "", "file://sub/in_effect.png", fromFile, false},
		{"first texture folder", 12, "", "sub/in_textures.png", fromFile, false},
		{"missing file", 9, "", "file://sub/none.png", nullptr, true},
		{"samplerRect is never loaded", 11, "", "file://sub/in_effect.png", nullptr, false},
		{"samplerDepth is never loaded", 13, "", "file://sub/in_effect.png", nullptr, false},
	};
	for (const SCase& c : cases)
	{
		// The flag starts as the opposite of the expected value, so the check passes only if the
		// resolver writes it.
		bool failed = !c.Failed;
		EXPECT_EQ(c.Expected, resolver.resolveTexture(c.Type, c.Semantic, c.Url, effectFolder, folders, &failed))
			<< c.Name;
		EXPECT_EQ(c.Failed, failed) << c.Name;
	}
	// The cube was asked for by its type, from the first folder holding the file.
	EXPECT_NE(Textures.Asked.end(), std::find(Textures.Asked.begin(), Textures.Asked.end(), inTextures + "#12"));

	// A file that exists but does not load is a failure.
	write("fx/sub/broken.png", "x");
	bool failed = false;
	// broken.png exists but is not in Files, so getTextureByType returns nullptr and the resolver
	// reports the failure.
	EXPECT_EQ(nullptr, resolver.resolveTexture(9, "", "file://sub/broken.png", effectFolder, folders, &failed));
	EXPECT_TRUE(failed);
}
