// Shader materials and the built-in material renderers of the video driver on lavapipe:
// compiled HLSL drawn with its constants and textures, the constant and texture look-ups, the
// setters' conversions, the point-sprite shader cache, and the matrix and clip-space
// conventions of the built-in renderers.
#include "CRdD3D12Driver.h"
#include "CRdD3D12MaterialRenderer.h"
#include "DriverTestSupport.h"

#include <IImage.h>
#include <IShaderConstantSetCallBack.h>
#include <S3DVertex.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace irr;
using namespace irr::video;

namespace
{
// Passes the position straight through with w = 1 and copies the texture coordinate, so the corner
// coordinates given to drawQuad are already clip-space coordinates.
const char* const PassVertexShader = R"(
struct VSOut
{
	float4 Position : SV_Position;
	float2 TexCoord : TEXCOORD0;
};
VSOut main(float3 position : POSITION, float2 texCoord : TEXCOORD0)
{
	VSOut output;
	output.Position = float4(position, 1.0);
	output.TexCoord = texCoord;
	return output;
}
)";

// The constants live at b1 only: a buffer bound by its position in the stage's list (slot 0)
// instead of its register would leave the tint unset.
const char* const TintPixelShader = R"(
cbuffer Material : register(b1)
{
	float4 g_tint;
};
Texture2D g_texture : register(t0);
SamplerState g_sampler : register(s0);
float4 main(float4 position : SV_Position, float2 texCoord : TEXCOORD0) : SV_Target
{
	return g_texture.Sample(g_sampler, texCoord) * g_tint;
}
)";

// The layout gives the offsets that the look-up and printing checks rely on. v4 is at 0, i1 at 16
// and u1 at 20, and f1 is at 24. m starts the next 16-byte register at 32 and takes 64 bytes. a
// follows with a 16-byte stride per element. The textures sit at t0 and t3, so a slot look-up by
// register can be told apart from one by position in the list.
const char* const ValuesPixelShader = R"(
cbuffer Values : register(b0)
{
	float4 v4;
	int i1;
	uint u1;
	float f1;
	float4x4 m;
	float a[3];
	row_major float4x4 r;
};
Texture2D g_first : register(t0);
Texture2D g_second : register(t3);
SamplerState g_sampler : register(s0);
float4 main(float4 position : SV_Position, float2 texCoord : TEXCOORD0) : SV_Target
{
	return v4 + i1 + u1 + f1 + m[1] + a[0] + a[1] + a[2] + r[2] + g_first.Sample(g_sampler, texCoord)
		+ g_second.Sample(g_sampler, texCoord);
}
)";

// Counts its calls, keeps the last user data and writes the current tint to g_tint by name.
// Changing tint between draws shows whether each draw keeps the constants it was given.
class TintCallback : public IShaderConstantSetCallBack
{
public:
	void OnSetConstants(IMaterialRendererServices* services, s32 userData) override
	{
		++calls;
		lastUserData = userData;
		// Four floats fill the single float4 in the shader.
		services->setPixelShaderConstant("g_tint", tint, 4);
	}
	// A white tint leaves the sampled texel unchanged.
	f32 tint[4] = { 1, 1, 1, 1 };
	int calls = 0;
	s32 lastUserData = 0;
};

// screenshot() and at() both index a 64 x 64 back buffer.
class MaterialTest : public DriverFixture
{
protected:
	MaterialTest() : DriverFixture(64) {}

	CRdD3D12MaterialRenderer* rendererOf(s32 type)
	{
		// Answers null when the renderer at that index is not a CRdD3D12MaterialRenderer, so
		// callers check the type is a shader material before dereferencing.
		return dynamic_cast<CRdD3D12MaterialRenderer*>(driver->getMaterialRenderer(u32(type)));
	}

	//! A texture of the given colours in a row.
	ITexture* makeTexture(const char* name, std::initializer_list<SColor> colours)
	{
		// One row, one texel per colour, in the order given: the first colour is texel 0.
		IImage* image = driver->createImage(ECF_A8R8G8B8, core::dimension2d<u32>(u32(colours.size()), 1));
		u32 x = 0;
		for (SColor colour : colours)
			image->setPixel(x++, 0, colour);
		ITexture* texture = driver->addTexture(name, image);
		// The image has served its purpose once the texture is made. The returned texture is not
		// dropped here or by its callers.
		image->drop();
		return texture;
	}

	//! Copies source into destination (cleared first), outside a scene or inside one, and answers
	//! the destination's texels row by row (none when it cannot be read).
	std::vector<u32> copyAndRead(ITexture* source, ITexture* destination, bool inScene)
	{
		std::vector<u32> texels;
		// The destination starts as (1, 2, 3), which matches none of the source patterns, so a
		// copy that writes nothing shows up as wrong texels.
		EXPECT_TRUE(driver->clearTexture(destination, SColor(255, 1, 2, 3)));
		if (inScene)
		{
			EXPECT_TRUE(driver->beginScene(ECBF_COLOR, SColor(255, 0, 0, 0)));
		}
		EXPECT_FALSE(driver->copyTexture(source, destination));
		// Whether or not a scene was open, the copy must leave the back buffer as the current
		// target.
		EXPECT_TRUE(driver->isDrawingToBackBuffer());
		if (inScene)
		{
			EXPECT_TRUE(driver->endScene());
		}
		SRdTextureLockInfo info;
		// A read-only lock of level 0 fills info with the data pointer and the row pitch used
		// below.
		SRdTextureLock* lock = driver->lockTexture(destination, ETLM_READ_ONLY, 0, &info);
		EXPECT_NE(lock, nullptr);
		if (!lock)
			return texels;
		const core::dimension2d<u32> size = destination->getSize();
		for (u32 y = 0; y < size.Height; ++y)
			for (u32 x = 0; x < size.Width; ++x)
			{
				u32 texel;
				// Rows are stepped by rowPitch, not width * 4, because the pitch may be wider than
				// the texels. The memcpy reads each 4-byte texel without alignment assumptions.
				std::memcpy(&texel, static_cast<const u8*>(info.data) + y * info.rowPitch + x * 4, 4);
				texels.push_back(texel);
			}
		// The texels have been copied out, so the lock is released before returning.
		driver->unlockTexture(lock);
		return texels;
	}

	//! A rectangle from (x0, y0) to (x1, y1) in clip space with the whole texture over it.
	void drawQuad(f32 x0, f32 y0, f32 x1, f32 y1, f32 z = 0.5f)
	{
		// y1 is the top in clip space (y up), so vertex 0 is the top-left corner with uv (0, 0),
		// and v grows downwards. For drawQuad(-1, -1, 0, 1), u runs 0..1 over pixels 0..31, so
		// texel 0 covers pixels 0..15 and texel 1 covers pixels 16..31.
		const S3DVertex vertices[4] = {
			S3DVertex(x0, y1, z, 0, 0, 1, SColor(255, 255, 255, 255), 0, 0),
			S3DVertex(x1, y1, z, 0, 0, 1, SColor(255, 255, 255, 255), 1, 0),
			S3DVertex(x1, y0, z, 0, 0, 1, SColor(255, 255, 255, 255), 1, 1),
			S3DVertex(x0, y0, z, 0, 0, 1, SColor(255, 255, 255, 255), 0, 1),
		};
		const u16 indices[6] = { 0, 1, 2, 0, 2, 3 };
		// Four vertices and two triangles, 0-1-2 and 0-2-3, cover the rectangle.
		driver->drawVertexPrimitiveList(vertices, 4, indices, 2, EVT_STANDARD, scene::EPT_TRIANGLES, EIT_16BIT);
	}

