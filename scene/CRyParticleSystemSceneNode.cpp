/*
 * Draws each node's live particles through one quad buffer that all nodes share and that is
 * created at the first draw. In the animation pass, the emitter gets the node's world matrix and
 * the camera position, then steps. In the draw pass, the emitter copies nine-float records into
 * the shared staging array batch by batch; each record goes to the four vertices of a quad, and
 * that prefix of the buffer is drawn. The buffer lives while any node that has drawn holds it,
 * counted in Users.
 */
#include "CRyParticleSystemSceneNode.h"

#include "RyLog.h"

#include <ICameraSceneNode.h>
#include <IMaterialRenderer.h>
#include <IMeshSceneNode.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <SMeshBufferTangents.h>

#include <limits>
#include <new>

using namespace irr;

//! The one quad buffer of all particle nodes: the index pattern and corner coordinates are
//! written once; each draw only rewrites positions, normals and tangents.
struct SRyParticleQuads
{
	scene::SMeshBufferTangents* Buffer = nullptr;
	//! Particle records of nine floats from the emitter's copyParticles.
	f32* Staging = nullptr;
	// Counts the nodes that have drawn with this buffer; the last one to go frees it.
	u32 Users = 0;
};

namespace
{
SRyParticleQuads* gQuads = nullptr;
// 16384 quads make 65536 vertices, every one addressable by the buffer's 16-bit indices.
const u32 QuadVertices = CRyParticleSystemSceneNode::BatchQuads * 4;
const u32 StagingFloats = QuadVertices * 9;

SRyParticleQuads* makeQuads()
{
	SRyParticleQuads* quads = new (std::nothrow) SRyParticleQuads();
	if (!quads)
		return nullptr;
	try
	{
		quads->Staging = new f32[StagingFloats];
		quads->Buffer = new scene::SMeshBufferTangents();
		core::array<video::S3DVertexTangents>& vertices = quads->Buffer->Vertices;
		core::array<u16>& indices = quads->Buffer->Indices;
		vertices.reallocate(QuadVertices);
		indices.reallocate(CRyParticleSystemSceneNode::BatchQuads * 6);
		// All four vertices of a quad share one position, so only the texture coordinates tell the
		// corners apart.
		const f32 corners[4][2] = { { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } };
		for (u32 q = 0; q < CRyParticleSystemSceneNode::BatchQuads; ++q)
		{
			for (int c = 0; c < 4; ++c)
			{
				video::S3DVertexTangents vertex;
				vertex.TCoords.set(corners[c][0], corners[c][1]);
				vertices.push_back(vertex);
			}
			const u16 base = u16(4 * q);
			// Two triangles per quad: for q = 1, base 4 gives 4, 6, 5 and 4, 7, 6. The last quad's
			// base of 65532 still leaves room for +3 in 16 bits.
			const u16 pattern[6] = { base, u16(base + 2), u16(base + 1), base, u16(base + 3), u16(base + 2) };
			for (u16 index : pattern)
				indices.push_back(index);
		}
	}
	catch (const std::bad_alloc&)
	{
		if (quads->Buffer)
			quads->Buffer->drop();
		delete[] quads->Staging;
		delete quads;
		return nullptr;
	}
	return quads;
}

void releaseQuads(SRyParticleQuads* quads)
{
	if (--quads->Users != 0)
		return;
	quads->Buffer->drop();
	delete[] quads->Staging;
	delete quads;
	// gQuads is cleared so that the next draw builds a new buffer.
	if (gQuads == quads)
		gQuads = nullptr;
}
} // namespace

CRyParticleSystemSceneNode::CRyParticleSystemSceneNode(scene::ISceneNode* parent, scene::ISceneManager* manager, s32 id)
	: IRyParticleSystemSceneNode(parent, manager, id)
{
	init();
	Emitter.allocateParticles(0, true);
}

CRyParticleSystemSceneNode::CRyParticleSystemSceneNode(scene::ISceneNode* source, scene::ISceneNode* parent,
	scene::ISceneManager* manager, s32 id)
	: IRyParticleSystemSceneNode(parent, manager, id)
{
	init();
	// A private pool; 0 asks for its default size.
	Emitter.allocateParticles(0, false);
}

