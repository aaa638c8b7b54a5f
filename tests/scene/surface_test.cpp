// Surfaces: the surface manager's names and tags, LightWave and particle compile macros with
// their base material types, the room a macro list needs, material conversion both ways over
// the library's material types, channel bounds and clones.
#include "CRySceneNodeExt.h"
#include "CRySurfaceLightwave.h"
#include "CRySurfaceLightwaveHV.h"
#include "CRySurfaceManager.h"
#include "ITextureIndirect.h"
#include "RyLog.h"
#include "TestNullDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace irr;

namespace
{
// Each test gets a fresh null device whose messages go to log, four 4x4 textures and a surface
// manager. Rows index these textures as 0..3. Each texture has its own name ("t0" to "t3"), so the
// four are distinct objects, and a test can tell which layer or channel received which one.
class SurfaceTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		device = createTestNullDevice(&log);
		ASSERT_NE(nullptr, device);
		driver = device->getVideoDriver();
		// Attached before any surface is made; the "Not enough space" checks later search log for
		// surface messages. TearDown clears it again before the device goes.
		ryAttachEngineLogger(device);
		for (int i = 0; i < 4; ++i)
			textures[i] = driver->addTexture(core::dimension2du(4, 4), ("t" + std::to_string(i)).c_str());
	}
	void TearDown() override
	{
		// The logger is read from the device, so it is cleared before drop releases the device.
		ryClearEngineLogger(device->getLogger());
		device->drop();
	}

	//! The macro names a surface asks for (list of 40 records), or {"<failed>"}.
	static std::vector<std::string> macros(IRySurface* surface, s32* base = nullptr, scene::ISceneNode* node = nullptr,
		u32 capacity = 40)
	{
		// The surface fills list and sets count to the number of macros it wrote. It must also
		// leave a closing record with a null Name at list[count], so n macros need a capacity of n
		// + 1. For example, three macros fail with capacity 3 and succeed with 4.
		SRyEffectMacro list[40];
		u32 count = capacity;
		// The base type starts at -1 and is copied out only on success. A failed call therefore
		// leaves *base as the caller set it.
		s32 type = -1;
		// On failure the helper returns the one-element vector {"<failed>"}, so EXPECT_EQ on the
		// result prints a readable difference.
		if (!surface->getEffectCompileParameters(type, list, count, node))
			return {"<failed>"};
		std::vector<std::string> names;
		for (u32 i = 0; i < count; ++i)
			names.push_back(list[i].Name);
		EXPECT_EQ(nullptr, list[count].Name) << "closing record";
		if (base)
			*base = type;
		return names;
	}

	TestLogCapture log;
	CIrrDeviceNull* device = nullptr;
	video::IVideoDriver* driver = nullptr;
	video::ITexture* textures[4] = {};
	// Built with a null argument. Here it is only asked to make surfaces by name or tag.
	CRySurfaceManager manager{nullptr};
};
} // namespace

// Names match exactly: a different case, an empty name and a trailing space all give null, and so
// do a null name and an unknown tag. The last two lines pin the numeric values of both tags.
TEST_F(SurfaceTest, ManagerMakesSurfacesByExactNameAndTag)
{
	const struct
	{
		const char* Name;
		// The expected type 0 means no surface. The check maps a null result to 0u, so one
		// comparison covers both outcomes.
		u32 Type; // 0: none
	} rows[] = {{"lightwave", ERYST_LIGHTWAVE}, {"lightwave_hv", ERYST_LIGHTWAVEHV}, {"LightWave", 0}, {"", 0},
		{"lightwave ", 0}};
	for (const auto& row : rows)
	{
		IRySurface* surface = manager.createSurfaceByName(row.Name);
		EXPECT_EQ(row.Type, surface ? surface->getType() : 0u) << row.Name;
		if (surface)
		{
			// The caller receives the only reference, so dropping it here frees the surface.
			EXPECT_EQ(1, surface->getReferenceCount());
			surface->drop();
		}
	}
	EXPECT_EQ(nullptr, manager.createSurfaceByName(nullptr));
	EXPECT_EQ(nullptr, manager.createSurface(0x12345678));
	EXPECT_EQ(0x7273776Cu, u32(ERYST_LIGHTWAVE));
	EXPECT_EQ(0x7668776Cu, u32(ERYST_LIGHTWAVEHV));
}