	std::vector<u32> screenshot()
	{
		IImage* image = driver->createScreenShot();
		// A failed screenshot gives an empty list, which at() answers with 0 instead of reading
		// out of range.
		if (!image)
			return {};
		const u32* data = static_cast<const u32*>(image->lock());
		// Takes 64 * 64 pixels of four bytes each, row by row.
		std::vector<u32> pixels(data, data + 64 * 64);
		image->unlock();
		image->drop();
		return pixels;
	}

	// Matches any logged text that contains part, for messages whose full text is not fixed, such
	// as variable listings.
	bool sawContaining(const std::string& part) const
	{
		for (const std::string& text : log.texts)
			if (text.find(part) != std::string::npos)
				return true;
		return false;
	}
};

//! The channels of a pixel agree within one step (unorm rounding).
::testing::AssertionResult near(u32 actual, SColor expected)
{
	// Alpha is not compared. The ±1 allowance covers unorm rounding: 0.5 * 255 = 127.5 may come
	// out as 127 or 128.
	const SColor got(actual);
	const int d[3] = { int(got.getRed()) - int(expected.getRed()), int(got.getGreen()) - int(expected.getGreen()),
		int(got.getBlue()) - int(expected.getBlue()) };
	for (int v : d)
		if (v < -1 || v > 1)
			return ::testing::AssertionFailure() << std::hex << "pixel 0x" << actual << " expected 0x" << expected.color;
	return ::testing::AssertionSuccess();
}

u32 at(const std::vector<u32>& pixels, int x, int y)
{
	// Row-major index: pixel (x, y) is element y * 64 + x.
	return pixels.empty() ? 0 : pixels[y * 64 + x];
}
} // namespace

TEST_F(MaterialTest, BuiltInTypesComeFirstWithTheLibraryNames)
{
	// Twenty-four built-in types, and no others yet, so shader materials added later start at 24.
	ASSERT_EQ(driver->getBuiltInMaterialCount(), 24u);
	ASSERT_EQ(driver->getMaterialRendererCount(), 24u);
	EXPECT_STREQ(driver->getMaterialRendererName(0), "solid");
	EXPECT_STREQ(driver->getMaterialRendererName(23), "onetexture_blend");
	const bool transparent[24] = { false, false, false, false, false, false, false, false, false, false, false, false,
		true, true, false, true, true, false, true, true, false, true, true, true };
	// Every built-in must be one of the driver's own renderers, and its transparency must match
	// the table: indices 12, 13, 15, 16, 18, 19, 21, 22 and 23 are transparent.
	for (u32 type = 0; type < 24; ++type)
	{
		IMaterialRenderer* renderer = driver->getMaterialRenderer(type);
		ASSERT_NE(dynamic_cast<CRdD3D12MaterialRenderer_BASE*>(renderer), nullptr) << type;
		EXPECT_EQ(renderer->isTransparent(), transparent[type]) << type;
	}
	// The driver itself serves the GPU programming services.
	EXPECT_EQ(driver->getGPUProgrammingServices(), static_cast<IGPUProgrammingServices*>(driver));
	ASSERT_NE(driver->getScreenVertexShader(), nullptr);
	ASSERT_NE(driver->getCopyPixelShader(), nullptr);
	ASSERT_NE(driver->getSolidPixelShader(), nullptr);
}

TEST_F(MaterialTest, BuiltInBlendFollowsTheType)
{
	struct SCase
	{
		E_MATERIAL_TYPE type;
		f32 param;
		bool enable;
		rdkit::BlendFactor source;
		rdkit::BlendFactor destination;
	};
	const SCase cases[] = {
		{ EMT_SOLID, 0, false, rdkit::BlendFactor::One, rdkit::BlendFactor::Zero },
		{ EMT_TRANSPARENT_ADD_COLOR, 0, true, rdkit::BlendFactor::One, rdkit::BlendFactor::InvSrcColor },
		{ EMT_TRANSPARENT_ALPHA_CHANNEL, 0, true, rdkit::BlendFactor::SrcAlpha, rdkit::BlendFactor::InvSrcAlpha },
		{ EMT_TRANSPARENT_VERTEX_ALPHA, 0, true, rdkit::BlendFactor::SrcAlpha, rdkit::BlendFactor::InvSrcAlpha },
		{ EMT_ONETEXTURE_BLEND, pack_textureBlendFunc(EBF_DST_COLOR, EBF_ZERO), true, rdkit::BlendFactor::DstColor,
			rdkit::BlendFactor::Zero },
		{ EMT_ONETEXTURE_BLEND, pack_textureBlendFunc(EBF_SRC_ALPHA, EBF_ONE_MINUS_SRC_ALPHA), true,
			rdkit::BlendFactor::SrcAlpha, rdkit::BlendFactor::InvSrcAlpha },
		{ EMT_ONETEXTURE_BLEND, pack_textureBlendFunc(EBF_ONE, EBF_ZERO), true, rdkit::BlendFactor::One,
			rdkit::BlendFactor::Zero },
		// (source colour, zero) is the pair that turns blending off: the source is written as it
		// is, not multiplied by itself.
		{ EMT_ONETEXTURE_BLEND, pack_textureBlendFunc(EBF_SRC_COLOR, EBF_ZERO), false, rdkit::BlendFactor::One,
			rdkit::BlendFactor::Zero },
	};
	for (const SCase& c : cases)
	{
		// For EMT_ONETEXTURE_BLEND, the parameter carries the source and destination factors
		// packed by pack_textureBlendFunc.
		SMaterial material;
		material.MaterialType = c.type;
		material.MaterialTypeParam = c.param;
		const SMaterial last;
		// Compared against a default last material with reset true and no services, the renderer
		// writes its full state into the driver's draw-call state, which is read back next.
		driver->getMaterialRenderer(c.type)->OnSetMaterial(material, last, true, nullptr);
		const rdkit::SDrawState& state = driver->getDrawCallState();
		// Every render-target blend slot must carry the same setting.
		for (const rdkit::SBlendTarget& target : state.blend.targets)
		{
			EXPECT_EQ(target.enable, c.enable) << c.type;
			if (c.enable)
			{
				EXPECT_EQ(target.srcBlend, c.source) << c.type;
				EXPECT_EQ(target.destBlend, c.destination) << c.type;
				// Without separate alpha blending the alpha channel blends as the colour does.
				EXPECT_EQ(target.srcBlendAlpha, c.source) << c.type;
				EXPECT_EQ(target.destBlendAlpha, c.destination) << c.type;
			}
		}
		// Built-in renderers set a vertex and a pixel shader but never a geometry shader.
		EXPECT_NE(state.vertex.shader, nullptr);
		EXPECT_NE(state.pixel.shader, nullptr);
		EXPECT_EQ(state.geometry.shader, nullptr);
	}
}

