// The loading screen on the engine's own device (lavapipe, validation on): the built-in cross
// against the maths it was designed from, the bar when "loading.hlsl" does not compile, the
// loading image above it (also larger than the screen), the viewer's text-only frame, the
// closing frames, and drawing again on the driver of a new engine.
#include "EngineTestSupport.h"
#include "RyFile.h"
#include "RyTimer.h"
#include "temp_dir.h"
#include "zip_fixture.h"

#include <IImage.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

using namespace irr;

namespace
{
struct SRgb
{
	int r, g, b;
	bool operator==(const SRgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

SRgb rgbOf(u32 argb)
{
	return { int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF) };
}

// The built-in cross, computed here from its design: q from the pixel, two bars at +45 and -45
// degrees, their outline and their fill, the colour, the fade-in and the fade-out.
SRgb crossColour(double px, double py, double width, double height, double progress)
{
	double qx = px / width - 0.5, qy = py / height - 0.5;
	qy *= height / width;
	qx *= 1.5;
	qy *= 1.5;
	const double t = progress * 0.224 + 0.018;
	double outline = 0, fill = 0;
	for (double degrees : { 45.0, -45.0 })
	{
		const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
		const double rx = std::fabs(qx * c + qy * s), ry = std::fabs(-qx * s + qy * c);
		if (rx < 0.255 && ry < 0.04 && !(rx < 0.245 && ry < 0.03) && !(rx < 0.03))
			outline += 1;
		if (rx > 0 && rx < 0.235 && rx < t && ry < 0.02)
			fill += 1;
	}
	double colour[3] = { 0, 0, 0 };
	const double warm[3] = { 0.95, 0.04, 0.3 };
	const double white = std::min(1.0, std::max(0.0, std::pow(progress, 5.0)));
	for (int i = 0; i < 3; ++i)
	{
		colour[i] = outline > 0 ? 1.0 : 0.0;
		if (fill > 0)
			colour[i] += warm[i] + (1.0 - warm[i]) * white;
		colour[i] *= std::min(1.0, progress);
		colour[i] *= 1.0 - std::min(std::max((progress - 1.0) * 5.0, 0.0), 1.0);
	}
	auto byte = [](double v) { return int(std::lround(std::min(1.0, std::max(0.0, v)) * 255.0)); };
	return { byte(colour[0]), byte(colour[1]), byte(colour[2]) };
}

class LoadingScreenTest : public EngineFixture
{
protected:
	void TearDown() override
	{
		EngineFixture::TearDown();
		rfile_set_dir("");
	}

	//! The engine started with its file layer in the test's folder.
	void start(u32 width, u32 height)
	{
		startEngine(width, height);
		rfile_set_dir(folder.str().c_str());
	}

	//! The last presented frame.
	video::IImage* frame()
	{
		video::IImage* image = device->getVideoDriver()->createScreenShot();
		EXPECT_NE(nullptr, image);
		return image;
	}
	SRgb pixel(video::IImage* image, s32 x, s32 y) { return rgbOf(image->getPixel(u32(x), u32(y)).color); }
	bool allBlack(video::IImage* image)
	{
		const core::dimension2du size = image->getDimension();
		for (u32 y = 0; y < size.Height; ++y)
			for (u32 x = 0; x < size.Width; ++x)
				if (image->getPixel(x, y).color & 0xFFFFFF)
					return false;
		return true;
	}
	unsigned backBufferIndex() const { return rd->getDeviceManager()->getCurrentBackBufferIndex(); }

	//! Writes an image file into the test's folder through the driver's writer.
	void writeImage(const char* name, u32 width, u32 height, u32 (*colourAt)(u32 x, u32 y, u32 w, u32 h))
	{
		video::IVideoDriver* driver = device->getVideoDriver();
		video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(width, height));
		ASSERT_NE(nullptr, image);
		for (u32 y = 0; y < height; ++y)
			for (u32 x = 0; x < width; ++x)
				image->setPixel(x, y, video::SColor(colourAt(x, y, width, height)));
		ASSERT_TRUE(driver->writeImageToFile(image, (folder.str() + "/" + name).c_str()));
		image->drop();
	}

