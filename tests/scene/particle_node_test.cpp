// The particle scene node on a recording driver: batches of quads with their per-corner data,
// drawing switched off, hiding and showing, the render pass by material, the node on a mesh,
// the shared quad buffer's lifetime and the emitter's transform and camera.
#include "CRyParticleSystemSceneNode.h"
#include "FxTestSupport.h"
#include "RyLog.h"
#include "TestNullDriver.h"

#include <IMaterialRenderer.h>
#include <gtest/gtest.h>

using namespace irr;

namespace
{
// One recorded draw call: its counts and types, the render pass the scene manager was in at that
// moment, the first quad's four corners, its first six indices and the world transform then set.
struct SDrawCall
{
	u32 vertexCount;
	u32 primitiveCount;
	video::E_VERTEX_TYPE vertexType;
	scene::E_PRIMITIVE_TYPE primitiveType;
	video::E_INDEX_TYPE indexType;
	scene::E_SCENE_NODE_RENDER_PASS pass;
	video::S3DVertexTangents firstQuad[4];
	u16 firstIndices[6];
	core::matrix4 world;
};

class RecordingDriver : public TestNullDriver
{
public:
	using TestNullDriver::TestNullDriver;
	// Records each draw instead of drawing it. The vertex list is read as four S3DVertexTangents
	// and the index list as six u16 whatever types are passed, so it only fits draws of at least
	// one quad in tangent vertices with 16-bit indices, which is what the tests expect.
	void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indexList, u32 primitiveCount,
		video::E_VERTEX_TYPE vType, scene::E_PRIMITIVE_TYPE pType, video::E_INDEX_TYPE iType) override
	{
		SDrawCall call;
		call.vertexCount = vertexCount;
		call.primitiveCount = primitiveCount;
		call.vertexType = vType;
		call.primitiveType = pType;
		call.indexType = iType;
		// With Manager set this is the pass drawAll is in while the node renders; a bare
		// node->render() call outside drawAll sees whatever pass the manager is left in.
		call.pass = Manager ? Manager->getSceneNodeRenderPass() : scene::ESNRP_NONE;
		for (int i = 0; i < 4; ++i)
			call.firstQuad[i] = static_cast<const video::S3DVertexTangents*>(vertices)[i];
		for (int i = 0; i < 6; ++i)
			call.firstIndices[i] = static_cast<const u16*>(indexList)[i];
		// Particles are expected to be in world space already, so the tests check that this is the
		// identity.
		call.world = getTransform(video::ETS_WORLD);
		Draws.push_back(call);
	}
	// Set by SetUp after construction, because the driver exists before the scene manager is
	// fetched.
	scene::ISceneManager* Manager = nullptr;
	std::vector<SDrawCall> Draws;
};

class ParticleNodeTest : public ::testing::Test
{
protected:
	// Debug-level logging into the capture lets InstancingOnlyLogs find the pool's debug line. The
	// stopped timer means time moves only through drawAll's setTime or the explicit OnAnimate
	// times.
	void SetUp() override
	{
		SIrrlichtCreationParameters params;
		params.EventReceiver = &log;
		params.LoggingLevel = ELL_DEBUG;
		device = createDeviceNull(params);
		ASSERT_NE(nullptr, device);
		// The driver's only reference goes to the device, so TearDown drops just the device.
		driver = new RecordingDriver(device->getFileSystem(), core::dimension2du(64, 64));
		ASSERT_TRUE(device->setExternalVideoDriver(driver));
		manager = device->getSceneManager();
		driver->Manager = manager;
		device->getTimer()->stop();
		ryAttachEngineLogger(device);
	}
	// Once the device is gone, every node must have let go of both the shared particle pool and
	// the shared quad buffer, so both user counts must be back to zero.
	void TearDown() override
	{
		device->drop();
		EXPECT_EQ(0u, ryFxSharedParticlePoolUsers());
		EXPECT_EQ(0u, CRyParticleSystemSceneNode::getQuadBufferUsers());
	}

	//! A plain node, owned by the root node.
	CRyParticleSystemSceneNode* addNode()
	{
		// The root node keeps the remaining reference, so the pointer stays valid until the node
		// is removed or the scene is cleared.
		CRyParticleSystemSceneNode* node = new CRyParticleSystemSceneNode(manager->getRootSceneNode(), manager, -1);
		node->drop();
		return node;
	}

	//! The whole scene animated at timeMs and drawn.
	void drawAll(u32 timeMs)
	{
		// drawAll animates every node at the timer's time and then renders them by pass.
		device->getTimer()->setTime(timeMs);
		manager->drawAll();
	}

