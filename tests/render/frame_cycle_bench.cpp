// Frame rate of the engine layer against the kit alone: 400 textured cubes, each with its own
// world matrix changing every frame, lit by one directional light, drawn through the frame cycle
// and the simple renderer at 1280 x 720 on lavapipe (headless, no validation); and the same 400
// cubes drawn through the kit with one pipeline and a flat-colour shader into targets of the same
// size. The engine must reach half the kit's rate: its layer may cost at most as much again as
// the raw draws.
#include "EngineRenderSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace irr;

namespace
{
const u32 ScreenWidth = 1280, ScreenHeight = 720;
const u32 Side = 20;
const u32 CubeCount = Side * Side;
const int WarmUpFrames = 10;
const int TimedFrames = 60;
const int Rounds = 3;
const double Bar = 0.5;

const char* const FlatVertexShader = R"(
cbuffer Draw : register(b0)
{
	float4x4 WorldViewProjection;
	float4 Colour;
};
float4 main(float3 position : POSITION) : SV_Position
{
	return mul(WorldViewProjection, float4(position, 1.0));
}
)";
const char* const FlatPixelShader = R"(
cbuffer Draw : register(b0)
{
	float4x4 WorldViewProjection;
	float4 Colour;
};
float4 main() : SV_Target
{
	return Colour;
}
)";

core::vector3df gridPosition(u32 i)
{
	return core::vector3df((f32(i % Side) - (Side - 1) * 0.5f) * 1.6f, (f32(i / Side) - (Side - 1) * 0.5f) * 1.6f, 0.f);
}

//! Each cube turns by its own angle that grows every frame.
core::vector3df rotationOf(u32 cube, int frame)
{
	const f32 angle = f32(frame) * 2.f + f32(cube) * 7.f;
	return core::vector3df(angle, angle * 0.5f, 0.f);
}

double seconds(std::chrono::steady_clock::duration d)
{
	return std::chrono::duration<double>(d).count();
}

//! Counts the pixels of an image (0xAARRGGBB words) that differ from the clear colour.
size_t covered(const std::vector<u32>& pixels, u32 clear)
{
	return size_t(std::count_if(pixels.begin(), pixels.end(), [clear](u32 p) { return (p & 0xFFFFFF) != clear; }));
}

class FrameCycleBench : public EngineRenderFixture
{
protected:
	FrameCycleBench() : EngineRenderFixture(ScreenWidth, ScreenHeight, false) {}

	void buildScene()
	{
		scene::ISceneManager* scene = Device->getSceneManager();
		Camera = scene->addCameraSceneNode(nullptr, core::vector3df(0, 0, -30), core::vector3df(0, 0, 0));
		Camera->setAspectRatio(f32(ScreenWidth) / f32(ScreenHeight));
		scene->addLightSceneNode(nullptr, core::vector3df(0, 0, -10), video::SColorf(1.f, 1.f, 1.f), 100.f)
			->setLightType(video::ELT_DIRECTIONAL);
		video::IImage* image = Driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(8, 8));
		for (u32 y = 0; y < 8; ++y)
			for (u32 x = 0; x < 8; ++x)
				image->setPixel(x, y, (x + y) % 2 ? video::SColor(255, 230, 180, 40) : video::SColor(255, 40, 90, 200));
		video::ITexture* texture = Driver->addTexture("checker", image);
		image->drop();
		for (u32 i = 0; i < CubeCount; ++i)
		{
			scene::IMeshSceneNode* cube = scene->addCubeSceneNode(1.f, nullptr, -1, gridPosition(i));
			cube->setMaterialTexture(0, texture);
			Cubes.push_back(cube);
		}
	}

	//! Frames per second of the engine through the frame cycle.
	double engineRate()
	{
		for (int frame = 0; frame < WarmUpFrames; ++frame)
			engineFrame(frame);
		const auto start = std::chrono::steady_clock::now();
		for (int frame = 0; frame < TimedFrames; ++frame)
			engineFrame(WarmUpFrames + frame);
		// The last frame finished on the device before the clock stops.
		Manager.getDevice()->waitForIdle();
		return TimedFrames / seconds(std::chrono::steady_clock::now() - start);
	}

	void engineFrame(int frame)
	{
		for (u32 i = 0; i < CubeCount; ++i)
			Cubes[i]->setRotation(rotationOf(i, frame));
		syncFrame();
	}

	std::vector<scene::IMeshSceneNode*> Cubes;
	scene::ICameraSceneNode* Camera = nullptr;
};

