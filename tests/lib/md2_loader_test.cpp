// The MD2 loader and its animated mesh: a small model of our own written by a tiny writer loads
// with the right vertices, texture coordinates and named animations and animates between its
// key frames; frames asked for outside its range pose the nearest key frame; files whose header
// promises counts, offsets or indices the file cannot back are refused with one log line.
#include "MeshFileTests.h"
#include "../tools/Md2Writer.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

using namespace irr;

namespace
{

class Md2Loader : public MeshLoaderTest
{
protected:
	Md2Loader() : MeshLoaderTest(".md2") {}

	scene::IAnimatedMeshMD2* load(const Bytes& bytes) { return loadAs<scene::IAnimatedMeshMD2>(bytes, scene::EAMT_MD2); }
};

// The height of the quad's first corner posed at frame (with a frame loop, if given).
f32 heightAt(scene::IAnimatedMesh* mesh, s32 frame, s32 start = -1, s32 end = -1)
{
	return mesh->getMesh(frame, 255, start, end)->getMeshBuffer(0)->getPosition(0).Y;
}

} // namespace

TEST_F(Md2Loader, QuadLoadsWithItsCornersTextureCoordinatesAndAnimations)
{
	scene::IAnimatedMeshMD2* mesh = load(md2RisingQuad().bytes());
	ASSERT_NE(nullptr, mesh);
	ASSERT_EQ(1u, mesh->getMeshBufferCount());
	scene::IMeshBuffer* buffer = mesh->getMesh(0)->getMeshBuffer(0);
	ASSERT_EQ(6u, buffer->getVertexCount());
	ASSERT_EQ(6u, buffer->getIndexCount());
	// the file's Y is the mesh's Z
	EXPECT_EQ(core::vector3df(10, 0, 0), buffer->getPosition(1));
	EXPECT_EQ(core::vector3df(10, 0, 10), buffer->getPosition(2));
	EXPECT_EQ(core::vector2df(63.5f / 64, 0.5f / 32), buffer->getTCoords(1));
	// normal 5 of the table points up the file's Z
	EXPECT_EQ(core::vector3df(0, 1, 0), buffer->getNormal(0));

	EXPECT_EQ(12u, mesh->getFrameCount());
	ASSERT_EQ(2, mesh->getAnimationCount());
	EXPECT_STREQ("run", mesh->getAnimationName(0));
	EXPECT_STREQ("wave", mesh->getAnimationName(1));
	s32 begin = -1, end = -1, fps = -1;
	ASSERT_TRUE(mesh->getFrameLoop("run", begin, end, fps));
	EXPECT_EQ(0, begin);
	EXPECT_EQ(7, end);
	ASSERT_TRUE(mesh->getFrameLoop("wave", begin, end, fps));
	EXPECT_EQ(8, begin);
	EXPECT_EQ(11, end);
}

TEST_F(Md2Loader, FramesBetweenKeyFramesInterpolate)
{
	scene::IAnimatedMeshMD2* mesh = load(md2RisingQuad().bytes());
	ASSERT_NE(nullptr, mesh);
	// four frames to a key frame
	EXPECT_EQ(0.f, heightAt(mesh, 0));
	EXPECT_EQ(2.f, heightAt(mesh, 2));
	EXPECT_EQ(4.f, heightAt(mesh, 4));
	EXPECT_EQ(7.f, heightAt(mesh, 7));
	EXPECT_EQ(8.f, heightAt(mesh, 8));
	const core::aabbox3df box = mesh->getMesh(8)->getBoundingBox();
	EXPECT_EQ(8.f, box.MinEdge.Y);
	EXPECT_EQ(10.f, box.MaxEdge.X);
}

// Frames and frame loops outside the key frames pose the nearest key frame: nothing is read past
// the frames.
TEST_F(Md2Loader, FramesAskedForOutsideTheKeyFramesPoseTheNearest)
{
	scene::IAnimatedMeshMD2* mesh = load(md2RisingQuad().bytes());
	ASSERT_NE(nullptr, mesh);
	struct Case
	{
		const char* what;
		s32 frame, start, end;
		f32 height;
	};
	const Case cases[] = {
		{"the frame count itself", 12, -1, -1, 8.f},
		{"the frame count as a one-frame loop", 12, 12, 12, 8.f},
		{"a loop starting before the first frame", 0, -40, 0, 0.f},
		{"a loop ending past the last frame", 11, 0, 4000, 8.f},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		EXPECT_EQ(c.height, heightAt(mesh, c.frame, c.start, c.end));
	}
}

// Frames longer than the loader's old fixed frame buffer, as a padded frame makes them.
TEST_F(Md2Loader, FramesOfAnySizeTheFileHoldsLoad)
{
	SMd2Model m = md2RisingQuad();
	m.FramePadding = 9000;
	scene::IAnimatedMeshMD2* mesh = load(m.bytes());
	ASSERT_NE(nullptr, mesh);
	EXPECT_EQ(12u, mesh->getFrameCount());
	EXPECT_EQ(4.f, heightAt(mesh, 4));
	EXPECT_EQ(core::vector3df(10, 8, 10), mesh->getMesh(8)->getMeshBuffer(0)->getPosition(2));
}