	//! Checks the bar on a frame without an image: every pixel is the colour of the innermost
	//! rectangle that holds it, black outside.
	void expectBar(video::IImage* image, s32 percent, s32 imageHeight)
	{
		const core::dimension2du size = image->getDimension();
		const SRyLoadingBar bar = ryLoadingBarGeometry(s32(size.Width), s32(size.Height), imageHeight, percent);
		int wrong = 0, blue = 0;
		for (s32 y = 0; y < s32(size.Height); ++y)
			for (s32 x = 0; x < s32(size.Width); ++x)
			{
				SRgb expected = { 0, 0, 0 };
				if (bar.frame.isPointInside(core::position2di(x, y)) && x < bar.frame.LowerRightCorner.X &&
					y < bar.frame.LowerRightCorner.Y)
					expected = { 255, 255, 255 };
				if (x >= bar.inside.UpperLeftCorner.X && x < bar.inside.LowerRightCorner.X &&
					y >= bar.inside.UpperLeftCorner.Y && y < bar.inside.LowerRightCorner.Y)
					expected = { 0, 0, 0 };
				if (x >= bar.progress.UpperLeftCorner.X && x < bar.progress.LowerRightCorner.X &&
					y >= bar.progress.UpperLeftCorner.Y && y < bar.progress.LowerRightCorner.Y)
				{
					expected = { 0x44, 0x88, 0xFF };
					++blue;
				}
				wrong += !(pixel(image, x, y) == expected);
			}
		EXPECT_EQ(0, wrong) << "pixels off the bar at " << percent << "%";
		EXPECT_EQ(bar.progress.getWidth() * bar.progress.getHeight(), blue);
	}

	TempDir folder;
};

// An author's screen in SM3 style, its colour made of the two constants.
const char* const AuthorShader = R"(
float2 resolution;
float progress;
float4 vs_main(float3 p : POSITION) : POSITION { return float4(p, 1.0); }
float4 ps_main() : COLOR0 { return float4(progress, resolution.x / 256.0, resolution.y / 384.0, 1.0); }
)";

bool near(const SRgb& a, const SRgb& b)
{
	return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1;
}

u32 solidGreen(u32, u32, u32, u32)
{
	return 0xFF00FF00;
}

// Four quadrants: red, green / blue, white.
u32 quadrants(u32 x, u32 y, u32 w, u32 h)
{
	static const u32 colours[4] = { 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF };
	return colours[(x >= w / 2 ? 1 : 0) + (y >= h / 2 ? 2 : 0)];
}
} // namespace