// Each row starts from a fresh surface, changes it through its lambda and then checks the macro
// names in order along with the base type. Both transparency rows (a value or a texture) give base
// 13; every other row keeps 0. No node is passed.
TEST_F(SurfaceTest, LightwaveMacrosAndBaseTypeWithoutNode)
{
	struct SRow
	{
		const char* Case;
		// A plain function pointer, so each row's lambda must capture nothing.
		void (*Set)(CRySurfaceLightwave&, video::ITexture**);
		std::vector<std::string> Macros;
		s32 Base;
	};
	const SRow rows[] = {
		{"default", [](CRySurfaceLightwave&, video::ITexture**) {}, {}, 0},
		{"transparency 0.5", [](CRySurfaceLightwave& s, video::ITexture**) { s.setChannelFloat(ERYLW_TRANSPARENCY, 0.5f); },
			{"USE_TRANSPARENT"}, 13},
		{"colour and bump textures",
			[](CRySurfaceLightwave& s, video::ITexture** t) {
				s.setChannelImage(ERYLW_BASE_COLOR, t[0]);
				s.setChannelImage(ERYLW_BUMP, t[1]);
			},
			{"USE_TEX_COLOR", "USE_TEX_NORMAL"}, 0},
		{"reflection image needs options 2",
			[](CRySurfaceLightwave& s, video::ITexture** t) {
				// Under option 1, neither the reflection image nor the reflectivity texture yields
				// a macro. The next row, set to option 2, gets both.
				s.setChannelImage(ERYLW_REFLECTION_IMAGE, t[0]);
				s.setChannelImage(ERYLW_REFLECTIVITY, t[1]);
				s.setChannelInt(ERYLW_REFLECTION_OPTIONS, 1);
			},
			{}, 0},
		{"reflection with reflectivity texture",
			[](CRySurfaceLightwave& s, video::ITexture** t) {
				s.setChannelImage(ERYLW_REFLECTION_IMAGE, t[0]);
				s.setChannelImage(ERYLW_REFLECTIVITY, t[1]);
				s.setChannelInt(ERYLW_REFLECTION_OPTIONS, 2);
			},
			{"USE_TEX_REFLECIMG", "USE_TEX_REFLECTIVITY"}, 0},
		{"transparency texture and translucency",
			[](CRySurfaceLightwave& s, video::ITexture** t) {
				// A transparency texture gives its texture macro before USE_TRANSPARENT, and
				// translucency is appended last. The vectors are compared as a whole, so order
				// matters.
				s.setChannelImage(ERYLW_TRANSPARENCY, t[2]);
				s.setChannelFloat(ERYLW_TRANSLUCENCY, 0.1f);
			},
			{"USE_TEX_TRANSPARENCY", "USE_TRANSPARENT", "USE_TRANSLUCENCY"}, 13},
		{"instance data animated",
			[](CRySurfaceLightwave& s, video::ITexture** t) { s.setInstanceDataTexture(t[3], 4); },
			{"USE_INSTANCEDATA", "USE_INSTANCEDATAANIM"}, 0},
		{"instance data of one",
			[](CRySurfaceLightwave& s, video::ITexture** t) { s.setInstanceDataTexture(t[3], 1); },
			{"USE_INSTANCEDATA"}, 0},
	};
	for (const SRow& row : rows)
	{
		CRySurfaceLightwave* surface = new CRySurfaceLightwave();
		row.Set(*surface, textures);
		s32 base = -1;
		EXPECT_EQ(row.Macros, macros(surface, &base)) << row.Case;
		EXPECT_EQ(row.Base, base) << row.Case;
		surface->drop();
	}
}

