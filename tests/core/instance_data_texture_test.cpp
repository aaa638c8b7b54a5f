// Instance-data textures from three small point caches written here: positions, appearance
// times and scale-rotation rows at the texels the layout gives them, the ".info" timing, and
// caches that do not belong together.
#include "CRyTextureManager.h"
#include "RyFloatToHalf.h"
#include "RySceneServices.h"

#include "CRdD3D12Device.h"
#include "CapturingLogger.h"
#include "RmddEncoder.h"
#include "RySceneServicesInstall.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cmath>
#include <functional>
#include <string>

using namespace irr;
using namespace irr::video;

namespace
{
// One channel: frames x points of (x, y, z) given by a function of (frame, point).
typedef std::function<std::array<float, 3>(int frame, int point)> ChannelValues;

bool writeCache(const std::string& path, int points, int frames, const ChannelValues& values)
{
	RmddEncoder encoder(points, 1.0f);
	for (int f = 0; f < frames; ++f)
	{
		RmddPositions p;
		for (int i = 0; i < points; ++i)
		{
			const std::array<float, 3> v = values(f, i);
			for (int c = 0; c < 3; ++c)
				p[c].push_back(v[c]);
		}
		if (!encoder.addKeyFrame(float(f), p))
			return false;
	}
	return encoder.writeFile(path);
}

class InstanceDataTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		SIrrlichtCreationParameters params;
		params.WindowSize = core::dimension2d<u32>(64, 64);
		params.LoggingLevel = ELL_WARNING;
		Device = createDeviceD3D12(params);
		ASSERT_NE(Device, nullptr);
		Manager = new CRyTextureManager(Device, nullptr, nullptr);
		ryInstallSceneServices();
		Log = new CapturingLogger();
	}
	void TearDown() override
	{
		delete Log;
		delete Manager;
		if (Device)
			Device->drop();
		rySetSceneServices(nullptr);
	}

	std::string base(const std::string& name) const { return (Dir.path / name).string(); }

	//! All three caches of an instance set.
	void writeSet(const std::string& name, int points, int frames, const ChannelValues& pos,
		const ChannelValues& rot, const ChannelValues& scale)
	{
		ASSERT_TRUE(writeCache(base(name) + "_pos.rmdd", points, frames, pos));
		ASSERT_TRUE(writeCache(base(name) + "_rot.rmdd", points, frames, rot));
		ASSERT_TRUE(writeCache(base(name) + "_scale.rmdd", points, frames, scale));
	}

	static const f32* texel(IImage* image, u64 t)
	{
		const u32 w = image->getDimension().Width;
		return reinterpret_cast<const f32*>(static_cast<const u8*>(image->lock()) + (t / w) * image->getPitch()) +
			(t % w) * 4;
	}

	TempDir Dir;
	IrrlichtDevice* Device = nullptr;
	CRyTextureManager* Manager = nullptr;
	CapturingLogger* Log = nullptr;
};

const ChannelValues Unit = [](int, int) { return std::array<float, 3>{ 1.f, 1.f, 1.f }; };
const ChannelValues Zero = [](int, int) { return std::array<float, 3>{ 0.f, 0.f, 0.f }; };

// Without ".info": defaults; 10 instances of 5 frames fit one row of 1024 texels.
TEST_F(InstanceDataTest, DefaultsWithoutInfoAndASecondRequest)
{
	writeSet("crowd", 10, 5, [](int f, int i) { return std::array<float, 3>{ f32(i), f32(f), 2.f }; }, Zero, Unit);
	u32 instances = 0, frames = 0;
	f32 fps = 0.f;
	s32 start = -1, step = -1;
	ITexture* texture = Manager->createInstanceDataTexture(base("crowd").c_str(), instances, frames, fps, start,
		step, false, 1024);
	ASSERT_NE(texture, nullptr) << Log->all();
	EXPECT_EQ(texture->getSize(), core::dimension2du(1024, 1));
	EXPECT_EQ(texture->getColorFormat(), ECF_A16B16G16R16F);
	EXPECT_FALSE(texture->hasMipMaps());
	EXPECT_EQ(instances, 10u);
	EXPECT_EQ(frames, 5u);
	EXPECT_EQ(fps, 30.f);
	EXPECT_EQ(start, 0);
	EXPECT_EQ(step, 1);
	EXPECT_TRUE(Log->contains("CRyTextureManager::createInstanceDataTexture: failed to read info file " + base("crowd") +
		".info")) << Log->all();

	EXPECT_EQ(Manager->createInstanceDataTexture(base("crowd").c_str(), instances, frames, fps, start, step, false,
		1024), nullptr);
	EXPECT_TRUE(Log->contains("ERROR: Instance data texture '" + base("crowd") + "' already exist")) << Log->all();
}

