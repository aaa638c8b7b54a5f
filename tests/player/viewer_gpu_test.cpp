// The viewers on lavapipe, headless, through their own loops: keys and mouse buttons go in as the
// window system's events, files are written between turns, and the frames are read back.
#include "SystemTestSupport.h"

#include "ForwardingPlayerEngine.h"
#include "RyCameraCommands.h"
#include "RyRunModes.h"
#include "RyWatches.h"

#include <ICameraSceneNode.h>
#include <SDL2/SDL.h>

#include <array>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

namespace
{

const int Size = 128;

//! The flat engine, with a step of the test's own before each turn of the viewer's loop and the
//! texts the viewer draws kept.
class CDrivenEngine : public CForwardingPlayerEngine
{
public:
	CDrivenEngine(int turns, std::function<void(int turn)> beforeTurn)
		: CForwardingPlayerEngine(ryGetPlayerEngine()), turns(turns), beforeTurn(std::move(beforeTurn))
	{
		rySetPlayerEngine(this);
	}
	~CDrivenEngine() override { rySetPlayerEngine(nullptr); }

	int run() override
	{
		if (stop || ++turn > turns)
			return 0;
		beforeTurn(turn);
		return inner->run();
	}
	void text(int x, int y, const char* text) override
	{
		texts.push_back(text);
		inner->text(x, y, text);
	}
	//! True when the viewer drew the text since the last clearTexts.
	bool drew(const std::string& text) const { return std::find(texts.begin(), texts.end(), text) != texts.end(); }
	bool drewStarting(const std::string& start) const
	{
		for (const std::string& t : texts)
			if (t.compare(0, start.size(), start) == 0)
				return true;
		return false;
	}
	void clearTexts() { texts.clear(); }
	//! Set by a step: the loop ends at its next turn.
	bool stop = false;

private:
	int turns;
	int turn = 0;
	std::function<void(int)> beforeTurn;
	std::vector<std::string> texts;
};

void pushKey(SDL_Scancode scancode, SDL_Keycode symbol, bool down)
{
	SDL_Event event = {};
	event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
	event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
	event.key.keysym.scancode = scancode;
	event.key.keysym.sym = symbol;
	ASSERT_EQ(1, SDL_PushEvent(&event)) << SDL_GetError();
}

void pushMouseButton(Uint8 button, bool down)
{
	SDL_Event event = {};
	event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
	event.button.button = button;
	event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
	event.button.x = Size / 2;
	event.button.y = Size / 2;
	ASSERT_EQ(1, SDL_PushEvent(&event)) << SDL_GetError();
}

irr::u32 red(irr::u32 c) { return (c >> 16) & 0xFF; }
irr::u32 green(irr::u32 c) { return (c >> 8) & 0xFF; }
irr::u32 blue(irr::u32 c) { return c & 0xFF; }

//! Pixels of the frame's lower part (below the overlay), left and right half, that are red.
std::pair<int, int> redBelowOverlay(const std::vector<irr::u32>& pixels)
{
	std::pair<int, int> count(0, 0);
	if (pixels.size() != size_t(Size) * Size)
		return count;
	for (int y = 64; y < Size; ++y)
		for (int x = 0; x < Size; ++x)
		{
			const irr::u32 c = pixels[size_t(y) * Size + size_t(x)];
			if (red(c) > green(c) + 40 && red(c) > blue(c) + 40)
				++(x < Size / 2 ? count.first : count.second);
		}
	return count;
}

//! A sphere of radius 1 around the origin, its triangles facing both ways, every vertex white.
std::string unitSphereX()
{
	const int rings = 12, segments = 24;
	std::string vertices, colours, faces;
	int vertexCount = 0, faceCount = 0;
	for (int r = 0; r <= rings; ++r)
		for (int s = 0; s <= segments; ++s)
		{
			const double theta = M_PI * r / rings, phi = 2.0 * M_PI * s / segments;
			char line[160];
			std::snprintf(line, sizeof(line), "%s%.5f;%.5f;%.5f;", vertexCount ? ",\n" : "",
			              std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
			vertices += line;
			std::snprintf(line, sizeof(line), "%s%d;1.0;1.0;1.0;1.0;;", vertexCount ? ",\n" : "", vertexCount);
			colours += line;
			++vertexCount;
		}
	auto index = [&](int r, int s) { return r * (segments + 1) + s; };
	auto face = [&](int a, int b, int c) {
		faces += (faceCount++ ? ",\n3;" : "3;") + std::to_string(a) + "," + std::to_string(b) + "," +
		         std::to_string(c) + ";";
	};
	for (int r = 0; r < rings; ++r)
		for (int s = 0; s < segments; ++s)
		{
			const int a = index(r, s), b = index(r, s + 1), c = index(r + 1, s), d = index(r + 1, s + 1);
			face(a, b, c);
			face(b, d, c);
			face(a, c, b);
			face(b, c, d);
		}
	std::string materials;
	for (int f = 0; f < faceCount; ++f)
		materials += f ? ",0" : "0";
	return "xof 0303txt 0032\nMesh sphere {\n" + std::to_string(vertexCount) + ";\n" + vertices + ";\n" +
	       std::to_string(faceCount) + ";\n" + faces + ";\nMeshVertexColors { " + std::to_string(vertexCount) + ";\n" +
	       colours + "; }\nMeshMaterialList { 1; " + std::to_string(faceCount) + "; " + materials +
	       ";\n Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.5;0.5;0.5;; }\n}\n}\n";
}

//! A box from corner lo to corner hi, its triangles facing both ways, every vertex white.
std::string boxX(const irr::core::vector3df& lo, const irr::core::vector3df& hi)
{
	std::string vertices;
	for (int k = 0; k < 8; ++k)
	{
		char line[160];
		std::snprintf(line, sizeof(line), "%s%.6g;%.6g;%.6g;", k ? ",\n" : "", (k & 1) ? hi.X : lo.X,
		              (k & 2) ? hi.Y : lo.Y, (k & 4) ? hi.Z : lo.Z);
		vertices += line;
	}
	// Each face as two triangles, once each way round.
	const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
	std::string faces;
	int faceCount = 0;
	auto face = [&](int a, int b, int c) {
		faces += (faceCount++ ? ",\n3;" : "3;") + std::to_string(a) + "," + std::to_string(b) + "," +
		         std::to_string(c) + ";";
	};
	for (const auto& q : quads)
	{
		face(q[0], q[1], q[2]);
		face(q[0], q[2], q[3]);
		face(q[0], q[2], q[1]);
		face(q[0], q[3], q[2]);
	}
	std::string colours, materials;
	for (int k = 0; k < 8; ++k)
		colours += (k ? ",\n" : "") + std::to_string(k) + ";1.0;1.0;1.0;1.0;;";
	for (int f = 0; f < faceCount; ++f)
		materials += f ? ",0" : "0";
	return "xof 0303txt 0032\nMesh box {\n8;\n" + vertices + ";\n" + std::to_string(faceCount) + ";\n" + faces +
	       ";\nMeshVertexColors { 8;\n" + colours + "; }\nMeshMaterialList { 1; " + std::to_string(faceCount) + "; " +
	       materials + ";\n Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.5;0.5;0.5;; }\n}\n}\n";
}

//! The smallest rectangle holding every pixel that is not the backdrop: left, top, right,
//! bottom (inclusive); left > right when there is none.
std::array<int, 4> coveredExtent(const std::vector<irr::u32>& frame, irr::u32 backdrop)
{
	std::array<int, 4> extent = {Size, Size, -1, -1};
	for (int y = 0; y < Size && frame.size() == size_t(Size) * Size; ++y)
		for (int x = 0; x < Size; ++x)
			if (frame[size_t(y) * Size + size_t(x)] != backdrop)
			{
				extent[0] = std::min(extent[0], x);
				extent[1] = std::min(extent[1], y);
				extent[2] = std::max(extent[2], x);
				extent[3] = std::max(extent[3], y);
			}
	return extent;
}

//! A red cube at x = cubeX in front of the camera, a light, a blue sky; with a post shader from
//! the scene folder when one is named.
std::string cubeScene(const char* cubeX, const char* postShader = nullptr)
{
	std::string scene = std::string("{ Scene\n"
	                                "\t{ SceneInfo\n\t\tframeStart I4 0\n\t\tframeEnd I4 60\n\t\tframeStep I4 1\n"
	                                "\t\tframesPerSecond FP 30\n\t}\n"
	                                "\t{ Objects\n\t\t{ Object\n\t\t\tname STR Cube\n\t\t\txfilename STR cube.x\n"
	                                "\t\t\tposition FP ") +
	                    cubeX +
	                    " 0 0\n\t\t\trotation FP 0 0 0\n\t\t\tscale FP 1 1 1\n\t\t}\n\t}\n"
	                    "\t{ Cameras\n\t\t{ Camera\n\t\t\tposition FP 0 0 -8\n\t\t\tzoomFactor FP 3.2\n"
	                    "\t\t\tresolution I4 128 128\n\t\t}\n\t}\n"
	                    "\t{ Lights\n\t\t{ Light\n\t\t\tname STR Sun\n\t\t\ttype I4 0\n\t\t\tcolor FP 1 1 1\n"
	                    "\t\t\tintensity FP 1\n\t\t}\n\t}\n"
	                    "\t{ BackdropInfo\n\t\tzenith FP 0.1 0.2 0.4\n\t}\n"
	                    "\t{ LightInfo\n\t\tambient FP 0.3 0.3 0.3\n\t}\n";
	if (postShader)
		scene += std::string("\t{ RynoPostProcs\n\t\t{ Shader\n\t\t\t{ Effect\n\t\t\t\tfilename STR ") + postShader +
		         "\n\t\t\t}\n\t\t}\n\t}\n";
	return scene + "}\n";
}

//! A post shader that paints the whole picture one colour.
std::string flatColourShader(const char* rgb)
{
	return std::string("//[RYNO_BEGIN]\n// title Flat\n// texture 0 : : clamp_to_edge filterPoint noMipMap\n"
	                   "//[RYNO_END]\n#include \"RyPostQuad.fxh\"\nTexture2D g_source : register(t0);\n"
	                   "SamplerState g_sourceSampler : register(s0);\n"
	                   "float4 ps_main(SRyQuadOut input) : SV_Target\n{\n"
	                   "\tfloat4 c = g_source.SampleLevel(g_sourceSampler, input.TexCoord, 0);\n"
	                   "\treturn float4(") +
	       rgb + ", c.a);\n}\n";
}

//! A file written at least a tick of the file system's clock after the watches took their
//! reference times, so that its new time is later than theirs.
void writeLater(const std::filesystem::path& path, const std::string& text)
{
	std::this_thread::sleep_for(std::chrono::milliseconds(30));
	std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class ViewerGpuTest : public SystemFixture
{
protected:
	void SetUp() override
	{
		withLightPrePass = true;
		SystemFixture::SetUp();
		started = std::filesystem::current_path();
		params.width = Size;
		params.height = Size;
		params.antialias = 0;
		ASSERT_EQ(0, setup()) << lastError();
		rySetLogLevel(RY_LOG_INFO);
		ryDisableErrorBoxes();
		ryClearLastError();
		data.write("scene/cube.x", RedCubeX);
		sceneFolder = data.path / "scene";
	}
	void TearDown() override
	{
		// Watches live until they are shut down; the next viewer makes its own.
		ryShutdownWatches();
		std::filesystem::current_path(started);
		SystemFixture::TearDown();
	}

	std::filesystem::path started;
	std::filesystem::path sceneFolder;
};

} // namespace

TEST_F(ViewerGpuTest, ObjectViewerFramesAUnitSphere)
{
	const std::string sphere = data.write("sphere.x", unitSphereX());
	std::vector<irr::u32> frame;
	CDrivenEngine engine(4, [&](int turn) {
		if (turn == 4)
			frame = presentedPixels();
	});
	ASSERT_EQ(0, ryRunObjectViewer(sphere.c_str())) << lastError();
	ASSERT_EQ(size_t(Size) * Size, frame.size());

	// Seen from 1.5 times its radius (half its box's diagonal), the sphere covers much of the
	// window and leaves its corners to the backdrop.
	size_t covered = 0;
	for (irr::u32 c : frame)
		covered += c != 0x113366 ? 1 : 0;
	EXPECT_GT(covered, frame.size() / 5) << "the sphere is seen from too far";
	EXPECT_LT(covered, frame.size() * 9 / 10) << "the camera is inside the sphere";
	EXPECT_NE(0x113366u, frame[size_t(Size / 2) * Size + Size / 2]);
	EXPECT_EQ(0x113366u, frame[0]);
	EXPECT_EQ(0x113366u, frame.back());
	irr::f32 x = 1, y = 1, z = 0;
	ryGetCameraPosition(&x, &y, &z);
	EXPECT_FLOAT_EQ(-1.5f * std::sqrt(3.f), z);
}

// Objects of any size, and objects modelled beside their origin rather than around it: the
// viewer shows each whole, its box's centre in the middle of the window, from 1.5 times its
// radius (half its box's diagonal) away, also once turned. Boxes seen face on show their near
// face's outline, which the test works out from the camera's field of view.
TEST_F(ViewerGpuTest, ObjectViewerFramesObjectsOfAnySizeAndPlace)
{
	const struct
	{
		const char* what;
		irr::core::vector3df lo, hi;
		int turns; //!< turns of the viewer's loop with the Left arrow held: a degree each
	} cases[] = {
		{"a cube of side 1,300 (beyond the setup file's far plane)", {-650, -650, -650}, {650, 650, 650}, 0},
		{"a cube of side 0.026 (within the setup file's near plane)", {-0.013f, -0.013f, -0.013f}, {0.013f, 0.013f, 0.013f}, 0},
		{"a box standing on its origin", {-1, 0, -1}, {1, 2, 1}, 0},
		{"a cube with a corner at its origin, turned a quarter", {0, 0, 0}, {2, 2, 2}, 90},
	};
	int made = 0;
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		// A name of its own: the engine keeps loaded meshes by file name.
		const std::string box = data.write("box" + std::to_string(++made) + ".x", boxX(c.lo, c.hi));
		std::vector<irr::u32> frame;
		const int lastTurn = c.turns + 4;
		CDrivenEngine engine(lastTurn, [&](int turn) {
			if (c.turns && turn == 2)
				pushKey(SDL_SCANCODE_LEFT, SDLK_LEFT, true);
			if (c.turns && turn == 2 + c.turns)
				pushKey(SDL_SCANCODE_LEFT, SDLK_LEFT, false);
			if (turn == lastTurn)
				frame = presentedPixels();
		});
		ASSERT_EQ(0, ryRunObjectViewer(box.c_str())) << lastError();
		ASSERT_EQ(size_t(Size) * Size, frame.size());

		const irr::core::vector3df half = (c.hi - c.lo) * 0.5f;
		const float distance = 1.5f * half.getLength();
		const float tanHalfFov = std::tan(ryGetEngineContext()->camera->getFOV() / 2);
		const float halfWidth = half.X / (distance - half.Z) / tanHalfFov * (Size / 2);
		const float halfHeight = half.Y / (distance - half.Z) / tanHalfFov * (Size / 2);
		ASSERT_LT(halfWidth, Size / 2 - 4) << "the case is meant to fit the window";
		const std::array<int, 4> covered = coveredExtent(frame, 0x113366);
		const float tolerance = 2.0f;
		EXPECT_NEAR(Size / 2 - halfWidth, covered[0], tolerance);
		EXPECT_NEAR(Size / 2 - halfHeight, covered[1], tolerance);
		EXPECT_NEAR(Size / 2 + halfWidth - 1, covered[2], tolerance);
		EXPECT_NEAR(Size / 2 + halfHeight - 1, covered[3], tolerance);
		EXPECT_NE(0x113366u, frame[size_t(Size / 2) * Size + Size / 2]);
	}
}

TEST_F(ViewerGpuTest, LiveUpdateFollowsAGoodEditAndKeepsTheSceneOnABrokenOne)
{
	data.write("scene/live.rscn", cubeScene("-2"));
	const std::filesystem::path scene = sceneFolder / "live.rscn";
	std::vector<irr::u32> before, afterGood, afterBroken;
	bool goodFailed = false;
	CDrivenEngine* driven = nullptr;
	CDrivenEngine engine(40, [&](int turn) {
		// The edits wait until the viewer's file watch saw them, so they land in the next turn.
		if (turn == 5)
		{
			before = presentedPixels();
			writeLater(scene, cubeScene("2"));
			for (int i = 0; i < 400 && !ryFileWatchChanged(0); ++i)
				std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		if (turn == 12)
		{
			afterGood = presentedPixels();
			goodFailed = driven->drewStarting("UPDATE SCENE FAILED");
			writeLater(scene, "this is no scene\n");
			for (int i = 0; i < 400 && !ryFileWatchChanged(0); ++i)
				std::this_thread::sleep_for(std::chrono::milliseconds(5));
			driven->clearTexts();
		}
		if (turn == 20)
			afterBroken = presentedPixels();
	});
	driven = &engine;
	SRyViewerOptions options;
	options.flags =
		RY_VIEWER_RUN | RY_VIEWER_PAUSED | RY_VIEWER_SYNCUPDATE | RY_VIEWER_NOLWCHILD | RY_VIEWER_NOIDLEINACTIVE;
	testing::internal::CaptureStdout();
	const int result = ryRunSceneViewer(scene.string().c_str(), &options);
	const std::string out = testing::internal::GetCapturedStdout();
	ASSERT_EQ(0, result) << out;

	// The cube moved from the left to the right with the good edit.
	const std::pair<int, int> left = redBelowOverlay(before), right = redBelowOverlay(afterGood);
	EXPECT_GT(left.first, 50) << out;
	EXPECT_EQ(0, left.second);
	EXPECT_GT(right.second, 50) << out;
	EXPECT_EQ(0, right.first);
	EXPECT_FALSE(goodFailed);
	const size_t update = out.find("Update Scene...");
	ASSERT_NE(std::string::npos, update) << out;
	// The broken edit: its failure is said and stays on screen, and the scene stays as it was.
	const size_t failed = out.find("ERROR : UPDATE SCENE FAILED");
	ASSERT_NE(std::string::npos, failed) << out;
	EXPECT_NE(std::string::npos, out.find("Update Scene...", update + 1)) << out;
	EXPECT_LT(update, failed);
	EXPECT_TRUE(engine.drew("UPDATE SCENE FAILED: the scene has changed too much. Restart the engine."));
	ASSERT_EQ(afterGood.size(), afterBroken.size());
	const size_t belowOverlay = size_t(Size) * 64;
	EXPECT_TRUE(std::equal(afterGood.begin() + belowOverlay, afterGood.end(), afterBroken.begin() + belowOverlay))
		<< "the scene stays as the good edit left it";
}

TEST_F(ViewerGpuTest, ChangedShaderRedrawsWithTheNewCode)
{
	data.write("scene/flat.hlsl", flatColourShader("0, 0, 1"));
	data.write("scene/post.rscn", cubeScene("0", "flat.hlsl"));
	std::vector<irr::u32> before;
	std::vector<std::vector<irr::u32>> after;
	CDrivenEngine engine(30, [&](int turn) {
		if (turn == 4)
		{
			before = presentedPixels();
			writeLater(sceneFolder / "flat.hlsl", flatColourShader("0, 1, 0"));
			for (int i = 0; i < 400 && !ryFolderWatchChanged(6); ++i)
				std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		if (turn > 6)
			after.push_back(presentedPixels());
	});
	SRyViewerOptions options;
	options.flags = RY_VIEWER_RUN | RY_VIEWER_PAUSED | RY_VIEWER_NOIDLEINACTIVE;
	testing::internal::CaptureStdout();
	const int result = ryRunSceneViewer((sceneFolder / "post.rscn").string().c_str(), &options);
	const std::string out = testing::internal::GetCapturedStdout();
	ASSERT_EQ(0, result) << out;

	// Below the overlay the picture is the shader's colour: blue, then green once reloaded.
	const size_t corner = size_t(Size - 4) * Size + Size - 4;
	ASSERT_EQ(size_t(Size) * Size, before.size());
	EXPECT_EQ(0x0000FFu, before[corner]) << std::hex << before[corner] << "\n" << out;
	ASSERT_FALSE(after.empty());
	EXPECT_EQ(0x00FF00u, after.back()[corner]) << std::hex << after.back()[corner] << "\n" << out;
}

TEST_F(ViewerGpuTest, RideMovesTheCameraWithTheArrowKeys)
{
	// The camera moves by the device's clock: each key is held for a time, not for some turns.
	using Clock = std::chrono::steady_clock;
	data.write("scene/ride.rscn", cubeScene("0"));
	irr::f32 start[3] = {}, forward[3] = {}, back[3] = {};
	bool rideShown = false, rideLeft = false;
	int phase = 0, phaseTurn = 0;
	Clock::time_point phaseStart;
	CDrivenEngine* driven = nullptr;
	auto next = [&](int turn) {
		++phase;
		phaseTurn = turn;
		phaseStart = Clock::now();
	};
	CDrivenEngine engine(100000, [&](int turn) {
		const auto held = Clock::now() - phaseStart;
		if (turn == 3)
			pushMouseButton(SDL_BUTTON_RIGHT, true);
		else if (turn == 4)
			pushMouseButton(SDL_BUTTON_RIGHT, false);
		else if (turn == 6)
		{
			ryGetCameraPosition(&start[0], &start[1], &start[2]);
			rideShown = driven->drew("Ride 1000cm/s");
			pushKey(SDL_SCANCODE_UP, SDLK_UP, true);
			next(turn);
		}
		else if (phase == 1 && held > std::chrono::milliseconds(600))
		{
			pushKey(SDL_SCANCODE_UP, SDLK_UP, false);
			ryGetCameraPosition(&forward[0], &forward[1], &forward[2]);
			pushKey(SDL_SCANCODE_DOWN, SDLK_DOWN, true);
			next(turn);
		}
		else if (phase == 2 && held > std::chrono::milliseconds(1200))
		{
			pushKey(SDL_SCANCODE_DOWN, SDLK_DOWN, false);
			ryGetCameraPosition(&back[0], &back[1], &back[2]);
			pushMouseButton(SDL_BUTTON_RIGHT, true);
			next(turn);
		}
		else if (phase == 3 && turn == phaseTurn + 1)
			pushMouseButton(SDL_BUTTON_RIGHT, false);
		else if (phase == 3 && turn == phaseTurn + 3)
			driven->clearTexts();
		else if (phase == 3 && turn == phaseTurn + 6)
		{
			rideLeft = !driven->drewStarting("Ride");
			driven->stop = true;
		}
	});
	driven = &engine;
	SRyViewerOptions options;
	options.flags = RY_VIEWER_RUN | RY_VIEWER_PAUSED | RY_VIEWER_NOIDLEINACTIVE;
	testing::internal::CaptureStdout();
	const int result = ryRunSceneViewer((sceneFolder / "ride.rscn").string().c_str(), &options);
	const std::string out = testing::internal::GetCapturedStdout();
	ASSERT_EQ(0, result) << out;

	// The right button entered the ride at the scene camera's place; Up took the camera forward
	// (along +z, where it looks), Down back again, neither sideways; the button again left it.
	ASSERT_EQ(3, phase);
	EXPECT_TRUE(rideShown);
	EXPECT_NEAR(-8.f, start[2], 0.01f);
	EXPECT_GT(forward[2], start[2] + 0.5f);
	EXPECT_LT(back[2], forward[2] - 0.5f);
	for (int axis : {0, 1})
	{
		EXPECT_NEAR(start[axis], forward[axis], 0.01f) << axis;
		EXPECT_NEAR(start[axis], back[axis], 0.01f) << axis;
	}
	EXPECT_TRUE(rideLeft);
}