TEST_F(MaterialTest, ShaderMaterialDrawsTextureTimesConstantAndEachDrawKeepsItsConstants)
{
	TintCallback* callback = new TintCallback();
	// User data 77 must reach the callback unchanged. A type of 24 or more means a shader material
	// was added after the built-ins.
	const s32 type = addMaterial(PassVertexShader, TintPixelShader, callback, 77);
	ASSERT_GE(type, 24);
	ITexture* texture = makeTexture("redgreen", { SColor(255, 255, 0, 0), SColor(255, 0, 255, 0) });
	ASSERT_NE(texture, nullptr);

	SMaterial material;
	material.MaterialType = E_MATERIAL_TYPE(type);
	material.setTexture(0, texture);
	// Without bilinear or trilinear filtering, each pixel takes exactly one texel, so the two
	// halves of each quad show pure red and pure green.
	material.TextureLayer[0].BilinearFilter = false;
	material.TextureLayer[0].TrilinearFilter = false;
	material.BackfaceCulling = false;
	material.Lighting = false;

	ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 255)));
	driver->setMaterial(material);
	// Left half, tint (1, 0.5). Pixel x 8 has u = 0.25, giving red × 1 = 255. Pixel x 24 has u =
	// 0.75, giving green × 0.5 ≈ 128.
	callback->tint[0] = 1.0f;
	callback->tint[1] = 0.5f;
	drawQuad(-1, -1, 0, 1); // left half
	// Right half, tint (0.5, 1). Pixel x 40 gives red × 0.5 ≈ 128, and pixel x 56 gives green × 1
	// = 255. Blue and alpha of the tint stay 1.
	callback->tint[0] = 0.5f;
	callback->tint[1] = 1.0f;
	drawQuad(0, -1, 1, 1); // right half, after the constants changed
	ASSERT_TRUE(driver->endScene());
	const std::vector<u32> pixels = screenshot();
	ASSERT_FALSE(pixels.empty());

	// At least one callback per draw.
	EXPECT_GE(callback->calls, 2);
	EXPECT_EQ(callback->lastUserData, 77);
	// Each half shows the texture's two texels times the tint of its own draw.
	EXPECT_TRUE(near(at(pixels, 8, 32), SColor(255, 255, 0, 0)));
	EXPECT_TRUE(near(at(pixels, 24, 32), SColor(255, 0, 128, 0)));
	EXPECT_TRUE(near(at(pixels, 40, 32), SColor(255, 128, 0, 0)));
	EXPECT_TRUE(near(at(pixels, 56, 32), SColor(255, 0, 255, 0)));
	// Releases the reference this test took with new.
	callback->drop();
}

TEST_F(MaterialTest, UpdatedShadersDrawAndBuiltInTypesCannotBeUpdated)
{
	// A pixel shader without inputs that paints everything red, so frame 0 proves the original
	// shaders draw.
	const s32 type = addMaterial(PassVertexShader, "float4 main() : SV_Target { return float4(1, 0, 0, 1); }");
	ASSERT_GE(type, 24);
	SMaterial material;
	material.MaterialType = E_MATERIAL_TYPE(type);
	material.BackfaceCulling = false;
	// Frame 0 draws with the original shaders and then swaps them. Frame 1 draws with whatever the
	// updates left in place.
	for (int frame = 0; frame < 2; ++frame)
	{
		ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)));
		driver->setMaterial(material);
		drawQuad(-1, -1, 1, 1);
		ASSERT_TRUE(driver->endScene());
		if (frame == 0)
		{
			EXPECT_TRUE(near(at(screenshot(), 32, 32), SColor(255, 255, 0, 0)));
			// The old shaders are still in flight: the kit keeps them until that work is done.
			const SRdShaderBlob vertex = compile(PassVertexShader, false);
			const SRdShaderBlob pixel = compile("float4 main() : SV_Target { return float4(0, 0, 1, 1); }", true);
			// Swaps in a shader that paints blue.
			ASSERT_TRUE(driver->updateShaderMaterial(type, vertex.getCode(), vertex.getSize(), pixel.getCode(),
				pixel.getSize(), nullptr, 0));
			// A built-in type cannot be updated, and saying so is logged.
			EXPECT_FALSE(driver->updateShaderMaterial(EMT_SOLID, vertex.getCode(), vertex.getSize(), pixel.getCode(),
				pixel.getSize(), nullptr, 0));
			EXPECT_TRUE(log.saw("Not a D3D12 material renderer"));
			// A zero-length vertex blob fails in createShaders. The material keeps the blue
			// shaders from the successful update, which is what frame 1 shows.
			EXPECT_FALSE(driver->updateShaderMaterial(type, vertex.getCode(), 0, pixel.getCode(), pixel.getSize(), nullptr, 0));
			EXPECT_TRUE(log.saw("createShaders: failed to create vertex shader"));
			EXPECT_TRUE(log.saw("updateShaderMaterial : createShaders failed"));
		}
	}
	EXPECT_TRUE(near(at(screenshot(), 32, 32), SColor(255, 0, 0, 255)));
}

TEST_F(MaterialTest, ConstantAndTextureLookUpsAnswerOnlyForShaderMaterials)
{
	const s32 type = addMaterial(PassVertexShader, ValuesPixelShader);
	ASSERT_GE(type, 24);

	// The out-parameters start as junk so the checks prove they were written.
	u32 index = 999;
	s32 size = -5;
	ASSERT_TRUE(driver->getPixelShaderConstantInfo(type, "v4", &index, &size));
	// Sizes are in floats: v4's 16 bytes are 4.
	EXPECT_EQ(size, 4);
	// The index points into the pixel stage's reflected variable list.
	EXPECT_EQ(rendererOf(type)->getReflection(ERdConstantStage::Pixel)->variables[index].name, "v4");
	ASSERT_TRUE(driver->getPixelShaderConstantInfo(type, "m", &index, &size));
	EXPECT_EQ(size, 16);
	ASSERT_TRUE(driver->getPixelShaderConstantInfo(type, "a", &index, &size));
	EXPECT_EQ(size, 9); // 36 bytes: two 16-byte strides and a last float
	// The vertex shader has no constants, so the vertex look-up fails.
	EXPECT_FALSE(driver->getVertexShaderConstantInfo(type, "v4", &index, &size));
	EXPECT_FALSE(driver->getPixelShaderConstantInfo(type, "missing", &index, &size));

	s32 slot = -1;
	ASSERT_TRUE(driver->getPixelShaderTextureSlot(type, "g_second", &slot));
	// The slot is the register number t3, not g_second's position (second) among the textures.
	EXPECT_EQ(slot, 3);
	ASSERT_TRUE(driver->getPixelShaderTextureSlot(type, "g_first", &slot));
	EXPECT_EQ(slot, 0);
	EXPECT_FALSE(driver->getVertexShaderTextureSlot(type, "g_first", &slot));
	// Both the shader material and EMT_SOLID answer the third argument here.
	EXPECT_EQ(driver->getMaterialTextureSlot(type, 0, 1), 1);
	EXPECT_EQ(driver->getMaterialTextureSlot(EMT_SOLID, 0, 5), 5);

	// A built-in type and a type beyond the list are refused with the same line, out-parameters kept.
	for (s32 refused : { s32(EMT_TRANSPARENT_ALPHA_CHANNEL_REF), type + 1, 100000 })
	{
		// Clearing the log makes the count of five below belong to this pass alone.
		log.texts.clear();
		index = 12345;
		size = -77;
		slot = 99;
		EXPECT_FALSE(driver->getPixelShaderConstantInfo(refused, "v4", &index, &size)) << refused;
		EXPECT_FALSE(driver->getVertexShaderConstantInfo(refused, "v4", &index, &size)) << refused;
		EXPECT_FALSE(driver->getPixelShaderTextureSlot(refused, "g_first", &slot)) << refused;
		EXPECT_FALSE(driver->getVertexShaderTextureSlot(refused, "g_first", &slot)) << refused;
		EXPECT_FALSE(driver->printShaderConstants(refused)) << refused;
		EXPECT_EQ(index, 12345u);
		EXPECT_EQ(size, -77);
		EXPECT_EQ(slot, 99);
		// One line per refused call: two constant look-ups, two slot look-ups and one print.
		EXPECT_EQ(std::count(log.texts.begin(), log.texts.end(), "Not a D3D12 material renderer"), 5) << refused;
	}

	// The layout is printed whatever the log level.
	logger->setLogLevel(ELL_NONE);
	log.texts.clear();
	EXPECT_TRUE(driver->printShaderConstants(type));
	// Printing does not leave the log level changed.
	EXPECT_EQ(logger->getLogLevel(), ELL_NONE);
	// Two headings and one text listing every pixel variable. The vertex heading has no list after
	// it because that stage has no constants.
	ASSERT_EQ(log.texts.size(), 3u);
	EXPECT_EQ(log.texts[0], "Vertex Shader Constants\n");
	EXPECT_EQ(log.texts[1], "Pixel Shader Constants\n");
	EXPECT_NE(log.texts[2].find("Name: v4 Size: 16 Offset: 0\n"), std::string::npos) << log.texts[2];
	// u1 follows the 16-byte v4 and the 4-byte i1: 16 + 4 = 20.
	EXPECT_NE(log.texts[2].find("Name: u1 Size: 4 Offset: 20\n"), std::string::npos) << log.texts[2];
	// f1 ends at 28, so the matrix starts the next 16-byte register at 32 and takes 16 × 4 = 64
	// bytes.
	EXPECT_NE(log.texts[2].find("Name: m Size: 64 Offset: 32\n"), std::string::npos) << log.texts[2];
	logger->setLogLevel(ELL_INFORMATION);
}

