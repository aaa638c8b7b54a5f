// The kit-alone baseline of the frame-rate benchmarks: meshes drawn with one pipeline and a
// flat-colour shader into one colour target with depth, two frames in flight.
#pragma once

#include "CRdD3D12Driver.h"
#include "RdKit.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace kitbench
{
using namespace irr;

// The constant buffer is a 4x4 matrix followed by one float4, 80 bytes in all. This matches
// createConstantBuffer(80) and the struct filled in frame.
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
// The same cbuffer is declared here so that the one buffer, bound at slot 0 of both stages, feeds
// the colour.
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

//! Meshes drawn through the kit alone: one pipeline, a flat colour, a constant buffer written per
//! draw, two frames in flight, into one colour target with depth. Each mesh's world matrix comes
//! from a function of its index and the frame.
class KitMeshes
{
public:
	// Compiles both shaders through the driver, creates the kit objects, and builds one draw state
	// they all share. It returns false with a test failure if compiling fails, and plain false if
	// any object is null. Positions are packed xyz floats, matching the 12-byte stride and the
	// R32G32B32 attribute; indices are 16-bit. Count is the number of draws per frame, all from
	// the same buffers.
	bool init(video::CRdD3D12Driver* driver, rdkit::IDevice* device, u32 width, u32 height,
		const std::vector<f32>& positions, const std::vector<u16>& indices, u32 count,
		std::function<core::matrix4(u32, int)> world)
	{
		Device = device;
		Width = width;
		Height = height;
		Count = count;
		IndexCount = u32(indices.size());
		World = std::move(world);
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
		// adopt takes over the reference that create returns instead of adding another.
		VertexShader = rdkit::RefPtr<rdkit::IShader>::adopt(device->createShader(vs, vertexCode.getCode(), vertexCode.getSize()));
		rdkit::SShaderDesc ps;
		ps.type = rdkit::ShaderType::Pixel;
		PixelShader = rdkit::RefPtr<rdkit::IShader>::adopt(device->createShader(ps, pixelCode.getCode(), pixelCode.getSize()));
		const rdkit::SVertexAttributeDesc attributes[] = { { "POSITION", 0, rdkit::Format::R32G32B32_FLOAT, 0 } };
		Layout = rdkit::RefPtr<rdkit::IInputLayout>::adopt(device->createInputLayout(attributes, 1));

		rdkit::STextureDesc colour;
		colour.width = Width;
		colour.height = Height;
		colour.format = rdkit::Format::R8G8B8A8_UNORM;
		colour.isRenderTarget = true;
		Target = rdkit::RefPtr<rdkit::ITexture>::adopt(device->createTexture(colour));
		// Copying the colour description keeps the depth target the same size; only the format
		// changes.
		rdkit::STextureDesc depth = colour;
		depth.format = rdkit::Format::D24_UNORM_S8_UINT;
		Depth = rdkit::RefPtr<rdkit::ITexture>::adopt(device->createTexture(depth));

		rdkit::SBufferDesc vertexDesc;
		vertexDesc.byteSize = positions.size() * sizeof(f32);
		vertexDesc.isVertexBuffer = true;
		Vertices = rdkit::RefPtr<rdkit::IBuffer>::adopt(device->createBuffer(vertexDesc, positions.data()));
		rdkit::SBufferDesc indexDesc;
		indexDesc.byteSize = indices.size() * sizeof(u16);
		indexDesc.isIndexBuffer = true;
		Indices = rdkit::RefPtr<rdkit::IBuffer>::adopt(device->createBuffer(indexDesc, indices.data()));
		// 80 bytes: 64 for the matrix and 16 for the colour.
		Constants = rdkit::RefPtr<rdkit::IBuffer>::adopt(device->createConstantBuffer(80, "draw"));
		if (!VertexShader || !PixelShader || !Layout || !Target || !Depth || !Vertices || !Indices || !Constants)
			return false;

		// The state is built once. Per draw, only the contents of the constant buffer change.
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
		State.viewport.width = f32(Width);
		State.viewport.height = f32(Height);
		return true;
	}

	// Clears both targets, then for each mesh rewrites the one constant buffer and draws. After
	// submitting, once more than two submissions exist it waits on the one three back, so at most
	// two frames stay in flight. For example, on the third frame the list has three ids and it
	// waits on id 0 before garbage collection runs.
	void frame(const core::matrix4& viewProjection, int frame)
	{
		const f32 clear[4] = { 0.f, 0.f, 0.f, 1.f };
		Device->clearColor(Target.get(), 0, clear);
		Device->clearDepthStencil(Depth.get(), 0, true, 1.f, true, 0);
		for (u32 i = 0; i < Count; ++i)
		{
			// The world matrix comes from the callback, keyed by the mesh index and the running
			// frame number.
			const core::matrix4 world = World(i, frame);
			struct
			{
				f32 Matrix[16];
				f32 Colour[4];
			} constants;
			const core::matrix4 wvp = viewProjection * world;
			std::copy(wvp.pointer(), wvp.pointer() + 16, constants.Matrix);
			// The red channel cycles through seven shades by mesh index; mesh 9 gets 2/7.
			constants.Colour[0] = f32(i % 7) / 7.f;
			constants.Colour[1] = 0.5f;
			constants.Colour[2] = 1.f;
			constants.Colour[3] = 1.f;
			Device->writeConstantBuffer(Constants.get(), &constants, sizeof(constants));
			rdkit::SDrawArguments args;
			// For this indexed draw, vertexCount carries the index count.
			args.vertexCount = IndexCount;
			Device->drawIndexed(State, args);
		}
		// One id is added per frame and never removed, so the list grows for the life of the
		// object.
		Submissions.push_back(Device->executeCommandList());
		if (Submissions.size() > 2)
		{
			Device->waitForSubmission(Submissions[Submissions.size() - 3], ~0ull);
			Device->runGarbageCollection();
		}
	}

	// Warm-up frames are not timed, but the frame numbers run on so the callback sees one unbroken
	// sequence. waitForIdle comes before the clock stops, so queued GPU work is counted. The
	// result is frames per second: 100 timed frames in 2 s gives 50.
	double rate(const core::matrix4& viewProjection, int warmUpFrames, int timedFrames)
	{
		for (int f = 0; f < warmUpFrames; ++f)
			frame(viewProjection, f);
		const auto start = std::chrono::steady_clock::now();
		for (int f = 0; f < timedFrames; ++f)
			frame(viewProjection, warmUpFrames + f);
		Device->waitForIdle();
		return timedFrames / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	}

	std::vector<u32> pixels()
	{
		std::vector<u32> data(size_t(Width) * Height);
		Device->readTexture(Target.get(), 0, data.data(), Width * 4);
		// R, G, B, A bytes to 0xAARRGGBB words, as the driver's screenshots give them.
		for (u32& p : data)
			p = 0xFF000000u | (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
		return data;
	}

	// Waits for the GPU before giving up any reference, and resets State first so it keeps no raw
	// pointers to released objects.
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
	u32 Width = 0, Height = 0, Count = 0, IndexCount = 0;
	std::function<core::matrix4(u32, int)> World;
	rdkit::RefPtr<rdkit::IShader> VertexShader, PixelShader;
	rdkit::RefPtr<rdkit::IInputLayout> Layout;
	rdkit::RefPtr<rdkit::ITexture> Target, Depth;
	rdkit::RefPtr<rdkit::IBuffer> Vertices, Indices, Constants;
	rdkit::SDrawState State;
	std::vector<uint64_t> Submissions;
};
} // namespace kitbench
