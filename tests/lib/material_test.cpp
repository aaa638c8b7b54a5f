// The material record: 1.9 numbering and blend packing, the engine's members,
// comparison and copying, the override, transparency and the depth-write rule.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <memory>

#include "CNullDriver.h"

using namespace irr;
using namespace irr::video;

namespace
{

struct NamedNumber
{
	const char* name;
	long long value;
	long long expected;
};

// Effect files, scene files and the driver use these numbers literally.
TEST(MaterialNumbers, MatchTheNumberingTheEngineUses)
{
	const NamedNumber table[] = {
		{"ECFN_DISABLED", ECFN_DISABLED, 0},
		{"ECFN_LESSEQUAL", ECFN_LESSEQUAL, 1},
		{"ECFN_EQUAL", ECFN_EQUAL, 2},
		{"ECFN_LESS", ECFN_LESS, 3},
		{"ECFN_NOTEQUAL", ECFN_NOTEQUAL, 4},
		{"ECFN_GREATEREQUAL", ECFN_GREATEREQUAL, 5},
		{"ECFN_GREATER", ECFN_GREATER, 6},
		{"ECFN_ALWAYS", ECFN_ALWAYS, 7},
		{"ECFN_NEVER", ECFN_NEVER, 8},
		{"EBF_ZERO", EBF_ZERO, 0},
		{"EBF_ONE", EBF_ONE, 1},
		{"EBF_DST_COLOR", EBF_DST_COLOR, 2},
		{"EBF_ONE_MINUS_DST_COLOR", EBF_ONE_MINUS_DST_COLOR, 3},
		{"EBF_SRC_COLOR", EBF_SRC_COLOR, 4},
		{"EBF_ONE_MINUS_SRC_COLOR", EBF_ONE_MINUS_SRC_COLOR, 5},
		{"EBF_SRC_ALPHA", EBF_SRC_ALPHA, 6},
		{"EBF_ONE_MINUS_SRC_ALPHA", EBF_ONE_MINUS_SRC_ALPHA, 7},
		{"EBF_DST_ALPHA", EBF_DST_ALPHA, 8},
		{"EBF_ONE_MINUS_DST_ALPHA", EBF_ONE_MINUS_DST_ALPHA, 9},
		{"EBF_SRC_ALPHA_SATURATE", EBF_SRC_ALPHA_SATURATE, 10},
		{"EBF_BLEND_FACTOR_COLOR", EBF_BLEND_FACTOR_COLOR, 200},
		{"EBO_NONE", EBO_NONE, 0},
		{"EBO_ADD", EBO_ADD, 1},
		{"EBO_MAX", EBO_MAX, 5},
		{"EMFN_MODULATE_1X", EMFN_MODULATE_1X, 1},
		{"EMFN_MODULATE_4X", EMFN_MODULATE_4X, 4},
		{"EAS_NONE", EAS_NONE, 0},
		{"EAS_VERTEX_COLOR", EAS_VERTEX_COLOR, 1},
		{"EAS_TEXTURE", EAS_TEXTURE, 2},
		{"EZI_ONLY_NON_TRANSPARENT", EZI_ONLY_NON_TRANSPARENT, 0},
		{"EZI_ZBUFFER_FLAG", EZI_ZBUFFER_FLAG, 1},
		{"EMF_ZWRITE_ENABLE", EMF_ZWRITE_ENABLE, 0x20},
		{"EMF_ZBUFFER", EMF_ZBUFFER, 0x10},
		{"EMF_POLYGON_OFFSET", EMF_POLYGON_OFFSET, 0x80000},
		{"EMF_BLEND_FACTOR", EMF_BLEND_FACTOR, 0x160000},
		{"EMT_TRANSPARENT_ADD_COLOR", EMT_TRANSPARENT_ADD_COLOR, 12},
		{"EMT_TRANSPARENT_ALPHA_CHANNEL", EMT_TRANSPARENT_ALPHA_CHANNEL, 13},
		{"EMT_TRANSPARENT_ALPHA_CHANNEL_REF", EMT_TRANSPARENT_ALPHA_CHANNEL_REF, 14},
		{"EMT_TRANSPARENT_VERTEX_ALPHA", EMT_TRANSPARENT_VERTEX_ALPHA, 15},
		{"EMT_TRANSPARENT_REFLECTION_2_LAYER", EMT_TRANSPARENT_REFLECTION_2_LAYER, 16},
		{"EMT_ONETEXTURE_BLEND", EMT_ONETEXTURE_BLEND, 23},
		{"MATERIAL_MAX_TEXTURES", MATERIAL_MAX_TEXTURES, 8},
		{"MATERIAL_MAX_TEXTURES_VERTEX", MATERIAL_MAX_TEXTURES_VERTEX, 4},
	};
	for (const NamedNumber& n : table)
		EXPECT_EQ(n.expected, n.value) << n.name;
	// Pins the fine-control enum at four bytes, so widening or narrowing its underlying type shows
	// up here as well as in the numbering.
	EXPECT_EQ(4u, sizeof(E_ZWRITE_FINE_CONTROL));
}

TEST(BlendPacking, OneTextureBlendWordsOfTheEffectBuilder)
{
	// Traced nibble by nibble from low to high: destination colour 1 and source colour 1, then
	// destination alpha 1 and source alpha 1, which the one-factor packer copies from the colour
	// pair, then modulate 1 at bit 16 and alpha source 0 at bit 20, giving 0x11111.
	EXPECT_EQ(0x11111u, core::IR(pack_textureBlendFunc(EBF_ONE, EBF_ONE, EMFN_MODULATE_1X, 0)));
	// ONE_MINUS_SRC_COLOR is 5 and ZERO is 0, so both the colour pair and its alpha copy read 05,
	// with modulate 1 above them.
	EXPECT_EQ(0x10505u, core::IR(pack_textureBlendFunc(EBF_ZERO, EBF_ONE_MINUS_SRC_COLOR, EMFN_MODULATE_1X, 0)));
	// "blend_enable": the texture as alpha source, the same factors for colour and alpha
	EXPECT_EQ(0x210000u + 6 * 0x1000 + 7 * 0x100 + 6 * 0x10 + 7,
		core::IR(pack_textureBlendFunc(EBF_SRC_ALPHA, EBF_ONE_MINUS_SRC_ALPHA)));
	// The driver reads the alpha sources at bits 20 (vertex colour) and 21 (texture).
	const u32 both = core::IR(pack_textureBlendFunc(EBF_ONE, EBF_ZERO, EMFN_MODULATE_1X,
		EAS_VERTEX_COLOR | EAS_TEXTURE));
	// Masking with 0xF00000 keeps bits 20 to 23 only; vertex colour 1 OR texture 2 gives 3 there,
	// so 0x300000.
	EXPECT_EQ(0x300000u, both & 0xF00000u);
}

TEST(BlendPacking, SeparateFieldsAndRoundTrips)
{
	// Each case holds the six inputs of the separate packer and the exact bit pattern the packed
	// float must carry.
	struct Case
	{
		E_BLEND_FACTOR srcRGB, dstRGB, srcA, dstA;
		E_MODULATE_FUNC modulate;
		u32 alphaSource;
		u32 bits;
	};
	// From the first case the layout reads 0x346923: alpha source 3, modulate 4, source alpha 6,
	// destination alpha 9, source colour 2, destination colour 3; SATURATE is 10 and so shows as A
	// in the third case.
	const Case cases[] = {
		{EBF_DST_COLOR, EBF_ONE_MINUS_DST_COLOR, EBF_SRC_ALPHA, EBF_ONE_MINUS_DST_ALPHA, EMFN_MODULATE_4X,
			EAS_VERTEX_COLOR | EAS_TEXTURE, 0x346923u},
		{EBF_ZERO, EBF_ZERO, EBF_ZERO, EBF_ZERO, EMFN_MODULATE_1X, EAS_NONE, 0x10000u},
		{EBF_SRC_ALPHA_SATURATE, EBF_ONE, EBF_ONE, EBF_SRC_ALPHA_SATURATE, EMFN_MODULATE_2X, EAS_TEXTURE, 0x221AA1u},
	};
	// Each case is checked three ways: the exact bits, a full round trip through the separate
	// reader, and the colour half through the one-factor reader.
	for (const Case& c : cases)
	{
		const f32 packed = pack_textureBlendFuncSeparate(c.srcRGB, c.dstRGB, c.srcA, c.dstA, c.modulate, c.alphaSource);
		EXPECT_EQ(c.bits, core::IR(packed));

		E_BLEND_FACTOR srcRGB, dstRGB, srcA, dstA;
		E_MODULATE_FUNC modulate;
		u32 alphaSource;
		unpack_textureBlendFuncSeparate(srcRGB, dstRGB, srcA, dstA, modulate, alphaSource, packed);
		EXPECT_EQ(c.srcRGB, srcRGB);
		EXPECT_EQ(c.dstRGB, dstRGB);
		EXPECT_EQ(c.srcA, srcA);
		EXPECT_EQ(c.dstA, dstA);
		EXPECT_EQ(c.modulate, modulate);
		EXPECT_EQ(c.alphaSource, alphaSource);

		// the one-factor reader sees the colour factors
		E_BLEND_FACTOR src, dst;
		// The one-factor reader returns the colour nibbles and ignores the alpha nibbles; in the
		// first case source alpha is 6 while src still comes back as DST_COLOR.
		unpack_textureBlendFunc(src, dst, modulate, alphaSource, packed);
		EXPECT_EQ(c.srcRGB, src);
		EXPECT_EQ(c.dstRGB, dst);
		EXPECT_EQ(c.modulate, modulate);
		EXPECT_EQ(c.alphaSource, alphaSource);
	}

	E_BLEND_FACTOR src, dst;
	E_MODULATE_FUNC modulate;
	u32 alphaSource;
	// A round trip through the one-factor pair alone, with a modulate and alpha source that differ
	// from their defaults.
	unpack_textureBlendFunc(src, dst, modulate, alphaSource,
		pack_textureBlendFunc(EBF_DST_ALPHA, EBF_SRC_COLOR, EMFN_MODULATE_2X, EAS_VERTEX_COLOR));
	EXPECT_EQ(EBF_DST_ALPHA, src);
	EXPECT_EQ(EBF_SRC_COLOR, dst);
	EXPECT_EQ(EMFN_MODULATE_2X, modulate);
	EXPECT_EQ(u32(EAS_VERTEX_COLOR), alphaSource);
}

// Stand-ins for extension records: only their addresses matter to the material.
SRyNodeExtMaterial* extRecord(u32& word)
{
	// The pointer is only stored, copied and compared in these tests; nothing reads through it.
	return reinterpret_cast<SRyNodeExtMaterial*>(&word);
}

// Shared by the texture layers and the vertex texture layers, which both must start from the same
// defaults.
void expectDefaultLayer(const SMaterialLayer& layer)
{
	EXPECT_EQ(nullptr, layer.Texture);
	EXPECT_EQ(ETC_REPEAT, layer.TextureWrapU);
	EXPECT_EQ(ETC_REPEAT, layer.TextureWrapV);
	EXPECT_EQ(ETC_REPEAT, layer.TextureWrapW);
	EXPECT_TRUE(layer.BilinearFilter);
	EXPECT_FALSE(layer.TrilinearFilter);
	EXPECT_EQ(0, layer.AnisotropicFilter);
	EXPECT_EQ(0, layer.LODBias);
	EXPECT_EQ(0, layer.SRGB);
	// A layer without a matrix of its own must still report the identity.
	EXPECT_EQ(core::IdentityMatrix, layer.getTextureMatrix());
}

TEST(MaterialRecord, Defaults)
{
	const SMaterial m;
	EXPECT_EQ(EZI_ONLY_NON_TRANSPARENT, m.ZWriteFineControl);
	EXPECT_EQ(nullptr, m.MaterialExt);
	EXPECT_FALSE(m.PointSizeEnable);
	// A fresh record draws one instance; zero would be a change the comparison must notice.
	EXPECT_EQ(1u, m.InstanceCount);
	EXPECT_EQ(0.f, m.BlendFactor);
	EXPECT_EQ(EBO_NONE, m.BlendOperation);
	EXPECT_EQ(ECFN_LESSEQUAL, m.ZBuffer);
	EXPECT_TRUE(m.ZWriteEnable);
	for (u32 i = 0; i < MATERIAL_MAX_TEXTURES; ++i)
		expectDefaultLayer(m.TextureLayer[i]);
	for (u32 i = 0; i < MATERIAL_MAX_TEXTURES_VERTEX; ++i)
		expectDefaultLayer(m.TextureLayerVertex[i]);
}

TEST(MaterialRecord, EveryAddedMemberTakesPartInComparisonAndCopy)
{
	// Both words hold the same value, so only a comparison of the pointers themselves, not of what
	// they point to, can tell the two records apart.
	u32 recordA = 0x123456, recordB = 0x123456;
	ITexture* const someTexture = reinterpret_cast<ITexture*>(&recordA);
	struct Change
	{
		const char* what;
		// Captureless lambdas convert to plain function pointers, so the record and texture reach
		// each change as arguments rather than captures.
		void (*apply)(SMaterial&, SRyNodeExtMaterial*, ITexture*);
	};
	// Each entry changes exactly one member away from its default, so a member left out of ==, !=
	// or copying fails under its own name.
	const Change changes[] = {
		{"InstanceCount", [](SMaterial& m, SRyNodeExtMaterial*, ITexture*) { m.InstanceCount = 2; }},
		{"MaterialExt", [](SMaterial& m, SRyNodeExtMaterial* e, ITexture*) { m.MaterialExt = e; }},
		{"PointSizeEnable", [](SMaterial& m, SRyNodeExtMaterial*, ITexture*) { m.PointSizeEnable = true; }},
		{"ZWriteFineControl", [](SMaterial& m, SRyNodeExtMaterial*, ITexture*) { m.ZWriteFineControl = EZI_ZBUFFER_FLAG; }},
		{"BlendFactor", [](SMaterial& m, SRyNodeExtMaterial*, ITexture*) {
			m.BlendFactor = pack_textureBlendFunc(EBF_ONE, EBF_ONE); }},
		{"layer sRGB", [](SMaterial& m, SRyNodeExtMaterial*, ITexture*) { m.TextureLayer[0].SRGB = 1; }},
		{"layer wrap W", [](SMaterial& m, SRyNodeExtMaterial*, ITexture*) { m.TextureLayer[7].TextureWrapW = ETC_CLAMP; }},
		{"vertex layer texture", [](SMaterial& m, SRyNodeExtMaterial*, ITexture* t) { m.TextureLayerVertex[3].Texture = t; }},
		{"vertex layer sRGB", [](SMaterial& m, SRyNodeExtMaterial*, ITexture*) { m.TextureLayerVertex[1].SRGB = 1; }},
		{"vertex layer matrix", [](SMaterial& m, SRyNodeExtMaterial*, ITexture*) {
			// Any translation that differs from the identity would do here.
			core::matrix4 t;
			t.setTextureTranslate(0.5f, 0.25f);
			m.TextureLayerVertex[2].setTextureMatrix(t); }},
	};
	for (const Change& c : changes)
	{
		SMaterial changed;
		c.apply(changed, extRecord(recordB), someTexture);
		const SMaterial plain;
		// Both operators are checked because != and == can disagree if one of them skips a member.
		EXPECT_TRUE(changed != plain) << c.what;
		EXPECT_FALSE(changed == plain) << c.what;

		SMaterial assigned;
		assigned = changed;
		EXPECT_TRUE(assigned == changed) << c.what;
		const SMaterial copied(changed);
		EXPECT_TRUE(copied == changed) << c.what;
	}

	// a default record equals a default record; InstanceCount 2 makes them differ
	SMaterial a, b;
	EXPECT_TRUE(a == b);
	b.InstanceCount = 2;
	EXPECT_TRUE(a != b);

	// MaterialExt compares the pointers, not the records they point to
	SMaterial withA, withB;
	withA.MaterialExt = extRecord(recordA);
	withB.MaterialExt = extRecord(recordB);
	EXPECT_TRUE(withA != withB);
	withB = withA;
	EXPECT_EQ(extRecord(recordA), withB.MaterialExt);
	EXPECT_TRUE(withA == withB);
}

TEST(MaterialRecord, LayerWithTextureMatrixDiffersFromLayerWithout)
{
	SMaterial withMatrix;
	core::matrix4 t;
	t.setTextureScale(2.f, 2.f);
	// Sets layer 1 through the material's own setter rather than on the layer directly.
	withMatrix.setTextureMatrix(1, t);
	const SMaterial without;
	EXPECT_TRUE(withMatrix != without);
	// Compared in both orders, since one side holds a matrix and the other only the identity
	// default.
	EXPECT_TRUE(without != withMatrix);

	SMaterial sameMatrix;
	sameMatrix.setTextureMatrix(1, t);
	EXPECT_TRUE(withMatrix == sameMatrix);
}

TEST(MaterialRecord, VertexLayerMatrixIsDeepCopiedAndOutlivesTheSource)
{
	core::matrix4 t;
	t.setTextureTranslate(0.125f, 0.75f);
	// Held on the heap so that reset() below destroys the source while its copies live on.
	auto source = std::make_unique<SMaterial>();
	source->TextureLayerVertex[2].setTextureMatrix(t);

	SMaterial assigned;
	assigned = *source;
	SMaterial copied(*source);
	// Different addresses show that assignment gave the copy its own matrix storage rather than
	// sharing the source's; the cast selects the const getter.
	EXPECT_NE(&source->TextureLayerVertex[2].getTextureMatrix(),
		&static_cast<const SMaterial&>(assigned).TextureLayerVertex[2].getTextureMatrix());

	// a later change of the source does not reach the copies
	core::matrix4 other;
	other.setTextureScale(3.f, 3.f);
	source->TextureLayerVertex[2].setTextureMatrix(other);
	// From here on the source no longer exists, so any matrix still shared with it would be read
	// after its destruction.
	source.reset();

	const SMaterial& a = assigned;
	const SMaterial& c = copied;
	EXPECT_EQ(t, a.TextureLayerVertex[2].getTextureMatrix());
	EXPECT_EQ(t, c.TextureLayerVertex[2].getTextureMatrix());
	// Layer 1 never had a matrix set on the source and still reads as identity after the copy.
	EXPECT_EQ(core::IdentityMatrix, a.TextureLayerVertex[1].getTextureMatrix());
}

TEST(MaterialRecord, SRGBAndWrapWTravelWithTheLayerAndTheFlags)
{
	SMaterial m;
	m.TextureLayer[0].SRGB = 1;
	m.TextureLayer[0].TextureWrapW = ETC_MIRROR;
	SMaterial copy;
	copy = m;
	EXPECT_EQ(1, copy.TextureLayer[0].SRGB);
	EXPECT_EQ(ETC_MIRROR, copy.TextureLayer[0].TextureWrapW);

	// Setting the wrap flag to true writes ETC_CLAMP into the W wrap of every layer, after which
	// getFlag reports false.
	m.setFlag(EMF_TEXTURE_WRAP, true);
	for (u32 i = 0; i < MATERIAL_MAX_TEXTURES; ++i)
		EXPECT_EQ(ETC_CLAMP, m.TextureLayer[i].TextureWrapW) << i;
	EXPECT_FALSE(m.getFlag(EMF_TEXTURE_WRAP));
	m.setFlag(EMF_TEXTURE_WRAP, false);
	EXPECT_TRUE(m.getFlag(EMF_TEXTURE_WRAP));
	m.TextureLayer[2].TextureWrapW = ETC_CLAMP_TO_EDGE;
	// One layer's W wrap alone is enough to change what getFlag reports.
	EXPECT_FALSE(m.getFlag(EMF_TEXTURE_WRAP));

	EXPECT_FALSE(m.getFlag(EMF_BLEND_FACTOR));
	// Even with a ZERO destination the word is not zero: source 1 in both halves plus the default
	// modulate and alpha source give 0x211010, so the flag reads true.
	m.BlendFactor = pack_textureBlendFunc(EBF_ONE, EBF_ZERO);
	EXPECT_TRUE(m.getFlag(EMF_BLEND_FACTOR));
}

TEST(MaterialRecord, DepthTestOffIsZeroAndNeverIsARealTest)
{
	SMaterial m;
	m.ZBuffer = ECFN_NEVER;
	// NEVER is 8, not zero, so it still counts as a depth test being in use.
	EXPECT_TRUE(m.getFlag(EMF_ZBUFFER));
	m.setFlag(EMF_ZBUFFER, false);
	EXPECT_EQ(ECFN_DISABLED, m.ZBuffer);
	EXPECT_FALSE(m.getFlag(EMF_ZBUFFER));
	// Switching the test back on always writes LESSEQUAL; the earlier NEVER is not restored.
	m.setFlag(EMF_ZBUFFER, true);
	EXPECT_EQ(ECFN_LESSEQUAL, m.ZBuffer);
}

TEST(MaterialOverride, AllFlagsLeaveTheEngineMembersAlone)
{
	u32 overrideRecord = 1, ownRecord = 2;
	SOverrideMaterial over;
	over.Enabled = true;
	// Every bit set, including bits that name no flag.
	over.EnableFlags = 0xFFFFFFFFu;
	over.Material.Wireframe = true;
	over.Material.ZBuffer = ECFN_ALWAYS;
	over.Material.BlendFactor = pack_textureBlendFunc(EBF_SRC_ALPHA, EBF_ONE_MINUS_SRC_ALPHA);
	over.Material.TextureLayer[0].TextureWrapW = ETC_CLAMP;
	// The engine's members get values unlike those of the target, so copying any of them would
	// show.
	over.Material.InstanceCount = 9;
	over.Material.MaterialExt = extRecord(overrideRecord);
	over.Material.PointSizeEnable = true;
	over.Material.ZWriteFineControl = EZI_ZBUFFER_FLAG;
	over.Material.TextureLayerVertex[0].BilinearFilter = false;

	SMaterial m;
	m.InstanceCount = 3;
	m.MaterialExt = extRecord(ownRecord);
	over.apply(m);

	// the library's members follow the override ...
	EXPECT_TRUE(m.Wireframe);
	EXPECT_EQ(ECFN_ALWAYS, m.ZBuffer);
	// Compared as bit patterns, since the float is a packed blend word rather than a number.
	EXPECT_EQ(core::IR(over.Material.BlendFactor), core::IR(m.BlendFactor));
	EXPECT_EQ(ETC_CLAMP, m.TextureLayer[0].TextureWrapW);
	// ... the engine's do not
	EXPECT_EQ(3u, m.InstanceCount);
	EXPECT_EQ(extRecord(ownRecord), m.MaterialExt);
	EXPECT_FALSE(m.PointSizeEnable);
	EXPECT_EQ(EZI_ONLY_NON_TRANSPARENT, m.ZWriteFineControl);
	EXPECT_TRUE(m.TextureLayerVertex[0].BilinearFilter);

	// the blend-factor flag is not one bit: the blend operation alone does not copy it
	SMaterial n;
	over.EnableFlags = EMF_BLEND_OPERATION;
	over.apply(n);
	// Only the blend operation was enabled, and the factor stays at its zero default.
	EXPECT_EQ(0.f, n.BlendFactor);
}

// Builds a record whose transparency depends only on its type, blend operation and blend word.
SMaterial blended(E_BLEND_OPERATION op, f32 factor, E_MATERIAL_TYPE type = EMT_SOLID)
{
	SMaterial m;
	m.MaterialType = type;
	m.BlendOperation = op;
	m.BlendFactor = factor;
	return m;
}

TEST(MaterialTransparency, TypesAndAlphaBlendFactors)
{
	struct Case
	{
		const char* what;
		SMaterial material;
		bool transparent;
	};
	// The cases show that blend factors alone do not make a record transparent: with EBO_NONE the
	// alpha factors give false, and with a blend operation only words holding an alpha factor give
	// true, whether in the colour or the alpha half.
	const Case cases[] = {
		{"solid", SMaterial(), false},
		{"add colour", blended(EBO_NONE, 0.f, EMT_TRANSPARENT_ADD_COLOR), true},
		{"alpha channel", blended(EBO_NONE, 0.f, EMT_TRANSPARENT_ALPHA_CHANNEL), true},
		{"alpha channel ref", blended(EBO_NONE, 0.f, EMT_TRANSPARENT_ALPHA_CHANNEL_REF), false},
		{"vertex alpha", blended(EBO_NONE, 0.f, EMT_TRANSPARENT_VERTEX_ALPHA), true},
		{"reflection 2 layer", blended(EBO_NONE, 0.f, EMT_TRANSPARENT_REFLECTION_2_LAYER), true},
		{"one texture blend type alone", blended(EBO_NONE, 0.f, EMT_ONETEXTURE_BLEND), false},
		{"alpha blending", blended(EBO_ADD, pack_textureBlendFunc(EBF_SRC_ALPHA, EBF_ONE_MINUS_SRC_ALPHA)), true},
		{"saturate", blended(EBO_ADD, pack_textureBlendFunc(EBF_SRC_ALPHA_SATURATE, EBF_ONE)), true},
		{"alpha factors without blend operation",
			blended(EBO_NONE, pack_textureBlendFunc(EBF_SRC_ALPHA, EBF_ONE_MINUS_SRC_ALPHA)), false},
		{"additive colour blending", blended(EBO_ADD, pack_textureBlendFunc(EBF_ONE, EBF_ONE)), false},
		{"alpha destination factor of the alpha channel only",
			blended(EBO_ADD, pack_textureBlendFuncSeparate(EBF_ONE, EBF_ZERO, EBF_ONE, EBF_ONE_MINUS_DST_ALPHA)), true},
		{"colour factors only", blended(EBO_MAX, pack_textureBlendFuncSeparate(EBF_DST_COLOR, EBF_ONE_MINUS_SRC_COLOR,
			EBF_ONE, EBF_ZERO)), false},
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.transparent, c.material.isTransparent()) << c.what;
}

TEST(MaterialDepthWrite, FineControlTruthTable)
{
	// The null driver needs no window or GPU, so the depth-write rule can be tested without
	// rendering.
	IrrlichtDevice* device = createDevice(EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	// The cast reaches the two driver methods the case table drives, which the video-driver
	// interface used here does not offer.
	CNullDriver* driver = dynamic_cast<CNullDriver*>(device->getVideoDriver());
	ASSERT_NE(nullptr, driver);

	// A fine-control value beyond the two named enumerators.
	const E_ZWRITE_FINE_CONTROL fine2 = static_cast<E_ZWRITE_FINE_CONTROL>(2);
	struct Case
	{
		SMaterial material;
		bool zWrite;
		E_ZWRITE_FINE_CONTROL fine;
		bool allowOnTransparent;
		bool writes;
	};
	const SMaterial trans = blended(EBO_NONE, 0.f, EMT_TRANSPARENT_ALPHA_CHANNEL);
	const SMaterial ref = blended(EBO_NONE, 0.f, EMT_TRANSPARENT_ALPHA_CHANNEL_REF);
	const SMaterial alphaBlend = blended(EBO_ADD, pack_textureBlendFunc(EBF_SRC_ALPHA, EBF_ONE_MINUS_SRC_ALPHA));
	const SMaterial addBlend = blended(EBO_ADD, pack_textureBlendFunc(EBF_ONE, EBF_ONE));
	// The table reads as follows: ZWriteEnable false never writes; EZI_ZBUFFER_FLAG writes
	// whenever ZWriteEnable is set; EZI_ONLY_NON_TRANSPARENT writes except for transparent
	// records; the value 2 writes only when writing on transparent records is allowed; and
	// allowing it lets a transparent record write.
	const Case cases[] = {
		{trans, true, EZI_ONLY_NON_TRANSPARENT, false, false},
		{ref, true, EZI_ONLY_NON_TRANSPARENT, false, true},
		{trans, true, EZI_ZBUFFER_FLAG, false, true},
		{ref, true, EZI_ZBUFFER_FLAG, false, true},
		{trans, false, EZI_ZBUFFER_FLAG, false, false},
		{ref, false, EZI_ONLY_NON_TRANSPARENT, false, false},
		{trans, true, fine2, false, false},
		{ref, true, fine2, false, false},
		{trans, true, fine2, true, true},
		{trans, true, EZI_ONLY_NON_TRANSPARENT, true, true},
		{trans, false, EZI_ZBUFFER_FLAG, true, false},
		{alphaBlend, true, EZI_ONLY_NON_TRANSPARENT, false, false},
		{addBlend, true, EZI_ONLY_NON_TRANSPARENT, false, true},
	};
	for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
	{
		SMaterial m = cases[i].material;
		m.ZWriteEnable = cases[i].zWrite;
		m.ZWriteFineControl = cases[i].fine;
		// The allow setting is driver state, so it is set again for every case before the query.
		driver->setAllowZWriteOnTransparent(cases[i].allowOnTransparent);
		EXPECT_EQ(cases[i].writes, driver->getWriteZBuffer(m)) << "case " << i;
	}
	// Releases the device created above; the driver pointer is not used after this.
	device->drop();
}

} // namespace