// 300 instances over 2 frames: 256 per row, 3 rows; frame 1 instance 0 starts at texel 1200,
// row 1 column 176. Half and float images hold the same values.
TEST_F(InstanceDataTest, LayoutOfManyInstances)
{
	writeSet("many", 300, 2, [](int f, int i) { return std::array<float, 3>{ f32(i) * 0.5f, f32(f) + 0.25f, -3.f }; },
		Zero, [](int, int i) { return std::array<float, 3>{ 1.f + f32(i % 3), 2.f, 0.5f }; });
	SRyInstanceDataInfo info;
	IImage* image = Manager->createInstanceDataImage(base("many").c_str(), true, 1024, info);
	ASSERT_NE(image, nullptr) << Log->all();
	EXPECT_EQ(image->getDimension(), core::dimension2du(1024, 3));
	EXPECT_EQ(image->getColorFormat(), ECF_A32B32G32R32F);
	const f32* first = reinterpret_cast<const f32*>(static_cast<const u8*>(image->lock()) + image->getPitch()) + 176 * 4;
	EXPECT_EQ(first, texel(image, 1200));
	EXPECT_EQ(first[0], 0.f);
	EXPECT_EQ(first[1], 1.25f);
	EXPECT_EQ(first[2], -3.f);
	EXPECT_EQ(first[3], 0.f) << "present from the first frame";
	// Instance 299 of frame 1: the last used texels, rows scaled by (1 + 299 % 3, 2, 0.5).
	const f32* last = texel(image, 4 * (300 + 299));
	EXPECT_EQ(last[0], 149.5f);
	EXPECT_EQ(last[4 + 0], 3.f);
	EXPECT_EQ(last[8 + 1], 2.f);
	EXPECT_EQ(last[12 + 2], 0.5f);
	EXPECT_EQ(last[4 + 3], 0.f);
	EXPECT_EQ(texel(image, 4 * 600)[0], 0.f) << "texels past the last instance are zero";
	EXPECT_EQ(texel(image, 4 * 600 + 3)[3], 0.f);
	image->drop();

	IImage* halves = Manager->createInstanceDataImage(base("many").c_str(), false, 1024, info);
	ASSERT_NE(halves, nullptr);
	const u16* h = reinterpret_cast<const u16*>(static_cast<const u8*>(halves->lock()) + halves->getPitch()) + 176 * 4;
	EXPECT_EQ(h[1], ryFloatToHalf(1.25f));
	EXPECT_EQ(h[2], ryFloatToHalf(-3.f));
	halves->drop();
}

// An instance absent (all zero) in frames 0 to 2 appears at frame 3: with step 2 at 25 frames
// per second that is 6 / 25 = 0.24. The ".info" lines may end in CR LF and have blank lines;
// an empty first line is the version line.
TEST_F(InstanceDataTest, AppearanceTimesAndInfoLines)
{
	writeSet("birth", 2, 5,
		[](int f, int i) { return std::array<float, 3>{ i == 0 && f < 3 ? 0.f : 5.f, 0.f, 0.f }; },
		Zero,
		[](int f, int i) { return i == 0 && f < 3 ? std::array<float, 3>{ 0.f, 0.f, 0.f } : std::array<float, 3>{ 1.f, 1.f, 1.f }; });
	for (const char* text : { "0\n12\nunused\n25\nunused\n1 1 1\n2\n",
		"\r\n12\r\n\r\nunused\r\n25.0\n\n\nunused\n1 1 1\n2" })
	{
		Dir.write("birth.info", text);
		SRyInstanceDataInfo info;
		IImage* image = Manager->createInstanceDataImage(base("birth").c_str(), true, 8, info);
		ASSERT_NE(image, nullptr) << Log->all();
		EXPECT_EQ(info.StartFrame, 12) << text;
		EXPECT_EQ(info.FramesPerSecond, 25.f) << text;
		EXPECT_EQ(info.FrameStep, 2) << text;
		for (u32 f = 0; f < 5; ++f)
		{
			EXPECT_EQ(texel(image, 4 * (f * 2 + 0))[3], f < 3 ? -1000000.f : 6.f / 25.f) << "frame " << f;
			EXPECT_EQ(texel(image, 4 * (f * 2 + 1))[3], 0.f) << "frame " << f;
		}
		image->drop();
	}
	EXPECT_FALSE(Log->contains("unsupported info file version")) << Log->all();

	// Thresholds above the values make every instance absent; a zero rate and step fall back.
	Dir.write("birth.info", "3\n0\nx\n0\nx\n10000 10000 10000\n0\n");
	SRyInstanceDataInfo info;
	IImage* image = Manager->createInstanceDataImage(base("birth").c_str(), true, 8, info);
	ASSERT_NE(image, nullptr);
	EXPECT_EQ(info.FramesPerSecond, 30.f);
	EXPECT_EQ(info.FrameStep, 1);
	EXPECT_EQ(texel(image, 4 * 9)[3], -1000000.f);
	EXPECT_TRUE(Log->contains("unsupported info file version 3")) << Log->all();
	image->drop();
}