TEST_F(MaterialTest, SettersConvertByTheVariableType)
{
	const s32 type = addMaterial(PassVertexShader, ValuesPixelShader);
	ASSERT_GE(type, 24);
	CRdD3D12MaterialRenderer* renderer = rendererOf(type);
	ASSERT_NE(renderer, nullptr);
	const SRdShaderReflection* stage = renderer->getReflection(ERdConstantStage::Pixel);
	// Reads the 32-bit word at position element inside the variable's bytes in its CPU-side buffer
	// copy.
	auto word = [&](const char* name, u32 element) {
		const SShaderVariable& variable = stage->variables[stage->findVariable(name)];
		u32 value;
		std::memcpy(&value, variable.buffer->data + variable.offset + element * 4, 4);
		return value;
	};
	// The same word read as the float its bits encode.
	auto asFloat = [&](const char* name, u32 element) {
		const u32 bits = word(name, element);
		f32 value;
		std::memcpy(&value, &bits, 4);
		return value;
	};

	// Floats into an int are truncated; ints into an int stay ints; ints into a float are values.
	const f32 nearlyTwo = 1.9f;
	EXPECT_TRUE(renderer->setPixelShaderConstant("i1", &nearlyTwo, 1));
	// 1.9 truncates to 1.
	EXPECT_EQ(word("i1", 0), 1u);
	const f32 negative = -2.7f;
	EXPECT_TRUE(renderer->setPixelShaderConstant(renderer->getPixelShaderConstantID("i1"), &negative, 1));
	// Truncation goes toward zero: -2.7 becomes -2, not -3.
	EXPECT_EQ(s32(word("i1", 0)), -2);
	const s32 seven = 7;
	EXPECT_TRUE(renderer->setPixelShaderConstant("i1", &seven, 1));
	EXPECT_EQ(word("i1", 0), 7u);
	EXPECT_TRUE(renderer->setPixelShaderConstant(renderer->getPixelShaderConstantID("u1"), &seven, 1));
	EXPECT_EQ(word("u1", 0), 7u);
	const s32 ints[4] = { 1, 2, -3, 4 };
	// Integers into a float4 are stored as the values 1.0, 2.0, -3.0, 4.0, not as their integer
	// bits.
	EXPECT_TRUE(renderer->setPixelShaderConstant("v4", ints, 4));
	EXPECT_EQ(asFloat("v4", 0), 1.0f);
	EXPECT_EQ(asFloat("v4", 2), -3.0f);
	const bool yes = true;
	// true is stored as 1.0 in a float variable.
	EXPECT_TRUE(renderer->setPixelShaderConstant("f1", &yes, 1));
	EXPECT_EQ(asFloat("f1", 0), 1.0f);

	// Sizes: three floats fit a float4, five do not.
	const f32 five[5] = { 9, 8, 7, 6, 5 };
	// Only elements 0..2 are written (9, 8, 7). Element 3 keeps the 4.0 written from ints above.
	EXPECT_TRUE(renderer->setPixelShaderConstant("v4", five, 3));
	EXPECT_EQ(asFloat("v4", 2), 7.0f);
	EXPECT_EQ(asFloat("v4", 3), 4.0f);
	const s32 v4 = renderer->getPixelShaderConstantID("v4");
	// Five floats are 20 bytes against v4's 16, so the whole write is refused and logged with both
	// numbers.
	EXPECT_FALSE(renderer->setPixelShaderConstant("v4", five, 5));
	EXPECT_TRUE(log.saw("setVariable " + std::to_string(v4) + "(v4), count*4(20)>size(16)"));
	// An ID equal to the variable count is one past the end, and -1 is below it. Both are refused.
	EXPECT_FALSE(renderer->setPixelShaderConstant(s32(stage->variables.size()), five, 1));
	EXPECT_FALSE(renderer->setPixelShaderConstant(-1, five, 1));

	// A column-major matrix takes the library's rows as its columns; the register form and a
	// row-major matrix store the values as they come.
	f32 matrix[16];
	for (int i = 0; i < 16; ++i)
		matrix[i] = f32(i);
	// Column-major storage transposes. Stored element 1 takes input 4, element 4 takes input 1,
	// and element 14 takes input 11: stored[i*4+j] = input[j*4+i].
	EXPECT_TRUE(renderer->setPixelShaderConstant("m", matrix, 16));
	EXPECT_EQ(asFloat("m", 1), 4.0f);
	EXPECT_EQ(asFloat("m", 4), 1.0f);
	EXPECT_EQ(asFloat("m", 14), 11.0f);
	// The form with the pointer first and the ID second stores the values untransposed, so element
	// 1 reads 1 again.
	renderer->setPixelShaderConstant(matrix, renderer->getPixelShaderConstantID("m"), 16);
	EXPECT_EQ(asFloat("m", 1), 1.0f);
	// A row_major variable also stores the values as given.
	EXPECT_TRUE(renderer->setPixelShaderConstant("r", matrix, 16));
	EXPECT_EQ(asFloat("r", 1), 1.0f);

	// Unknown names warn with the list of what there is.
	log.texts.clear();
	// Unknown names answer -1 and log the list of available variables.
	EXPECT_EQ(renderer->getPixelShaderConstantID("nothing"), -1);
	EXPECT_TRUE(log.saw("HLSL variable to get ID not found: 'nothing'. Available variables are:"));
	EXPECT_TRUE(sawContaining("Name: v4 Size: 16 Offset: 0\n"));
	// The vertex stage has no v4.
	EXPECT_FALSE(renderer->setVertexShaderConstant("v4", five, 1));
	// The services hand back the driver that owns the renderer.
	EXPECT_EQ(renderer->getVideoDriver(), driver);
}