// A surface needs room for its macros plus the closing record, or it fails and logs a warning.
// Three macros fail with capacity 3 but fit in 4. The particle surface follows the same rule with
// two macros.
TEST_F(SurfaceTest, MacroListNeedsRoomForItsClosingRecord)
{
	CRySurfaceLightwave* surface = new CRySurfaceLightwave();
	surface->setChannelImage(ERYLW_TRANSPARENCY, textures[0]);
	surface->setChannelFloat(ERYLW_TRANSLUCENCY, 1.f); // three macros
	s32 base = -1;
	EXPECT_EQ(std::vector<std::string>{"<failed>"}, macros(surface, &base, nullptr, 3));
	EXPECT_GE(log.find("CRySurfaceLightwave::getEffectCompileParameters Not enough space for macros"), 0);
	EXPECT_EQ(3u, macros(surface, &base, nullptr, 4).size());
	// A count of 0 asks for the base type only.
	u32 count = 0;
	// No list and a count of 0 still succeed and report the base type. The value is 13 because a
	// transparency texture is set.
	EXPECT_TRUE(surface->getEffectCompileParameters(base, nullptr, count, nullptr));
	EXPECT_EQ(13, base);
	surface->drop();

	CRySurfaceLightwaveHV* particle = new CRySurfaceLightwaveHV();
	particle->getSettings().UseClipImage = true; // one bit macro and the blend macro
	EXPECT_EQ(std::vector<std::string>{"<failed>"}, macros(particle, &base, nullptr, 2));
	EXPECT_GE(log.find("CRySurfaceLightwaveHV::getEffectCompileParameters Not enough space for macros"), 0);
	// No blend mode was set, yet the blend macro is USE_BLEND_ADD. The base type matches
	// EMT_TRANSPARENT_ADD_COLOR.
	EXPECT_EQ((std::vector<std::string>{"USE_TEX_COLOR", "USE_BLEND_ADD"}), macros(particle, &base, nullptr, 3));
	EXPECT_EQ(s32(video::EMT_TRANSPARENT_ADD_COLOR), base);
	particle->drop();
}

// Blend modes 0, 1 and 2 give the alpha, add and subtract macros with base 13, 12 and 23. Mode 7
// gives no blend macro and base 0. The gradient and rotation macros come first, in a fixed order.
TEST_F(SurfaceTest, ParticleMacrosAndBaseTypes)
{
	const struct
	{
		s32 Mode;
		const char* Blend; // null: none
		s32 Base;
	} rows[] = {{0, "USE_BLEND_ALPHA", 13}, {1, "USE_BLEND_ADD", 12}, {2, "USE_BLEND_SUB", 23}, {7, nullptr, 0}};
	for (const auto& row : rows)
	{
		CRySurfaceLightwaveHV* surface = new CRySurfaceLightwaveHV();
		SRyLightwaveHVSettings& settings = surface->getSettings();
		settings.BlendMode = row.Mode;
		// Two colour keys, three size keys and a non-zero rotation each switch on their macro.
		settings.ColorNumKeys = 2;
		settings.SizeNumKeys = 3;
		settings.Rotation = 0.5f;
		std::vector<std::string> expected = {"USE_COLOR_GRADIENT", "USE_SIZE_GRADIENT", "USE_ROTATION"};
		if (row.Blend)
			expected.push_back(row.Blend);
		s32 base = -1;
		EXPECT_EQ(expected, macros(surface, &base)) << row.Mode;
		EXPECT_EQ(row.Base, base) << row.Mode;
		surface->drop();
	}
}

// The node's cube map macros appear only when the surface is asked with that node. Without the
// node, only the surface's own reflection macros remain.
TEST_F(SurfaceTest, NodeCubeMapAndBoxGiveTheirMacros)
{
	// A cube texture seen through the node's forwarding texture.
	video::ITexture* cube = driver->addRenderTargetTextureCubemap(4, "cube");
	ASSERT_NE(nullptr, cube);
	ASSERT_EQ(video::ETT_CUBEMAP, cube->getType());
	scene::ISceneManager* smgr = device->getSceneManager();
	scene::IMeshSceneNode* node = smgr->addCubeSceneNode();
	// The extension is added to the node as an animator and then dropped. The node keeps it, so
	// ext stays usable while the node lives.
	CRySceneNodeExt* ext = new CRySceneNodeExt(node);
	node->addAnimator(ext);
	ext->drop();
	// The forwarding texture now points at a cube texture. That cube is what adds
	// USE_TEX_REFLECCUBE, where a 2D reflection image gives only USE_TEX_REFLECIMG.
	ext->getCubeMapTexture()->setTexture(cube);
	CRySurfaceLightwave* surface = new CRySurfaceLightwave();
	surface->setChannelImage(ERYLW_REFLECTION_IMAGE, ext->getCubeMapTexture());
	surface->setChannelInt(ERYLW_REFLECTION_OPTIONS, 2);
	// Material 0 of the node now has this surface, and the node is what the macros calls below
	// pass.
	ext->setMaterialSurface(0, surface);
	EXPECT_EQ((std::vector<std::string>{"USE_TEX_REFLECIMG", "USE_TEX_REFLECCUBE", "USE_NODECUBEMAP"}),
		macros(surface, nullptr, node));
	ext->setCubeMapAABBEnabled(true);
	// With the box enabled, USE_CUBEMAPAABB comes before USE_NODECUBEMAP.
	EXPECT_EQ((std::vector<std::string>{"USE_TEX_REFLECIMG", "USE_TEX_REFLECCUBE", "USE_CUBEMAPAABB", "USE_NODECUBEMAP"}),
		macros(surface, nullptr, node));
	// The same surface judged without the node knows nothing of its cube map.
	EXPECT_EQ((std::vector<std::string>{"USE_TEX_REFLECIMG", "USE_TEX_REFLECCUBE"}), macros(surface));
	// Below reflection option 2 the image is no reflection texture, but the box still applies to
	// the node's own cube map.
	for (s32 options : {0, 1})
	{
		surface->setChannelInt(ERYLW_REFLECTION_OPTIONS, options);
		EXPECT_EQ((std::vector<std::string>{"USE_CUBEMAPAABB"}), macros(surface, nullptr, node)) << options;
	}
	ext->setCubeMapAABBEnabled(false);
	// The reflection option is still 1 from the loop, so with the box off no macro is left.
	EXPECT_EQ((std::vector<std::string>{}), macros(surface, nullptr, node)) << "no box";
	surface->drop();
}

