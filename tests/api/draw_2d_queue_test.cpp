// The 2D draw queue on a recording driver: limits, text slots, replay order and what each kind
// draws, images in their own size, and rectangles drawn through an effect's first pass.
#include "EffectRuntimeSupport.h"
#include "EffectTestSupport.h"

#include "FxDrawScreenQuad.h"
#include "Ry2DQueue.h"
#include "RyEffectRegistry.h"
#include "RyEngineContext.h"
#include "RyIdTable.h"

#include "TestNullDriver.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace irr;

namespace
{

//! Records the 2D calls and the quad draws (with the material and its extension record as the
//! driver sees them at the draw).
class CRecording2DDriver : public TestNullDriver
{
public:
	// Records at a fixed 64 by 64 screen, the same size as the window the fixture's null device is
	// given.
	CRecording2DDriver(io::IFileSystem* fileSystem) : TestNullDriver(fileSystem, core::dimension2du(64, 64)) {}

	// One entry per recorded driver call, kept in call order; fields a kind of call does not set
	// stay at their defaults.
	struct SCall
	{
		std::string What;
		core::rect<s32> Rect;
		core::rect<s32> Source;
		u32 Colour = 0;
		bool UseAlpha = false;
		bool Material2D = false;
		bool Bilinear = false;
		u8 AntiAliasing = 0;
		// Quad draws.
		s32 MaterialType = 0;
		// A copy of the extension record as it was at the draw, so later changes to the driver's
		// material do not alter what was recorded.
		SRyNodeExtMaterial Ext = {};
		bool HasExt = false;
		u32 Vertices = 0, Primitives = 0;
	};

	// The destination rectangle is built from the position and the source size: a 24 by 16 source
	// drawn at (5, 6) records (5, 6, 29, 22).
	void draw2DImage(const video::ITexture*, const core::position2d<s32>& destPos, const core::rect<s32>& sourceRect,
		const core::rect<s32>*, video::SColor colour, bool useAlpha) override
	{
		SCall call;
		call.What = "image at";
		call.Rect = core::rect<s32>(destPos, sourceRect.getSize());
		call.Source = sourceRect;
		call.Colour = colour.color;
		call.UseAlpha = useAlpha;
		// Records whether 2D material mode was on during this call, so a test can tell which image
		// path the replay took.
		call.Material2D = Material2DOn;
		Calls.push_back(call);
	}
	void draw2DImage(const video::ITexture*, const core::rect<s32>& destRect, const core::rect<s32>& sourceRect,
		const core::rect<s32>*, const video::SColor* const colours, bool useAlpha) override
	{
		SCall call;
		call.What = "image in";
		call.Rect = destRect;
		call.Source = sourceRect;
		// The colour array may be null; only the first corner's colour is kept.
		call.Colour = colours ? colours[0].color : 0;
		call.UseAlpha = useAlpha;
		call.Material2D = Material2DOn;
		// Filtering and anti-aliasing are read from the 2D material at the moment of the draw, so
		// they show what the replay set before drawing.
		call.Bilinear = getMaterial2D().TextureLayer[0].BilinearFilter;
		call.AntiAliasing = getMaterial2D().AntiAliasing;
		Calls.push_back(call);
	}
	void draw2DLine(const core::position2d<s32>& start, const core::position2d<s32>& end, video::SColor colour) override
	{
		SCall call;
		call.What = "line";
		call.Rect = core::rect<s32>(start, end);
		call.Colour = colour.color;
		Calls.push_back(call);
	}
	void draw2DRectangle(const core::rect<s32>& pos, video::SColor a, video::SColor b, video::SColor c,
		video::SColor d, const core::rect<s32>*) override
	{
		SCall call;
		call.What = "box";
		call.Rect = pos;
		// A colour is recorded only when all four corners match; a gradient records 0.
		call.Colour = (a == b && b == c && c == d) ? a.color : 0;
		Calls.push_back(call);
	}
	void enableMaterial2D(bool enable) override
	{
		Material2DOn = enable;
		// Also forwards to the base driver so its own 2D state stays in step with the flag.
		TestNullDriver::enableMaterial2D(enable);
	}
	// Keeps the material, including its extension pointer as given, so the quad draw can record it
	// and a test can compare the pointer's address afterwards.
	void setMaterial(const video::SMaterial& material) override { Material = material; }
	void drawVertexPrimitiveList(const void*, u32 vertexCount, const void*, u32 primCount, video::E_VERTEX_TYPE,
		scene::E_PRIMITIVE_TYPE, video::E_INDEX_TYPE) override
	{
		SCall call;
		call.What = "quad";
		call.MaterialType = Material.MaterialType;
		// Tells a null extension apart from a record that happens to be all zero.
		call.HasExt = Material.MaterialExt != nullptr;
		if (call.HasExt)
			call.Ext = *Material.MaterialExt;
		call.Vertices = vertexCount;
		call.Primitives = primCount;
		Calls.push_back(call);
	}

