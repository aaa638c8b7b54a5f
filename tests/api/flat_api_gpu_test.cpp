// The object, image, fade and cube-map families on a running engine (rySetup on lavapipe,
// headless, simple renderer), read back from the screen: an object of our own drawn where
// ryPositionToScreen says, kept alive across lock off and on, gone after delete; the scene
// rendered into an image and pasted; a fade-out over the frame; bad inputs with their exact texts
// and codes; the registries emptied by every ryTerm; and camera effects run in ID order by the
// light pre-pass renderer.
#include "SystemTestSupport.h"

#include "IRyCubeMap.h"
#include "IRySceneNodeExt.h"
#include "MyEventReceiver.h"
#include "RyActiveCameraEffects.h"
#include "CRySceneNodeAnimatorCamera.h"
#include "RyCameraCollision.h"
#include "RyCameraCommands.h"
#include "IRyMDDMeshSceneNode.h"
#include "IRyMorphMeshSceneNode.h"
#include "PskWriter.h"
#include "RMorphWriter.h"
#include "RyBeWriter.h"
#include "RmddEncoder.h"
#include "RyJoystickApi.h"
#include "RyCameraEffectApi.h"
#include "RyCubeMapApi.h"
#include "RyEffectApi.h"
#include "RyFadeApi.h"
#include "RyFrameCycle.h"
#include "RyFxEmitterApi.h"
#include "RyIdTable.h"
#include "RyImageApi.h"
#include "RyObjectApi.h"
#include "RyScreenCommands.h"
#include "RyTextApi.h"
#include "RyTimer.h"
#include "RySceneDesc.h"

#include <ICameraSceneNode.h>
#include <CMeshBuffer.h>
#include <IAnimatedMeshSceneNode.h>
#include <IMeshCache.h>
#include <SMesh.h>
#include <IGUIInOutFader.h>
#include <IMetaTriangleSelector.h>
#include <ISceneNode.h>
#include <ISceneNodeAnimatorCollisionResponse.h>
#include <ISceneManager.h>
#include <ITexture.h>
#include <ILogger.h>
#include <IVideoDriver.h>

#include <cmath>
#include <fstream>

using namespace irr;

namespace
{
// Fixture for the tests below on the running engine. SetUp gives a black backdrop and an unrotated
// camera at z = -10, so backdrop pixels read back as 0 and objects placed near the origin land in
// view. The checks treat 32 as the centre column and row of the screen.
class FlatApiGpuTest : public RunningEngineFixture
{
protected:
	void SetUp() override
	{
		// The base fixture starts the engine. If it failed fatally, return before any ry call runs
		// on an engine that is not there.
		RunningEngineFixture::SetUp();
		if (HasFatalFailure())
			return;
		// Black means a backdrop pixel reads as exactly 0u, which several checks below compare
		// against.
		rySetBackdropColor(0x000000);
		// Looking down +Z from 10 units before the origin.
		ryPositionCamera(0.f, 0.f, -10.f);
		ryRotateCamera(0.f, 0.f, 0.f);
	}

