// Morph meshes and the morph loader: which morph file beside a mesh wins, morph meshes over
// static and skinned X meshes, meshes sharing one cached skinned mesh, rigid parts of an animated
// file, morphs of a cube in a still or animated frame, and failed set-ups.
#include "CRyMorphMapLoader.h"
#include "CRyMorphMeshMorphMap.h"
#include "CRyMorphMeshMorphMapRY.h"
#include "MorphTestSupport.h"
#include "RMorphWriter.h"
#include "RigidAndSkinnedXFile.h"

#include <SMeshBuffer.h>

using namespace irr;

namespace
{

core::vector3df xPos(u32 v)
{
	return core::vector3df(kMorphPos[v][0], kMorphPos[v][1], kMorphPos[v][2]);
}

//! Buffer vertex i of the drawn mesh against X vertex v moved by offset.
void expectAt(const IRyMorphMesh* m, u32 b, u32 i, u32 v, const core::vector3df& offset)
{
	ASSERT_LT(b, m->getMeshBufferCount());
	EXPECT_TRUE(m->getMeshBuffer(b)->getPosition(i).equals(xPos(v) + offset, 1e-5f))
		<< "buffer " << b << " vertex " << i << ": " << m->getMeshBuffer(b)->getPosition(i).X << ", "
		<< m->getMeshBuffer(b)->getPosition(i).Y << ", " << m->getMeshBuffer(b)->getPosition(i).Z;
}

//! Morph 1 moves X vertex 2 (in both buffers) by +2 in z.
RMorphWriter liftVertex2()
{
	RMorphWriter w;
	w.Morphs.push_back({ "lift", { 2 }, { 0, 0, 2 }, { 0, 0, 0 } });
	return w;
}

const u32 kMorph1 = 1;
const f32 kFull = 1.0f;

class MorphMeshTest : public MorphFilesTest
{
};

TEST_F(MorphMeshTest, FileNamesBesideTheMesh)
{
	EXPECT_EQ(io::path("a/ball.rmorph"), CRyMorphMapLoader::getMorphMapFileName("a/ball.x"));
	EXPECT_EQ(io::path("ball.rmorph"), CRyMorphMapLoader::getMorphMapFileName("ball"));
	EXPECT_EQ(io::path("a.b/ball.morph12.x"), CRyMorphMapLoader::getMorphSeriesFileName("a.b/ball.x", 12));
	EXPECT_FALSE(CRyMorphMapLoader::hasMorphSeries(Device, "ball"));
}

TEST_F(MorphMeshTest, MorphMapWinsOverASeries)
{
	const std::string x = write("ball.x", ryXFile(SXFixture()));
	EXPECT_FALSE(CRyMorphMapLoader::hasMorphMap(Device, x.c_str()));
	EXPECT_EQ(nullptr, CRyMorphMapLoader::loadMorphMesh(Device, x.c_str()));
	write("ball.rmorph", liftVertex2().bytes());
	write("ball.morph1.x", ryXFile(SXFixture()));
	EXPECT_TRUE(CRyMorphMapLoader::hasMorphMap(Device, x.c_str()));
	IRyMorphMesh* m = CRyMorphMapLoader::loadMorphMesh(Device, x.c_str());
	ASSERT_NE(nullptr, m) << Log.all();
	EXPECT_NE(nullptr, dynamic_cast<CRyMorphMeshMorphMapRY*>(m));
	EXPECT_EQ(1u, m->getMorphCount());
	m->setMorphWeights(1, &kMorph1, &kFull, 0.0f);
	expectAt(m, 0, 2, 2, core::vector3df(0, 0, 2));
	expectAt(m, 1, 2, 2, core::vector3df(0, 0, 2));
	expectAt(m, 1, 1, 0, core::vector3df());
	m->drop();
}

TEST_F(MorphMeshTest, SeriesGivesOneMorphPerMeshAfterTheFirst)
{
	const std::string x = write("ball.x", ryXFile(SXFixture()));
	SXFixture one;
	one.Shift.set(0, 0, 1); // the first series mesh need not be the base mesh
	const std::string first = write("ball.morph1.x", ryXFile(one));
	SXFixture two = one;
	two.MovedVertex = 0;
	two.Move.set(0, 3, 0);
	const std::string second = write("ball.morph2.x", ryXFile(two));
	IRyMorphMesh* m = CRyMorphMapLoader::loadMorphMesh(Device, x.c_str());
	ASSERT_NE(nullptr, m) << Log.all();
	ASSERT_NE(nullptr, dynamic_cast<CRyMorphMeshMorphMap*>(m));
	EXPECT_EQ(1u, m->getMorphCount());
	// The series meshes left the cache once their differences were taken.
	EXPECT_FALSE(Device->getSceneManager()->getMeshCache()->isMeshLoaded(first.c_str()));
	EXPECT_FALSE(Device->getSceneManager()->getMeshCache()->isMeshLoaded(second.c_str()));
	const f32 half = 0.5f;
	m->setMorphWeights(1, &kMorph1, &half, 0.0f);
	expectAt(m, 0, 0, 0, core::vector3df(0, 1.5f, 0));
	expectAt(m, 1, 1, 0, core::vector3df(0, 1.5f, 0));
	expectAt(m, 0, 1, 1, core::vector3df());
	// The same weights again: the rest geometry is restored first.
	m->setMorphWeights(1, &kMorph1, &half, 0.0f);
	expectAt(m, 0, 0, 0, core::vector3df(0, 1.5f, 0));
	m->drop();
}

TEST_F(MorphMeshTest, SeriesMeshThatDoesNotLoadGivesNoMorphMesh)
{
	const std::string x = write("ball.x", ryXFile(SXFixture()));
	write("ball.morph1.x", ryXFile(SXFixture()));
	const std::string broken = write("ball.morph2.x", std::string("xof 0303txt 0032\nMesh quad {\n 5;\n"));
	EXPECT_EQ(nullptr, CRyMorphMapLoader::loadMorphMesh(Device, x.c_str()));
	EXPECT_TRUE(Log.contains("Failed to load morph mesh '" + broken + "'")) << Log.all();
}

TEST_F(MorphMeshTest, SkinnedMeshWithTwoUvSetsIsPosed)
{
	SXFixture f;
	f.Skinned = true;
	f.SecondUVs = true;
	const std::string x = write("skin.x", ryXFile(f));
	write("skin.rmorph", liftVertex2().bytes());
	IRyMorphMesh* m = CRyMorphMapLoader::loadMorphMesh(Device, x.c_str());
	ASSERT_NE(nullptr, m) << Log.all();
	ASSERT_EQ(2u, m->getMeshBufferCount());
	EXPECT_EQ(video::EVT_2TCOORDS, m->getMeshBuffer(0)->getVertexType());
	EXPECT_EQ(2u, m->getFrameCount());
	// At frame 1 the bone has moved up by one; the morph lifts vertex 2 before skinning.
	m->setMorphWeights(1, &kMorph1, &kFull, 1.0f);
	expectAt(m, 0, 0, 0, core::vector3df(0, 1, 0));
	expectAt(m, 0, 2, 2, core::vector3df(0, 1, 2));
	expectAt(m, 1, 0, 3, core::vector3df(0, 1, 0));
	EXPECT_EQ(core::vector2df(0.25f, 0.5f), static_cast<const video::S3DVertex2TCoords*>(m->getMeshBuffer(0)->getVertices())[2].TCoords2);
	m->drop();
}

TEST_F(MorphMeshTest, MeshesOnOneCachedSkinnedMeshKeepTheirOwnPose)
{
	SXFixture f;
	f.Skinned = true;
	f.LastKeyFrame = 10;
	const std::string x = write("walk.x", ryXFile(f));
	write("walk.rmorph", liftVertex2().bytes());
	IRyMorphMesh* a = CRyMorphMapLoader::loadMorphMesh(Device, x.c_str());
	IRyMorphMesh* b = CRyMorphMapLoader::loadMorphMesh(Device, x.c_str());
	ASSERT_NE(nullptr, a);
	ASSERT_NE(nullptr, b);
	ASSERT_EQ(static_cast<CRyMorphMeshMorphMapRY*>(a)->getSkinnedMesh(), static_cast<CRyMorphMeshMorphMapRY*>(b)->getSkinnedMesh());
	const f32 none = 0.0f;
	a->setMorphWeights(1, &kMorph1, &kFull, 0.0f);
	b->setMorphWeights(1, &kMorph1, &none, 10.0f);
	expectAt(a, 0, 2, 2, core::vector3df(0, 0, 2));
	expectAt(a, 1, 0, 3, core::vector3df(0, 0, 0));
	expectAt(b, 0, 2, 2, core::vector3df(0, 10, 0));
	expectAt(b, 1, 0, 3, core::vector3df(0, 10, 0));
	// The clone keeps the geometry it was made from and follows no skeleton.
	IRyMorphMesh* c = b->clone();
	EXPECT_EQ(0u, c->getFrameCount());
	EXPECT_EQ(1u, c->getMorphCount());
	c->setMorphWeights(1, &kMorph1, &kFull, 10.0f);
	expectAt(c, 0, 2, 2, core::vector3df(0, 0, 2));
	expectAt(b, 0, 2, 2, core::vector3df(0, 10, 0));
	c->drop();
	a->drop();
	b->drop();
}

TEST_F(MorphMeshTest, SkinnedMeshWithoutMorphsIsPosedAtItsFrame)
{
	SXFixture f;
	f.Skinned = true;
	scene::IAnimatedMesh* mesh = load(write("plain.x", ryXFile(f)));
	ASSERT_NE(nullptr, mesh);
	ASSERT_EQ(scene::EAMT_SKINNED, mesh->getMeshType());
	CRyMorphMeshMorphMapRY* m = new CRyMorphMeshMorphMapRY(Device->getSceneManager()->getMeshManipulator());
	ASSERT_TRUE(m->setupSkinned(static_cast<scene::ISkinnedMesh*>(mesh), nullptr));
	EXPECT_EQ(0u, m->getMorphCount());
	EXPECT_EQ(2u, m->getFrameCount());
	m->setMorphWeights(0, nullptr, nullptr, 0.5f);
	expectAt(m, 0, 1, 1, core::vector3df(0, 0.5f, 0));
	m->drop();
}

TEST_F(MorphMeshTest, SeriesOverASkinnedMeshIsSkinnedByTheLibrary)
{
	SXFixture f;
	f.Skinned = true;
	const std::string x = write("run.x", ryXFile(f));
	write("run.morph1.x", ryXFile(f));
	SXFixture moved = f;
	moved.MovedVertex = 2;
	moved.Move.set(0, 0, 2);
	write("run.morph2.x", ryXFile(moved));
	IRyMorphMesh* a = CRyMorphMapLoader::loadMorphMesh(Device, x.c_str());
	IRyMorphMesh* b = CRyMorphMapLoader::loadMorphMesh(Device, x.c_str());
	ASSERT_NE(nullptr, a) << Log.all();
	ASSERT_NE(nullptr, b);
	ASSERT_NE(nullptr, dynamic_cast<CRyMorphMeshMorphMap*>(a));
	const f32 none = 0.0f;
	a->setMorphWeights(1, &kMorph1, &kFull, 1.0f);
	b->setMorphWeights(1, &kMorph1, &none, 0.0f);
	// The library skinned the morphed rest pose: the offset moved with the bone.
	expectAt(a, 0, 2, 2, core::vector3df(0, 1, 2));
	expectAt(a, 1, 2, 2, core::vector3df(0, 1, 2));
	expectAt(b, 0, 2, 2, core::vector3df());
	// Same frame, new weights: skinned again, not left as the last skinning.
	b->setMorphWeights(1, &kMorph1, &kFull, 0.0f);
	expectAt(b, 0, 2, 2, core::vector3df(0, 0, 2));
	a->drop();
	b->drop();
}

TEST_F(MorphMeshTest, BoxIsThatOfTheMeshesOwnPose)
{
	SXFixture skinned;
	skinned.Skinned = true;
	skinned.LastKeyFrame = 10;
	const std::string still = write("still.x", ryXFile(SXFixture()));
	write("still.rmorph", liftVertex2().bytes());
	const std::string walk = write("walk.x", ryXFile(skinned));
	write("walk.rmorph", liftVertex2().bytes());
	const std::string run = write("run.x", ryXFile(skinned));
	write("run.morph1.x", ryXFile(skinned));
	SXFixture moved = skinned;
	moved.MovedVertex = 2;
	moved.Move.set(0, 0, 2);
	write("run.morph2.x", ryXFile(moved));
	const f32 none = 0.0f;
	// The drawn vertices are X vertices 0 to 3, the unit square at z = 0; morph 1 lifts vertex 2
	// by 2 in z, and the skinned meshes' bone has moved up by 10 at frame 10.
	const struct
	{
		const char* Name;
		std::string File;
		bool Skinned;
	} rows[] = { { "morph map, no skeleton", still, false }, { "morph map over a skinned mesh", walk, true },
		{ "morph series over a skinned mesh", run, true } };
	for (const auto& row : rows)
	{
		IRyMorphMesh* a = CRyMorphMapLoader::loadMorphMesh(Device, row.File.c_str());
		IRyMorphMesh* b = CRyMorphMapLoader::loadMorphMesh(Device, row.File.c_str());
		ASSERT_NE(nullptr, a) << row.Name << Log.all();
		ASSERT_NE(nullptr, b) << row.Name;
		a->setMorphWeights(1, &kMorph1, &kFull, 0.0f);
		b->setMorphWeights(1, &kMorph1, &none, 10.0f);
		const core::aabbox3df lifted(0, 0, 0, 1, 1, 2);
		const core::aabbox3df up = row.Skinned ? core::aabbox3df(0, 10, 0, 1, 11, 0) : core::aabbox3df(0, 0, 0, 1, 1, 0);
		EXPECT_TRUE(a->getBoundingBox().MinEdge.equals(lifted.MinEdge, 1e-5f) &&
			a->getBoundingBox().MaxEdge.equals(lifted.MaxEdge, 1e-5f))
			<< row.Name << ": " << a->getBoundingBox().MinEdge.Y << " " << a->getBoundingBox().MaxEdge.Y << " "
			<< a->getBoundingBox().MaxEdge.Z;
		EXPECT_TRUE(b->getBoundingBox().MinEdge.equals(up.MinEdge, 1e-5f) &&
			b->getBoundingBox().MaxEdge.equals(up.MaxEdge, 1e-5f))
			<< row.Name << ": " << b->getBoundingBox().MinEdge.Y << " " << b->getBoundingBox().MaxEdge.Y << " "
			<< b->getBoundingBox().MaxEdge.Z;
		a->drop();
		b->drop();
	}
}

TEST_F(MorphMeshTest, CachedMeshKeepsItsRestPoseForTheNextLoad)
{
	// A scene loaded again in one process finds its meshes in the cache: a pose left in the cached
	// mesh would become the rest geometry of the next morph mesh made on it.
	SXFixture skinned;
	skinned.Skinned = true;
	SXFixture moved;
	moved.MovedVertex = 2;
	moved.Move.set(0, 0, 2);
	SXFixture movedSkinned = moved;
	movedSkinned.Skinned = true;
	const std::string still = write("still.x", ryXFile(SXFixture()));
	write("still.morph1.x", ryXFile(SXFixture()));
	write("still.morph2.x", ryXFile(moved));
	const std::string run = write("run.x", ryXFile(skinned));
	write("run.morph1.x", ryXFile(skinned));
	write("run.morph2.x", ryXFile(movedSkinned));
	const std::string lift = write("lift.x", ryXFile(SXFixture()));
	write("lift.rmorph", liftVertex2().bytes());
	const std::string walk = write("walk.x", ryXFile(skinned));
	write("walk.rmorph", liftVertex2().bytes());
	const struct
	{
		const char* Name;
		std::string File;
	} rows[] = { { "morph series over a mesh without a skeleton", still }, { "morph series over a skinned mesh", run },
		{ "morph map, no skeleton", lift }, { "morph map over a skinned mesh", walk } };
	const f32 none = 0.0f;
	for (const auto& row : rows)
	{
		SCOPED_TRACE(row.Name);
		for (int round = 0; round < 3; ++round)
		{
			IRyMorphMesh* m = CRyMorphMapLoader::loadMorphMesh(Device, row.File.c_str());
			ASSERT_NE(nullptr, m) << Log.all();
			// Unposed, then fully lifted at the bone's moved frame: the same on every load.
			m->setMorphWeights(1, &kMorph1, &none, 0.0f);
			expectAt(m, 0, 2, 2, core::vector3df());
			expectAt(m, 1, 2, 2, core::vector3df());
			m->setMorphWeights(1, &kMorph1, &kFull, 1.0f);
			const f32 up = row.File == run || row.File == walk ? 1.0f : 0.0f;
			expectAt(m, 0, 2, 2, core::vector3df(0, up, 2));
			expectAt(m, 0, 1, 1, core::vector3df(0, up, 0));
			m->drop();
			// The cached mesh itself holds its rest geometry between loads.
			scene::IAnimatedMesh* cached = load(row.File);
			ASSERT_NE(nullptr, cached);
			ASSERT_EQ(2u, cached->getMeshBufferCount());
			for (u32 i = 0; i < 3; ++i)
			{
				EXPECT_TRUE(cached->getMeshBuffer(0)->getPosition(i).equals(xPos(kBuffer0Sources[i]), 1e-5f))
					<< "load " << round << " buffer 0 vertex " << i;
				EXPECT_TRUE(cached->getMeshBuffer(1)->getPosition(i).equals(xPos(kBuffer1Sources[i]), 1e-5f))
					<< "load " << round << " buffer 1 vertex " << i;
			}
		}
	}
}

//! A mesh buffer that claims more vertices than memory can copy.
class CHugeBuffer : public scene::SMeshBuffer
{
public:
	u32 getVertexCount() const override { return 0xFFFFFFFFu; }
	const u32* getOriginalVerticesIndices() const override { return Sources; }
	// Decreasing at once, so the order check stops after two.
	u32 Sources[2] = { 1, 0 };
};

TEST_F(MorphMeshTest, FailedSetUpGivesNoMorphMesh)
{
	const std::string x = write("huge.x", ryXFile(SXFixture()));
	RMorphWriter none;
	write("huge.rmorph", none.bytes());
	scene::SAnimatedMesh* mesh = new scene::SAnimatedMesh();
	scene::SMesh* frame = new scene::SMesh();
	CHugeBuffer* mb = new CHugeBuffer();
	frame->addMeshBuffer(mb);
	mb->drop();
	mesh->addMesh(frame);
	frame->drop();
	EXPECT_EQ(nullptr, CRyMorphMapLoader::createMorphMeshFromMorphMap(Device, x.c_str(), mesh));
	EXPECT_TRUE(Log.contains("CRyStaticMeshBufferRY::create: failed to alloc -1 vertices")) << Log.all();
	EXPECT_TRUE(Log.contains("CRyMorphMapLoader: failed to set up morph mesh for " + x)) << Log.all();
	mesh->drop();
}

} // namespace