// Every row starts with base colour image t0 and a bump value of 2. Each lambda then adds its own
// channels. Layer 0 always holds t0. Layer 1 holds the bump texture or the reflection image,
// depending on which one chose the type.
TEST_F(SurfaceTest, ApplyToMaterialPicksTypeColoursAndLayers)
{
	struct SRow
	{
		const char* Case;
		void (*Set)(CRySurfaceLightwave&, video::ITexture**);
		s32 Type;
		s32 Layer1; // index into the textures, -1 none
	};
	const SRow rows[] = {
		{"opaque", [](CRySurfaceLightwave&, video::ITexture**) {}, 0, -1},
		{"bump", [](CRySurfaceLightwave& s, video::ITexture** t) { s.setChannelImage(ERYLW_BUMP, t[1]); }, 20, 1},
		{"reflective",
			[](CRySurfaceLightwave& s, video::ITexture** t) {
				s.setChannelImage(ERYLW_REFLECTION_IMAGE, t[2]);
				s.setChannelInt(ERYLW_REFLECTION_OPTIONS, 2);
				s.setChannelFloat(ERYLW_REFLECTIVITY, 0.5f);
			},
			11, 2},
		{"reflection without reflectivity",
			[](CRySurfaceLightwave& s, video::ITexture** t) {
				// The reflectivity stays at its default, so the reflection image alone changes
				// neither the type nor layer 1.
				s.setChannelImage(ERYLW_REFLECTION_IMAGE, t[2]);
				s.setChannelInt(ERYLW_REFLECTION_OPTIONS, 2);
			},
			0, -1},
		{"transparency value", [](CRySurfaceLightwave& s, video::ITexture**) { s.setChannelFloat(ERYLW_TRANSPARENCY, 0.5f); },
			15, -1},
		{"transparency texture", [](CRySurfaceLightwave& s, video::ITexture** t) { s.setChannelImage(ERYLW_TRANSPARENCY, t[3]); },
			13, -1},
		{"transparent and bump",
			[](CRySurfaceLightwave& s, video::ITexture** t) {
				s.setChannelFloat(ERYLW_TRANSPARENCY, 0.5f);
				s.setChannelImage(ERYLW_BUMP, t[1]);
			},
			22, 1},
		{"transparent and reflective",
			[](CRySurfaceLightwave& s, video::ITexture** t) {
				s.setChannelImage(ERYLW_TRANSPARENCY, t[3]);
				s.setChannelImage(ERYLW_REFLECTION_IMAGE, t[2]);
				s.setChannelInt(ERYLW_REFLECTION_OPTIONS, 3);
				s.setChannelImage(ERYLW_REFLECTIVITY, t[0]);
			},
			16, 2},
	};
	for (const SRow& row : rows)
	{
		CRySurfaceLightwave* surface = new CRySurfaceLightwave();
		surface->setChannelImage(ERYLW_BASE_COLOR, textures[0]);
		// Only rows with a bump image turn this value into MaterialTypeParam: 2 × 0.035 = 0.07.
		surface->setChannelFloat(ERYLW_BUMP, 2.f);
		row.Set(*surface, textures);
		video::SMaterial m;
		surface->applyToMaterial(m);
		EXPECT_EQ(row.Type, s32(m.MaterialType)) << row.Case;
		EXPECT_EQ(textures[0], m.TextureLayer[0].Texture) << row.Case;
		EXPECT_EQ(row.Layer1 < 0 ? nullptr : textures[row.Layer1], m.TextureLayer[1].Texture) << row.Case;
		if (row.Type == 20 || row.Type == 22)
		{
			// 0.07 / 0.035 = 2 is the same ratio that setFromMaterial reverses when it reads a
			// parallax material's 0.07 back into a bump value of 2.
			EXPECT_FLOAT_EQ(2.f * 0.035f, m.MaterialTypeParam) << row.Case;
		}
		// Vertex colouring is on by default, so every type follows the diffuse colour.
		EXPECT_EQ(video::ECM_DIFFUSE, m.ColorMaterial) << row.Case;
		// The layer 7 LOD bias of -8 and the normalised normals are the same for every type.
		EXPECT_EQ(-8, m.TextureLayer[7].LODBias) << row.Case;
		EXPECT_TRUE(m.NormalizeNormals) << row.Case;
		surface->drop();
	}

	// Colours: base 0.78 grey times diffuse 1, luminosity 0, specularity 0.5, glossiness 0.4.
	CRySurfaceLightwave* surface = new CRySurfaceLightwave();
	surface->setChannelFloat(ERYLW_SPECULARITY, 0.5f);
	// Turning vertex colouring off switches ColorMaterial from diffuse to ambient.
	surface->setChannelFloat(ERYLW_VERTEX_COLORING, 0.f);
	surface->setChannelInt(ERYLW_SIDEDNESS, 3);
	surface->setChannelInt(ERYLW_RENDER_OUTLINES, 1);
	surface->setChannelFloat(ERYLW_LINE_SIZE, 0.5f);
	video::SMaterial m;
	surface->applyToMaterial(m);
	// Worked values: 0.78 × 255 = 198.9 rounds to 199, 0.5 × 255 = 127.5 rounds to 128, and
	// glossiness 0.4 × 128 gives a shininess of 51.2.
	EXPECT_EQ(video::SColor(255, 199, 199, 199), m.DiffuseColor);
	EXPECT_EQ(video::SColor(255, 0, 0, 0), m.EmissiveColor);
	EXPECT_EQ(video::SColor(255, 128, 128, 128), m.SpecularColor);
	EXPECT_FLOAT_EQ(0.4f * 128.f, m.Shininess);
	EXPECT_EQ(video::ECM_AMBIENT, m.ColorMaterial);
	// Sidedness 3 turns culling off, and outlines turn on wireframe but not point cloud.
	EXPECT_FALSE(m.BackfaceCulling);
	EXPECT_TRUE(m.Wireframe);
	EXPECT_FALSE(m.PointCloud);
	surface->drop();
}