	// Red above 128 with green and blue under 64 allows for shading on the red cube. For example,
	// 0xC01010 gives 192, 16 and 16 and passes, while 0x804000 gives a red of exactly 128 and
	// fails.
	static bool reddish(u32 rgb) { return ((rgb >> 16) & 0xFF) > 128 && ((rgb >> 8) & 0xFF) < 64 && (rgb & 0xFF) < 64; }
};

TEST_F(FlatApiGpuTest, ObjectDrawnWhereThePositionMapsSurvivesLockOffAndGoesWithDelete)
{
	// Object 5 is the red cube. On failure the pending error text is printed beside the assertion.
	ASSERT_EQ(0, ryLoadObject(cube.c_str(), 5)) << lastError();
	ryPositionObject(5, 2.f, 1.f, 0.f);
	frame(); // the camera animator places the camera in the first frame
	int sx = -1, sy = -1;
	// Called only after the first frame, once the camera animator has placed the camera; before
	// that the projection would use the camera's unplaced state.
	ryPositionToScreen(2.f, 1.f, 0.f, &sx, &sy);
	EXPECT_GT(sx, 32) << "right of the centre";
	// Screen y grows downward, so a point above the centre has sy below 32.
	EXPECT_LT(sy, 32) << "above the centre";
	std::vector<u32> pixels = frame();
	EXPECT_TRUE(reddish(at(pixels, sx, sy))) << std::hex << at(pixels, sx, sy);
	// (2, 62) is the bottom-left corner, far from the cube at (2, 1).
	EXPECT_EQ(0u, at(pixels, 2, 62)) << "the backdrop elsewhere";

	// Off the scene graph the entry keeps the node; back under the camera it draws again.
	scene::ISceneNode* node = ryGetObjectNode(5);
	// Lock off detaches the node from its parent but keeps it in the object's entry. The pointer
	// taken just before stays valid, and the node can be put back.
	ryLockObjectOff(5);
	EXPECT_EQ(nullptr, node->getParent());
	EXPECT_FALSE(reddish(at(frame(), sx, sy))) << "not reached from the root";
	// Lock on makes the camera the node's parent, so positions given from here on are relative to
	// the camera.
	ryLockObjectOn(5);
	EXPECT_EQ(static_cast<scene::ISceneNode*>(ryGetEngineContext()->camera), node->getParent());
	// With the camera at (0, 0, -10) and unrotated, camera-relative (2, 1, 10) is world (2, 1, 0),
	// so the cube reappears at the same (sx, sy) as before.
	ryPositionObject(5, 2.f, 1.f, 10.f); // relative to the camera: where it was
	pixels = frame();
	EXPECT_TRUE(reddish(at(pixels, sx, sy))) << std::hex << at(pixels, sx, sy);

	// Scale is given in percent: 100, 50 and 200 become 1, 0.5 and 2 on the node.
	ryScaleObject(5, 100.f, 50.f, 200.f);
	EXPECT_EQ(core::vector3df(1.f, 0.5f, 2.f), node->getScale());
	// A static mesh counts as a single frame.
	EXPECT_EQ(1, ryTotalObjectFrames(5));

	// After delete the entry is gone and the pixel where the cube stood is backdrop again.
	ryDeleteObject(5);
	EXPECT_FALSE(ryObjectExist(5));
	EXPECT_EQ(0u, at(frame(), sx, sy));
}

TEST_F(FlatApiGpuTest, ObjectOfMoreVerticesThanSixteenBitIndicesReachDrawsWhole)
{
	// A 3DS object of 22,045 faces, three vertices each once loaded: 21,845 faces behind the
	// camera fill a buffer of 65,535 vertices, and the last 200 are a grid across the whole view.
	// Its loader opens another buffer where the driver's primitive count says; vertices numbered
	// past 65,535 in one buffer of 16-bit indices would draw the first faces' instead.
	std::string file;
	// These byte writers append little-endian values to file. u32le writes its low half first, and
	// f32le copies the float's bits with memcpy before writing them as a u32.
	auto u16le = [&](u32 v) { file += char(v & 0xFF); file += char((v >> 8) & 0xFF); };
	auto u32le = [&](u32 v) { u16le(v & 0xFFFF); u16le(v >> 16); };
	auto f32le = [&](f32 v) { u32 bits; std::memcpy(&bits, &v, 4); u32le(bits); };
	// A chunk: its id and its length with the 6 bytes of its header; the length is set at close.
	std::vector<size_t> open;
	// begin writes the chunk id and a zero length, and remembers where that length sits so end can
	// fill it in.
	auto begin = [&](u32 id) { u16le(id); open.push_back(file.size()); u32le(0); };
	// end closes the innermost open chunk. Its length runs from the length field to the current
	// end, plus 2 for the id before the field, so it counts the full 6-byte header. An empty
	// chunk, for example, gets 4 + 2 = 6.
	auto end = [&]() {
		const size_t at = open.back();
		open.pop_back();
		const u32 length = u32(file.size() - at + 2);
		for (int i = 0; i < 4; ++i)
			file[at + i] = char((length >> (8 * i)) & 0xFF);
	};
	// 21,845 faces on the three behind corners make 65,535 vertices once each face has its own
	// three. A 10 x 10 grid of cells of side 4 spans -20..20 with 11 x 11 = 121 points and 200
	// faces.
	const u32 behind = 21845, cells = 10;
	const f32 side = 40.f / cells;
	// Five chunks are opened here. The single end after the vertices closes the innermost one, and
	// the five ends after the faces close the rest in reverse order.
	begin(0x4D4D);
	begin(0x3D3D);
	begin(0x4000);
	// The object's name is written with its terminating zero byte.
	file += std::string("grid") + '\0';
	begin(0x4100);
	begin(0x4110);
	// The file's (x, y, z) is the engine's (x, z, y): the grid stands at z = 0 facing the camera.
	u16le(3 + (cells + 1) * (cells + 1));
	// File y = -20 is engine z = -20, behind the camera at z = -10 that looks down +Z, so these
	// faces are never seen.
	const f32 behindCorners[3][3] = { { 0.f, -20.f, 0.f }, { 1.f, -20.f, 0.f }, { 0.f, -20.f, 1.f } };
	for (const auto& corner : behindCorners)
		for (f32 coordinate : corner)
			f32le(coordinate);
	// Each grid point has file x and file z from -20 to 20 in steps of 4, and file y of 0, which
	// puts the grid at engine z = 0.
	for (u32 row = 0; row <= cells; ++row)
		for (u32 column = 0; column <= cells; ++column)
		{
			f32le(-20.f + side * column);
			f32le(0.f);
			f32le(-20.f + side * row);
		}
	end();
	begin(0x4120);
	// The face count is 21,845 + 2 x 10 x 10 = 22,045.
	u16le(behind + 2 * cells * cells);
	// Every behind face is corners 0, 1, 2 followed by a zero flags word.
	for (u32 i = 0; i < behind; ++i)
	{
		u16le(0);
		u16le(1);
		u16le(2);
		u16le(0);
	}
	for (u32 row = 0; row < cells; ++row)
		for (u32 column = 0; column < cells; ++column)
		{
			// Grid points start at index 3, after the three behind corners; up is the point one
			// row higher. Row 0, column 0 gives corner 3 and up 14, so the faces are (3, 15, 14)
			// and (3, 4, 15).
			const u32 corner = 3 + row * (cells + 1) + column, up = corner + cells + 1;
			// Two faces of three corners and their edge flags.
			for (u32 v : { corner, up + 1, up, 0u, corner, corner + 1, up + 1, 0u })
				u16le(v);
		}
	end();
	end();
	end();
	end();
	end();
	// data.write stores the bytes under the test's data folder and returns the full path that
	// ryLoadObject is given.
	const std::string path = data.write("grid.3ds", file);
	ASSERT_EQ(0, ryLoadObject(path.c_str(), 1)) << lastError();
	// The first frame places the camera; only the second one is inspected.
	frame();
	const std::vector<u32> pixels = frame();
	// Counts pixels that are exactly the black backdrop. With the grid covering the view, any such
	// pixel means part of the grid drew wrongly or not at all.
	int backdrop = 0;
	for (u32 rgb : pixels)
		backdrop += rgb == 0u;
	EXPECT_EQ(backdrop, 0) << "pixels of the backdrop where the grid stands";
}

namespace
{
//! A mesh that, as the library's level maps do, answers no buffers itself and keeps them in its
//! one frame.
class CFirstFrameOnlyMesh : public scene::IAnimatedMesh
{
public:
	// The mesh holds its own reference to the frame, grabbed here and dropped in the destructor.
	// getMesh hands out that frame for any arguments, while the mesh itself answers no buffers and
	// ignores every setter, so a loader that draws it must go through its first frame.
	explicit CFirstFrameOnlyMesh(scene::IMesh* frame) : Frame(frame) { Frame->grab(); }
	~CFirstFrameOnlyMesh() override { Frame->drop(); }
	u32 getFrameCount() const override { return 1; }
	f32 getAnimationSpeed() const override { return 0.f; }
	void setAnimationSpeed(f32) override {}
	scene::IMesh* getMesh(s32, s32, s32, s32) override { return Frame; }
	u32 getMeshBufferCount() const override { return 0; }
	scene::IMeshBuffer* getMeshBuffer(u32) const override { return nullptr; }
	scene::IMeshBuffer* getMeshBuffer(const video::SMaterial&) const override { return nullptr; }
	const core::aabbox3d<f32>& getBoundingBox() const override { return Frame->getBoundingBox(); }
	void setBoundingBox(const core::aabbox3df&) override {}
	void setMaterialFlag(video::E_MATERIAL_FLAG, bool) override {}
	void setHardwareMappingHint(scene::E_HARDWARE_MAPPING, scene::E_BUFFER_TYPE) override {}
	void setDirty(scene::E_BUFFER_TYPE) override {}

private:
	// The single frame, owned by one reference taken in the constructor.
	scene::IMesh* Frame;
};
} // namespace

TEST_F(FlatApiGpuTest, ObjectWhoseBuffersAreItsFirstFramesDraws)
{
	// A red lightmapped quad of two texture coordinates across the view, in a mesh that keeps
	// its buffers in its first frame only; the mesh cache hands it out under the file's name.
	scene::SMeshBufferLightMap* buffer = new scene::SMeshBufferLightMap();
	const video::SColor red(255, 255, 0, 0);
	// The quad spans -20..20 in x and y at z = 0, with its normal toward the camera, so it fills
	// the view like the grid above.
	const f32 corners[4][2] = { { -20, -20 }, { -20, 20 }, { 20, 20 }, { 20, -20 } };
	for (const auto& corner : corners)
		buffer->Vertices.push_back(video::S3DVertex2TCoords(core::vector3df(corner[0], corner[1], 0.f),
			core::vector3df(0, 0, -1), red, core::vector2df(0, 0), core::vector2df(0, 0)));
	// Two triangles, (0, 1, 2) and (0, 2, 3), cover the four corners.
	for (u16 index : { 0, 1, 2, 0, 2, 3 })
		buffer->Indices.push_back(index);
	// A two-coordinate lightmap material, with lighting off, over red vertex colours.
	buffer->Material.MaterialType = video::EMT_LIGHTMAP_M4;
	buffer->Material.Lighting = false;
	buffer->recalculateBoundingBox();
	scene::SMesh* firstFrame = new scene::SMesh();
	firstFrame->addMeshBuffer(buffer);
	firstFrame->recalculateBoundingBox();
	// Each level of this chain takes its own reference: the cache takes one to level, level to
	// firstFrame, and firstFrame to buffer. The drops that follow release only the test's own
	// references.
	CFirstFrameOnlyMesh* level = new CFirstFrameOnlyMesh(firstFrame);
	// ryLoadObject is given this same path below and finds the mesh already in the cache under it.
	const std::string path = data.str() + "/level.bsp";
	ryGetEngineContext()->sceneManager->getMeshCache()->addMesh(path.c_str(), level);
	level->drop();
	firstFrame->drop();
	buffer->drop();

	ASSERT_EQ(0, ryLoadObject(path.c_str(), 1)) << lastError();
	frame();
	const std::vector<u32> pixels = frame();
	// The centre and (8, 56), near the bottom-left corner, are both red only if the whole quad
	// drew.
	EXPECT_TRUE(reddish(at(pixels, 32, 32))) << std::hex << at(pixels, 32, 32);
	EXPECT_TRUE(reddish(at(pixels, 8, 56))) << std::hex << at(pixels, 8, 56);
}

TEST_F(FlatApiGpuTest, SceneRenderedIntoAnImageAndPastedInItsRectangle)
{
	ASSERT_EQ(0, ryLoadObject(cube.c_str(), 1)) << lastError();
	// Image 7 is a 32 x 32 render target named after its ID, as the name check below expects.
	ASSERT_EQ(0, ryMakeImage(32, 32, 7)) << lastError();
	video::ITexture* texture = ryGetImage(7);
	ASSERT_NE(nullptr, texture);
	EXPECT_EQ(core::stringc("ryRtImage7"), core::stringc(texture->getName().getPath()));
	EXPECT_TRUE(texture->isRenderTarget());
	EXPECT_EQ(32, ryImageWidth(7));
	frame();

	// The cube drawn small into the image; the image pasted at the top left, stretched.
	ryPositionObject(1, 0.f, 0.f, 0.f);
	// The cube is rendered into image 7 while it sits at the origin. Moving it right after to z =
	// 1000 keeps it out of the display's own view, so red on screen can only come from the pasted
	// image.
	ryRenderToImage(7, 0);
	ryPositionObject(1, 0.f, 0.f, 1000.f); // out of the display's own view
	// The image goes into the rectangle (0, 0)-(32, 32), the top-left quarter of the screen.
	ryPasteImageStretch(7, 0, 0, 32, 32, 0);
	const std::vector<u32> pixels = frame();
	EXPECT_TRUE(reddish(at(pixels, 16, 16))) << std::hex << at(pixels, 16, 16);
	EXPECT_EQ(0u, at(pixels, 48, 48)) << "outside the pasted rectangle";
	// (1, 1) is inside the pasted rectangle, but at a corner of the image where only the image's
	// own black backdrop was rendered.
	EXPECT_EQ(0u, at(pixels, 1, 1)) << "the image's own backdrop";

	// A loaded image is no render target.
	const std::string png = data.str() + "/shot.png";
	// A screenshot saved and loaded back gives an image that is an ordinary texture, so rendering
	// into it is refused with code 1.
	ASSERT_EQ(0, ryScreenShot(png.c_str())) << lastError();
	ASSERT_EQ(0, ryLoadImage(png.c_str(), 8)) << lastError();
	int code = 0;
	ryRenderToImage(8, 0);
	EXPECT_EQ("Image ID 8 is not renderable", lastError(&code));
	EXPECT_EQ(1, code);
	syncFrame();
}

TEST_F(FlatApiGpuTest, FadeOutCoversTheFrameUntilStopped)
{
	ASSERT_EQ(0, ryLoadObject(cube.c_str(), 1)) << lastError();
	// The colour is ARGB: opaque green. The screen reads 0x00FF00 once the fade has covered it.
	ryFadeOut(1, 0xFF00FF00);
	// The sleeps between frames let the fade run its course before the second frame is inspected.
	rySleep(20);
	std::vector<u32> pixels = frame();
	rySleep(20);
	pixels = frame();
	EXPECT_EQ(0x00FF00u, at(pixels, 32, 32)) << std::hex << at(pixels, 32, 32);
	// The check is made at the centre and at the bottom-left corner, so the fade covers the whole
	// frame and not just the middle.
	EXPECT_EQ(0x00FF00u, at(pixels, 0, 63));
	// Once the fade stops, the cube under it shows again.
	ryStopFade();
	pixels = frame();
	EXPECT_TRUE(reddish(at(pixels, 32, 32))) << std::hex << at(pixels, 32, 32);
}

TEST_F(FlatApiGpuTest, BadInputsLeaveTheirTextAndCodeAndChangeNothingElse)
{
	int code = 0;
	ASSERT_EQ(0, ryLoadObject(cube.c_str(), 5)) << lastError();
	scene::ISceneNode* first = ryGetObjectNode(5);
	// A second load under a taken ID answers -1 with code 2 and leaves the first node in place.
	EXPECT_EQ(-1, ryLoadObject(cube.c_str(), 5));
	EXPECT_EQ("invalid Object ID 5 : id 5 already exist", lastError(&code));
	EXPECT_EQ(2, code);
	EXPECT_EQ(first, ryGetObjectNode(5));

	// -1, 1000 and a free ID after that refusal: never the refusal's text again.
	const struct
	{
		int id;
		const char* text;
	} ids[] = {
		{ -1, "Object ID -1 does not exist. invalid negative ID -1" },
		{ 1000, "Object ID 1000 does not exist. invalid ID 1000 greater or equals than 1000" },
		{ 6, "Object ID 6 does not exist. " },
	};
	for (const auto& c : ids)
	{
		// Hiding an ID with no entry leaves code 1 and changes no object.
		ryHideObject(c.id);
		EXPECT_EQ(c.text, lastError(&code));
		EXPECT_EQ(1, code);
	}
	// Object 5 is still visible after all three refusals.
	EXPECT_TRUE(first->isVisible());

	const std::string missing = data.str() + "/missing.x";
	EXPECT_EQ(-1, ryLoadObject(missing.c_str(), 6));
	EXPECT_EQ("Failed to load mesh '" + missing + "'", lastError(&code));
	EXPECT_EQ(1, code);
	EXPECT_FALSE(ryObjectExist(6));
	// The path is over 3000 characters long. Only the start of the stored text is compared, since
	// the text is cut at 1023 characters.
	const std::string tooLong = "/" + std::string(3000, 'a') + ".x";
	EXPECT_EQ(-1, ryLoadObject(tooLong.c_str(), 6));
	// The pending text keeps its first 1023 characters.
	EXPECT_EQ(0u, lastError(&code).find("Failed to load mesh '/aaaa"));
	EXPECT_FALSE(ryObjectExist(6));

	// The cube is a static mesh, so every animation query on it is refused.
	EXPECT_EQ(nullptr, ryGetObjectAnimatedMesh(5));
	EXPECT_EQ("Object ID 5 is not an animated mesh", lastError(&code));
	EXPECT_EQ(0, ryObjectAnimationCount(5));
	// ID 6 was never loaded, so making a vertex texture for it answers -1.
	EXPECT_EQ(-1, ryMakeObjectVertexTexture(6, "vt", 0));
	EXPECT_EQ(0.f, ryGetObjectFrameTime(5, 0));
	EXPECT_EQ("Object ID 5 frame time not supported. ", lastError(&code));
	EXPECT_EQ(1, code);

	// The first argument is the new ID and the second the source. A missing source gives code 2
	// and makes no entry; a clone from 5 gets a node of its own.
	EXPECT_EQ(-1, ryCloneObject(9, 77));
	EXPECT_EQ("Object ID 77 does not exist", lastError(&code));
	EXPECT_EQ(2, code);
	EXPECT_FALSE(ryObjectExist(9));
	ASSERT_EQ(0, ryCloneObject(9, 5)) << lastError();
	EXPECT_NE(first, ryGetObjectNode(9));

	EXPECT_EQ(-1, ryLoadImage((data.str() + "/missing.png").c_str(), 3));
	EXPECT_EQ("Failed to load image '" + data.str() + "/missing.png'", lastError(&code));
	EXPECT_EQ(1, code);
	EXPECT_EQ(0, ryImageExist(3));
	ASSERT_EQ(0, ryMakeImage(256, 128, 7));
	// A second make under ID 7 is refused with code 3 and keeps the first image's size of 256 x
	// 128.
	EXPECT_EQ(-1, ryMakeImage(16, 16, 7));
	EXPECT_EQ("invalid Image ID 7 : id 7 already exist", lastError(&code));
	EXPECT_EQ(3, code);
	EXPECT_EQ(256, ryImageWidth(7));
	EXPECT_EQ(128, ryImageHeight(7));

	EXPECT_EQ(-1, ryLoadEffect((data.str() + "/missing.fx").c_str(), 2));
	// Only the start of the text is fixed; the compiler's message follows after " : ".
	EXPECT_EQ(0u, lastError(&code).find("Failed to load effect '" + data.str() + "/missing.fx' : "));
	EXPECT_EQ(1, code);
	EXPECT_FALSE(ryEffectExist(2));

	rySetObjectUseCubeMap(5, 4);
	EXPECT_EQ("CubeMap ID 4 does not exist. ", lastError(&code));
	EXPECT_EQ(2, code);

	ryPasteImage(3, 0, 0, 0);
	EXPECT_EQ("Image ID 3 does not exist. ", lastError(&code));
	EXPECT_EQ(1, code);
	// The same missing-ID text comes with a different code per call: 6 here and 5 for the box with
	// an effect.
	ryPasteImageWithEffect(7, 0, 0, 8, 8, 12);
	EXPECT_EQ("Effect ID 12 does not exist. ", lastError(&code));
	EXPECT_EQ(6, code);
	ryBoxWithEffect(0, 0, 8, 8, 12);
	EXPECT_EQ("Effect ID 12 does not exist. ", lastError(&code));
	EXPECT_EQ(5, code);
	ryRenderToImage(3, 0);
	EXPECT_EQ("Image ID 3 does not exist. ", lastError(&code));
	ryUseAnimationFromObject(5, 40);
	EXPECT_EQ("Object ID 5 is not an animated mesh", lastError(&code));
	EXPECT_EQ(1, code);
	EXPECT_EQ(nullptr, ryObjectAnimationName(40, 0));
	EXPECT_EQ("Object ID 40 does not exist. ", lastError(&code));

	// After clearing, deleting IDs that have no entry in any family leaves no pending error.
	ryClearLastError();
	ryDeleteObject(6);
	ryDeleteImage(3);
	ryDeleteEffect(2);
	ryDeleteCameraEffect(2);
	ryDeleteCubeMap(4);
	EXPECT_EQ(nullptr, ryGetLastError(nullptr));
}

TEST_F(FlatApiGpuTest, CubeMapsBindToObjectsAndLeaveThemWhenDeleted)
{
	ASSERT_EQ(0, ryLoadObject(cube.c_str(), 1)) << lastError();
	// Cube map 3 is 32 in size.
	ASSERT_EQ(0, ryMakeCubeMap(3, 32, true, false, nullptr)) << lastError();
	IRyCubeMap* cubeMap = ryGetCubeMap(3);
	ASSERT_NE(nullptr, cubeMap);
	int code = 0;
	// A duplicate ID is refused with code 1 and the first cube map stays.
	EXPECT_EQ(-1, ryMakeCubeMap(3, 32, true, false, "again"));
	EXPECT_EQ("invalid CubeMap ID 3 : id 3 already exist", lastError(&code));
	EXPECT_EQ(1, code);
	EXPECT_EQ(cubeMap, ryGetCubeMap(3));
	// A size of 0 fails with code -1 and leaves no entry under 4.
	EXPECT_EQ(-1, ryMakeCubeMap(4, 0, true, false, nullptr));
	EXPECT_EQ("Failed to create cube map", lastError(&code));
	EXPECT_EQ(-1, code);
	EXPECT_FALSE(ryCubeMapExist(4));

	// After the use call and the render call on object 1, both of the node extension's cube map
	// slots point to cube map 3.
	rySetObjectUseCubeMap(1, 3);
	rySetObjectRenderCubeMap(1, 3);
	IRySceneNodeExt* ext = ryFindSceneNodeExt(ryGetObjectNode(1));
	ASSERT_NE(nullptr, ext);
	EXPECT_EQ(cubeMap, ext->getCubeMap());
	EXPECT_EQ(cubeMap, ext->getCubeMap2());
	EXPECT_FALSE(ryCubeMapRendered(3));
	// The cube map is rendered from (0, 0, -5); clearing it afterwards resets its rendered flag.
	ryRenderCubeMap(3, 0.f, 0.f, -5.f, 1);
	EXPECT_TRUE(ryCubeMapRendered(3)) << lastError();
	syncFrame();
	ryClearCubeMap(3);
	EXPECT_FALSE(ryCubeMapRendered(3));

	// Deleting the cube map empties both of the node's slots, so the node keeps no pointer to the
	// freed map.
	ryDeleteCubeMap(3);
	EXPECT_EQ(nullptr, ext->getCubeMap());
	EXPECT_EQ(nullptr, ext->getCubeMap2());
	EXPECT_FALSE(ryCubeMapExist(3));
}

TEST_F(FlatApiGpuTest, NodeExtensionSettingsInstancesAndVertexTextures)
{
	ASSERT_EQ(0, ryLoadObject(cube.c_str(), 1)) << lastError();
	scene::ISceneNode* node = ryGetObjectNode(1);
	IRySceneNodeExt* ext = ryFindSceneNodeExt(node);
	ASSERT_NE(nullptr, ext);
	EXPECT_NE(nullptr, ext->getMaterialSurface(0)) << "a LightWave surface per material";

	// The radius is half the box's diagonal in the node's scale: the cube of side 2 reaches
	// sqrt(3) from its centre; stretched to 4 x 2 x 2, sqrt(24) / 2. A free ID answers 0.
	EXPECT_FLOAT_EQ(std::sqrt(3.f), ryGetObjectRadius(1));
	ryScaleObject(1, 200.f, 100.f, 100.f);
	EXPECT_FLOAT_EQ(std::sqrt(24.f) / 2.f, ryGetObjectRadius(1));
	// The scale is set back to 100 % so the later steps see the plain cube.
	ryScaleObject(1, 100.f, 100.f, 100.f);
	EXPECT_EQ(0.f, ryGetObjectRadius(9));
	int freeCode = 0;
	EXPECT_EQ(0u, lastError(&freeCode).find("Object ID 9 does not exist. "));
	EXPECT_EQ(1, freeCode);

	rySetObjectSelectionMask(1, 0x24);
	EXPECT_EQ(0x24u, ext->getSelectionMask());
	rySetObjectCastShadowsOff(1);
	EXPECT_FALSE(ext->getCastShadows());
	rySetObjectCastShadowsOn(1);
	EXPECT_TRUE(ext->getCastShadows());
	rySetObjectCubeMapAABBEnabled(1, true);
	// Of the six values, the last three become the cube map box's scale.
	rySetObjectCubeMapAABB(1, 1.f, 2.f, 3.f, 4.f, 5.f, 6.f);
	EXPECT_TRUE(ext->isCubeMapAABBEnabled());
	EXPECT_EQ(core::vector3df(4.f, 5.f, 6.f), ext->getCubeMapAABBScale());
	rySetObjectCubeMapInfluence(1, 0.25f);
	EXPECT_EQ(0.25f, ext->getCubeMapInfluenceLerp());

	// An instance count above 1 turns automatic culling off; a count of 1 brings box culling back.
	rySetObjectInstanceCount(1, 5);
	EXPECT_EQ(5u, ext->getInstanceCount());
	EXPECT_EQ(scene::EAC_OFF, node->getAutomaticCulling());
	rySetObjectInstanceCount(1, 1);
	EXPECT_EQ(scene::EAC_BOX, node->getAutomaticCulling());

	int code = 0;
	// With three instances, instance data from a missing file fails with code -1. An empty name
	// answers 0 and brings box culling back.
	rySetObjectInstanceCount(1, 3);
	EXPECT_EQ(-1, ryMakeObjectInstanceData(1, (data.str() + "/none.info").c_str()));
	EXPECT_EQ("Object ID 1 failed to create instance data texture", lastError(&code));
	EXPECT_EQ(-1, code);
	EXPECT_EQ(0, ryMakeObjectInstanceData(1, ""));
	EXPECT_EQ(scene::EAC_BOX, node->getAutomaticCulling()) << "no instance data: culled by its box again";

	video::IVideoDriver* driver = ryGetEngineContext()->driver;
	// The vertex texture is made under the given name, and the driver finds it by that name.
	EXPECT_EQ(0, ryMakeObjectVertexTexture(1, "cubeVertices", 0)) << lastError();
	video::ITexture* texture = driver->findTexture("cubeVertices");
	ASSERT_NE(nullptr, texture);
	// Bit 0: a texture of that name is kept as it is.
	EXPECT_EQ(0, ryMakeObjectVertexTexture(1, "cubeVertices", 1));
	EXPECT_EQ(texture, driver->findTexture("cubeVertices"));

	// A node of a kind without a mesh, put in the registry as a loader would.
	scene::ISceneNode* empty = ryGetEngineContext()->sceneManager->addEmptySceneNode();
	empty->grab();
	SRyObjectEntry* entry = new SRyObjectEntry{ empty };
	// The entry goes into the object table directly under ID 8, so the ry calls below see a node
	// without a mesh.
	ASSERT_EQ(0, ryIdTableAdd(ryGetEngineContext()->objects, 8, entry));
	EXPECT_EQ(-1, ryMakeObjectVertexTexture(8, "none", 0));
	EXPECT_EQ("Object ID 8 unsupported mesh type", lastError(&code));
	EXPECT_EQ(-1, code);
	// The radius of a node of an unsupported kind is 0 and comes with its own text.
	EXPECT_EQ(0.f, ryGetObjectRadius(8));
	EXPECT_EQ("Object ID 8 is not of supported type", lastError(&code));
	// Even without a mesh, the node counts as one frame.
	EXPECT_EQ(1, ryTotalObjectFrames(8));
	ryDeleteObject(8);
	EXPECT_FALSE(ryObjectExist(8));
}

TEST_F(FlatApiGpuTest, CollisionWorldCameraModesAndJoystick)
{
	ASSERT_EQ(0, ryLoadObject(cube.c_str(), 1)) << lastError();
	scene::ICameraSceneNode* camera = ryGetEngineContext()->camera;
	// The camera's meta selector is made on the first call; the second call answers the same
	// pointer.
	scene::IMetaTriangleSelector* meta = ryGetCameraMetaSelector();
	ASSERT_NE(nullptr, meta);
	EXPECT_EQ(meta, ryGetCameraMetaSelector()) << "made once";
	// Collision on gives the node a triangle selector and adds the cube's 12 triangles (6 faces x
	// 2) to the camera's meta selector.
	rySetObjectCollisionOn(1);
	scene::ITriangleSelector* selector = ryGetObjectNode(1)->getTriangleSelector();
	ASSERT_NE(nullptr, selector);
	EXPECT_EQ(12, meta->getTriangleCount());
	ryAutomaticCameraCollisionOn(1.f, 9.8f, 0.5f);
	// Only one collision-response animator remains, with the radius of the later call, 2, on every
	// axis.
	ryAutomaticCameraCollisionOn(2.f, 9.8f, 0.5f);
	int responses = 0;
	for (scene::ISceneNodeAnimator* animator : camera->getAnimators())
		if (animator->getType() == scene::ESNAT_COLLISION_RESPONSE)
		{
			++responses;
			EXPECT_EQ(core::vector3df(2.f, 2.f, 2.f),
				static_cast<scene::ISceneNodeAnimatorCollisionResponse*>(animator)->getEllipsoidRadius());
		}
	EXPECT_EQ(1, responses) << "the second replaces the first";
	// Removing the object's collision takes its triangles out of the meta selector, while the node
	// still holds its selector.
	ryRemoveObjectCollision(1);
	EXPECT_EQ(0, meta->getTriangleCount());
	EXPECT_EQ(selector, ryGetObjectNode(1)->getTriangleSelector()) << "the node keeps its selector";
	// Turning automatic collision off leaves the camera with no collision-response animator.
	ryAutomaticCameraCollisionOff();
	for (scene::ISceneNodeAnimator* animator : camera->getAnimators())
		EXPECT_NE(scene::ESNAT_COLLISION_RESPONSE, animator->getType());
	ryDeleteObject(1);

	CRySceneNodeAnimatorCamera* animator = ryGetEngineContext()->cameraAnimator;
	const struct
	{
		int mode;
		u32 expected;
	} modes[] = { { 1, 3 }, { 2, 4 }, { 0, 2 }, { 7, 2 } };
	for (const auto& m : modes)
	{
		rySetCameraMode(m.mode);
		EXPECT_EQ(m.expected, animator->getMode()) << m.mode;
	}
	rySetCameraMoveSpeed(0.75f);
	EXPECT_EQ(0.75f, animator->getMoveSpeed());
	rySetCameraJumpSpeed(3.f);
	EXPECT_EQ(3.f, animator->getJumpSpeed());

	// The test machine has no joystick: the device says so and the queries stay 0.
	EXPECT_FALSE(ryEnableJoystick());
	EXPECT_FALSE(ryJoystickIsPresent());
	ryDisableJoystick();
}

TEST_F(FlatApiGpuTest, NamedAnimationsAndAnimationsTakenFromAnotherObject)
{
	PskWriter model;
	// A single triangle of three points, with one wedge per point and one root bone.
	model.Points = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } };
	for (uint16_t i = 0; i < 3; ++i)
		model.Wedges.push_back({ i, 0, 0, 0 });
	model.Faces.push_back({ { 0, 1, 2 }, 0 });
	model.Bones.push_back({ "root", 0, { 0, 0, 0, 1 }, { 0, 0, 0 } });
	PsaWriter moves;
	moves.Bones = model.Bones;
	// walk starts at key 0 and holds 3 keys at speed 25; run starts at key 3 and holds 2 keys at
	// speed 30. Five keys are written, with the bone's y equal to the key's number.
	moves.Anims = { { "walk", 25.f, 0, 3 }, { "run", 30.f, 3, 2 } };
	for (int f = 0; f < 5; ++f)
		moves.Keys.push_back({ { 0, float(f), 0 }, { 0, 0, 0, 1 } });
	const std::vector<uint8_t> modelBytes = model.bytes(), movesBytes = moves.bytes();
	std::ofstream(data.path / "MODEL.PSK", std::ios::binary)
		.write(reinterpret_cast<const char*>(modelBytes.data()), std::streamsize(modelBytes.size()));
	std::ofstream(data.path / "moves.psa", std::ios::binary)
		.write(reinterpret_cast<const char*>(movesBytes.data()), std::streamsize(movesBytes.size()));

	ASSERT_EQ(0, ryLoadObject((data.str() + "/MODEL.PSK").c_str(), 1)) << lastError();
	ASSERT_EQ(0, ryLoadObject((data.str() + "/moves.psa").c_str(), 2)) << lastError();
	ASSERT_EQ(0, ryLoadObject(cube.c_str(), 4)) << lastError();
	// The animation file loads as an animated mesh node of its own under ID 2.
	ASSERT_EQ(scene::ESNT_ANIMATED_MESH, ryGetObjectNode(2)->getType());

	EXPECT_EQ(2, ryObjectAnimationCount(2));
	EXPECT_STREQ("run", ryObjectAnimationName(2, 1));
	EXPECT_EQ(3, ryObjectAnimationBegin(2, 1));
	// run's end reads 5, its start 3 plus its 2 keys.
	EXPECT_EQ(5, ryObjectAnimationEnd(2, 1));
	EXPECT_EQ(30.f, ryObjectAnimationSpeed(2, 1));
	int code = 0;
	// Index 2 is one past the two animations, and -1 is negative. Both answer null, an end of 0,
	// and code 1.
	for (int index : { 2, -1 })
	{
		ryClearLastError();
		EXPECT_EQ(nullptr, ryObjectAnimationName(2, index));
		EXPECT_EQ("Object ID 2 has no animation " + std::to_string(index), lastError(&code));
		EXPECT_EQ(1, code);
		EXPECT_EQ(0, ryObjectAnimationEnd(2, index));
	}
	EXPECT_EQ(0, ryObjectAnimationCount(4));
	EXPECT_EQ("Object ID 4 is not an animated mesh", lastError(&code));

	ryClearLastError();
	ryUseAnimationFromObject(1, 2);
	EXPECT_EQ(nullptr, ryGetLastError(nullptr)) << lastError();
	scene::IAnimatedMeshSceneNode* node = static_cast<scene::IAnimatedMeshSceneNode*>(ryGetObjectNode(1));
	// The model now plays from frame 0 over the source's 5 frames, and its end frame is the
	// source's last, 4.
	EXPECT_EQ(0, node->getStartFrame());
	// The loop asked for runs to the source's frame count; the library keeps it at the last frame.
	EXPECT_EQ(5, ryTotalObjectFrames(1)) << "the model now plays the source's frames";
	EXPECT_EQ(ryTotalObjectFrames(2) - 1, node->getEndFrame());
	rySetObjectFrame(1, 2.f);
	EXPECT_EQ(2.f, node->getFrameNr());

	// A missing source and a static source are both refused with code 2.
	ryUseAnimationFromObject(1, 3);
	EXPECT_EQ("Object ID 3 does not exist. ", lastError(&code));
	EXPECT_EQ(2, code);
	ryUseAnimationFromObject(1, 4);
	EXPECT_EQ("Object ID 4 is not an animated mesh", lastError(&code));
	EXPECT_EQ(2, code);
}

