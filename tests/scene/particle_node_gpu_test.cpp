// The particle node drawn by the video driver on lavapipe: a shader material of the test's own
// expands four particles into quads from their corner data, and the quads land at the pixels
// their positions give, coloured by what each corner carries.
#include "CRyParticleSystemSceneNode.h"
#include "DriverTestSupport.h"
#include "FxTestSupport.h"

#include <CIrrDeviceNull.h>
#include <IImage.h>
#include <IMeshSceneNode.h>
#include <ISceneManager.h>

using namespace irr;
using namespace irr::video;

namespace
{
// The particle's position is taken as clip space; its quad is 0.25 clip units (8 pixels) wide,
// its corners' texture coordinates placed as on a texture (v down), which makes the quad's two
// triangles front faces.
// Red and green: the signs of x and y; blue: a death time beyond 1000 s, from the normal.
const char* const QuadVertexShader = R"(
struct VSOut
{
	float4 Position : SV_Position;
	float4 Colour : COLOR0;
};
VSOut main(float3 position : POSITION, float3 times : NORMAL, float2 corner : TEXCOORD0, float3 velocity : TEXCOORD1)
{
	VSOut output;
	output.Position = float4(position.xy + float2(corner.x - 0.5, 0.5 - corner.y) * 0.25, 0.5, 1.0);
	output.Colour = float4(position.x > 0 ? 1 : 0, position.y > 0 ? 1 : 0,
		times.y > 1000 && times.x == 0 && length(velocity) == 0 ? 1 : 0, 1);
	return output;
}
)";

const char* const ColourPixelShader = R"(
float4 main(float4 position : SV_Position, float4 colour : COLOR0) : SV_Target
{
	return colour;
}
)";

class ParticleNodeGpuTest : public DriverFixture
{
protected:
	ParticleNodeGpuTest() : DriverFixture(64) {}

	void SetUp() override
	{
		DriverFixture::SetUp();
		ASSERT_FALSE(HasFatalFailure());
		device = createDeviceNull(SIrrlichtCreationParameters());
		ASSERT_NE(nullptr, device);
		driver->grab(); // the device takes this reference
		ASSERT_TRUE(device->setExternalVideoDriver(driver));
		device->getTimer()->stop();
		device->getTimer()->setTime(1000);
	}
	void TearDown() override
	{
		if (device)
			device->drop();
		DriverFixture::TearDown();
	}

	std::vector<u32> screenshot()
	{
		IImage* image = driver->createScreenShot();
		if (!image)
			return {};
		const u32* data = static_cast<const u32*>(image->lock());
		std::vector<u32> pixels(data, data + 64 * 64);
		image->unlock();
		image->drop();
		return pixels;
	}

	CIrrDeviceNull* device = nullptr;
};
} // namespace

TEST_F(ParticleNodeGpuTest, FourParticlesBecomeQuadsAtTheirPixels)
{
	scene::ISceneManager* manager = device->getSceneManager();
	scene::SMesh* mesh = fxMesh({ fxBuffer({ { 0.5f, 0.5f, 0 }, { -0.5f, 0.5f, 0 }, { 0.5f, -0.5f, 0 }, { -0.5f, -0.5f, 0 } }) });
	scene::IMeshSceneNode* source = manager->addMeshSceneNode(mesh);
	mesh->drop();
	source->setVisible(false);
	CRyParticleSystemSceneNode* node = new CRyParticleSystemSceneNode(source, manager->getRootSceneNode(), manager, -1);
	node->drop();
	const s32 material = addMaterial(QuadVertexShader, ColourPixelShader);
	ASSERT_GE(material, 24);
	node->getMaterial(0).MaterialType = E_MATERIAL_TYPE(material);
	node->getMaterial(0).Lighting = false;

	for (u32 frame = 0; frame < 2; ++frame)
	{
		device->getTimer()->setTime(1000 + 16 * frame);
		ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 40, 40, 40)));
		manager->drawAll();
		ASSERT_TRUE(driver->endScene());
	}
	EXPECT_EQ(4u, node->getFxEmitter()->getParticleCount());

	const std::vector<u32> pixels = screenshot();
	ASSERT_EQ(64u * 64u, pixels.size());
	auto at = [&](int x, int y) { return SColor(pixels[size_t(y) * 64 + size_t(x)]); };
	struct SQuad
	{
		int x, y; // centre pixel: x = (cx + 1) * 32, y = (1 - cy) * 32
		SColor colour;
	};
	const SQuad quads[] = {
		{ 48, 16, SColor(255, 255, 255, 255) },
		{ 16, 16, SColor(255, 0, 255, 255) },
		{ 48, 48, SColor(255, 255, 0, 255) },
		{ 16, 48, SColor(255, 0, 0, 255) },
	};
	const SColor background(255, 40, 40, 40);
	for (const SQuad& q : quads)
	{
		// Inside: the whole 8 × 8 quad; outside: the pixels just beyond its edges.
		for (int d : { -4, -1, 0, 3 })
		{
			EXPECT_EQ(q.colour.color, at(q.x + d, q.y).color) << q.x << "," << q.y << " +" << d;
			EXPECT_EQ(q.colour.color, at(q.x, q.y + d).color) << q.x << "," << q.y << " +" << d;
		}
		for (int d : { -5, 4 })
		{
			EXPECT_EQ(background.color, at(q.x + d, q.y).color) << q.x << "," << q.y << " +" << d;
			EXPECT_EQ(background.color, at(q.x, q.y + d).color) << q.x << "," << q.y << " +" << d;
		}
	}
	EXPECT_EQ(background.color, at(32, 32).color);
}