	std::vector<SCall> Calls;
	video::SMaterial Material;
	bool Material2DOn = false;
};

// A font that records each draw; its measuring and kerning methods return fixed values.
class CRecordingFont : public gui::IGUIFont
{
public:
	void draw(const core::stringw& text, const core::rect<s32>& position, video::SColor colour, bool hcenter,
		bool vcenter, const core::rect<s32>*) override
	{
		// Keeps both a narrow and a wide copy; the wide copy is the one to check when characters
		// above 127 matter.
		Texts.push_back(core::stringc(text).c_str());
		WideTexts.push_back(text.c_str());
		Positions.push_back(position);
		Colours.push_back(colour.color);
	}
	core::dimension2d<u32> getDimension(const wchar_t*) const override { return core::dimension2d<u32>(); }
	s32 getCharacterFromPos(const wchar_t*, s32) const override { return -1; }
	void setKerningWidth(s32) override {}
	void setKerningHeight(s32) override {}
	s32 getKerningWidth(const wchar_t*, const wchar_t*) const override { return 0; }
	s32 getKerningHeight() const override { return 0; }
	void setInvisibleCharacters(const wchar_t*) override {}
	std::vector<std::string> Texts;
	std::vector<std::wstring> WideTexts;
	std::vector<core::rect<s32>> Positions;
	std::vector<u32> Colours;
};

//! A pass reading a rectangle and a colour; without withColour the effect has no "Color".
CTestEffectDef* quadEffect(bool withColour)
{
	CTestEffectDef* definition = new CTestEffectDef();
	definition->addParameter("Rectangle", ERY_PARAM_FLOAT4, "", "0 0 0 0");
	if (withColour)
		definition->addParameter("Color", ERY_PARAM_FLOAT4, "", "0 0 0 0");
	// Binds the shader constants g_rect and g_colour, which the test registers in
	// Services.PixelConstants, to the effect's parameters.
	SPass& pass = CTestEffectDef::addPass(definition->addTechnique("main"));
	CTestEffectDef::bind(pass.Shaders[1], "g_rect", "Rectangle");
	if (withColour)
		CTestEffectDef::bind(pass.Shaders[1], "g_colour", "Color");
	return definition;
}

class Draw2DQueueTest : public EffectRuntimeTest
{
protected:
	void SetUp() override
	{
		EffectRuntimeTest::SetUp();
		SIrrlichtCreationParameters params;
		params.WindowSize = core::dimension2du(64, 64);
		// The window size matches the recording driver's 64 by 64 screen.
		CIrrDeviceNull* device = createDeviceNull(params);
		DrawDevice = device;
		ASSERT_NE(nullptr, DrawDevice);
		Driver = new CRecording2DDriver(DrawDevice->getFileSystem());
		// The device takes the driver's reference.
		ASSERT_TRUE(device->setExternalVideoDriver(Driver));
		// A 24 by 16 texture whose size the image tests expect whenever a width or height of -1
		// asks for the image's own size.
		Image = Driver->addRenderTargetTexture(core::dimension2du(24, 16), "image");
		ASSERT_NE(nullptr, Image);

		// The queue draws through this engine context, so it needs the driver, a fallback font for
		// texts with no font and an effect table before the first call.
		SRyEngineContext* context = ryGetEngineContext();
		context->driver = Driver;
		context->font = &EngineFont;
		context->effects = ryIdTableCreate(16);
		// Starts each test with an empty queue.
		ryInit2DQueue();
	}
	void TearDown() override
	{
		// The queue is emptied first so nothing left in it refers to this test's texture, effects
		// or driver; the context is then zeroed so no pointer outlives the fixture.
		ryInit2DQueue();
		SRyEngineContext* context = ryGetEngineContext();
		ryIdTableDestroy(context->effects);
		std::memset(context, 0, sizeof(*context));
		for (SRyEffectEntry* entry : Entries)
			delete entry;
		if (DrawDevice)
			DrawDevice->drop();
		EffectRuntimeTest::TearDown();
	}