TEST_F(FlatApiGpuTest, PointCacheMorphAndPointCloudObjects)
{
	// Three key frames of the cube's 8 points, the last moved up by 1.
	RmddEncoder cache(8, 1.f);
	RmddPositions rest;
	const float corners[8][3] = { { -1, -1, -1 }, { 1, -1, -1 }, { 1, 1, -1 }, { -1, 1, -1 }, { -1, -1, 1 },
		{ 1, -1, 1 }, { 1, 1, 1 }, { -1, 1, 1 } };
	// rest holds one list per axis, x then y then z, with the 8 corners in order.
	for (int c = 0; c < 3; ++c)
		for (int p = 0; p < 8; ++p)
			rest[size_t(c)].push_back(corners[p][c]);
	ASSERT_TRUE(cache.addKeyFrame(0.f, rest));
	ASSERT_TRUE(cache.addKeyFrame(0.5f, rest));
	RmddPositions up = rest;
	for (float& y : up[1])
		y += 1.f;
	// Three keys at times 0, 0.5 and 1; the last has every y raised by 1.
	ASSERT_TRUE(cache.addKeyFrame(1.f, up));
	const std::string cacheFile = data.str() + "/cube.rmdd";
	ASSERT_TRUE(cache.writeFile(cacheFile)) << cache.getError();
	// The point lookup beside the mesh: X vertex i follows point i.
	RyBeWriter lookup;
	lookup.tag("FORM");
	lookup.u32(0);
	lookup.tag("RPNT");
	lookup.u32(8);
	for (uint32_t i = 0; i < 8; ++i)
		lookup.u32(i);
	std::ofstream(data.path / "cube.rpnts", std::ios::binary)
		.write(reinterpret_cast<const char*>(lookup.Bytes.data()), std::streamsize(lookup.Bytes.size()));

	int code = 0;
	ASSERT_EQ(0, ryLoadObjectMDD(cube.c_str(), 6, cacheFile.c_str())) << lastError();
	EXPECT_EQ(RY_ESNT_MDD_MESH, ryGetObjectNode(6)->getType());
	// Each key frame counts as one frame, and frame 1's time is 0.5, the key's time.
	EXPECT_EQ(3, ryTotalObjectFrames(6));
	EXPECT_EQ(0.5f, ryGetObjectFrameTime(6, 1));
	rySetObjectMDDLooping(6, true);
	rySetObjectFrame(6, 2.f);
	// A missing cache file refuses the load with code 1 and makes no entry under 7.
	EXPECT_EQ(-1, ryLoadObjectMDD(cube.c_str(), 7, (data.str() + "/none.rmdd").c_str()));
	EXPECT_EQ("Failed to load mesh '" + cube + "' as MDD", lastError(&code));
	EXPECT_EQ(1, code);
	EXPECT_FALSE(ryObjectExist(7));

	// A mesh with a morph map beside it.
	std::filesystem::copy_file(data.path / "cube.x", data.path / "ball.x");
	RMorphWriter morphs;
	morphs.Morphs.push_back({ "lift", { 2 }, { 0, 0, 2 }, { 0, 0, 0 } });
	const std::vector<uint8_t> morphBytes = morphs.bytes();
	std::ofstream(data.path / "ball.rmorph", std::ios::binary)
		.write(reinterpret_cast<const char*>(morphBytes.data()), std::streamsize(morphBytes.size()));
	ASSERT_EQ(0, ryLoadObject((data.str() + "/ball.x").c_str(), 8)) << lastError();
	EXPECT_EQ(RY_ESNT_MORPH_MESH, ryGetObjectNode(8)->getType());
	EXPECT_EQ(1, ryGetObjectMorphCount(8));
	// This sets morph number 1 at full weight.
	const s32 numbers[1] = { 1 };
	const f32 weights[1] = { 1.f };
	ryClearLastError();
	rySetObjectMorph(8, 1, numbers, weights);
	rySetObjectMorph(6, 1, numbers, weights); // not a morph mesh: nothing
	EXPECT_EQ(0, ryGetObjectMorphCount(6));
	EXPECT_EQ(nullptr, ryGetLastError(nullptr)) << lastError();
	frame();

	// The cloud's points are counted over all of its buffers, which should total the 50 asked for.
	ASSERT_EQ(0, ryLoadObjectPointCloud(cube.c_str(), 9, 50, 1)) << lastError();
	scene::IMesh* cloud = ryGetNodeMesh(ryGetObjectNode(9));
	ASSERT_NE(nullptr, cloud);
	u32 points = 0;
	for (u32 i = 0; i < cloud->getMeshBufferCount(); ++i)
		points += cloud->getMeshBuffer(i)->getVertexCount();
	EXPECT_EQ(50u, points);
	EXPECT_EQ(-1, ryLoadObjectPointCloud((data.str() + "/none.x").c_str(), 10, 50, 0));
	EXPECT_EQ("Failed to load mesh '" + data.str() + "/none.x' as point cloud", lastError(&code));
}