// Files the loader refuses, each with one log line saying what is wrong.
TEST_F(Md2Loader, FilesWithCountsOffsetsOrIndicesOutsideTheFileAreRefused)
{
	using H = SMd2Model::SHeader;
	struct Case
	{
		const char* what;
		std::function<void(SMd2Model&)> change;
		const char* line;
	};
	const Case cases[] = {
		{"version 7", [](SMd2Model& m) { m.Poke = [](H& h) { h.Version = 7; }; }, "Wrong file header"},
		{"no frames", [](SMd2Model& m) { m.Poke = [](H& h) { h.NumFrames = 0; }; }, "without frames, vertices or triangles"},
		{"no triangles", [](SMd2Model& m) { m.Poke = [](H& h) { h.NumTriangles = 0; }; }, "without frames, vertices or triangles"},
		{"two billion frames", [](SMd2Model& m) { m.Poke = [](H& h) { h.NumFrames = 0x7fffffff; }; }, "frames lie outside the file"},
		{"more triangles than 16-bit indices name", [](SMd2Model& m) { m.Poke = [](H& h) { h.NumTriangles = 21846; }; },
			"more triangles than one buffer holds"},
		{"frame size too small for the vertices", [](SMd2Model& m) { m.Poke = [](H& h) { h.NumVertices = 5; }; },
			"frame size too small for its vertices"},
		{"negative frame size", [](SMd2Model& m) { m.Poke = [](H& h) { h.FrameSize = -56; }; }, "frame size too small"},
		{"frames past the end of the file", [](SMd2Model& m) { m.Poke = [](H& h) { h.OffsetFrames += 8; }; },
			"frames lie outside the file"},
		{"negative offset of the frames", [](SMd2Model& m) { m.Poke = [](H& h) { h.OffsetFrames = -2000000000; }; },
			"frames lie outside the file"},
		{"texture coordinates past the end of the file", [](SMd2Model& m) { m.Poke = [](H& h) { h.OffsetTexCoords = 1 << 30; }; },
			"texture coordinates lie outside the file"},
		{"negative count of texture coordinates", [](SMd2Model& m) { m.Poke = [](H& h) { h.NumTexCoords = -1; }; },
			"texture coordinates lie outside the file"},
		{"negative offset of the triangles", [](SMd2Model& m) { m.Poke = [](H& h) { h.OffsetTriangles = -12; }; },
			"triangles lie outside the file"},
		{"skin width 0", [](SMd2Model& m) { m.SkinWidth = 0; }, "skin size not positive"},
		{"triangle naming vertex 4 of 4", [](SMd2Model& m) { m.Triangles[1].Vertices[2] = 4; },
			"names a vertex past the vertices"},
		{"triangle naming vertex 65535 of 4", [](SMd2Model& m) { m.Triangles[0].Vertices[0] = 65535; },
			"names a vertex past the vertices"},
		{"triangle naming texture coordinate 4 of 4", [](SMd2Model& m) { m.Triangles[1].TexCoords[0] = 4; },
			"names a texture coordinate past the texture coordinates"},
		{"vertex naming normal 162 of 162", [](SMd2Model& m) { m.Frames[2].Vertices[3][3] = 162; },
			"names a normal past the table of normals"},
		{"vertex naming normal 255 of 162", [](SMd2Model& m) { m.Frames[0].Vertices[0][3] = 255; },
			"names a normal past the table of normals"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		SMd2Model m = md2RisingQuad();
		c.change(m);
		EXPECT_EQ(nullptr, load(m.bytes()));
		EXPECT_EQ(1, linesSaying(c.line));
	}
}

// A few bytes of key frames may not ask for gigabytes of vertices: 1025 frames of 21845
// triangles each (a quarter of a GiB), from one vertex of four bytes a frame.
TEST_F(Md2Loader, KeyFramesOfTooManyVerticesInAllAreRefused)
{
	SMd2Model m;
	m.TexCoords = {{0, 0}};
	m.Triangles.assign(21845, {{0, 0, 0}, {0, 0, 0}});
	m.Frames.assign(1025, {{1, 1, 1}, {0, 0, 0}, "", {{{1, 2, 3, 0}}}});
	EXPECT_EQ(nullptr, load(m.bytes()));
	EXPECT_EQ(1, linesSaying("too many frames of too many triangles"));
}

// Every file cut short at any byte is refused: nothing is read past its end.
TEST_F(Md2Loader, EveryPrefixOfAGoodFileIsRefused)
{
	const std::vector<uint8_t> whole = md2RisingQuad().bytes();
	for (size_t size = 1; size < whole.size(); ++size)
		EXPECT_EQ(nullptr, load(std::vector<uint8_t>(whole.begin(), whole.begin() + size))) << size;
	EXPECT_NE(nullptr, load(whole));
}