	void registerEffect(int id, IRyEffect* effect)
	{
		// The fixture owns each entry and deletes it in TearDown; the table only holds the
		// pointer. A failed ASSERT here ends only this helper, not the test.
		SRyEffectEntry* entry = new SRyEffectEntry{ u32(id), effect };
		Entries.push_back(entry);
		ASSERT_EQ(0, ryIdTableAdd(ryGetEngineContext()->effects, id, entry));
	}

	// Returns an empty vector when the parameter cannot be read, so a compare with expected values
	// fails instead of reading stale numbers.
	static std::vector<f32> valueOf(IRyEffect* effect, const char* name)
	{
		f32 values[4] = {};
		if (!effect->getValueFloatArray(effect->getParameterByName(nullptr, name), values, 4))
			return {};
		return std::vector<f32>(values, values + 4);
	}

	IrrlichtDevice* DrawDevice = nullptr;
	CRecording2DDriver* Driver = nullptr;
	video::ITexture* Image = nullptr;
	CRecordingFont EngineFont;
	std::vector<SRyEffectEntry*> Entries;
};

// 1024 commands fill the queue; the next one of any kind is refused with -1, and a replay empties
// it.
TEST_F(Draw2DQueueTest, RefusesThe1025thCommandAndThe65thTextAndEmptiesOnReplay)
{
	for (u32 i = 0; i < 1024; ++i)
		ASSERT_EQ(0, ryQueue2DLine(0, 0, 1, 1, 0xff000000)) << i;
	EXPECT_EQ(-1, ryQueue2DBox(0, 0, 1, 1, 0xff000000));
	EXPECT_EQ(-1, ryQueue2DImage(Image, 0, 0, -1, -1, 0, 0xffffffff));
	EXPECT_EQ(-1, ryQueue2DText(nullptr, 0, 0, "late", 0xffffffff));
	// A refused text takes no slot.
	EXPECT_EQ(0u, ryGet2DQueueTextCount());
	EXPECT_EQ(1024u, ryGet2DQueueCommandCount());
	ryDraw2DQueue();
	EXPECT_EQ(1024u, Driver->Calls.size());
	EXPECT_EQ(0u, ryGet2DQueueCommandCount());

	// Each text also takes a command slot, which is why the box below makes 65 commands.
	for (u32 i = 0; i < 64; ++i)
		ASSERT_EQ(0, ryQueue2DText(nullptr, 0, 0, "t", 0xffffffff)) << i;
	// Commands are left, text slots are not.
	EXPECT_EQ(-1, ryQueue2DText(nullptr, 0, 0, "t", 0xffffffff));
	EXPECT_EQ(0, ryQueue2DBox(0, 0, 1, 1, 0xff000000));
	EXPECT_EQ(64u, ryGet2DQueueTextCount());
	EXPECT_EQ(65u, ryGet2DQueueCommandCount());
	// Clearing drops queued commands and texts without drawing them.
	ryClear2DQueue();
	EXPECT_EQ(0u, ryGet2DQueueTextCount());
	EXPECT_EQ(0u, ryGet2DQueueCommandCount());
	// A dropped frame draws nothing and the next one starts empty.
	Driver->Calls.clear();
	ryDraw2DQueue();
	EXPECT_TRUE(Driver->Calls.empty());
	EXPECT_TRUE(EngineFont.Texts.empty());
}

TEST_F(Draw2DQueueTest, TextsAreCopiedWithTheirBoundAndEmptyOnesDrawNothing)
{
	CRecordingFont ownFont;
	char buffer[64];
	std::strcpy(buffer, "score 10");
	// 700 characters, well over the 511 that a queued text keeps.
	const std::string longText(700, 'x');
	// A null font means the engine context's font draws the text.
	EXPECT_EQ(0, ryQueue2DText(nullptr, 3, 4, buffer, 0xff102030));
	EXPECT_EQ(0, ryQueue2DText(&ownFont, 5, 6, "", 0xffffffff));
	EXPECT_EQ(0, ryQueue2DText(&ownFont, 7, 8, longText.c_str(), 0x80ffffff));
	// The caller's buffer may change before the replay.
	std::strcpy(buffer, "changed");
	EXPECT_EQ(3u, ryGet2DQueueTextCount());
	ryDraw2DQueue();

	ASSERT_EQ(1u, EngineFont.Texts.size());
	EXPECT_EQ("score 10", EngineFont.Texts[0]);
	// The bound the replay gives a text queued at (3, 4).
	EXPECT_EQ(core::rect<s32>(3, 4, 512, 60), EngineFont.Positions[0]);
	EXPECT_EQ(0xff102030u, EngineFont.Colours[0]);
	// The empty text took its slot but drew nothing; the long one is cut to 511 characters.
	ASSERT_EQ(1u, ownFont.Texts.size());
	EXPECT_EQ(std::string(511, 'x'), ownFont.Texts[0]);
	EXPECT_EQ(0x80ffffffu, ownFont.Colours[0]);
}

TEST_F(Draw2DQueueTest, TextBytesAbove127ReachTheFontAsTheirLatin1Letters)
{
	// "caf\xe9 \xb0C": a byte read signed would become a negative character no font has.
	EXPECT_EQ(0, ryQueue2DText(nullptr, 0, 0, "caf\xe9 \xb0" "C", 0xffffffff));
	ryDraw2DQueue();
	ASSERT_EQ(1u, EngineFont.WideTexts.size());
	EXPECT_EQ(std::wstring(L"caf\u00e9 \u00b0C"), EngineFont.WideTexts[0]);

	wchar_t cut[4];
	// With room for 4 wide characters the result holds 3 and a terminator; the compare reads cut
	// as a terminated string.
	ryWidenText("\xff\x80xyz", cut, 4);
	EXPECT_EQ(std::wstring(L"\u00ff\u0080x"), cut);
}

TEST_F(Draw2DQueueTest, ReplaysInOrderWithImagesInTheirOwnSizeWhenAsked)
{
	// A box takes two corners, so (1, 2, 30, 40) reaches the driver unchanged.
	ryQueue2DBox(1, 2, 30, 40, 0xff00ff00);
	// Width -1 with the flag set draws the image at its own 24 by 16 size; the height of 10 does
	// not change it.
	ryQueue2DImage(Image, 5, 6, -1, 10, 1, 0xffa0a0a0);
	// Flag 0 scales into x, y, width, height: 5 + 32 = 37 and 6 + 8 = 14 give (5, 6, 37, 14).
	ryQueue2DImage(Image, 5, 6, 32, 8, 0, 0xff0000ff);
	ryQueue2DLine(0, 1, 63, 62, 0xffff0000);
	ryDraw2DQueue();

	const std::vector<CRecording2DDriver::SCall>& calls = Driver->Calls;
	ASSERT_EQ(4u, calls.size());
	EXPECT_EQ("box", calls[0].What);
	EXPECT_EQ(core::rect<s32>(1, 2, 30, 40), calls[0].Rect);
	EXPECT_EQ(0xff00ff00u, calls[0].Colour);

	EXPECT_EQ("image at", calls[1].What);
	EXPECT_EQ(core::rect<s32>(5, 6, 29, 22), calls[1].Rect);
	EXPECT_EQ(core::rect<s32>(0, 0, 24, 16), calls[1].Source);
	EXPECT_TRUE(calls[1].UseAlpha);
	EXPECT_FALSE(calls[1].Material2D);

	EXPECT_EQ("image in", calls[2].What);
	EXPECT_EQ(core::rect<s32>(5, 6, 37, 14), calls[2].Rect);
	EXPECT_EQ(core::rect<s32>(0, 0, 24, 16), calls[2].Source);
	EXPECT_EQ(0xff0000ffu, calls[2].Colour);
	EXPECT_TRUE(calls[2].Material2D);
	EXPECT_TRUE(calls[2].Bilinear);
	// Filtering and anti-aliasing are set on the 2D material for the scaled draw, and 2D material
	// mode is off again after it.
	EXPECT_EQ(15, calls[2].AntiAliasing);
	EXPECT_FALSE(Driver->Material2DOn);

	EXPECT_EQ("line", calls[3].What);
	EXPECT_EQ(core::rect<s32>(0, 1, 63, 62), calls[3].Rect);
}

TEST_F(Draw2DQueueTest, EffectQuadsSetRectangleAndColourAndKeepTheirRecord)
{
	// Both constants must exist for build to find them in the pixel shader.
	Services.PixelConstants["g_rect"] = { -1, 0 };
	Services.PixelConstants["g_colour"] = { -1, 0 };
	CRyEffect* full = build(quadEffect(true));
	ASSERT_NE(nullptr, full) << Error.c_str();
	CRyEffect* noColour = build(quadEffect(false));
	ASSERT_NE(nullptr, noColour) << Error.c_str();
	registerEffect(3, full);
	registerEffect(4, noColour);

	// Box corners (10, 20, 50, 60) become Rectangle (10, 20, 40, 40) as x, y, width, height. The
	// colour 0x80ff4000 becomes Color (1, 64/255, 0, 128/255): red 0xff, green 0x40, blue 0 and
	// alpha 0x80 from the top byte.
	EXPECT_EQ(0, ryQueue2DBoxWithEffect(10, 20, 50, 60, 0x80ff4000, 3));
	EXPECT_EQ(0, ryQueue2DImageWithEffect(Image, 2, 3, -1, -1, 0xffffffff, 4));
	// Effect 9 is not registered; queuing still succeeds, and the replay skips it.
	EXPECT_EQ(0, ryQueue2DBoxWithEffect(0, 0, 5, 5, 0xffffffff, 9));
	ryDraw2DQueue();

	// The unknown effect drew nothing.
	ASSERT_EQ(2u, Driver->Calls.size());
	const CRecording2DDriver::SCall& box = Driver->Calls[0];
	EXPECT_EQ("quad", box.What);
	// Six vertices for two triangles make the rectangle.
	EXPECT_EQ(6u, box.Vertices);
	EXPECT_EQ(2u, box.Primitives);
	EXPECT_EQ(24, box.MaterialType);
	ASSERT_TRUE(box.HasExt);
	EXPECT_EQ(RY_NODE_EXT_MATERIAL_MAGIC, box.Ext.Magic);
	EXPECT_EQ(static_cast<IRyEffect*>(full), box.Ext.Effect);
	EXPECT_EQ(0u, box.Ext.Technique);
	// No scene node owns a 2D quad, so the record has none.
	EXPECT_EQ(nullptr, box.Ext.Node);
	EXPECT_EQ((std::vector<f32>{ 10, 20, 40, 40 }), valueOf(full, "Rectangle"));
	EXPECT_EQ((std::vector<f32>{ 1.0f, 64 / 255.0f, 0.0f, 128 / 255.0f }), valueOf(full, "Color"));

	// The image quad in the texture's size, its missing colour skipped.
	EXPECT_EQ(25, Driver->Calls[1].MaterialType);
	EXPECT_EQ(static_cast<IRyEffect*>(noColour), Driver->Calls[1].Ext.Effect);
	// Width and height of -1 take the texture's 24 by 16.
	EXPECT_EQ((std::vector<f32>{ 2, 3, 24, 16 }), valueOf(noColour, "Rectangle"));

	// The record the driver saw lives in the quad, not on a stack that is gone.
	EXPECT_EQ(&ryGetScreenQuad()->getMaterialExt(), Driver->Material.MaterialExt);
	EXPECT_EQ(static_cast<IRyEffect*>(noColour), ryGetScreenQuad()->getMaterialExt().Effect);
	// The direct draws return -1 for an unregistered id, 9 or 77, and 0 for the registered effect
	// 3.
	EXPECT_EQ(-1, ryDrawColorQuad(0xffffffff, 0, 0, 1, 1, 9));
	EXPECT_EQ(-1, ryDrawImageQuad(Image, 0xffffffff, 0, 0, 1, 1, 77));
	EXPECT_EQ(0, ryDrawColorQuad(0xffffffff, 0, 0, 1, 1, 3));
}

// Runs without the fixture, on its own 8 by 8 driver.
TEST(ScreenQuadTest, TopLeftCornerHasTextureOrigin)
{
	// Drawn through a driver that keeps the vertices.
	struct CVertexDriver : public TestNullDriver
	{
		CVertexDriver(io::IFileSystem* fs) : TestNullDriver(fs, core::dimension2du(8, 8)) {}
		void drawVertexPrimitiveList(const void* vertices, u32 count, const void* indices, u32 primCount,
			video::E_VERTEX_TYPE, scene::E_PRIMITIVE_TYPE, video::E_INDEX_TYPE) override
		{
			const video::S3DVertex* v = static_cast<const video::S3DVertex*>(vertices);
			const u16* i = static_cast<const u16*>(indices);
			// Expands the index list into one vertex per triangle corner, so two triangles give 6
			// entries.
			for (u32 k = 0; k < primCount * 3; ++k)
				Vertices.push_back(v[i[k]]);
		}
		std::vector<video::S3DVertex> Vertices;
	};
	SIrrlichtCreationParameters params;
	CIrrDeviceNull* device = createDeviceNull(params);
	ASSERT_NE(nullptr, device);
	CVertexDriver* driver = new CVertexDriver(device->getFileSystem());
	ASSERT_TRUE(device->setExternalVideoDriver(driver));
	FxDrawScreenQuad quad;
	quad.render(driver);
	ASSERT_EQ(6u, driver->Vertices.size());
	for (const video::S3DVertex& v : driver->Vertices)
	{
		// u runs left to right, v top to bottom.
		EXPECT_FLOAT_EQ((v.Pos.X + 1.0f) / 2.0f, v.TCoords.X);
		// For example, position (-1, 1) maps to texture (0, 0) and (1, -1) to (1, 1).
		EXPECT_FLOAT_EQ((1.0f - v.Pos.Y) / 2.0f, v.TCoords.Y);
		EXPECT_EQ(0.0f, v.Pos.Z);
	}
	// Both triangles together cover the four corners.
	std::vector<std::pair<f32, f32>> corners;
	for (const video::S3DVertex& v : driver->Vertices)
		corners.emplace_back(v.Pos.X, v.Pos.Y);
	// Each of the four corners must appear among the triangle vertices.
	for (auto corner : { std::make_pair(-1.f, -1.f), std::make_pair(-1.f, 1.f), std::make_pair(1.f, 1.f),
			 std::make_pair(1.f, -1.f) })
		EXPECT_NE(corners.end(), std::find(corners.begin(), corners.end(), corner));
	// The device holds the driver's reference, so dropping it releases both.
	device->drop();
}

} // namespace