TEST_F(LoadingScreenTest, BuiltInCrossFollowsItsDesignAndFadesOut)
{
	// Wide enough for the outline, a hundredth of the half height thick, to cover whole pixels.
	const s32 width = 640, height = 360;
	start(u32(width), u32(height));
	ASSERT_EQ(0, ryLoadingScreenBegin());
	// Both stages read the two constants the engine hands them, so drawing warns of nothing
	// (the fixture's logger shows errors only).
	device->getLogger()->setLogLevel(irr::ELL_WARNING);
	testing::internal::CaptureStdout();
	ASSERT_EQ(0, ryLoadLoadingShader()) << "the built-in shader compiles";
	ryDrawLoadingScreen(0);
	const std::string drawn = testing::internal::GetCapturedStdout();
	device->getLogger()->setLogLevel(irr::ELL_ERROR);
	EXPECT_EQ(std::string::npos, drawn.find("not found")) << drawn;
	video::IImage* first = frame();
	ASSERT_NE(nullptr, first);
	EXPECT_TRUE(allBlack(first)) << "at 0 percent it has not faded in";
	first->drop();

	// Warm red in the middle of a bar at half the progress: (0.95 + 0.05 / 32) / 2 and so on.
	EXPECT_EQ((SRgb{ 121, 9, 41 }), crossColour(width / 2 + 20.5, height / 2 + 20.5, width, height, 0.5));
	for (int percent : { 50, 100 })
	{
		ryDrawLoadingScreen(percent);
		video::IImage* image = frame();
		ASSERT_NE(nullptr, image);
		// Compare where the design gives one colour over the whole pixel and its neighbours;
		// the shapes' edges may fall either way.
		int compared = 0, wrong = 0, outline = 0, fill = 0;
		for (int y = 1; y < height - 1; ++y)
			for (int x = 1; x < width - 1; ++x)
			{
				const SRgb expected = crossColour(x + 0.5, y + 0.5, width, height, percent / 100.0);
				bool stable = true;
				for (double dy : { -1.0, 0.0, 1.0 })
					for (double dx : { -1.0, 0.0, 1.0 })
						stable = stable &&
							crossColour(x + 0.5 + dx, y + 0.5 + dy, width, height, percent / 100.0) == expected;
				if (!stable)
					continue;
				++compared;
				const SRgb got = pixel(image, x, y);
				if (std::abs(got.r - expected.r) > 2 || std::abs(got.g - expected.g) > 2 ||
					std::abs(got.b - expected.b) > 2)
					++wrong;
				// The fill is warm until the progress turns it white at the end.
				outline += expected.r == expected.g && expected.r > 0;
				fill += expected.r != expected.g;
			}
		EXPECT_EQ(0, wrong) << "of " << compared << " pixels at " << percent << "%";
		EXPECT_GT(outline, 100) << percent;
		if (percent < 100)
		{
			EXPECT_GT(fill, 100) << percent;
		}
		image->drop();
	}

	// The fade to black ends at 120 percent.
	ryDrawLoadingScreen(119);
	video::IImage* almost = frame();
	ASSERT_NE(nullptr, almost);
	EXPECT_FALSE(allBlack(almost));
	almost->drop();
	for (int percent : { 120, 129 })
	{
		ryDrawLoadingScreen(percent);
		video::IImage* black = frame();
		ASSERT_NE(nullptr, black);
		EXPECT_TRUE(allBlack(black)) << percent;
		black->drop();
	}

	// The end presents 30 closing frames: four back buffers, so two places further on.
	const unsigned before = backBufferIndex();
	ASSERT_EQ(0, ryLoadingScreenEnd());
	EXPECT_EQ((before + 30) % 4, backBufferIndex());
	video::IImage* last = frame();
	ASSERT_NE(nullptr, last);
	EXPECT_TRUE(allBlack(last));
	last->drop();
}

TEST_F(LoadingScreenTest, ShaderThatDoesNotCompileFallsBackToTheBar)
{
	folder.write("loading.hlsl", "float4 ps_main( : COLOR0 { this is no shader");
	start(320, 180);
	ASSERT_EQ(0, ryLoadingScreenBegin());
	EXPECT_EQ(-1, ryLoadLoadingShader()) << "made once per engine, not tried again";
	video::IImage* image = frame();
	ASSERT_NE(nullptr, image);
	expectBar(image, 0, -1);
	image->drop();

	ryDrawLoadingScreen(50);
	image = frame();
	ASSERT_NE(nullptr, image);
	expectBar(image, 50, -1);
	EXPECT_EQ(76, ryLoadingBarGeometry(320, 180, -1, 50).progress.getWidth());
	image->drop();

	// Without a shader the end is a single frame at 100 percent.
	const unsigned before = backBufferIndex();
	ASSERT_EQ(0, ryLoadingScreenEnd());
	EXPECT_EQ((before + 1) % 4, backBufferIndex());
	image = frame();
	ASSERT_NE(nullptr, image);
	expectBar(image, 100, -1);
	image->drop();
}