TEST_F(FlatApiGpuTest, MorphedObjectLoadedAgainDrawsAsTheFirstTime)
{
	// A morph series over the red cube: its second mesh lifts the top four corners by 2.
	std::string lifted = RedCubeX;
	// Each pair is a piece of the red cube's text and its replacement with y = 3 in place of 1.
	// The replacement is asserted so that a change to RedCubeX shows at once.
	const std::pair<std::string, std::string> tops[] = {
		{ " -1.0;-1.0;-1.0;, 1.0;-1.0;-1.0;, 1.0;1.0;-1.0;, -1.0;1.0;-1.0;,", " -1.0;-1.0;-1.0;, 1.0;-1.0;-1.0;, 1.0;3.0;-1.0;, -1.0;3.0;-1.0;," },
		{ " -1.0;-1.0;1.0;, 1.0;-1.0;1.0;, 1.0;1.0;1.0;, -1.0;1.0;1.0;;", " -1.0;-1.0;1.0;, 1.0;-1.0;1.0;, 1.0;3.0;1.0;, -1.0;3.0;1.0;;" }
	};
	for (const auto& top : tops)
	{
		const size_t pos = lifted.find(top.first);
		ASSERT_NE(std::string::npos, pos);
		lifted.replace(pos, top.first.size(), top.second);
	}
	// blob.x sits beside blob.morph1.x, the plain cube, and blob.morph2.x, the lifted one. The
	// type check below shows that this makes the load a morph mesh.
	const std::string blob = data.write("blob.x", RedCubeX);
	data.write("blob.morph1.x", RedCubeX);
	data.write("blob.morph2.x", lifted);
	const s32 numbers[1] = { 1 };
	const f32 half[1] = { 0.5f };

	ASSERT_EQ(0, ryLoadObject(blob.c_str(), 3)) << lastError();
	// The reference picture is taken before any morph weight is set.
	const std::vector<u32> rest = frame();
	std::vector<std::vector<u32>> pictures;
	// The first pass uses the load made above; each later pass loads again under ID 3 after the
	// delete at the end of the pass before.
	for (int load = 0; load < 3; ++load)
	{
		if (load)
			ASSERT_EQ(0, ryLoadObject(blob.c_str(), 3)) << lastError();
		ASSERT_EQ(RY_ESNT_MORPH_MESH, ryGetObjectNode(3)->getType());
		// Morph 1 at weight 0.5, so the result lies between the cube and its lifted version.
		rySetObjectMorph(3, 1, numbers, half);
		frame();
		pictures.push_back(frame());
		ryDeleteObject(3);
	}
	size_t raised = 0;
	// raised counts pixels that are red with the morph but not without it. More than 20 means the
	// morph changed the picture.
	for (size_t i = 0; i < rest.size() && i < pictures[0].size(); ++i)
		raised += reddish(pictures[0][i]) && !reddish(rest[i]);
	EXPECT_GT(raised, 20u) << "the morph shows";
	// Every later load must give a picture identical to the first, pixel for pixel.
	for (size_t load = 1; load < pictures.size(); ++load)
	{
		ASSERT_EQ(pictures[0].size(), pictures[load].size());
		size_t differing = 0;
		for (size_t i = 0; i < pictures[0].size(); ++i)
			differing += pictures[0][i] != pictures[load][i];
		EXPECT_EQ(0u, differing) << "load " << load;
	}
}