TEST_F(MorphMeshTest, SeriesOverAnAnimatedFilePosesItsRigidPartsByTheirFrames)
{
	// The library skins the series' mesh but leaves a part that hangs rigidly in an animated
	// frame to the node that draws it; the morph mesh's own pose holds it where the frame puts
	// it at each frame, its box too, and the skinned quad as its bone poses it.
	const std::string text = ryXRigidCubeAndSkinnedQuad();
	ASSERT_FALSE(text.empty());
	const std::string x = write("both.x", text);
	write("both.morph1.x", text);
	IRyMorphMesh* m = CRyMorphMapLoader::loadMorphMesh(Device, x.c_str());
	ASSERT_NE(nullptr, m) << Log.all();
	ASSERT_NE(nullptr, dynamic_cast<CRyMorphMeshMorphMap*>(m));
	ASSERT_EQ(3u, m->getMeshBufferCount());
	ASSERT_EQ(24u, m->getMeshBuffer(0)->getVertexCount());
	for (int frame : { 0, 1 })
	{
		SCOPED_TRACE("frame " + std::to_string(frame));
		scene::IAnimatedMesh* placed = load(write("placed" + std::to_string(frame) + ".x", rytest::xPlacedRisenCube(frame)));
		ASSERT_NE(nullptr, placed);
		const scene::IMeshBuffer* expected = placed->getMeshBuffer(0);
		m->setMorphWeights(0, nullptr, nullptr, f32(frame));
		const scene::IMeshBuffer* cube = m->getMeshBuffer(0);
		ASSERT_EQ(expected->getVertexCount(), cube->getVertexCount());
		for (u32 v = 0; v < cube->getVertexCount(); ++v)
		{
			EXPECT_EQ(expected->getPosition(v), cube->getPosition(v)) << "vertex " << v;
			EXPECT_EQ(expected->getNormal(v), cube->getNormal(v)) << "vertex " << v;
		}
		for (u32 i = 0; i < 3; ++i)
			expectAt(m, 1, i, kBuffer0Sources[i], core::vector3df(0, f32(frame), 0));
		EXPECT_EQ(core::vector3df(-0.5f, f32(frame), -0.5f), m->getBoundingBox().MinEdge);
		EXPECT_EQ(core::vector3df(1.0f, 3.5f + 2.0f * f32(frame), 0.5f), m->getBoundingBox().MaxEdge);
	}
	m->drop();
}