TEST_F(LoadingScreenTest, ImageCentredAboveTheBar)
{
	folder.write("loading.hlsl", "not a shader");
	start(320, 180);
	writeImage("Loading.PNG", 40, 20, solidGreen); // found whatever the letter case
	ASSERT_EQ(0, ryLoadingScreenBegin());
	ryDrawLoadingScreen(25);
	video::IImage* image = frame();
	ASSERT_NE(nullptr, image);
	// The image at ((320 - 40) / 2, (180 - 20) / 2), the bar 18 + 10 pixels lower than without it.
	int green = 0;
	for (s32 y = 0; y < 180; ++y)
		for (s32 x = 0; x < 320; ++x)
			green += pixel(image, x, y) == SRgb{ 0, 255, 0 };
	EXPECT_EQ(40 * 20, green);
	EXPECT_TRUE((pixel(image, 140, 80) == SRgb{ 0, 255, 0 }));
	EXPECT_TRUE((pixel(image, 179, 99) == SRgb{ 0, 255, 0 }));
	const SRyLoadingBar bar = ryLoadingBarGeometry(320, 180, 20, 25);
	EXPECT_EQ(81 + 28, bar.frame.UpperLeftCorner.Y);
	EXPECT_TRUE((pixel(image, bar.frame.UpperLeftCorner.X, bar.frame.UpperLeftCorner.Y) == SRgb{ 255, 255, 255 }));
	EXPECT_TRUE((pixel(image, bar.progress.UpperLeftCorner.X, bar.progress.UpperLeftCorner.Y) == SRgb{ 0x44, 0x88, 0xFF }));
	EXPECT_TRUE((pixel(image, bar.progress.LowerRightCorner.X, bar.progress.UpperLeftCorner.Y) == SRgb{ 0, 0, 0 }));
	image->drop();
	ASSERT_EQ(0, ryLoadingScreenEnd());
}

TEST_F(LoadingScreenTest, ImageLargerThanTheScreenIsCentredAtNegativeOffsets)
{
	folder.write("loading.hlsl", "not a shader");
	start(320, 180);
	writeImage("loading.png", 400, 240, quadrants);
	ASSERT_EQ(0, ryLoadingScreenBegin());
	video::IImage* image = frame();
	ASSERT_NE(nullptr, image);
	// Drawn at (-40, -30): the quadrants meet at the screen's (160, 90); the bar lies below the screen.
	const struct
	{
		s32 x, y;
		SRgb colour;
	} probes[] = {
		{ 0, 0, { 255, 0, 0 } },       { 159, 89, { 255, 0, 0 } },   { 160, 89, { 0, 255, 0 } },
		{ 319, 0, { 0, 255, 0 } },     { 159, 90, { 0, 0, 255 } },   { 0, 179, { 0, 0, 255 } },
		{ 160, 90, { 255, 255, 255 } }, { 319, 179, { 255, 255, 255 } },
	};
	for (const auto& p : probes)
		EXPECT_TRUE(pixel(image, p.x, p.y) == p.colour) << p.x << "," << p.y;
	image->drop();
	ASSERT_EQ(0, ryLoadingScreenEnd());
}

// The scene viewer without an archive: the percent as text on black, the bar only above 0, and
// redraws throttled with the loading screen's progress.
TEST_F(LoadingScreenTest, ViewerShowsThePercentAndTheBarAbove0)
{
	start(320, 180);
	const s32 before = ryTimer();
	ASSERT_EQ(0, ryLoadSceneProgress(0));
	video::IImage* image = frame();
	ASSERT_NE(nullptr, image);
	int lit = 0, outsideText = 0;
	for (s32 y = 0; y < 180; ++y)
		for (s32 x = 0; x < 320; ++x)
			if (image->getPixel(u32(x), u32(y)).color & 0xFFFFFF)
			{
				++lit;
				// "0%" in the built-in font, from (10, 10).
				outsideText += x < 10 || y < 10 || x >= 40 || y >= 30;
			}
	EXPECT_GT(lit, 10) << "the text is drawn";
	EXPECT_EQ(0, outsideText);
	image->drop();

	ASSERT_EQ(0, ryLoadSceneProgress(50));
	// Only when the two calls fell within 20 ms is the second one sure to be skipped (a slow
	// first frame on a busy machine may take longer).
	if (ryTimer() - before <= 20)
	{
		image = frame();
		ASSERT_NE(nullptr, image);
		EXPECT_TRUE((pixel(image, 100, 90) == SRgb{ 0, 0, 0 })) << "at most 20 ms later: no redraw";
		image->drop();
	}

	std::this_thread::sleep_for(std::chrono::milliseconds(30));
	ASSERT_EQ(0, ryLoadSceneProgress(50));
	image = frame();
	ASSERT_NE(nullptr, image);
	const SRyLoadingBar bar = ryLoadingBarGeometry(320, 180, -1, 50);
	EXPECT_TRUE((pixel(image, bar.frame.UpperLeftCorner.X, bar.frame.UpperLeftCorner.Y) == SRgb{ 255, 255, 255 }));
	EXPECT_TRUE((pixel(image, bar.progress.UpperLeftCorner.X + 5, bar.progress.UpperLeftCorner.Y + 5) ==
		SRgb{ 0x44, 0x88, 0xFF }));
	image->drop();
}