TEST_F(FlatApiGpuTest, TextFontIsForgottenWithTheEngine)
{
	EXPECT_EQ(-1, rySetTextFont("no-such-font.xml"));
	int code = 0;
	// A font file that cannot be loaded gives code 1, and the engine's font stays in use for
	// measuring.
	EXPECT_EQ("The font 'no-such-font.xml' cannot be loaded", lastError(&code));
	EXPECT_EQ(1, code);
	EXPECT_GT(ryTextWidth("%s", "Ryno"), 0) << "the engine's font measures";
	EXPECT_GT(ryTextHeight("%s", "Ryno"), 0);
	ryText(2, 2, "%s", "text");
}
} // namespace

namespace
{
// A full-screen effect with a constant of each kind and a named texture; Shade is its compile
// switch.
const char* const ParamsEffect = R"(//[RYNO_BEGIN]
// title Params
// float4 Tint : 0,0,0,1 : pixel
// float Gain : 1 : pixel
// int Count : 0 : pixel
// texture Image : : clamp linear
//[RYNO_END]

#include "RyUtilityQuad.fxh"

float4 Tint;
float Gain;
int Count;
Texture2D g_image : register(t0);
SamplerState g_imageSampler : register(s0);

float4 ps_main(SRyQuadOut input) : SV_Target
{
#ifdef SHADE
	return Tint * Gain * SHADE + float(Count) * g_image.Sample(g_imageSampler, input.TexCoord);
#else
	return Tint * Gain + float(Count) * g_image.Sample(g_imageSampler, input.TexCoord);
#endif
}
)";

