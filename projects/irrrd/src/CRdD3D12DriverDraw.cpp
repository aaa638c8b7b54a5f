// The draw path: input layouts, the frame rings, the current target in the draw state, and the
// vertex-list and mesh-buffer draws.
#include "CRdD3D12Driver.h"
#include "CRdD3D12Texture.h"

#include <CNullDriverExt.h>

namespace irr
{
namespace video
{
namespace
{
// Bytes per vertex record; any type other than the two named falls back to the 36-byte standard
// record.
u32 getVertexStride(E_VERTEX_TYPE type)
{
	switch (type)
	{
	case EVT_2TCOORDS: return sizeof(S3DVertex2TCoords);
	case EVT_TANGENTS: return sizeof(S3DVertexTangents);
	default: return sizeof(S3DVertex);
	}
}

// Slot in InputLayouts, in the order initDrawPath creates them: 0 standard, 1 two coordinates, 2
// tangents. Other types use the standard layout.
u32 getLayoutIndex(E_VERTEX_TYPE type)
{
	switch (type)
	{
	case EVT_2TCOORDS: return 1;
	case EVT_TANGENTS: return 2;
	default: return 0;
	}
}

// The offsets in initDrawPath add up to these sizes. 12 position + 12 normal + 4 colour + 8
// texture coordinate make 36. A second 8-byte coordinate gives 44, and two 12-byte vectors after
// the 36 give 60.
static_assert(sizeof(S3DVertex) == 36 && sizeof(S3DVertex2TCoords) == 44 && sizeof(S3DVertexTangents) == 60,
	"the input layouts describe the library's vertex records");
} // namespace

// Must run before any draw, since drawPrimitives reads InputLayouts; a layout that cannot be
// created fails the whole init.
bool CRdD3D12Driver::initDrawPath()
{
	using rdkit::Format;
	// Offsets are in bytes within one record; the colour is a single 32-bit value read as
	// B8G8R8A8.
	const rdkit::SVertexAttributeDesc standard[] = {
		{ "POSITION", 0, Format::R32G32B32_FLOAT, 0 },
		{ "NORMAL", 0, Format::R32G32B32_FLOAT, 12 },
		{ "COLOR", 0, Format::B8G8R8A8_UNORM, 24 },
		{ "TEXCOORD", 0, Format::R32G32_FLOAT, 28 },
	};
	// The second coordinate starts at 36, right after the standard record.
	rdkit::SVertexAttributeDesc twoCoords[5] = { standard[0], standard[1], standard[2], standard[3],
		{ "TEXCOORD", 1, Format::R32G32_FLOAT, 36 } };
	// Two three-float vectors follow the standard record, at 36 and 48.
	rdkit::SVertexAttributeDesc tangents[6] = { standard[0], standard[1], standard[2], standard[3],
		{ "TEXCOORD", 1, Format::R32G32B32_FLOAT, 36 }, { "TEXCOORD", 2, Format::R32G32B32_FLOAT, 48 } };
	// adopt takes over the reference the kit returns, so each layout is released with its RefPtr.
	InputLayouts[0] = rdkit::RefPtr<rdkit::IInputLayout>::adopt(Kit->createInputLayout(standard, 4));
	InputLayouts[1] = rdkit::RefPtr<rdkit::IInputLayout>::adopt(Kit->createInputLayout(twoCoords, 5));
	InputLayouts[2] = rdkit::RefPtr<rdkit::IInputLayout>::adopt(Kit->createInputLayout(tangents, 6));
	if (!InputLayouts[0] || !InputLayouts[1] || !InputLayouts[2])
	{
		logMessage(ELL_ERROR, "CRdD3D12Driver::initDrawPath: input layouts could not be created");
		return false;
	}

	// The library's start material of 2-D drawing: no depth, no lighting, point sampling.
	InitMaterial2D.AntiAliasing = EAAM_OFF;
	InitMaterial2D.Lighting = false;
	InitMaterial2D.ZWriteEnable = false;
	InitMaterial2D.ZBuffer = ECFN_DISABLED;
	InitMaterial2D.UseMipMaps = false;
	for (u32 i = 0; i < MATERIAL_MAX_TEXTURES; ++i)
	{
		InitMaterial2D.TextureLayer[i].BilinearFilter = false;
		InitMaterial2D.TextureLayer[i].TextureWrapU = ETC_REPEAT;
		InitMaterial2D.TextureLayer[i].TextureWrapV = ETC_REPEAT;
	}
	// The override starts as a copy of the start material.
	OverrideMaterial2D = InitMaterial2D;

	// The basic states are set up from a default material, passed as both arguments, before any
	// draw.
	SMaterial none;
	setBasicRenderStates(none, none, true);
	return true;
}

// Rebuilds DrawState's framebuffer and viewport from scratch on every call, using
// DrawingToBackBuffer and the targets setRenderTargetEx stored. The back buffer path keeps
// DepthStencil even when FrameBackBuffer is null, and the viewport is then 0 x 0.
void CRdD3D12Driver::applyRenderTarget()
{
	rdkit::SFramebufferDesc& framebuffer = DrawState.framebuffer;
	framebuffer = rdkit::SFramebufferDesc();
	u32 width = 0, height = 0;
	if (DrawingToBackBuffer)
	{
		if (FrameBackBuffer)
		{
			framebuffer.colorTargets[0] = FrameBackBuffer;
			framebuffer.colorCount = 1;
			width = FrameBackBuffer->getDesc().width;
			height = FrameBackBuffer->getDesc().height;
		}
		framebuffer.depthTarget = DepthStencil;
	}
	else
	{
		framebuffer.colorCount = ColorTargetCount;
		// At most 8 colour slots are filled.
		for (u32 i = 0; i < ColorTargetCount && i < 8; ++i)
		{
			framebuffer.colorTargets[i] = ColorTargets[i].get();
			// A cube face is an array layer of the kit texture.
			framebuffer.colorSlices[i] = ColorTargetSlices[i];
		}
		framebuffer.depthTarget = DepthTarget.get();
		width = CurrentTargetSize.Width;
		height = CurrentTargetSize.Height;
	}
	// The viewport is reset to its default before its size is set, so nothing of an earlier target
	// stays in it.
	DrawState.viewport = rdkit::SViewport();
	DrawState.viewport.width = f32(width);
	DrawState.viewport.height = f32(height);
}

// Copies count elements of size bytes into the ring and returns the ring's buffer, with first set
// by the ring's write. A null ring, null data or zero count returns null.
rdkit::IBuffer* CRdD3D12Driver::uploadFrameBlock(CRdFrameRing* ring, const void* data, u32 count, u32 size,
	u32& first, const char* operation)
{
	if (!ring || !data || count == 0)
		return nullptr;
	// The product is taken in 64 bits so a large count cannot wrap. For example, 200000 vertices
	// of 60 bytes are 12000000 bytes, checked whole against the capacity.
	const u64 bytes = u64(count) * size;
	if (bytes > ring->getCapacity())
	{
		logMessage(ELL_ERROR, "CRdD3D12Driver::%s: %u elements of %u bytes do not fit the ring of %u bytes",
			operation, count, size, ring->getCapacity());
		return nullptr;
	}
	// The GPU reads the ring in place: the draws recorded so far keep the rendering open.
	return ring->write(data, u32(bytes), size, first);
}

rdkit::IBuffer* CRdD3D12Driver::uploadFrameVertices(const void* data, u32 count, E_VERTEX_TYPE type, u32& first)
{
	return uploadFrameBlock(FrameVertices.get(), data, count, getVertexStride(type), first, "uploadFrameVertices");
}

rdkit::IBuffer* CRdD3D12Driver::uploadFrameIndices(const void* data, u32 count, E_INDEX_TYPE type, u32& first)
{
	// 16-bit indices take 2 bytes each, 32-bit ones take 4.
	return uploadFrameBlock(FrameIndices.get(), data, count, type == EIT_32BIT ? 4 : 2, first, "uploadFrameIndices");
}

// Creates a kit vertex buffer filled from the vertices; the returned reference goes to the caller.
rdkit::IBuffer* CRdD3D12Driver::createVertexBuffer(const void* vertices, u32 count, E_VERTEX_TYPE type)
{
	if (!Kit || !vertices || count == 0)
		return nullptr;
	const u64 bytes = u64(count) * getVertexStride(type);
	// byteSize is 32-bit, so a size above 0xFFFFFFFF bytes is refused rather than truncated.
	if (bytes > 0xFFFFFFFFu)
		return nullptr;
	rdkit::SBufferDesc desc;
	desc.byteSize = u32(bytes);
	desc.isVertexBuffer = true;
	desc.debugName = "MeshVertices";
	return Kit->createBuffer(desc, vertices);
}

rdkit::IBuffer* CRdD3D12Driver::createIndexBuffer(const void* indices, u32 count, E_INDEX_TYPE type)
{
	if (!Kit || !indices || count == 0)
		return nullptr;
	const u64 bytes = u64(count) * (type == EIT_32BIT ? 4 : 2);
	if (bytes > 0xFFFFFFFFu)
		return nullptr;
	rdkit::SBufferDesc desc;
	desc.byteSize = u32(bytes);
	desc.isIndexBuffer = true;
	desc.debugName = "MeshIndices";
	return Kit->createBuffer(desc, indices);
}

// Draws only when setRenderStates3DMode returns true.
void CRdD3D12Driver::drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indexList, u32 primCount,
	E_VERTEX_TYPE vType, scene::E_PRIMITIVE_TYPE pType, E_INDEX_TYPE iType)
{
	if (!vertexCount)
		return;
	// Without primitives the indices are not used: the vertices draw as points.
	if (setRenderStates3DMode(vType, indexList && primCount))
		drawIndexedPrimitive(vertices, vertexCount, indexList, primCount, vType, pType, iType);
}

void CRdD3D12Driver::draw2DVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indexList, u32 primCount,
	E_VERTEX_TYPE vType, scene::E_PRIMITIVE_TYPE pType, E_INDEX_TYPE iType)
{
	// Unlike the 3-D path, having no primitives means no draw at all rather than a point list.
	if (!vertexCount || !primCount)
		return;
	bool alpha, alphaChannel;
	// EMT_ONETEXTURE_BLEND keeps its alpha sources in the bits of its float parameter, which IR
	// reads as raw bits.
	if (Material.MaterialType == EMT_ONETEXTURE_BLEND)
	{
		// The packed parameter's alpha sources: bit 20 vertex colour, bit 21 texture.
		const u32 packed = IR(Material.MaterialTypeParam);
		alpha = (packed & (1u << 20)) != 0;
		alphaChannel = (packed & (1u << 21)) != 0;
	}
	else
	{
		alpha = Material.MaterialType == EMT_TRANSPARENT_VERTEX_ALPHA;
		alphaChannel = Material.MaterialType == EMT_TRANSPARENT_ALPHA_CHANNEL;
	}
	// The quad is textured only when the material has a texture in layer 0.
	setRenderStates2DMode(alpha, Material.getTexture(0) != nullptr, alphaChannel);
	drawIndexedPrimitive(vertices, vertexCount, indexList, primCount, vType, pType, iType);
}