namespace
{

//! A frame of the cube: its matrix, rows as the file writes them, for the still file, and the keys
//! of the animated file, which put the cube at frame 0 where the matrix does and then move it.
struct SCubeFrame
{
	const char* what;
	const char* matrix;
	const char* keys;
};

//! The cube of side 2 in the frame, still or animated; the target moves its first side's corners
//! by (0.5, 0, 2) and turns their normal from (1, 0, 0) to (0, 1, 0).
std::string framedCube(const SCubeFrame& frame, bool animated, bool target)
{
	rytest::SXCube cube;
	cube.Frame = frame.matrix;
	if (target)
	{
		cube.FirstSideMove[0] = 0.5f;
		cube.FirstSideMove[2] = 2.0f;
		cube.FirstSideFacesUp = true;
	}
	std::string text = rytest::xCube(cube);
	if (animated)
		text += std::string("AnimationSet Move {\n Animation {\n  {Placed}\n") + frame.keys + " }\n}\n";
	return text;
}

//! The target as offsets in the file's coordinates: the first side's four corners.
RMorphWriter framedCubeTarget()
{
	SRMorphFixture morph;
	morph.Name = "target";
	for (uint32_t i = 0; i < 4; ++i)
	{
		morph.Indices.push_back(i);
		morph.Positions.insert(morph.Positions.end(), { 0.5f, 0.0f, 2.0f });
		morph.Normals.insert(morph.Normals.end(), { -1.0f, 1.0f, 0.0f });
	}
	RMorphWriter w;
	w.Morphs.push_back(morph);
	return w;
}

} // namespace