//! The same cubes through the kit: one pipeline, a flat colour, a constant buffer written per
//! draw, two frames in flight.
class KitCubes
{
public:
	bool init(video::CRdD3D12Driver* driver, rdkit::IDevice* device)
	{
		Device = device;
		video::SRdShaderBlob vertexCode, pixelCode;
		core::stringc error;
		if (!driver->compileVertexShader(FlatVertexShader, "main", video::EVST_VS_5_0, nullptr, nullptr, &vertexCode,
				&error)
			|| !driver->compilePixelShader(FlatPixelShader, "main", video::EPST_PS_5_0, nullptr, nullptr, &pixelCode,
				&error))
		{
			ADD_FAILURE() << error.c_str();
			return false;
		}
		rdkit::SShaderDesc vs;
		vs.type = rdkit::ShaderType::Vertex;
		VertexShader = rdkit::RefPtr<rdkit::IShader>::adopt(device->createShader(vs, vertexCode.getCode(), vertexCode.getSize()));
		rdkit::SShaderDesc ps;
		ps.type = rdkit::ShaderType::Pixel;
		PixelShader = rdkit::RefPtr<rdkit::IShader>::adopt(device->createShader(ps, pixelCode.getCode(), pixelCode.getSize()));
		const rdkit::SVertexAttributeDesc attributes[] = { { "POSITION", 0, rdkit::Format::R32G32B32_FLOAT, 0 } };
		Layout = rdkit::RefPtr<rdkit::IInputLayout>::adopt(device->createInputLayout(attributes, 1));

		rdkit::STextureDesc colour;
		colour.width = ScreenWidth;
		colour.height = ScreenHeight;
		colour.format = rdkit::Format::R8G8B8A8_UNORM;
		colour.isRenderTarget = true;
		Target = rdkit::RefPtr<rdkit::ITexture>::adopt(device->createTexture(colour));
		rdkit::STextureDesc depth = colour;
		depth.format = rdkit::Format::D24_UNORM_S8_UINT;
		Depth = rdkit::RefPtr<rdkit::ITexture>::adopt(device->createTexture(depth));

		// A unit cube, Direct3D winding (clockwise front faces seen from outside).
		const f32 v[8][3] = { { -.5f, -.5f, -.5f }, { -.5f, .5f, -.5f }, { .5f, .5f, -.5f }, { .5f, -.5f, -.5f },
			{ -.5f, -.5f, .5f }, { -.5f, .5f, .5f }, { .5f, .5f, .5f }, { .5f, -.5f, .5f } };
		const u16 indices[36] = { 0, 1, 2, 0, 2, 3, 7, 6, 5, 7, 5, 4, 4, 5, 1, 4, 1, 0, 3, 2, 6, 3, 6, 7, 1, 5, 6, 1,
			6, 2, 4, 0, 3, 4, 3, 7 };
		rdkit::SBufferDesc vertexDesc;
		vertexDesc.byteSize = sizeof(v);
		vertexDesc.isVertexBuffer = true;
		Vertices = rdkit::RefPtr<rdkit::IBuffer>::adopt(device->createBuffer(vertexDesc, v));
		rdkit::SBufferDesc indexDesc;
		indexDesc.byteSize = sizeof(indices);
		indexDesc.isIndexBuffer = true;
		Indices = rdkit::RefPtr<rdkit::IBuffer>::adopt(device->createBuffer(indexDesc, indices));
		Constants = rdkit::RefPtr<rdkit::IBuffer>::adopt(device->createConstantBuffer(80, "draw"));
		if (!VertexShader || !PixelShader || !Layout || !Target || !Depth || !Vertices || !Indices || !Constants)
			return false;

		State.inputLayout = Layout.get();
		State.vertexBuffer = Vertices.get();
		State.vertexStride = 12;
		State.indexBuffer = Indices.get();
		State.indexFormat = rdkit::Format::R16_UINT;
		State.vertex.shader = VertexShader.get();
		State.vertex.constantBuffers[0] = Constants.get();
		State.pixel.shader = PixelShader.get();
		State.pixel.constantBuffers[0] = Constants.get();
		State.framebuffer.colorTargets[0] = Target.get();
		State.framebuffer.colorCount = 1;
		State.framebuffer.depthTarget = Depth.get();
		State.viewport.width = f32(ScreenWidth);
		State.viewport.height = f32(ScreenHeight);
		return true;
	}