TEST_F(MaterialTest, CompileOperationsCheckTargetsAndReportErrors)
{
	SRdShaderBlob code;
	core::stringc error;
	const char* source = "float4 main() : SV_Target { return 1; }";
	// A null source is refused.
	EXPECT_FALSE(driver->compileVertexShader(nullptr, "main", EVST_VS_5_0, nullptr, nullptr, &code, &error));
	// A vertex target outside the known range is refused and logged.
	EXPECT_FALSE(driver->compileVertexShader(source, "main", E_VERTEX_SHADER_TYPE(8), nullptr, nullptr, &code, &error));
	EXPECT_TRUE(log.saw("Invalid HLSL vertex shader compilation target"));
	EXPECT_FALSE(driver->compilePixelShader(source, "main", E_PIXEL_SHADER_TYPE(12), nullptr, nullptr, &code, &error));
	// Out-of-range pixel and geometry targets are each refused, and each logs one line.
	EXPECT_FALSE(driver->compileGeometryShader(source, "main", 12, nullptr, nullptr, &code, &error));
	EXPECT_EQ(std::count(log.texts.begin(), log.texts.end(), "Invalid HLSL pixel shader compilation target"), 2);
	// Refused calls leave the output blob empty.
	EXPECT_TRUE(code.empty());
	EXPECT_TRUE(driver->compilePixelShader(source, "main", E_PIXEL_SHADER_TYPE(11), nullptr, nullptr, &code, &error));
	EXPECT_FALSE(code.empty());

	// Errors go to the caller's string, or to the log without one.
	error = "";
	EXPECT_FALSE(driver->compilePixelShader("float4 main( : SV_Target", "main", EPST_PS_5_0, nullptr, nullptr, &code, &error));
	EXPECT_FALSE(error.empty());
	log.texts.clear();
	// Without an error string the failure is logged: a heading first, then the same message the
	// string received above.
	EXPECT_FALSE(driver->compilePixelShader("float4 main( : SV_Target", "main", EPST_PS_5_0, nullptr, nullptr, &code, nullptr));
	ASSERT_EQ(log.texts.size(), 2u);
	EXPECT_EQ(log.texts[0], "Compile shader compilation failed:");
	EXPECT_EQ(log.texts[1], error.c_str());

	// The library's services: a failed compilation is -1 with its message; assembly is not there.
	EXPECT_EQ(driver->addHighLevelShaderMaterial("float4 main( : SV_Position", "main", EVST_VS_5_0, source, "main",
		EPST_PS_5_0), -1);
	EXPECT_TRUE(sawContaining("failed to compile vertex shader:\n"));
	EXPECT_EQ(driver->addHighLevelShaderMaterial(PassVertexShader, "main", EVST_VS_5_0, "float4 main( : SV_Target",
		"main", EPST_PS_5_0), -1);
	EXPECT_TRUE(sawContaining("failed to compile pixel shader:\n"));
	// 24: the failed additions above registered no type.
	const s32 type = driver->addHighLevelShaderMaterial(PassVertexShader, "main", EVST_VS_5_0, source, "main",
		EPST_PS_5_0);
	EXPECT_EQ(type, 24);
	// The assembly forms log that they are not implemented and answer 0.
	EXPECT_EQ(driver->addShaderMaterial("vs.1.1", "ps.1.1", nullptr, EMT_SOLID, 0), 0);
	EXPECT_TRUE(log.saw("NOT IMPLEMENTED: CRdD3D12Driver::addShaderMaterial"));
	EXPECT_EQ(driver->addShaderMaterialFromFiles(io::path("a.vsh"), io::path("a.psh"), nullptr, EMT_SOLID, 0), 0);
	EXPECT_TRUE(log.saw("NOT IMPLEMENTED: CRdD3D12Driver::addShaderMaterialFromFiles"));

	// Bad code: 0 (a built-in type), so callers take anything below 24 as a failure. Code
	// that is no shader module never reaches the kit.
	const u32 garbage[4] = { 0x07230203, 0x00010300, 0, 1000 };
	const SRdShaderBlob good = compile(PassVertexShader, false);
	// Unusable vertex code is rejected when the vertex shader is created, with the sizes as given.
	EXPECT_EQ(driver->addShaderMaterial(garbage, 7, garbage, 8, nullptr, 0, scene::EPT_TRIANGLES,
		scene::EPT_TRIANGLE_STRIP, 0, nullptr, EMT_SOLID, 0), 0);
	EXPECT_TRUE(log.saw("createShaders: failed to create vertex shader"));
	// Good vertex code with unusable pixel code fails at the pixel shader.
	EXPECT_EQ(driver->addShaderMaterial(good.getCode(), good.getSize(), garbage, sizeof(garbage), nullptr, 0,
		scene::EPT_TRIANGLES, scene::EPT_TRIANGLE_STRIP, 0, nullptr, EMT_SOLID, 0), 0);
	EXPECT_TRUE(log.saw("createShaders: failed to create pixel shader"));
	const SRdShaderBlob goodPixel = compile(source, true);
	// Good vertex and pixel code with unusable geometry code fails at the geometry shader.
	EXPECT_EQ(driver->addShaderMaterial(good.getCode(), good.getSize(), goodPixel.getCode(), goodPixel.getSize(), garbage,
		sizeof(garbage), scene::EPT_TRIANGLES, scene::EPT_TRIANGLE_STRIP, 0, nullptr, EMT_SOLID, 0), 0);
	EXPECT_TRUE(log.saw("createShaders: failed to create geometry shader"));
	EXPECT_TRUE(log.saw("addShaderMaterial : createShaders failed"));
	// Only the material added at 501 joined the 24 built-ins. Every failed call added nothing.
	EXPECT_EQ(driver->getMaterialRendererCount(), 25u);
}

TEST_F(MaterialTest, HighLevelMaterialsFromFilesReadEachProgramFromItsStart)
{
	// The memory is not deleted when the file is dropped, since it is a string literal.
	io::IReadFile* vertex = fileSystem->createMemoryReadFile((void*)PassVertexShader, s32(std::strlen(PassVertexShader)),
		"vertex.hlsl", false);
	const char* pixelSource = "float4 main() : SV_Target { return float4(0, 1, 0, 1); }";
	io::IReadFile* pixel = fileSystem->createMemoryReadFile((void*)pixelSource, s32(std::strlen(pixelSource)), "pixel.hlsl",
		false);
	pixel->seek(5); // read whole, wherever the file stood
	// No geometry program is given, so the material has only vertex and pixel stages. It answers
	// 24 as the first material added in this test.
	EXPECT_EQ(driver->addHighLevelShaderMaterialFromFiles(vertex, "main", EVST_VS_5_0, pixel, "main", EPST_PS_5_0,
		nullptr, "main", EGST_GS_4_0, scene::EPT_TRIANGLES, scene::EPT_TRIANGLE_STRIP, 0, nullptr, EMT_SOLID, 0,
		EGSL_DEFAULT), 24);
	vertex->drop();
	pixel->drop();

	// Both files are tried even though the first cannot be opened, as the two log lines show.
	EXPECT_EQ(driver->addHighLevelShaderMaterialFromFiles(io::path("/nonexistent/vertex.hlsl"), "main", EVST_VS_5_0,
		io::path("/nonexistent/pixel.hlsl"), "main", EPST_PS_5_0), -1);
	EXPECT_TRUE(log.saw("Could not open vertex shader program file /nonexistent/vertex.hlsl"));
	EXPECT_TRUE(log.saw("Could not open pixel shader program file /nonexistent/pixel.hlsl"));
}