// Every row uses the same colours, so only the channels the type chooses differ between rows.
// Diffuse (255, 0, 51) gives base colour 1 and 51 / 255 = 0.2. A white emissive gives luminosity
// 1, a black specular gives specularity 0, and a shininess of 64 gives 64 / 128 = 0.5 glossiness.
// Culling off gives sidedness 3.
TEST_F(SurfaceTest, SetFromMaterialOverTheLibraryTypes)
{
	const struct
	{
		video::E_MATERIAL_TYPE Type;
		f32 Reflectivity;
		bool TransparencyImage;
		f32 Transparency;
		// The reflection type sends layer 1 to the reflection image with reflectivity 1. The
		// alpha-channel type sends layer 0 to the transparency image. The vertex-alpha types set
		// transparency 1. The parallax types send layer 1 to bump with 0.07 / 0.035 = 2.
		bool BumpImage;
	} rows[] = {{video::EMT_SOLID, 0, false, 0, false}, {video::EMT_REFLECTION_2_LAYER, 1, false, 0, false},
		{video::EMT_TRANSPARENT_ALPHA_CHANNEL, 0, true, 0, false}, {video::EMT_TRANSPARENT_VERTEX_ALPHA, 0, false, 1, false},
		{video::EMT_TRANSPARENT_REFLECTION_2_LAYER, 0, false, 1, false}, {video::EMT_PARALLAX_MAP_SOLID, 0, false, 0, true},
		{video::EMT_PARALLAX_MAP_TRANSPARENT_VERTEX_ALPHA, 0, false, 1, true}, {video::EMT_ONETEXTURE_BLEND, 0, false, 0, false}};
	for (const auto& row : rows)
	{
		video::SMaterial m;
		m.MaterialType = row.Type;
		m.DiffuseColor = video::SColor(255, 255, 0, 51);
		m.EmissiveColor = video::SColor(255, 255, 255, 255);
		m.SpecularColor = video::SColor(255, 0, 0, 0);
		m.Shininess = 64.f;
		m.MaterialTypeParam = 0.07f;
		m.TextureLayer[0].Texture = textures[0];
		m.TextureLayer[1].Texture = textures[1];
		m.BackfaceCulling = false;
		CRySurfaceLightwave* surface = new CRySurfaceLightwave();
		surface->setFromMaterial(m);
		const f32* base = surface->getChannelColor(ERYLW_BASE_COLOR);
		EXPECT_FLOAT_EQ(1.f, base[0]);
		EXPECT_FLOAT_EQ(0.2f, base[2]);
		EXPECT_EQ(textures[0], surface->getChannelImage(ERYLW_BASE_COLOR));
		EXPECT_FLOAT_EQ(1.f, surface->getChannelFloat(ERYLW_LUMINOSITY));
		EXPECT_FLOAT_EQ(0.f, surface->getChannelFloat(ERYLW_SPECULARITY));
		EXPECT_FLOAT_EQ(0.5f, surface->getChannelFloat(ERYLW_GLOSSINESS));
		EXPECT_EQ(3, surface->getChannelInt(ERYLW_SIDEDNESS));
		EXPECT_FLOAT_EQ(row.Reflectivity, surface->getChannelFloat(ERYLW_REFLECTIVITY)) << row.Type;
		EXPECT_EQ(row.Reflectivity != 0 ? textures[1] : nullptr, surface->getChannelImage(ERYLW_REFLECTION_IMAGE)) << row.Type;
		EXPECT_EQ(row.TransparencyImage ? textures[0] : nullptr, surface->getChannelImage(ERYLW_TRANSPARENCY)) << row.Type;
		EXPECT_FLOAT_EQ(row.Transparency, surface->getChannelFloat(ERYLW_TRANSPARENCY)) << row.Type;
		EXPECT_EQ(row.BumpImage ? textures[1] : nullptr, surface->getChannelImage(ERYLW_BUMP)) << row.Type;
		EXPECT_FLOAT_EQ(row.BumpImage ? 2.f : 0.f, surface->getChannelFloat(ERYLW_BUMP)) << row.Type;
		// Written back, the surface keeps the material's kind.
		video::SMaterial back;
		surface->applyToMaterial(back);
		// Writing back gives 0 for the one-texture blend type and 11 for the two-layer reflection
		// type. Every other checked row gets its own type number again. The transparent reflection
		// row is not compared.
		const s32 expected = row.Type == video::EMT_ONETEXTURE_BLEND ? 0
			: row.Type == video::EMT_REFLECTION_2_LAYER ? 11 : s32(row.Type);
		if (row.Type != video::EMT_TRANSPARENT_REFLECTION_2_LAYER)
		{
			EXPECT_EQ(expected, s32(back.MaterialType)) << row.Type;
		}
		surface->drop();
	}

	const struct
	{
		video::E_MATERIAL_TYPE Type;
		s32 Mode;
	} particleRows[] = {{video::EMT_TRANSPARENT_ALPHA_CHANNEL, 0}, {video::EMT_ONETEXTURE_BLEND, 2}, {video::EMT_SOLID, 1}};
	for (const auto& row : particleRows)
	{
		video::SMaterial m;
		m.MaterialType = row.Type;
		m.TextureLayer[0].Texture = textures[2];
		CRySurfaceLightwaveHV* surface = new CRySurfaceLightwaveHV();
		surface->setFromMaterial(m);
		EXPECT_EQ(row.Mode, surface->getSettings().BlendMode);
		EXPECT_TRUE(surface->getSettings().UseClipImage);
		video::SMaterial back;
		surface->applyToMaterial(back);
		EXPECT_EQ(textures[2], back.TextureLayer[0].Texture);
		EXPECT_FALSE(back.ZWriteEnable);
		// Written back, ZWrite is off and the type follows the mode: 13, 12 or 23.
		EXPECT_EQ(row.Mode == 0 ? 13 : row.Mode == 1 ? 12 : 23, s32(back.MaterialType));
		surface->drop();
	}
}

