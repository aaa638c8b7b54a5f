// A LightWave object's transparency as the engine draws a loaded object (ryLoadObject: a mesh
// node whose surfaces are made from its materials) on lavapipe, headless, with the simple and
// with the light pre-pass renderer: a square of transparency 0, 0.5 or 1, or of a transparency
// image, over the backdrop shows the backdrop in that proportion, each object by its own folder's
// image where objects of two folders name their images alike; a transparency the surface is
// given later holds.
#include "SystemTestSupport.h"

#include "IRySurfaceLightwave.h"
#include "LwoGridWriter.h"
#include "RyFileSystem.h"
#include "RyObjectApi.h"
#include "RyScreenCommands.h"
#include "RySurfaceApi.h"

#include <cmath>
#include <cstdlib>
#include <string>

using namespace irr;

namespace
{
const u32 Backdrop = 0x2060A0;
// The square's colour, 0 to 1.
const f32 Red = 0.9f, Green = 0.6f, Blue = 0.1f;

//! A 1 x 1 uncompressed 24-bit TGA picture of one grey level.
std::string greyTga(u8 level)
{
	std::string out({ 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0x20 });
	out.append(3, char(level));
	return out;
}

struct STransparencyCase
{
	const char* what;
	f32 transparency;
	int imageLevel; // of the transparency image; -1: none
	u32 opacity;    // of 255, as the blend takes it
};

class ObjectTransparencyGpuTest : public RunningEngineFixture, public ::testing::WithParamInterface<bool>
{
protected:
	ObjectTransparencyGpuTest() { withLightPrePass = GetParam(); }

	void SetUp() override
	{
		RunningEngineFixture::SetUp();
		if (HasFatalFailure())
			return;
		if (withLightPrePass)
			ASSERT_NE(nullptr, getAdvancedRendererCtx()) << "the light pre-pass renderer was not made";
		rySetBackdropColor(Backdrop);
		// Looking down +Z from 10 units before the square, which the object's scale makes 8
		// units wide: it fills the middle of the view.
		ryPositionCamera(0.f, 0.f, -10.f);
		ryRotateCamera(0.f, 0.f, 0.f);
	}

	//! The middle pixel of the second frame after loading the file as object id.
	u32 middleOf(int id, const std::string& path)
	{
		EXPECT_EQ(0, ryLoadObject(path.c_str(), id)) << lastError();
		ryScaleObject(id, 400.f, 400.f, 100.f);
		frame();
		return at(frame(), 32, 32);
	}

	//! True when every channel of drawn lies within 2 of the colour over the backdrop by opacity.
	static ::testing::AssertionResult blends(u32 drawn, u32 opacity)
	{
		const f32 colour[3] = { Red, Green, Blue };
		int expected[3];
		bool near = true;
		for (int c = 0; c < 3; ++c)
		{
			const int shift = 16 - 8 * c;
			const f32 surface = std::floor(colour[c] * 255.f + 0.5f);
			const f32 behind = f32((Backdrop >> shift) & 0xFF);
			const f32 mixed = (surface * opacity + behind * (255 - opacity)) / 255.f;
			const int value = int((drawn >> shift) & 0xFF);
			expected[c] = int(std::lround(mixed));
			near = near && std::fabs(value - mixed) <= 2.f;
		}
		if (near)
			return ::testing::AssertionSuccess();
		return ::testing::AssertionFailure() << "drawn " << ((drawn >> 16) & 0xFF) << ", " << ((drawn >> 8) & 0xFF) << ", "
											 << (drawn & 0xFF) << ", expected about " << expected[0] << ", " << expected[1]
											 << ", " << expected[2] << " (opacity " << opacity << " of 255)";
	}
};
} // namespace

TEST_P(ObjectTransparencyGpuTest, BackdropShowsThroughInProportion)
{
	const STransparencyCase cases[] = {
		{ "opaque", 0.f, -1, 255 },
		{ "half", 0.5f, -1, 128 },
		{ "clear", 1.f, -1, 0 },
		// the image's grey 128 of 255 in place of the surface's level
		{ "transparency image", 0.25f, 128, 127 },
	};
	int id = 1;
	for (const STransparencyCase& row : cases)
	{
		SCOPED_TRACE(row.what);
		const std::string image = "clear" + std::to_string(id) + ".tga";
		if (row.imageLevel >= 0)
			data.write(image, greyTga(u8(row.imageLevel)));
		const std::vector<uint8_t> file =
			lwoGridFile(1, 0.f, Red, Green, Blue, row.transparency, row.imageLevel >= 0 ? image.c_str() : nullptr);
		const std::string path = data.write("square" + std::to_string(id) + ".lwo", std::string(file.begin(), file.end()));
		EXPECT_TRUE(blends(middleOf(id, path), row.opacity));
		ryDeleteObject(id);
		++id;
	}
	EXPECT_EQ(Backdrop, at(frame(), 32, 32)) << "nothing left in front of the backdrop";
}

TEST_P(ObjectTransparencyGpuTest, ObjectsOfTwoFoldersShowTheirOwnTransparencyImages)
{
	// both objects name "clear.tga", each loaded with its folder as the working directory, where
	// the name is found as written
	const struct
	{
		const char* folder;
		int imageLevel;
		u32 opacity;
	} folders[] = { { "a", 64, 191 }, { "b", 192, 63 } };
	const std::vector<uint8_t> file = lwoGridFile(1, 0.f, Red, Green, Blue, 0.f, "clear.tga");
	int id = 1;
	for (const auto& row : folders)
	{
		SCOPED_TRACE(row.folder);
		data.write(std::string(row.folder) + "/clear.tga", greyTga(u8(row.imageLevel)));
		data.write(std::string(row.folder) + "/square.lwo", std::string(file.begin(), file.end()));
		rySetDir((data.path / row.folder).c_str());
		EXPECT_TRUE(blends(middleOf(id, "square.lwo"), row.opacity));
		ryDeleteObject(id);
		++id;
	}
}

TEST_P(ObjectTransparencyGpuTest, TransparencyGivenToTheSurfaceLaterHolds)
{
	const std::vector<uint8_t> file = lwoGridFile(1, 0.f, Red, Green, Blue, 0.5f);
	const std::string path = data.write("half.lwo", std::string(file.begin(), file.end()));
	ASSERT_TRUE(blends(middleOf(1, path), 128));
	rySetObjectSurfaceParamFloat(1, 0, ERYLW_TRANSPARENCY, 0.f);
	ryUpdateObjectFromSurfaces(1);
	frame();
	EXPECT_TRUE(blends(at(frame(), 32, 32), 255));
}

INSTANTIATE_TEST_SUITE_P(Renderers, ObjectTransparencyGpuTest, ::testing::Values(false, true),
	[](const ::testing::TestParamInfo<bool>& info) { return info.param ? "LightPrePass" : "Simple"; });