// The shader material belongs to the driver: a new engine's driver makes its own.
TEST_F(LoadingScreenTest, DrawsAgainOnTheDriverOfANewEngine)
{
	for (int engine = 0; engine < 2; ++engine)
	{
		start(128, 96);
		ASSERT_EQ(0, ryLoadingScreenBegin()) << engine;
		ryDrawLoadingScreen(50);
		video::IImage* image = frame();
		ASSERT_NE(nullptr, image);
		const SRgb expected = crossColour(64.5 + 4, 48.5 + 4, 128, 96, 0.5);
		ASSERT_FALSE((expected == SRgb{ 0, 0, 0 })) << "a point inside the fill";
		EXPECT_TRUE((pixel(image, 64 + 4, 48 + 4) == expected)) << engine;
		image->drop();
		stopEngine();
	}
}

TEST_F(LoadingScreenTest, AuthorsShaderDrawsTheWholeScreen)
{
	folder.write("loading.hlsl", AuthorShader);
	start(128, 96);
	ASSERT_EQ(0, ryLoadingScreenBegin());
	ryDrawLoadingScreen(25);
	video::IImage* image = frame();
	ASSERT_NE(nullptr, image);
	for (s32 y : { 0, 50, 95 })
		for (s32 x : { 0, 64, 127 })
			EXPECT_TRUE(near(pixel(image, x, y), SRgb{ 64, 128, 64 })) << x << "," << y;
	image->drop();
	const unsigned before = backBufferIndex();
	ASSERT_EQ(0, ryLoadingScreenEnd());
	EXPECT_EQ((before + 30) % 4, backBufferIndex());
	image = frame();
	ASSERT_NE(nullptr, image);
	EXPECT_TRUE(near(pixel(image, 10, 10), SRgb{ 255, 128, 64 })) << "the last closing frame is at 129%";
	image->drop();
}

// The viewer on a mounted archive shows the loading screen, here the archive's own shader.
TEST_F(LoadingScreenTest, ViewerOnAnArchiveShowsTheLoadingScreen)
{
	const std::string pack = folder.str() + "/pack.zip";
	ASSERT_TRUE(writeZip(pack, { { "loading.hlsl", AuthorShader } }));
	start(128, 96);
	testing::internal::CaptureStdout();
	const int mounted = rySetFilesystem(RY_FILESYSTEM_ARCHIVE_FILE, pack.c_str(), 0);
	testing::internal::GetCapturedStdout();
	ASSERT_EQ(0, mounted);
	ASSERT_EQ(1, ryIsFilesystemArchive());
	ASSERT_EQ(0, ryLoadSceneProgress(25));
	video::IImage* image = frame();
	ASSERT_NE(nullptr, image);
	EXPECT_TRUE(near(pixel(image, 5, 5), SRgb{ 64, 128, 64 })) << "not the viewer's text frame";
	image->drop();
	testing::internal::CaptureStdout();
	rySetFilesystem(RY_FILESYSTEM_PLAIN, nullptr, 0);
	testing::internal::GetCapturedStdout();
}