	TestLogCapture log;
	CIrrDeviceNull* device = nullptr;
	RecordingDriver* driver = nullptr;
	scene::ISceneManager* manager = nullptr;
};
} // namespace

TEST_F(ParticleNodeTest, DrawsLiveParticlesInBatchesOfQuads)
{
	CRyParticleSystemSceneNode* node = addNode();
	node->setPosition(core::vector3df(5.0f, 0.0f, 0.0f));
	CRyFxEmitter& emitter = node->getEmitter();
	// 400000 particles per second over the 100 ms between the two steps gives 40000 particles. A
	// 10 s lifetime keeps them all alive.
	emitter.setBirthRate(400000.0f);
	emitter.setLifeTime(10.0f, 0.0f);
	emitter.setVibration(2.0f, 0.0f);
	node->OnAnimate(1000);
	node->OnAnimate(1100);
	ASSERT_EQ(40000u, emitter.getParticleCount());
	node->render();

	ASSERT_EQ(3u, driver->Draws.size());
	// Each batch holds at most 16384 quads, which is 65536 vertices and fits 16-bit indices: 40000
	// = 16384 + 16384 + 7232.
	const u32 quads[3] = { 16384, 16384, 7232 };
	for (size_t i = 0; i < 3; ++i)
	{
		const SDrawCall& call = driver->Draws[i];
		EXPECT_EQ(4 * quads[i], call.vertexCount) << i;
		EXPECT_EQ(2 * quads[i], call.primitiveCount) << i;
		EXPECT_EQ(video::EVT_TANGENTS, call.vertexType);
		EXPECT_EQ(scene::EPT_TRIANGLES, call.primitiveType);
		EXPECT_EQ(video::EIT_16BIT, call.indexType);
		// Particles are in world space already.
		EXPECT_TRUE(call.world.isIdentity());
		// Two triangles per quad over corners whose texture coordinates run (0,0), (0,1), (1,1),
		// (1,0).
		const u16 pattern[6] = { 0, 2, 1, 0, 3, 2 };
		for (int k = 0; k < 6; ++k)
			EXPECT_EQ(pattern[k], call.firstIndices[k]);
		// Every corner of a batch's first quad carries the particle's data.
		SFxParticleRecord p;
		// Batch i starts at particle i × 16384, so the batch's first quad must match the particle
		// copied from that offset.
		ASSERT_EQ(1u, emitter.copyParticles(&p.x, 1, u32(i) * 16384));
		const f32 coords[4][2] = { { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } };
		for (int c = 0; c < 4; ++c)
		{
			const video::S3DVertexTangents& v = call.firstQuad[c];
			EXPECT_EQ(core::vector3df(p.x, p.y, p.z), v.Pos);
			EXPECT_EQ(core::vector3df(p.birth, p.death, 0.0f), v.Normal);
			EXPECT_EQ(core::vector3df(p.vx, p.vy, p.vz), v.Tangent);
			EXPECT_EQ(core::vector2df(coords[c][0], coords[c][1]), v.TCoords);
		}
	}
	driver->Draws.clear();
	// With no live particles, render issues no draw at all, not even an empty one.
	emitter.reset();
	node->render();
	EXPECT_TRUE(driver->Draws.empty()); // no live particles, no draw
}

TEST_F(ParticleNodeTest, StepsWithTheNodesTransformAndTheActiveCamera)
{
	CRyParticleSystemSceneNode* node = addNode();
	node->setPosition(core::vector3df(5.0f, 6.0f, 7.0f));
	manager->addCameraSceneNode(nullptr, core::vector3df(1.0f, 2.0f, 3.0f));
	// One step copies the node's absolute transform, the active camera's position and the step
	// time into the emitter state.
	node->OnAnimate(1000);
	const SRyFxEmitterState& state = node->getEmitter().getState();
	EXPECT_EQ(core::vector3df(5.0f, 6.0f, 7.0f), state.worldMatrix.getTranslation());
	EXPECT_EQ(1.0f, state.cameraPosition.X);
	EXPECT_EQ(2.0f, state.cameraPosition.Y);
	EXPECT_EQ(3.0f, state.cameraPosition.Z);
	EXPECT_EQ(1000u, state.lastTimeMs);
	// Culling is off and the box is a fixed unit cube, so the node is never culled by its box.
	EXPECT_EQ(scene::EAC_OFF, node->getAutomaticCulling());
	EXPECT_EQ(core::aabbox3d<f32>(-1, -1, -1, 1, 1, 1), node->getBoundingBox());
}