TEST_F(MaterialTest, PointSpriteShadersAreSharedBySignature)
{
	const char* pixel = "float4 main(float4 p : SV_Position) : SV_Target { return 1; }";
	const char* texturedColoured = R"(
struct VSOut { float4 Position : SV_Position; float2 T : TEXCOORD0; float4 C : COLOR0; };
VSOut main(float3 p : POSITION, float2 t : TEXCOORD0, float4 c : COLOR)
{ VSOut o; o.Position = float4(p, 1); o.T = t; o.C = c; return o; }
)";
	// The same outputs written by another program, declared position last.
	const char* sameOutputs = R"(
struct VSOut { float2 T : TEXCOORD0; float4 C : COLOR0; float4 Position : SV_Position; };
VSOut main(float3 p : POSITION, float2 t : TEXCOORD0)
{ VSOut o; o.Position = float4(p * 2, 1); o.T = t * 3; o.C = float4(t, 0, 1); return o; }
)";
	// Another component count for the colour: a different signature, a shader of its own.
	const char* otherColourSize = R"(
struct VSOut { float4 Position : SV_Position; float2 T : TEXCOORD0; float3 C : COLOR0; };
VSOut main(float3 p : POSITION, float2 t : TEXCOORD0, float4 c : COLOR)
{ VSOut o; o.Position = float4(p, 1); o.T = t; o.C = c.rgb; return o; }
)";
	// TEXCOORD10 is past index 9, which the point-shader generator warns about.
	const char* texCoordTen = R"(
struct VSOut { float4 Position : SV_Position; float2 T : TEXCOORD10; };
VSOut main(float3 p : POSITION, float2 t : TEXCOORD0) { VSOut o; o.Position = float4(p, 1); o.T = t; return o; }
)";
	// Counted from here because the fixture may already have compiled point shaders.
	const u32 before = driver->getPointShadersCompiled();
	const s32 first = addMaterial(texturedColoured, pixel);
	const s32 second = addMaterial(sameOutputs, pixel);
	ASSERT_GE(first, 24);
	ASSERT_GE(second, 24);
	// The second program writes the same outputs, in another order, so only one point shader is
	// compiled and both materials share it.
	EXPECT_EQ(driver->getPointShadersCompiled(), before + 1);
	ASSERT_NE(rendererOf(first)->getPointGeometryShader(), nullptr);
	EXPECT_EQ(rendererOf(first)->getPointGeometryShader(), rendererOf(second)->getPointGeometryShader());

	const s32 third = addMaterial(otherColourSize, pixel);
	ASSERT_GE(third, 24);
	// A float3 colour instead of a float4 makes a new signature and a second compile.
	EXPECT_EQ(driver->getPointShadersCompiled(), before + 2);
	ASSERT_NE(rendererOf(third)->getPointGeometryShader(), nullptr);
	EXPECT_NE(rendererOf(third)->getPointGeometryShader(), rendererOf(first)->getPointGeometryShader());

	// A signature the generator warns about is made each time, never cached.
	const s32 fourth = addMaterial(texCoordTen, pixel);
	const s32 fifth = addMaterial(texCoordTen, pixel);
	ASSERT_GE(fourth, 24);
	ASSERT_GE(fifth, 24);
	EXPECT_TRUE(log.saw("getPointGeometryShader: TexCoord Index 10 > 9 "));
	// Two more compiles for the two identical programs, since the warned-about signature is never
	// cached.
	EXPECT_EQ(driver->getPointShadersCompiled(), before + 4);

	// Only a material without its own geometry stage draws points through the shared shader.
	EXPECT_TRUE(rendererOf(first)->setPointGeometryShader());
	EXPECT_EQ(driver->getDrawCallState().geometry.shader, rendererOf(first)->getPointGeometryShader());
	const char* geometrySource = R"(
struct GSData { float4 Position : SV_Position; float2 T : TEXCOORD0; float4 C : COLOR0; };
[maxvertexcount(3)]
void main(triangle GSData input[3], inout TriangleStream<GSData> output)
{
	for (int i = 0; i < 3; ++i)
		output.Append(input[i]);
}
)";
	SRdShaderBlob geometry;
	core::stringc error;
	// Geometry target 0 is accepted here.
	ASSERT_TRUE(driver->compileGeometryShader(geometrySource, "main", 0, nullptr, nullptr, &geometry, &error))
		<< error.c_str();
	const SRdShaderBlob vertexCode = compile(texturedColoured, false);
	const SRdShaderBlob pixelCode = compile(pixel, true);
	// Triangles in, a triangle strip out, up to 3 vertices per primitive.
	const s32 withGeometry = driver->addShaderMaterial(vertexCode.getCode(), vertexCode.getSize(), pixelCode.getCode(),
		pixelCode.getSize(), geometry.getCode(), geometry.getSize(), scene::EPT_TRIANGLES, scene::EPT_TRIANGLE_STRIP, 3,
		nullptr, EMT_SOLID, 0);
	ASSERT_GE(withGeometry, 24);
	CRdD3D12MaterialRenderer* renderer = rendererOf(withGeometry);
	ASSERT_NE(renderer->getGeometryShader(), nullptr);
	ASSERT_NE(renderer->getGeometryReflection(), nullptr);
	SMaterial material;
	material.MaterialType = E_MATERIAL_TYPE(withGeometry);
	// Applying the material installs its own geometry shader.
	renderer->OnSetMaterial(material, SMaterial(), true, nullptr);
	EXPECT_EQ(driver->getDrawCallState().geometry.shader, renderer->getGeometryShader());
	// A material with its own geometry stage refuses the point shader and keeps its own in the
	// draw state.
	EXPECT_FALSE(renderer->setPointGeometryShader());
	EXPECT_EQ(driver->getDrawCallState().geometry.shader, renderer->getGeometryShader());
	EXPECT_EQ(driver->getPointShadersCompiled(), before + 4); // its vertex outputs were seen before
}