TEST_F(MorphMeshTest, MorphsOfAFramedCubePutItWhereTheTargetFilePutsIt)
{
	// A morph at weight 1 puts every vertex, and its normal, where the target file puts them:
	// whether the cube's file holds still (its frame moved into the vertices) or carries an
	// animation (the frame applied to the copy each pose), and whether the morph is a morph map
	// (offsets in the file's coordinates) or a series whose files are still or animated
	// themselves (the natural export of an animated file: targets without the animation).
	const SCubeFrame frames[] = {
		{"halved and lifted by 3", "0.5,0.0,0.0,0.0, 0.0,0.5,0.0,0.0, 0.0,0.0,0.5,0.0, 0.0,3.0,0.0,1.0",
			"  AnimationKey { 1; 2; 0;3;0.5,0.5,0.5;;, 1;3;0.5,0.5,0.5;;; }\n"
			"  AnimationKey { 2; 2; 0;3;0.0,3.0,0.0;;, 1;3;0.0,5.0,0.0;;; }\n"},
		{"stretched along x", "2.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0",
			"  AnimationKey { 1; 2; 0;3;2.0,1.0,1.0;;, 1;3;2.0,1.0,1.0;;; }\n"
			"  AnimationKey { 2; 2; 0;3;0.0,0.0,0.0;;, 1;3;0.0,1.0,0.0;;; }\n"},
		{"turned a quarter about x", "1.0,0.0,0.0,0.0, 0.0,0.0,-1.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,0.0,1.0",
			"  AnimationKey { 0; 2; 0;4;0.7071068,0.7071068,0.0,0.0;;, 1;4;0.7071068,0.7071068,0.0,0.0;;; }\n"
			"  AnimationKey { 2; 2; 0;3;0.0,0.0,0.0;;, 1;3;0.0,1.0,0.0;;; }\n"},
	};
	const char* const morphs[] = { "a morph map", "a series of still files", "a series of animated files" };
	int n = 0;
	for (const SCubeFrame& frame : frames)
	{
		scene::IAnimatedMesh* target = load(write("target" + std::to_string(n) + ".x", framedCube(frame, false, true)));
		ASSERT_NE(nullptr, target);
		for (bool animated : { false, true })
			for (int morph = 0; morph < 3; ++morph)
			{
				const std::string what = std::string("a cube ") + frame.what + (animated ? ", animated, " : ", still, ") +
					"under " + morphs[morph];
				SCOPED_TRACE(what);
				const std::string name = "cube" + std::to_string(++n);
				const std::string base = write(name + ".x", framedCube(frame, animated, false));
				if (morph == 0)
					write(name + ".rmorph", framedCubeTarget().bytes());
				else
				{
					write(name + ".morph1.x", framedCube(frame, morph == 2, false));
					write(name + ".morph2.x", framedCube(frame, morph == 2, true));
				}
				IRyMorphMesh* m = CRyMorphMapLoader::loadMorphMesh(Device, base.c_str());
				ASSERT_NE(nullptr, m) << Log.all();
				ASSERT_EQ(1u, m->getMorphCount());
				ASSERT_EQ(1u, m->getMeshBufferCount());
				m->setMorphWeights(1, &kMorph1, &kFull, 0.0f);
				std::string first;
				EXPECT_EQ(0u, misplaced(target->getMeshBuffer(0), m->getMeshBuffer(0), first)) << first;
				m->drop();
			}
	}
}