TEST_F(SurfaceTest, ChannelIndicesOutsideTheTableAreIgnoredAndReadAsZero)
{
	CRySurfaceLightwave* surface = new CRySurfaceLightwave();
	// For each index from 39 up to the largest u32, the setters change nothing and the getters
	// read zero. The colour getter still returns four readable zeros, not null.
	for (u32 k : {39u, 40u, 1000u, 0xFFFFFFFFu})
	{
		surface->setChannelFloat(k, 5.f);
		surface->setChannelImage(k, textures[0]);
		EXPECT_EQ(0.f, surface->getChannelFloat(k));
		EXPECT_EQ(0, surface->getChannelInt(k));
		EXPECT_EQ(nullptr, surface->getChannelImage(k));
		const f32* colour = surface->getChannelColor(k);
		EXPECT_EQ(0.f, colour[0] + colour[1] + colour[2] + colour[3]);
	}
	// Defaults.
	EXPECT_FLOAT_EQ(0.78f, surface->getChannelColor(ERYLW_BASE_COLOR)[1]);
	EXPECT_FLOAT_EQ(0.f, surface->getChannelColor(ERYLW_BASE_COLOR)[3]);
	EXPECT_FLOAT_EQ(1.f, surface->getChannelFloat(ERYLW_DIFFUSE));
	EXPECT_FLOAT_EQ(0.4f, surface->getChannelFloat(ERYLW_GLOSSINESS));
	EXPECT_FLOAT_EQ(1.f, surface->getChannelFloat(ERYLW_VERTEX_COLORING));
	// The colour setter leaves alpha alone.
	surface->getChannels()[ERYLW_LINE_COLOR].Value.Color[3] = 0.25f;
	surface->setChannelColor(ERYLW_LINE_COLOR, 1.f, 0.5f, 0.f);
	EXPECT_FLOAT_EQ(0.25f, surface->getChannelColor(ERYLW_LINE_COLOR)[3]);
	surface->drop();
}