	void frame(const core::matrix4& viewProjection, int frame)
	{
		const f32 clear[4] = { 0.f, 0.f, 0.f, 1.f };
		Device->clearColor(Target.get(), 0, clear);
		Device->clearDepthStencil(Depth.get(), 0, true, 1.f, true, 0);
		for (u32 i = 0; i < CubeCount; ++i)
		{
			core::matrix4 world;
			world.setRotationDegrees(rotationOf(i, frame));
			world.setTranslation(gridPosition(i));
			struct
			{
				f32 Matrix[16];
				f32 Colour[4];
			} constants;
			const core::matrix4 wvp = viewProjection * world;
			std::copy(wvp.pointer(), wvp.pointer() + 16, constants.Matrix);
			constants.Colour[0] = f32(i % 7) / 7.f;
			constants.Colour[1] = 0.5f;
			constants.Colour[2] = 1.f;
			constants.Colour[3] = 1.f;
			Device->writeConstantBuffer(Constants.get(), &constants, sizeof(constants));
			rdkit::SDrawArguments args;
			args.vertexCount = 36;
			Device->drawIndexed(State, args);
		}
		Submissions.push_back(Device->executeCommandList());
		if (Submissions.size() > 2)
		{
			Device->waitForSubmission(Submissions[Submissions.size() - 3], ~0ull);
			Device->runGarbageCollection();
		}
	}

	double rate(const core::matrix4& viewProjection)
	{
		for (int f = 0; f < WarmUpFrames; ++f)
			frame(viewProjection, f);
		const auto start = std::chrono::steady_clock::now();
		for (int f = 0; f < TimedFrames; ++f)
			frame(viewProjection, WarmUpFrames + f);
		Device->waitForIdle();
		return TimedFrames / seconds(std::chrono::steady_clock::now() - start);
	}

	std::vector<u32> pixels()
	{
		std::vector<u32> data(size_t(ScreenWidth) * ScreenHeight);
		Device->readTexture(Target.get(), 0, data.data(), ScreenWidth * 4);
		// R, G, B, A bytes to 0xAARRGGBB words, as the driver's screenshots give them.
		for (u32& p : data)
			p = 0xFF000000u | (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
		return data;
	}

	void release()
	{
		Device->waitForIdle();
		State = rdkit::SDrawState();
		VertexShader = nullptr;
		PixelShader = nullptr;
		Layout = nullptr;
		Target = nullptr;
		Depth = nullptr;
		Vertices = nullptr;
		Indices = nullptr;
		Constants = nullptr;
	}

private:
	rdkit::IDevice* Device = nullptr;
	rdkit::RefPtr<rdkit::IShader> VertexShader, PixelShader;
	rdkit::RefPtr<rdkit::IInputLayout> Layout;
	rdkit::RefPtr<rdkit::ITexture> Target, Depth;
	rdkit::RefPtr<rdkit::IBuffer> Vertices, Indices, Constants;
	rdkit::SDrawState State;
	std::vector<uint64_t> Submissions;
};

TEST_F(FrameCycleBench, EngineFramesReachHalfTheKitRate)
{
	buildScene();
	ASSERT_EQ(0, setupRenderers(Device, Engine));
	engineFrame(0);
	// Both draw what they should before they are timed.
	EXPECT_GT(covered(screenshot(), 0), size_t(ScreenWidth) * ScreenHeight / 10);
	const core::matrix4 viewProjection = Camera->getProjectionMatrix() * Camera->getViewMatrix();

	KitCubes kit;
	ASSERT_TRUE(kit.init(Driver, Manager.getDevice()));
	kit.frame(viewProjection, 0);
	Manager.getDevice()->waitForIdle();
	EXPECT_GT(covered(kit.pixels(), 0), size_t(ScreenWidth) * ScreenHeight / 10);

	// Alternate rounds so both see the same machine load; the best of each counts.
	double engineBest = 0, kitBest = 0;
	for (int round = 0; round < Rounds; ++round)
	{
		engineBest = std::max(engineBest, engineRate());
		kitBest = std::max(kitBest, kit.rate(viewProjection));
	}
	kit.release();
	const double ratio = engineBest / kitBest;
	std::printf("frame cycle, 400 cubes at %ux%u: engine %.1f fps, kit alone %.1f fps, ratio %.2f (bar %.2f)\n",
		ScreenWidth, ScreenHeight, engineBest, kitBest, ratio, Bar);
	EXPECT_GE(ratio, Bar);
}

} // namespace