TEST_F(MaterialTest, BuiltInSolidPinsRowVectorsYUpAndDirect3DDepthRange)
{
	ITexture* white = makeTexture("white", { SColor(255, 255, 255, 255) });
	SMaterial material;
	material.MaterialType = EMT_SOLID;
	material.setTexture(0, white);
	material.Lighting = false;
	material.BackfaceCulling = true;

	// World moves by (-0.5, 0, 1), view by (0, 0.5, 1); the projection maps x and y as they are
	// and z from 0..10 to 0..1. Row vectors: position x world x view x projection.
	core::matrix4 world;
	world.setTranslation(core::vector3df(-0.5f, 0, 1));
	core::matrix4 view;
	view.setTranslation(core::vector3df(0, 0.5f, 1));
	core::matrix4 projection;
	// An orthographic 2 x 2 view maps x and y unchanged, and z goes from 0..10 to z / 10.
	projection.buildProjectionMatrixOrthoLH(2, 2, 0, 10);

	const SColor red(255, 255, 0, 0);
	const SColor green(255, 0, 255, 0);
	auto triangle = [&](f32 x, f32 y, f32 z, SColor colour, bool clockwise) {
		// Clockwise as seen on the screen: lower left, top, lower right.
		S3DVertex vertices[3] = {
			S3DVertex(x - 0.25f, y - 0.25f, z, 0, 0, -1, colour, 0, 0),
			S3DVertex(x, y + 0.25f, z, 0, 0, -1, colour, 0, 0),
			S3DVertex(x + 0.25f, y - 0.25f, z, 0, 0, -1, colour, 0, 0),
		};
		// Swapping the last two indices reverses the winding, so the same triangle turns
		// counter-clockwise and is culled.
		const u16 cw[3] = { 0, 1, 2 };
		const u16 ccw[3] = { 0, 2, 1 };
		driver->drawVertexPrimitiveList(vertices, 3, clockwise ? cw : ccw, 1, EVT_STANDARD, scene::EPT_TRIANGLES,
			EIT_16BIT);
	};

	ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)));
	driver->setTransform(ETS_WORLD, world);
	driver->setTransform(ETS_VIEW, view);
	driver->setTransform(ETS_PROJECTION, projection);
	driver->setMaterial(material);
	// Centre (0, 0, 0) + world (-0.5, 0, 1) + view (0, 0.5, 1) gives (-0.5, 0.5, 2), so depth is
	// 0.2. On screen that is pixel x = (-0.5 + 1) / 2 × 64 = 16, y = (1 - 0.5) / 2 × 64 = 16.
	triangle(0, 0, 0, red, true);        // lands at (-0.5, 0.5): the upper left quarter
	triangle(1, 0, 0, green, false);     // counter-clockwise: culled
	// z -7 + 1 + 1 = -5, and -5 / 10 = -0.5, before the near plane at 0. Unclipped, it would cover
	// pixel (48, 48).
	triangle(1, -1, -7, green, true);    // depth -0.5 in clip space: outside 0..1, clipped
	ASSERT_TRUE(driver->endScene());
	const std::vector<u32> pixels = screenshot();
	ASSERT_FALSE(pixels.empty());

	// The constants of the last draw: world-view-projection as the library multiplies, then world.
	rdkit::IBuffer* constants = driver->getDrawCallState().vertex.constantBuffers[0];
	ASSERT_NE(constants, nullptr);
	f32 written[32];
	ASSERT_TRUE(driver->getRendererInterface()->readBuffer(constants, written, sizeof(written)));
	// The library's product order: projection * view * world.
	const core::matrix4 expected = projection * view * world;
	EXPECT_EQ(std::memcmp(written, expected.pointer(), 64), 0);
	EXPECT_EQ(std::memcmp(written + 16, world.pointer(), 64), 0);

	EXPECT_TRUE(near(at(pixels, 16, 16), red));
	// Pixel y 12 is clip y 0.625. The triangle is still 0.0625 wide on each side of x 16 there, so
	// the pixel is inside the red triangle near its tip.
	EXPECT_TRUE(near(at(pixels, 16, 12), red));
	EXPECT_TRUE(near(at(pixels, 16, 48), SColor(255, 0, 0, 0))); // not mirrored in y
	EXPECT_TRUE(near(at(pixels, 48, 16), SColor(255, 0, 0, 0))); // culled
	EXPECT_TRUE(near(at(pixels, 48, 48), SColor(255, 0, 0, 0))); // clipped
	int lit = 0;
	for (u32 p : pixels)
		lit += (p & 0x00FFFFFF) != 0;
	// Half of a 16 x 16 box.
	EXPECT_GT(lit, 100);
	// The triangle has a 0.5-wide base (16 pixels) and a 16-pixel height, so about 128 pixels are
	// lit.
	EXPECT_LT(lit, 160);
}

TEST_F(MaterialTest, CopyOfEqualSizesIsTexelExactWithTheScreenShaders)
{
	IImage* image = driver->createImage(ECF_A8R8G8B8, core::dimension2d<u32>(8, 8));
	for (u32 y = 0; y < 8; ++y)
		for (u32 x = 0; x < 8; ++x)
			image->setPixel(x, y, SColor(255, x * 30, y * 30, (x + y) * 9));
	ITexture* source = driver->addTexture("pattern", image);
	image->drop();
	// A render target, so the copy is allowed outside a scene as well.
	ITexture* destination = driver->addRenderTargetTexture(core::dimension2d<u32>(8, 8), "copy", ECF_A8R8G8B8, 0, 1);
	ASSERT_NE(source, nullptr);
	ASSERT_NE(destination, nullptr);

	// Outside a scene as well as inside one; the back buffer is current afterwards.
	for (bool inScene : { false, true })
	{
		const std::vector<u32> texels = copyAndRead(source, destination, inScene);
		// Eight by eight texels.
		ASSERT_EQ(64u, texels.size());
		int wrong = 0;
		for (u32 y = 0; y < 8; ++y)
			for (u32 x = 0; x < 8; ++x)
				wrong += texels[y * 8 + x] != SColor(255, x * 30, y * 30, (x + y) * 9).color;
		EXPECT_EQ(wrong, 0) << (inScene ? "in a scene" : "outside a scene");
	}
}

// A scaled copy gives each destination pixel its nearest source texel, outside a scene as inside
// one (where the 2-D image draw does it); the sizes keep every pixel centre off texel edges.
TEST_F(MaterialTest, ScaledCopyDrawsOutsideAScene)
{
	IImage* image = driver->createImage(ECF_A8R8G8B8, core::dimension2d<u32>(5, 5));
	for (u32 y = 0; y < 5; ++y)
		for (u32 x = 0; x < 5; ++x)
			image->setPixel(x, y, SColor(255, 40 + x * 50, 30 + y * 50, (x * 5 + y) * 10));
	// One level: the 2-D draw in a scene would shrink from a smaller level otherwise.
	const bool mipMaps = driver->getTextureCreationFlag(ETCF_CREATE_MIP_MAPS);
	// Only the source is made without mip levels. The previous flag is restored right after.
	driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, false);
	ITexture* source = driver->addTexture("scaled pattern", image);
	driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, mipMaps);
	image->drop();
	ASSERT_NE(source, nullptr);
	// Both an enlargement (12 x 8) and a reduction (2 x 2).
	const core::dimension2d<u32> sizes[] = {{12, 8}, {2, 2}};
	for (const core::dimension2d<u32>& size : sizes)
	{
		ITexture* destination = driver->addRenderTargetTexture(size, "scaled copy", ECF_A8R8G8B8, 0, 1);
		ASSERT_NE(destination, nullptr);
		for (bool inScene : { false, true })
		{
			SCOPED_TRACE(std::to_string(size.Width) + "x" + std::to_string(size.Height) + (inScene ? " in a scene" : " outside a scene"));
			const std::vector<u32> texels = copyAndRead(source, destination, inScene);
			ASSERT_EQ(size.Width * size.Height, texels.size());
			int wrong = 0;
			for (u32 y = 0; y < size.Height; ++y)
				for (u32 x = 0; x < size.Width; ++x)
				{
					// Nearest texel: floor((x + 0.5) × 5 / W). For W = 12, x 0 gives 5/24 = 0 and
					// x 11 gives 115/24 = 4. For W = 2, x 0 gives 1 and x 1 gives 3. The numerator
					// is odd times 5 and the denominator even, so no centre falls exactly on an
					// edge.
					const u32 sx = (2 * x + 1) * 5 / (2 * size.Width), sy = (2 * y + 1) * 5 / (2 * size.Height);
					wrong += texels[y * size.Width + x] != SColor(255, 40 + sx * 50, 30 + sy * 50, (sx * 5 + sy) * 10).color;
				}
			EXPECT_EQ(wrong, 0);
		}
		// The destination is removed so the next size can reuse the name.
		driver->removeTexture(destination);
	}
	// Outside a scene only a render target can take the copy; anything else is refused.
	ITexture* plain = driver->addTexture(core::dimension2d<u32>(8, 8), "plain", ECF_A8R8G8B8);
	ASSERT_NE(plain, nullptr);
	EXPECT_FALSE(driver->copyTexture(source, plain));
	EXPECT_TRUE(log.saw("CRdD3D12Driver::copyTexture: outside a scene only into a render target"));
}