// Only triangle lists pass. Each primitive is three indices, so 12 triangles give 36.
void CRdD3D12Driver::drawIndexedPrimitive(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
	E_VERTEX_TYPE vertexType, scene::E_PRIMITIVE_TYPE primitiveType, E_INDEX_TYPE indexType)
{
	if (!InScene)
		return;
	if (primitiveType != scene::EPT_TRIANGLES)
	{
		logMessage(ELL_ERROR, "drawIndexedPrimitive: only scene::EPT_TRIANGLES supported");
		return;
	}
	drawPrimitives(vertices, vertexCount, indices, primitiveCount * 3, vertexType, indexType);
}

// Buffers bound by drawHardwareBuffer take the place of the given arrays, and whatever is not
// bound is copied into the frame rings. Outside a scene nothing is drawn.
void CRdD3D12Driver::drawPrimitives(const void* vertices, u32 vertexCount, const void* indices, u32 indexCount,
	E_VERTEX_TYPE vertexType, E_INDEX_TYPE indexType)
{
	if (!InScene || !Kit)
		return;
	u32 firstIndex = 0;
	// With a bound index buffer the indices start at 0 and indexCount is used as given.
	rdkit::IBuffer* indexBuffer = BoundIndexBuffer;
	if (!indexBuffer && indexCount && indices)
	{
		// Indices that do not fit the ring are refused with the draw; without them the vertices
		// would draw as points.
		indexBuffer = uploadFrameIndices(indices, indexCount, indexType, firstIndex);
		if (!indexBuffer)
			return;
	}
	u32 firstVertex = 0;
	rdkit::IBuffer* vertexBuffer = BoundVertexBuffer;
	// A bound vertex buffer starts at vertex 0; a ring upload sets firstVertex to where its copy
	// begins.
	if (!vertexBuffer)
		vertexBuffer = uploadFrameVertices(vertices, vertexCount, vertexType, firstVertex);
	if (!vertexBuffer)
		return;

	DrawState.inputLayout = InputLayouts[getLayoutIndex(vertexType)].get();
	DrawState.vertexStride = getVertexStride(vertexType);
	DrawState.vertexBuffer = vertexBuffer;
	DrawState.indexFormat = indexType == EIT_32BIT ? rdkit::Format::R32_UINT : rdkit::Format::R16_UINT;
	// The target is applied on every draw, so a change made by setRenderTargetEx reaches the next
	// draw.
	applyRenderTarget();

	rdkit::SDrawArguments args;
	// An instance count of 0 draws nothing, and the kit is not asked to.
	args.instanceCount = Material.InstanceCount * InstanceCount;
	args.startVertex = firstVertex;
	// A point-cloud material draws points even when indices exist, and with no index buffer there
	// is nothing to build triangles from.
	const bool points = Material.PointCloud || !indexBuffer;
	if (points)
	{
		DrawState.primitiveType = rdkit::PrimitiveType::PointList;
		DrawState.indexBuffer = nullptr;
		// For points, vertexCount counts vertices; for triangles it counts indices, starting at
		// firstIndex.
		args.vertexCount = vertexCount;
	}
	else
	{
		DrawState.primitiveType = rdkit::PrimitiveType::TriangleList;
		DrawState.indexBuffer = indexBuffer;
		args.vertexCount = indexCount;
		args.startIndex = firstIndex;
	}
	if (args.instanceCount && args.vertexCount)
	{
		if (points)
			Kit->draw(DrawState, args);
		else
			Kit->drawIndexed(DrawState, args);
	}
	// The state keeps no buffer of this draw; the next one names its own.
	DrawState.vertexBuffer = nullptr;
	DrawState.indexBuffer = nullptr;
}