TEST_F(ParticleNodeTest, DrawingOffKeepsTheSimulationRunning)
{
	CRyParticleSystemSceneNode* node = addNode();
	node->setDrawEnabled(false);
	// With the default settings a 100 ms step adds 10 particles: 10 at 1100 and 20 at 1200.
	// Drawing switched off leaves that count unchanged.
	drawAll(1000);
	drawAll(1100);
	EXPECT_EQ(10u, node->getFxEmitter()->getParticleCount());
	EXPECT_TRUE(driver->Draws.empty());
	node->setDrawEnabled(true);
	drawAll(1200);
	ASSERT_EQ(1u, driver->Draws.size());
	EXPECT_EQ(4u * 20, driver->Draws[0].vertexCount);
}

TEST_F(ParticleNodeTest, TheMaterialChoosesTheRenderPass)
{
	CRyParticleSystemSceneNode* node = addNode();
	drawAll(1000);
	drawAll(1100);
	ASSERT_EQ(1u, driver->Draws.size());
	// With no transparent renderer the node registers for the solid pass.
	EXPECT_EQ(scene::ESNRP_SOLID, driver->Draws[0].pass);
	// A material whose renderer is transparent draws in the transparent pass.
	struct STransparentRenderer : public video::IMaterialRenderer
	{
		bool isTransparent() const override { return true; }
	};
	video::IMaterialRenderer* renderer = new STransparentRenderer();
	const s32 type = driver->addMaterialRenderer(renderer);
	renderer->drop();
	ASSERT_GE(type, 0);
	node->getMaterial(0).MaterialType = video::E_MATERIAL_TYPE(type);
	drawAll(1200);
	ASSERT_EQ(2u, driver->Draws.size());
	EXPECT_EQ(scene::ESNRP_TRANSPARENT, driver->Draws[1].pass);
	// One material for every index.
	EXPECT_EQ(&node->getMaterial(0), &node->getMaterial(5));
	EXPECT_EQ(1u, node->getMaterialCount());
}

TEST_F(ParticleNodeTest, HiddenNodesNeitherStepNorDraw)
{
	CRyParticleSystemSceneNode* shared = addNode();
	// Built with a source node, this node gets a pool of its own, unlike the one built by addNode.
	CRyParticleSystemSceneNode* privatePool =
		new CRyParticleSystemSceneNode(shared, manager->getRootSceneNode(), manager, -1);
	privatePool->drop();
	drawAll(1000);
	drawAll(1100);
	ASSERT_EQ(2u, driver->Draws.size());
	for (CRyParticleSystemSceneNode* node : { shared, privatePool })
	{
		EXPECT_EQ(10u, node->getFxEmitter()->getParticleCount());
		node->setVisible(false);
	}
	// Hidden nodes are neither stepped nor drawn, so the draw count stays at 2.
	drawAll(1200);
	EXPECT_EQ(2u, driver->Draws.size());
	// A node on the shared pool gave its particles back and starts over with a first step;
	// one with its own pool continues where it stood.
	EXPECT_TRUE(fxParticles(shared->getEmitter()).empty());
	EXPECT_EQ(0u, shared->getEmitter().getState().lastTimeMs);
	EXPECT_EQ(10u, fxParticles(privatePool->getEmitter()).size());
	EXPECT_EQ(1100u, privatePool->getEmitter().getState().lastTimeMs);
	shared->setVisible(true);
	privatePool->setVisible(true);
	drawAll(1300);
	EXPECT_EQ(0u, shared->getFxEmitter()->getParticleCount());
	// The shared-pool node's 1300 step is a first step again, so it emits nothing. The private
	// node goes on from 1100: 10 + 20 for 200 ms = 30.
	EXPECT_EQ(30u, privatePool->getFxEmitter()->getParticleCount());
}