// The copy keeps the base colour image and transparency. Its macro list has no USE_INSTANCEDATA,
// so the instance data was not copied. The particle copy keeps its blend mode and clip image, and
// fillTextureLayer puts that image in layer 0.
TEST_F(SurfaceTest, ClonesKeepChannelsButNotInstanceDataOrSecondReflection)
{
	CRySurfaceLightwave* surface = new CRySurfaceLightwave();
	surface->setChannelImage(ERYLW_BASE_COLOR, textures[0]);
	surface->setChannelFloat(ERYLW_TRANSPARENCY, 0.5f);
	surface->setReflectionImage2(textures[1]);
	surface->setInstanceDataTexture(textures[2], 3);
	IRySurface* copy = surface->clone();
	ASSERT_EQ(u32(ERYST_LIGHTWAVE), copy->getType());
	// The cast relies on the type check above. ASSERT_EQ ends the test before the cast if the
	// check fails.
	CRySurfaceLightwave* lw = static_cast<CRySurfaceLightwave*>(copy);
	EXPECT_EQ(textures[0], lw->getChannelImage(ERYLW_BASE_COLOR));
	EXPECT_FLOAT_EQ(0.5f, lw->getChannelFloat(ERYLW_TRANSPARENCY));
	EXPECT_EQ((std::vector<std::string>{"USE_TEX_COLOR", "USE_TRANSPARENT"}), macros(copy));
	copy->drop();
	surface->drop();

	CRySurfaceLightwaveHV* particle = new CRySurfaceLightwaveHV();
	particle->getSettings().BlendMode = 2;
	particle->getSettings().ClipImage = textures[3];
	IRySurface* particleCopy = particle->clone();
	EXPECT_EQ(2, static_cast<CRySurfaceLightwaveHV*>(particleCopy)->getSettings().BlendMode);
	video::SMaterial m;
	EXPECT_TRUE(particleCopy->fillTextureLayer(m));
	EXPECT_EQ(textures[3], m.TextureLayer[0].Texture);
	particleCopy->drop();
	particle->drop();
}