//! Log texts the engine library's logger hands on while it is chained in.
class LogTexts : public IEventReceiver
{
public:
	// The constructor installs this receiver as the engine receiver's chained one, saving the one
	// that was there; the destructor puts the saved one back. Log texts are therefore caught only
	// for the object's lifetime.
	LogTexts() : saved(ryGetEventReceiver()->chained) { ryGetEventReceiver()->chained = this; }
	~LogTexts() override { ryGetEventReceiver()->chained = saved; }
	bool OnEvent(const SEvent& event) override
	{
		// Each log event is kept as its level number, a space, then its text.
		if (event.EventType == EET_LOG_TEXT_EVENT)
			texts.push_back(std::to_string(int(event.LogEvent.Level)) + " " + event.LogEvent.Text);
		// Every event is reported as handled, including those that are not log events.
		return true;
	}
	bool any(const std::string& part) const
	{
		for (const std::string& t : texts)
			if (t.find(part) != std::string::npos)
				return true;
		return false;
	}
	// The chained receiver that was installed before this one; the destructor restores it.
	IEventReceiver* saved;
	std::vector<std::string> texts;
};

class EffectApiGpuTest : public FlatApiGpuTest
{
protected:
	// The effect and its include file are placed together in data/fx, so the #include in the
	// effect resolves beside the effect.
	void SetUp() override
	{
		FlatApiGpuTest::SetUp();
		if (HasFatalFailure())
			return;
		std::filesystem::create_directory(data.path / "fx");
		std::ofstream(data.path / "fx" / "params.hlsl") << ParamsEffect;
		std::filesystem::copy_file(RYNO_ASSETS "/shaders/RyUtilityQuad.fxh", data.path / "fx" / "RyUtilityQuad.fxh");
		effectFile = data.str() + "/fx/params.hlsl";
	}
	std::string effectFile;
};

TEST_F(EffectApiGpuTest, ConstantsAndTexturesByNameWithTheirFailures)
{
	int code = 0;
	ASSERT_EQ(0, ryLoadEffect(effectFile.c_str(), 1)) << lastError();
	EXPECT_TRUE(ryEffectExist(1));
	IRyEffect* first = ryGetEffect(1);
	// A second load under ID 1 is refused with code 2 and keeps the first effect.
	EXPECT_EQ(-1, ryLoadEffect(effectFile.c_str(), 1));
	EXPECT_EQ("invalid effect ID 1 : id 1 already exist", lastError(&code));
	EXPECT_EQ(2, code);
	EXPECT_EQ(first, ryGetEffect(1));

	ryClearLastError();
	const f32 tint[4] = { 1.f, 0.5f, 0.25f, 1.f };
	// All three constants exist in the effect, so none of these calls leaves an error.
	rySetEffectConstantFloatN(1, "Tint", tint, 4);
	rySetEffectConstantFloat(1, "Gain", 2.f);
	rySetEffectConstantInteger(1, "Count", 3);
	EXPECT_EQ(nullptr, ryGetLastError(nullptr)) << lastError();

	// Names missing from the effect are refused as unknown constants with code 2, for any value
	// kind.
	rySetEffectConstantFloatN(1, "Missing", tint, 4);
	EXPECT_EQ("Unknown constant 'Missing'", lastError(&code));
	EXPECT_EQ(2, code);
	rySetEffectConstantBoolean(1, "Nothing", true);
	EXPECT_EQ("Unknown constant 'Nothing'", lastError(&code));

	rySetEffectTexture(1, "Nope", "any.png");
	EXPECT_EQ("Unknown texture 'Nope'", lastError(&code));
	EXPECT_EQ(2, code);
	const std::string missing = data.str() + "/missing.png";
	rySetEffectTexture(1, "Image", missing.c_str());
	// A known texture name whose file is missing gives code 3; the text ends with a space.
	EXPECT_EQ("failed to load texture '" + missing + "' ", lastError(&code));
	EXPECT_EQ(3, code);
	rySetEffectTextureImage(1, "Image", 55);
	EXPECT_EQ("Image 55 does not exist", lastError(&code));
	EXPECT_EQ(3, code);

	// Once image 4 exists, binding it to Image succeeds without an error.
	ASSERT_EQ(0, ryMakeImage(8, 8, 4));
	ryClearLastError();
	rySetEffectTextureImage(1, "Image", 4);
	EXPECT_EQ(nullptr, ryGetLastError(nullptr)) << lastError();

	// An effect ID with no entry gives code 1.
	rySetEffectConstantFloat(7, "Gain", 1.f);
	EXPECT_EQ("Effect ID 7 does not exist. ", lastError(&code));
	EXPECT_EQ(1, code);
	ryDeleteEffect(1);
	EXPECT_FALSE(ryEffectExist(1));
}