// Both fingerprint calls pass through to the kit. Without a kit they do nothing, and the end call
// returns 0.
void CRdD3D12Driver::beginDrawFingerprint(bool record)
{
	if (Kit)
		Kit->beginDrawFingerprint(record);
}

u64 CRdD3D12Driver::endDrawFingerprint()
{
	return Kit ? Kit->endDrawFingerprint() : 0;
}

// Textures not made by this driver, or a missing kit, give 0.
u64 CRdD3D12Driver::getTextureContentStamp(ITexture* texture)
{
	CRdD3D12Texture* own = dynamic_cast<CRdD3D12Texture*>(texture);
	return own && Kit ? Kit->getContentStamp(own->getKitTexture()) : 0;
}

// Mesh buffers with a hardware link draw from their kept buffers. All others, including any whose
// link cannot be made, go through the ring path.
void CRdD3D12Driver::drawMeshBuffer(const scene::IMeshBuffer* mb)
{
	if (!mb)
		return;
	if (SRdHardwareBufferLink* link = getBufferLink(mb))
		drawHardwareBuffer(link);
	else
		drawVertexPrimitiveList(mb->getVertices(), mb->getVertexCount(), mb->getIndices(), mb->getPrimitiveCount(),
			mb->getVertexType(), mb->getPrimitiveType(), mb->getIndexType());
}

} // namespace video
} // namespace irr