CRyParticleSystemSceneNode::CRyParticleSystemSceneNode(scene::IMeshSceneNode* meshNode, scene::ISceneNode* parent,
	scene::ISceneManager* manager, s32 id)
	: IRyParticleSystemSceneNode(parent, manager, id)
{
	init();
	scene::IMesh* mesh = meshNode ? meshNode->getMesh() : nullptr;
	// The total is counted in 64 bits, so many buffers cannot wrap it before the s32 check.
	u64 total = 0;
	const u32 buffers = mesh ? mesh->getMeshBufferCount() : 0;
	for (u32 b = 0; b < buffers; ++b)
		if (const scene::IMeshBuffer* buffer = mesh->getMeshBuffer(b))
			total += buffer->getVertexCount();
	// A private pool of 0 would mean the default 65536 slots; an empty mesh gets no slots at all,
	// like any mesh whose vertices fill its pool.
	if (total == 0)
		return;
	if (total > u64(std::numeric_limits<s32>::max()))
	{
		ryEngineLog(RY_LOG_WARN, "CRyParticleSystemSceneNode: a mesh of %llu vertices is too large for particles",
			(unsigned long long)total);
		return;
	}
	Emitter.allocateParticles(s32(total), false);
	for (u32 b = 0; b < buffers; ++b)
	{
		const scene::IMeshBuffer* buffer = mesh->getMeshBuffer(b);
		const u32 vertices = buffer ? buffer->getVertexCount() : 0;
		for (u32 v = 0; v < vertices; ++v)
		{
			const core::vector3df& p = buffer->getPosition(v);
			// One particle per vertex at its mesh position, with the buffers taken in order.
			Emitter.addParticle(p.X, p.Y, p.Z, 0, 0xFFFFFFFFu);
		}
	}
}

void CRyParticleSystemSceneNode::init()
{
	Box = core::aabbox3d<f32>(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f);
	// The box says nothing about where the particles are.
	setAutomaticCulling(scene::EAC_OFF);
}

CRyParticleSystemSceneNode::~CRyParticleSystemSceneNode()
{
	// Only a node that has drawn holds a reference on the shared buffer.
	if (Quads)
		releaseQuads(Quads);
}

u32 CRyParticleSystemSceneNode::getQuadBufferUsers()
{
	return gQuads ? gQuads->Users : 0;
}

void CRyParticleSystemSceneNode::OnRegisterSceneNode()
{
	if (!IsVisible)
		return;
	video::IVideoDriver* driver = SceneManager->getVideoDriver();
	video::IMaterialRenderer* renderer = driver ? driver->getMaterialRenderer(Material.MaterialType) : nullptr;
	// Transparent materials go to the transparent pass; anything else, a missing driver included,
	// goes to the solid pass.
	SceneManager->registerNodeForRendering(
		this, renderer && renderer->isTransparent() ? scene::ESNRP_TRANSPARENT : scene::ESNRP_SOLID);
	ISceneNode::OnRegisterSceneNode();
}

void CRyParticleSystemSceneNode::OnAnimate(u32 timeMs)
{
	if (!IsVisible)
		return;
	ISceneNode::OnAnimate(timeMs);
	// Checked again because the animators run inside ISceneNode::OnAnimate and may have hidden the
	// node.
	if (!IsVisible)
		return;
	Emitter.setTransform(AbsoluteTransformation);
	// Without an active camera, the emitter is given no camera position this step.
	if (scene::ICameraSceneNode* camera = SceneManager->getActiveCamera())
	{
		const core::vector3df p = camera->getAbsolutePosition();
		Emitter.setCameraPosition(p.X, p.Y, p.Z);
	}
	Emitter.update(timeMs);
}

void CRyParticleSystemSceneNode::render()
{
	if (DrawEnabled)
		renderParticles();
}

void CRyParticleSystemSceneNode::setVisible(bool visible)
{
	if (!visible)
		Emitter.clearParticles(true);
	ISceneNode::setVisible(visible);
}

void CRyParticleSystemSceneNode::renderInstancing()
{
	ryEngineLog(RY_LOG_ERROR, "CRyParticleSystemSceneNode::renderInstancing not implemented");
}

void CRyParticleSystemSceneNode::renderParticles()
{
	video::IVideoDriver* driver = SceneManager->getVideoDriver();
	if (!driver)
		return;
	if (!Quads)
	{
		if (!gQuads)
			gQuads = makeQuads();
		if (!gQuads)
			return; // tried again at the next draw
		Quads = gQuads;
		++Quads->Users;
	}
	scene::SMeshBufferTangents* buffer = Quads->Buffer;
	video::S3DVertexTangents* vertices = buffer->Vertices.pointer();
	u32 first = 0;
	for (;;)
	{
		// copyParticles fills at most BatchQuads records, starting from particle first, and
		// returns how many it filled. 40000 particles draw as 16384, 16384 and 7232, and the
		// fourth call returns 0, which ends the loop.
		const u32 n = Emitter.copyParticles(Quads->Staging, BatchQuads, first);
		if (n == 0)
			break;
		first += n;
		for (u32 i = 0; i < n; ++i)
		{
			const f32* r = Quads->Staging + size_t(i) * 9;
			for (u32 c = 0; c < 4; ++c)
			{
				video::S3DVertexTangents& v = vertices[4 * i + c];
				v.Pos.set(r[0], r[1], r[2]);
				v.Normal.set(r[3], r[4], r[5]);
				v.Tangent.set(r[6], r[7], r[8]);
			}
		}
		driver->setMaterial(Material);
		driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
		// Only the first 4n vertices and 2n triangles are drawn. The world matrix is identity, so
		// positions are used as the emitter wrote them.
		driver->drawVertexPrimitiveList(vertices, 4 * n, buffer->getIndices(), 2 * n, video::EVT_TANGENTS,
			scene::EPT_TRIANGLES, buffer->getIndexType());
	}
}