// h = pi/2 turns about Y: rows (cos h, 0, -1), (0, 1, 0), (1, 0, cos h) with cos h as floats
// give it; with p and b the product order Rz * Rx * Ry shows.
TEST_F(InstanceDataTest, ScaleRotationRows)
{
	const f32 h = f32(M_PI / 2.0);
	writeSet("turn", 2, 1, Unit,
		[h](int, int i) { return i == 0 ? std::array<float, 3>{ h, 0.f, 0.f } : std::array<float, 3>{ 0.3f, 0.2f, 0.1f }; },
		[](int, int i) { return i == 0 ? std::array<float, 3>{ 1.f, 1.f, 1.f } : std::array<float, 3>{ 2.f, 3.f, 4.f }; });
	SRyInstanceDataInfo info;
	IImage* image = Manager->createInstanceDataImage(base("turn").c_str(), true, 8, info);
	ASSERT_NE(image, nullptr) << Log->all();
	const f32 c = f32(std::cos(double(h)));
	const f32 expected[3][3] = { { c, 0.f, -1.f }, { 0.f, 1.f, 0.f }, { 1.f, 0.f, c } };
	for (u32 r = 0; r < 3; ++r)
		for (u32 k = 0; k < 3; ++k)
			EXPECT_EQ(texel(image, 1 + r)[k], expected[r][k]) << r << "," << k;

	// Instance 1 against the matrix built from the library's rotations: Rz(b) Rx(p) Ry(h), scaled
	// rows; equal up to rounding.
	const double hh = 0.3, p = 0.2, b = 0.1;
	const double rz[3][3] = { { cos(b), sin(b), 0 }, { -sin(b), cos(b), 0 }, { 0, 0, 1 } };
	const double rx[3][3] = { { 1, 0, 0 }, { 0, cos(p), sin(p) }, { 0, -sin(p), cos(p) } };
	const double ry[3][3] = { { cos(hh), 0, -sin(hh) }, { 0, 1, 0 }, { sin(hh), 0, cos(hh) } };
	const double scale[3] = { 2, 3, 4 };
	for (u32 r = 0; r < 3; ++r)
		for (u32 k = 0; k < 3; ++k)
		{
			double m = 0;
			for (u32 i = 0; i < 3; ++i)
				for (u32 j = 0; j < 3; ++j)
					m += rz[r][i] * rx[i][j] * ry[j][k];
			EXPECT_NEAR(texel(image, 4 + 1 + r)[k], m * scale[r], 1e-5) << r << "," << k;
		}
	image->drop();
}

TEST_F(InstanceDataTest, CachesThatDoNotFitAreRefused)
{
	writeSet("ok", 4, 2, Unit, Zero, Unit);
	ASSERT_TRUE(writeCache(base("short") + "_pos.rmdd", 4, 2, Unit));
	ASSERT_TRUE(writeCache(base("short") + "_rot.rmdd", 3, 2, Zero));
	ASSERT_TRUE(writeCache(base("short") + "_scale.rmdd", 4, 2, Unit));
	ASSERT_TRUE(writeCache(base("fewframes") + "_pos.rmdd", 4, 2, Unit));
	ASSERT_TRUE(writeCache(base("fewframes") + "_rot.rmdd", 4, 2, Zero));
	ASSERT_TRUE(writeCache(base("fewframes") + "_scale.rmdd", 4, 1, Unit));
	ASSERT_TRUE(writeCache(base("noscale") + "_pos.rmdd", 4, 2, Unit));
	ASSERT_TRUE(writeCache(base("noscale") + "_rot.rmdd", 4, 2, Zero));
	struct SCase
	{
		const char* Name;
		u32 Width;
		std::string Line;
	};
	const SCase cases[] = {
		{ "short", 1024, "short_rot.rmdd has 3 points and 2 frames, the positions 4 and 2" },
		{ "fewframes", 1024, "fewframes_scale.rmdd has 4 points and 1 frames" },
		{ "noscale", 1024, "rmddc_uncompress_create failed filename=" + base("noscale") + "_scale.rmdd" },
		{ "ok", 3, "width 3 holds no instance" },
	};
	for (const SCase& c : cases)
	{
		u32 instances = 77, frames = 77;
		f32 fps = 77.f;
		s32 start = 77, step = 77;
		EXPECT_EQ(Manager->createInstanceDataTexture(base(c.Name).c_str(), instances, frames, fps, start, step, false,
			c.Width), nullptr) << c.Name;
		EXPECT_TRUE(Log->contains(c.Line)) << c.Name << "\n" << Log->all();
		EXPECT_EQ(instances, 77u) << "outputs are written only once the texture is made";
	}
	rySetSceneServices(nullptr);
	u32 instances, frames;
	f32 fps;
	s32 start, step;
	EXPECT_EQ(Manager->createInstanceDataTexture(base("ok").c_str(), instances, frames, fps, start, step, false, 1024),
		nullptr);
	EXPECT_TRUE(Log->contains("no point-cache decoder installed")) << Log->all();
}
} // namespace