namespace
{
class MatrixCallback : public IShaderConstantSetCallBack
{
public:
	void OnSetConstants(IMaterialRendererServices* services, s32) override
	{
		IVideoDriver* video = services->getVideoDriver();
		// Starting from the projection and multiplying by view and then world on the right gives
		// projection * view * world, the product the library forms.
		core::matrix4 worldViewProjection = video->getTransform(ETS_PROJECTION);
		worldViewProjection *= video->getTransform(ETS_VIEW);
		worldViewProjection *= video->getTransform(ETS_WORLD);
		// Passed by name, so the column-major setter transposes it. mul(position, matrix) in the
		// shader then works with the library's row vectors.
		ok = services->setVertexShaderConstant("g_worldViewProjection", worldViewProjection.pointer(), 16);
	}
	// Stays false unless the constant was found and written.
	bool ok = false;
};
} // namespace

TEST_F(MaterialTest, ShaderMaterialMatricesAreTheLibrarysRowVectorMatrices)
{
	// The way shaders are written for the library: the default (column-major) packing and
	// mul(position, matrix) with the matrix product the library forms.
	const char* vertexSource = R"(
float4x4 g_worldViewProjection;
float4 main(float3 position : POSITION) : SV_Position
{
	return mul(float4(position, 1.0), g_worldViewProjection);
}
)";
	MatrixCallback* callback = new MatrixCallback();
	const s32 type = addMaterial(vertexSource, "float4 main() : SV_Target { return float4(0, 1, 0, 1); }", callback);
	ASSERT_GE(type, 24);
	SMaterial material;
	material.MaterialType = E_MATERIAL_TYPE(type);
	material.BackfaceCulling = false;

	core::matrix4 world;
	world.setTranslation(core::vector3df(0.5f, 0, 0));
	core::matrix4 view;
	view.setRotationDegrees(core::vector3df(0, 0, 90)); // turns +x towards +y
	core::matrix4 projection;
	// z from -1..1 puts z 0 at depth 0.5, inside the range.
	projection.buildProjectionMatrixOrthoLH(2, 2, -1, 1);
	ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)));
	driver->setTransform(ETS_WORLD, world);
	driver->setTransform(ETS_VIEW, view);
	driver->setTransform(ETS_PROJECTION, projection);
	driver->setMaterial(material);
	// A small triangle at the origin: the world moves it right, the view turns it up.
	const S3DVertex vertices[3] = {
		S3DVertex(-0.1f, -0.1f, 0, 0, 0, -1, SColor(255, 255, 255, 255), 0, 0),
		S3DVertex(0, 0.1f, 0, 0, 0, -1, SColor(255, 255, 255, 255), 0, 0),
		S3DVertex(0.1f, -0.1f, 0, 0, 0, -1, SColor(255, 255, 255, 255), 0, 0),
	};
	const u16 indices[3] = { 0, 1, 2 };
	driver->drawVertexPrimitiveList(vertices, 3, indices, 1, EVT_STANDARD, scene::EPT_TRIANGLES, EIT_16BIT);
	ASSERT_TRUE(driver->endScene());
	EXPECT_TRUE(callback->ok);
	const std::vector<u32> pixels = screenshot();
	// Moved to (0.5, 0) and turned to (0, 0.5): the upper middle of the screen, x 32, y 16.
	EXPECT_TRUE(near(at(pixels, 32, 16), SColor(255, 0, 255, 0)));
	EXPECT_TRUE(near(at(pixels, 48, 32), SColor(255, 0, 0, 0)));
	EXPECT_TRUE(near(at(pixels, 32, 48), SColor(255, 0, 0, 0)));
	EXPECT_TRUE(near(at(pixels, 16, 32), SColor(255, 0, 0, 0)));
	callback->drop();
}

namespace
{
class OneFileInclude : public IRyIncludeCallback
{
public:
	bool Open(const c8* fileName, const void** data, u32* size) override
	{
		// Only colour.hlsl is served; any other name fails to open.
		if (std::string(fileName) != "colour.hlsl")
			return false;
		*data = Text;
		*size = u32(std::strlen(Text));
		// Counted so every open can be matched against a close.
		++opened;
		return true;
	}
	bool Close(const void*) override
	{
		++closed;
		return true;
	}
	// The included function depends on COLOUR_RED, so both the macro and the include are needed to
	// compile.
	const char* Text = "float4 colour() { return float4(COLOUR_RED, 0, 0, 1); }\n";
	int opened = 0;
	int closed = 0;
};
} // namespace

TEST_F(MaterialTest, CompileOperationsPassMacrosAndIncludes)
{
	const char* source = "#include \"colour.hlsl\"\nfloat4 main() : SV_Target { return colour(); }\n";
	// The macro list ends with a null pair.
	const SRyEffectMacro macros[] = { { "COLOUR_RED", "0.5" }, { nullptr, nullptr } };
	OneFileInclude include;
	SRdShaderBlob code;
	core::stringc error;
	EXPECT_TRUE(driver->compilePixelShader(source, "main", EPST_PS_5_0, macros, &include, &code, &error)) << error.c_str();
	EXPECT_FALSE(code.empty());
	EXPECT_GE(include.opened, 1);
	// Each opened include was closed.
	EXPECT_EQ(include.opened, include.closed);
	// Without the macro or without the include the program does not compile.
	EXPECT_FALSE(driver->compilePixelShader(source, "main", EPST_PS_5_0, nullptr, &include, &code, &error));
	EXPECT_FALSE(driver->compilePixelShader(source, "main", EPST_PS_5_0, macros, nullptr, &code, &error));
}

namespace
{
class IntegerCallback : public IShaderConstantSetCallBack
{
public:
	void OnSetConstants(IMaterialRendererServices* services, s32) override
	{
		// 2.9 truncates to 2 in the int variable, and 1 is stored as 1.0 in the float variable.
		const s32 level = 3;
		const f32 twoAndABit = 2.9f; // truncated into the int variable
		const s32 one = 1;           // a value, not bits, in the float variable
		// The && stops at the first failed setter, and ok stays false.
		ok = services->setPixelShaderConstant("g_level", &level, 1) &&
			services->setPixelShaderConstant("g_truncated", &twoAndABit, 1) &&
			services->setPixelShaderConstant("g_one", &one, 1);
	}
	bool ok = false;
};
} // namespace

TEST_F(MaterialTest, IntegerConstantsReachTheShaderAsIntegers)
{
	const char* pixelSource = R"(
cbuffer Levels : register(b0)
{
	int g_level;
	int g_truncated;
	float g_one;
};
float4 main() : SV_Target
{
	return float4(g_level == 3 ? 1.0 : 0.0, g_truncated == 2 ? 1.0 : 0.0, g_one * 0.5, 1.0);
}
)";
	IntegerCallback* callback = new IntegerCallback();
	const s32 type = addMaterial(PassVertexShader, pixelSource, callback);
	ASSERT_GE(type, 24);
	SMaterial material;
	material.MaterialType = E_MATERIAL_TYPE(type);
	material.BackfaceCulling = false;
	ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)));
	driver->setMaterial(material);
	drawQuad(-1, -1, 1, 1);
	ASSERT_TRUE(driver->endScene());
	EXPECT_TRUE(callback->ok);
	// g_level 3 gives red 1 and g_truncated 2 gives green 1. g_one 1.0 × 0.5 gives blue ≈ 128.
	EXPECT_TRUE(near(at(screenshot(), 32, 32), SColor(255, 255, 255, 128)));
	callback->drop();
}