TEST_F(EffectApiGpuTest, CompilerErrorsReachTheLogWhileItIsOffAndItIsOffAgainAfterwards)
{
	std::ofstream(data.path / "fx" / "broken.hlsl") << "//[RYNO_BEGIN]\n// title Broken\n//[RYNO_END]\n"
													   "float4 ps_main() : SV_Target { return undefinedThing; }\n";
	ILogger* logger = ryGetEngineContext()->device->getLogger();
	// The logger is set to no output for this test. The check below shows that compiler errors
	// still reach the chained receiver.
	logger->setLogLevel(ELL_NONE);
	int code = 0;
	{
		// The log catcher is scoped, so the previous receiver is back before the checks after the
		// block.
		LogTexts log;
		EXPECT_EQ(-1, ryLoadEffect((data.str() + "/fx/broken.hlsl").c_str(), 2));
		EXPECT_TRUE(log.any("undefinedThing")) << (log.texts.empty() ? "nothing logged" : log.texts.back());
	}
	EXPECT_EQ(ELL_NONE, logger->getLogLevel());
	EXPECT_EQ(0u, lastError(&code).find("Failed to load effect '" + data.str() + "/fx/broken.hlsl' : "));
	EXPECT_EQ(1, code);
	EXPECT_FALSE(ryEffectExist(2));
	// The error level is restored for the tests that follow.
	logger->setLogLevel(ELL_ERROR);
}

TEST_F(EffectApiGpuTest, ParameterBlocksApplyValuesAndReportWhatTheEffectLacks)
{
	// Zero-initialised, so Tint, whose value is never set, goes in with zeros.
	SRyEffectParamBlock block = {};
	const std::string file = effectFile;
	block.filename = file.c_str();
	// SHADE=0.5 defines the effect's compile switch. UNUSED is a second flag, and the check below
	// shows the array is left unchanged.
	const char flags[] = "SHADE=0.5 UNUSED";
	block.cflags = flags;
	block.count = 4;
	block.params[0].name = "Tint";
	block.params[0].kind = RY_PARAM_FLOAT3;
	block.params[1].name = "Gain";
	block.params[1].kind = RY_PARAM_FLOAT;
	block.params[1].value = 0.5f;
	block.params[2].name = "Count";
	block.params[2].kind = RY_PARAM_WORD;
	block.params[2].word = 2;
	block.params[3].name = "Missing";
	block.params[3].kind = RY_PARAM_FLOAT;

	int code = 0;
	ASSERT_TRUE(ryGetEffectParamErrorReports());
	// The effect is still made and the call answers 0. The failed parameter only leaves code 2
	// with the shader's file in the text.
	EXPECT_EQ(0, ryApplyEffectParameters(3, &block)) << "a failed value still answers 0";
	EXPECT_TRUE(ryEffectExist(3));
	EXPECT_EQ("Effect ID 3: failed to set parameters of shader '" + file + "'", lastError(&code));
	EXPECT_EQ(2, code);
	EXPECT_STREQ("SHADE=0.5 UNUSED", flags) << "the block's flags are never written";

	// With reports on, naming Missing answers true and leaves code -1. With reports off, the same
	// block answers false and leaves no text.
	EXPECT_TRUE(ryApplyEffectParamValues(ryGetEffect(3), &block));
	EXPECT_EQ(file + ": no effect param with name 'Missing'", lastError(&code));
	EXPECT_EQ(-1, code);
	rySetEffectParamErrorReports(false);
	ryClearLastError();
	EXPECT_FALSE(ryApplyEffectParamValues(ryGetEffect(3), &block));
	ryUpdateEffectParameters(3, &block, true);
	EXPECT_EQ(nullptr, ryGetLastError(nullptr)) << lastError();
	rySetEffectParamErrorReports(true);

	block.params[3].name = "Gain";
	// Kind 7 is an unknown type for an existing name, and it is reported by name and number.
	block.params[3].kind = 7;
	EXPECT_TRUE(ryApplyEffectParamValues(ryGetEffect(3), &block));
	EXPECT_EQ(file + ": shader param 'Gain' unknown type 7", lastError(&code));

	// A texture value whose file is missing: reported, the parameter left without a texture.
	block.count = 1;
	block.params[0].name = "Image";
	block.params[0].kind = RY_PARAM_TEXTURE;
	block.params[0].text = "missing.png";
	ryUpdateEffectParameters(3, &block, true);
	EXPECT_EQ("Effect ID 3: failed to set textures of shader '" + file + "'", lastError(&code));
	EXPECT_EQ(2, code);
	EXPECT_TRUE(ryApplyEffectParamTextures(ryGetEffect(3), &block));
	EXPECT_EQ(file + ": failed to load texture 'missing.png' of shader param Image", lastError(&code));
	// With imgReference set, the text says find instead of load.
	block.params[0].imgReference = 1;
	EXPECT_TRUE(ryApplyEffectParamTextures(ryGetEffect(3), &block));
	EXPECT_EQ(file + ": failed to find texture 'missing.png' of shader param Image", lastError(&code));
	// With the text RandRot, the call answers false.
	block.params[0].text = "RandRot";
	EXPECT_FALSE(ryApplyEffectParamTextures(ryGetEffect(3), &block)) << lastError();

	// An effect ID with no entry gives code 1.
	ryUpdateEffectParameters(9, &block, true);
	EXPECT_EQ("Effect ID 9 does not exist. ", lastError(&code));
	EXPECT_EQ(1, code);

	// A shader file that does not exist makes the call answer -1 and leaves no effect under 4.
	block.filename = "nowhere.hlsl";
	EXPECT_EQ(-1, ryApplyEffectParameters(4, &block));
	EXPECT_FALSE(ryEffectExist(4));
}

TEST_F(EffectApiGpuTest, CameraEffectsRunInAscendingIdOrderWhateverTheShowingOrder)
{
	const int ids[] = { 5, 2, 9 };
	for (int id : ids)
		ryMakeCameraEffectFromFile(id, effectFile.c_str());
	for (int id : ids)
		ASSERT_TRUE(ryCameraEffectExist(id)) << lastError();
	// Reads the effect held by a camera effect's registry entry, to compare with the active list.
	auto effectOf = [](int id) {
		return static_cast<SRyCameraEffectEntry*>(ryIdTableGet(ryGetEngineContext()->cameraShaders, id))->Effect;
	};
	core::array<IRyEffect*> effects;
	ryGetActiveCameraEffects(effects);
	EXPECT_EQ(0u, effects.size()) << "made hidden";

	// The priority is stored but has no effect on the order, which stays 2, 5, 9.
	rySetCameraEffectPriority(9, -100); // stored, and the order stays by ID
	for (int id : ids)
		ryShowCameraEffect(id);
	// Showing 2 a second time adds no second listing.
	ryShowCameraEffect(2);
	EXPECT_EQ(3u, ryGetActiveCameraEffectIds().size()) << "shown twice, listed once";
	ryGetActiveCameraEffects(effects);
	ASSERT_EQ(3u, effects.size());
	EXPECT_EQ(effectOf(2), effects[0]);
	EXPECT_EQ(effectOf(5), effects[1]);
	EXPECT_EQ(effectOf(9), effects[2]);

	// Hiding 5 twice and deleting 9 leaves only 2 active.
	ryHideCameraEffect(5);
	ryHideCameraEffect(5); // hidden already: nothing
	ryDeleteCameraEffect(9);
	ryGetActiveCameraEffects(effects);
	ASSERT_EQ(1u, effects.size());
	EXPECT_EQ(effectOf(2), effects[0]);
	syncFrame();

	int code = 0;
	// A source effect that does not exist gives code 2 and makes no camera effect.
	ryMakeCameraEffect(4, 77);
	EXPECT_EQ("Effect ID 77 does not exist. ", lastError(&code));
	EXPECT_EQ(2, code);
	EXPECT_FALSE(ryCameraEffectExist(4));
	ryMakeCameraEffectFromFile(6, "missing.hlsl");
	EXPECT_EQ("Camera Effect ID 6 : Failed to compile effect missing.hlsl", lastError(&code));
	EXPECT_EQ(2, code);
	EXPECT_FALSE(ryCameraEffectExist(6));
	// A taken ID is refused with code 2 before any compiling.
	ryMakeCameraEffectFromFile(2, effectFile.c_str());
	EXPECT_EQ("invalid Camera Effect ID 2 : id 2 already exist", lastError(&code));
	EXPECT_EQ(2, code);

	ASSERT_EQ(0, ryLoadEffect(effectFile.c_str(), 1));
	ryMakeCameraEffect(4, 1);
	ASSERT_TRUE(ryCameraEffectExist(4));
	// Camera effect 4 stays usable after effect 1 is deleted; shown with 2, it makes two active
	// effects.
	ryDeleteEffect(1); // the camera effect keeps its own reference
	ryShowCameraEffect(4);
	ryGetActiveCameraEffects(effects);
	EXPECT_EQ(2u, effects.size());
	// Made with the compile flag SHADE=2.
	ryMakeCameraEffectFromScene(8, effectFile.c_str(), "SHADE=2");
	EXPECT_TRUE(ryCameraEffectExist(8)) << lastError();
}
// Two camera effects that do not commute, on the light pre-pass renderer that runs them.
const char* const AddFifthEffect = R"(// The chain's picture plus 0.2.
//[RYNO_BEGIN]
// title AddFifth
// texture 0 : : clamp_to_edge filterPoint noMipMap
//[RYNO_END]
#include "RyPostQuad.fxh"
Texture2D g_source : register(t0);
SamplerState g_sourceSampler : register(s0);
float4 ps_main(SRyQuadOut input) : SV_Target
{
	return g_source.SampleLevel(g_sourceSampler, input.TexCoord, 0) + float4(0.2, 0.2, 0.2, 0.0);
}
)";
// Sampled at level 0, the picture comes back with rgb halved and alpha kept. Paired with AddFifth,
// the result shows which ran first: (c + 0.2) x 0.5 and c x 0.5 + 0.2 differ by 0.1 on every
// channel.
const char* const HalveEffect = R"(// The chain's picture at half.
//[RYNO_BEGIN]
// title Halve
// texture 0 : : clamp_to_edge filterPoint noMipMap
//[RYNO_END]
#include "RyPostQuad.fxh"
Texture2D g_source : register(t0);
SamplerState g_sourceSampler : register(s0);
float4 ps_main(SRyQuadOut input) : SV_Target
{
	float4 c = g_source.SampleLevel(g_sourceSampler, input.TexCoord, 0);
	return float4(c.rgb * 0.5, c.a);
}
)";