TEST_F(ParticleNodeTest, ANodeOnAMeshHasOneEverlastingParticlePerVertex)
{
	std::vector<core::vector3df> first, second;
	for (int i = 0; i < 100; ++i)
		first.push_back(core::vector3df(f32(i), 1.0f, 0.0f));
	for (int i = 0; i < 50; ++i)
		second.push_back(core::vector3df(0.0f, 2.0f, f32(i)));
	scene::SMeshBuffer* a = fxBuffer({});
	scene::SMeshBuffer* b = fxBuffer({});
	for (const auto& p : first)
		a->Vertices.push_back(video::S3DVertex(p, core::vector3df(0, 1, 0), video::SColor(0), core::vector2df(0, 0)));
	for (const auto& p : second)
		b->Vertices.push_back(video::S3DVertex(p, core::vector3df(0, 1, 0), video::SColor(0), core::vector2df(0, 0)));
	scene::SMesh* mesh = fxMesh({ a, b });
	scene::IMeshSceneNode* meshNode = manager->addMeshSceneNode(mesh, nullptr, -1, core::vector3df(100, 0, 0));
	mesh->drop();
	CRyParticleSystemSceneNode* node =
		new CRyParticleSystemSceneNode(meshNode, manager->getRootSceneNode(), manager, -1);
	node->drop();

	CRyFxEmitter& emitter = node->getEmitter();
	// One slot per mesh vertex (100 + 50), all taken at construction, so nothing is left free to
	// emit into.
	EXPECT_EQ(150u, emitter.getState().pool->slotCount);
	EXPECT_EQ(0u, emitter.getState().pool->freeCount);
	node->OnAnimate(1000);
	node->OnAnimate(2000);
	EXPECT_EQ(150u, emitter.getParticleCount());
	// The particles come from the mesh, not from emission, so the emitted count stays at zero.
	EXPECT_EQ(0u, emitter.getState().emittedCount);
	const auto particles = fxParticles(emitter);
	ASSERT_EQ(150u, particles.size());
	for (size_t i = 0; i < 150; ++i)
	{
		// In mesh coordinates: the mesh node's position is not applied.
		const core::vector3df& expected = i < 100 ? first[i] : second[i - 100];
		EXPECT_EQ(expected, core::vector3df(particles[i].x, particles[i].y, particles[i].z)) << i;
		EXPECT_EQ(0.0f, particles[i].birth);
		// Every particle is born at 0 with a death time far beyond the test's clock, so none
		// expires.
		EXPECT_EQ(f32(4294967.295), particles[i].death);
	}

	// An empty mesh gives an empty pool: no particle, and no spawning either.
	scene::SMesh* empty = fxMesh({ fxBuffer({}) });
	scene::IMeshSceneNode* emptyNode = manager->addMeshSceneNode(empty);
	empty->drop();
	// A mesh with no vertices gives a pool of no slots.
	CRyParticleSystemSceneNode* none = new CRyParticleSystemSceneNode(emptyNode, manager->getRootSceneNode(), manager, -1);
	none->drop();
	none->OnAnimate(1000);
	none->OnAnimate(2000);
	EXPECT_EQ(0u, none->getFxEmitter()->getParticleCount());
}

TEST_F(ParticleNodeTest, TheLastNodeThatDrewFreesTheQuadBuffer)
{
	CRyParticleSystemSceneNode* a = addNode();
	CRyParticleSystemSceneNode* b = addNode();
	CRyParticleSystemSceneNode* idle = addNode();
	for (CRyParticleSystemSceneNode* node : { a, b })
	{
		node->OnAnimate(1000);
		node->OnAnimate(1100);
		node->render();
	}
	// Only nodes that rendered count as users. The idle node has not drawn, so it is left out.
	EXPECT_EQ(2u, CRyParticleSystemSceneNode::getQuadBufferUsers());
	a->remove();
	EXPECT_EQ(1u, CRyParticleSystemSceneNode::getQuadBufferUsers());
	b->remove();
	// Freed although a node that never drew still lives; it makes a new one when it draws.
	EXPECT_EQ(0u, CRyParticleSystemSceneNode::getQuadBufferUsers());
	idle->OnAnimate(1000);
	idle->OnAnimate(1100);
	// Clears a's and b's draws so that only idle's draw is counted.
	driver->Draws.clear();
	idle->render();
	ASSERT_EQ(1u, driver->Draws.size());
	// The fourth corner's (1,0) coordinates show that the newly made quad buffer was filled, not
	// left empty.
	EXPECT_EQ(core::vector2df(1.0f, 0.0f), driver->Draws[0].firstQuad[3].TCoords);
	EXPECT_EQ(1u, CRyParticleSystemSceneNode::getQuadBufferUsers());
}

TEST_F(ParticleNodeTest, InstancingOnlyLogs)
{
	CRyParticleSystemSceneNode* node = addNode();
	// The first user of the shared pool made it.
	const int made = log.find("CRyFxEmitter: Allocate Shared ParticleBuffer");
	ASSERT_GE(made, 0);
	EXPECT_EQ(ELL_DEBUG, log.Lines[size_t(made)].Level);
	EXPECT_EQ(1u, ryFxSharedParticlePoolUsers());
	// renderInstancing only logs an error and never reaches the driver.
	node->renderInstancing();
	const int line = log.find("CRyParticleSystemSceneNode::renderInstancing not implemented");
	ASSERT_GE(line, 0);
	EXPECT_EQ(ELL_ERROR, log.Lines[size_t(line)].Level);
	EXPECT_TRUE(driver->Draws.empty());
}