class CameraEffectOrderGpuTest : public FlatApiGpuTest
{
protected:
	void SetUp() override
	{
		// The flag must be set before the base SetUp, which starts the engine with it.
		withLightPrePass = true;
		FlatApiGpuTest::SetUp();
		if (HasFatalFailure())
			return;
		// Without that renderer the camera effects would not run, and every check below would be
		// meaningless.
		ASSERT_NE(nullptr, getAdvancedRendererCtx()) << "the light pre-pass renderer was not made";
	}
	//! One channel of the centre pixel, 0..1.
	static f32 channel(u32 rgb, int shift) { return f32((rgb >> shift) & 0xFF) / 255.f; }
};

TEST_F(CameraEffectOrderGpuTest, EffectsShownAsNineThenTwoRunTwoFirst)
{
	std::ofstream(data.path / "AddFifth.hlsl") << AddFifthEffect;
	std::ofstream(data.path / "Halve.hlsl") << HalveEffect;
	rySetBackdropColor(0x804000);
	const u32 plain = at(frame(), 32, 32);
	// 0x804000 gives channels of 128, 64 and 0, that is 0.502, 0.251 and 0.
	ASSERT_EQ(0x804000u, plain) << std::hex << plain;

	ryMakeCameraEffectFromFile(2, (data.str() + "/AddFifth.hlsl").c_str());
	ryMakeCameraEffectFromFile(9, (data.str() + "/Halve.hlsl").c_str());
	ASSERT_TRUE(ryCameraEffectExist(2)) << lastError();
	ASSERT_TRUE(ryCameraEffectExist(9)) << lastError();
	// Shown as 9, then 2; the chain is expected to run 2 first regardless.
	ryShowCameraEffect(9);
	ryShowCameraEffect(2);
	const u32 both = at(frame(), 32, 32);
	for (int shift : { 16, 8, 0 })
	{
		const f32 c = channel(plain, shift);
		// For red, 2 first gives (0.502 + 0.2) x 0.5 = 0.351, while 9 first gives 0.451. The gap
		// of 0.1, about 25 steps, is far above the 20-step bound the other order must exceed.
		const f32 twoFirst = (c + 0.2f) * 0.5f;
		const f32 nineFirst = c * 0.5f + 0.2f;
		EXPECT_NEAR(twoFirst, channel(both, shift), 2.f / 255.f) << std::hex << both << " channel at " << shift;
		EXPECT_GT(std::fabs(nineFirst - channel(both, shift)), 20.f / 255.f) << std::hex << both;
	}

	// Each alone, to show that both took part.
	ryHideCameraEffect(2);
	const u32 halved = at(frame(), 32, 32);
	ryHideCameraEffect(9);
	ryShowCameraEffect(2);
	const u32 added = at(frame(), 32, 32);
	for (int shift : { 16, 8, 0 })
	{
		EXPECT_NEAR(channel(plain, shift) * 0.5f, channel(halved, shift), 2.f / 255.f) << std::hex << halved;
		EXPECT_NEAR(channel(plain, shift) + 0.2f, channel(added, shift), 2.f / 255.f) << std::hex << added;
	}
}

TEST_F(EffectApiGpuTest, EffectsCompiledForAnObjectSurfaceAndAnEmitter)
{
	int code = 0;
	ASSERT_EQ(0, ryLoadObject(cube.c_str(), 1)) << lastError();
	// Surface 0 of object 1 compiles as effect 10.
	EXPECT_EQ(0, ryLoadEffectForObjectSurface(effectFile.c_str(), 10, 1, 0)) << lastError();
	EXPECT_TRUE(ryEffectExist(10));
	// A surface the object lacks gives code 4, and an object that does not exist gives code 3.
	// Neither makes effect 11.
	EXPECT_EQ(-1, ryLoadEffectForObjectSurface(effectFile.c_str(), 11, 1, 5));
	EXPECT_EQ("Invalid surface ID 5 for the Object ID 1", lastError(&code));
	EXPECT_EQ(4, code);
	EXPECT_EQ(-1, ryLoadEffectForObjectSurface(effectFile.c_str(), 11, 2, 0));
	EXPECT_EQ("Object ID 2 does not exist", lastError(&code));
	EXPECT_EQ(3, code);
	EXPECT_FALSE(ryEffectExist(11));

	// The particle texture is copied into the data folder's textures directory before the emitter
	// is made.
	std::filesystem::copy_file(RYNO_ASSETS "/textures/RyDefaultParticle.png",
		data.path / "textures" / "RyDefaultParticle.png");
	ryMakeFxEmitterBox(3, nullptr, 1.f, 1.f, 1.f);
	ASSERT_NE(nullptr, ryGetFxEmitterNode(3)) << lastError();
	EXPECT_EQ(0, ryLoadEffectForFxEmitter(effectFile.c_str(), 11, 3)) << lastError();
	EXPECT_TRUE(ryEffectExist(11));
	// An emitter ID with no entry gives code 3 and leaves no effect under 12.
	EXPECT_EQ(-1, ryLoadEffectForFxEmitter(effectFile.c_str(), 12, 4));
	EXPECT_EQ("FxEmitter ID 4 does not exist", lastError(&code));
	EXPECT_EQ(3, code);
	EXPECT_FALSE(ryEffectExist(12));
}
} // namespace

// Start and stop three times with an entry of every family here, each stop leaving no entry, no
// active camera effect and a zero context (leaks show in the sanitizer build).
TEST_F(SystemFixture, EngineStopsReleaseEveryFlatApiEntry)
{
	// The files are written to the data folder directly, since this fixture has no running engine
	// of its own.
	std::ofstream(data.path / "cube.x") << RedCubeX;
	std::ofstream(data.path / "params.hlsl") << ParamsEffect;
	std::filesystem::copy_file(RYNO_ASSETS "/shaders/RyUtilityQuad.fxh", data.path / "RyUtilityQuad.fxh");
	const std::string cube = data.str() + "/cube.x";
	const std::string effect = data.str() + "/params.hlsl";
	params.width = 64;
	params.height = 64;
	// Each cycle makes the same IDs again. Had ryTerm left an entry behind, the next setup's loads
	// would be refused as already existing.
	for (int cycle = 0; cycle < 3; ++cycle)
	{
		ASSERT_EQ(0, setup()) << lastError();
		ASSERT_EQ(0, ryLoadObject(cube.c_str(), 1)) << lastError();
		ASSERT_EQ(0, ryMakeImage(16, 16, 2)) << lastError();
		ASSERT_EQ(0, ryLoadEffect(effect.c_str(), 3)) << lastError();
		// Camera effect 4 is made from effect 3 and shown, so one camera effect is active before
		// the stop.
		ryMakeCameraEffect(4, 3);
		ryShowCameraEffect(4);
		ASSERT_EQ(0, ryMakeCubeMap(5, 16, true, false, nullptr)) << lastError();
		rySetObjectUseCubeMap(1, 5);
		ryFadeOut(100, 0xFF000000);
		ASSERT_EQ(0, rySetTextFont("#DefaultFont")) << lastError();
		EXPECT_STREQ("#DefaultFont", ryTextFont());
		ASSERT_EQ(1u, ryGetActiveCameraEffectIds().size());
		// After the stop the context is all zero, no camera effect is listed, no font is set, and
		// the object and effect entries are gone.
		ryTerm();
		EXPECT_TRUE(engineContextIsZero());
		EXPECT_EQ(0u, ryGetActiveCameraEffectIds().size()) << "cycle " << cycle;
		EXPECT_EQ(nullptr, ryTextFont());
		EXPECT_FALSE(ryObjectExist(1));
		EXPECT_FALSE(ryEffectExist(3));
	}
}
