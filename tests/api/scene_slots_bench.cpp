// A live update that moves one light of a large scene (500 objects sharing one mesh of 125,000
// triangles, 20 lights) against the scene's full load, both measured in the same run: the update
// reads the file again but keeps every item, so it must take at most a fifth of the load.
#include "SystemTestSupport.h"

#include "RyLightApi.h"
#include "RyObjectApi.h"
#include "RySceneSlots.h"

#include <ILightSceneNode.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace
{
//! A grid of n x n quads in the text X format: one mesh of some weight, shared by every object.
std::string gridMesh(int n)
{
	std::ostringstream s;
	s << "xof 0303txt 0032\nMesh grid {\n" << (n + 1) * (n + 1) << ";\n";
	for (int y = 0; y <= n; ++y)
		for (int x = 0; x <= n; ++x)
			s << float(x) / n << ";" << float(y) / n << ";0.0;" << (x == n && y == n ? ";\n" : ",\n");
	s << 2 * n * n << ";\n";
	for (int y = 0; y < n; ++y)
		for (int x = 0; x < n; ++x)
		{
			const int i = y * (n + 1) + x;
			s << "3;" << i << "," << i + 1 << "," << i + n + 2 << ";,\n";
			s << "3;" << i << "," << i + n + 2 << "," << i + n + 1 << ";" << (x == n - 1 && y == n - 1 ? ";" : ",") << "\n";
		}
	s << "}\n";
	return s.str();
}

std::string bigScene(const std::string& mesh, float firstLightX)
{
	std::ostringstream s;
	s << "{ Scene\n{ SceneInfo\nframeStart I4 0\nframeEnd I4 100\nframeStep I4 1\nframesPerSecond FP 25\n}\n"
	  << "{ Objects\n";
	for (int i = 0; i < 500; ++i)
		s << "{ Object\nname STR O" << i << "\nxfilename STR \"" << mesh << "\"\nposition FP " << (i % 25) << " "
		  << (i / 25) << " 0\n}\n";
	s << "}\n{ Cameras\n{ Camera\nposition FP 0 0 -10\n}\n}\n{ Lights\n";
	for (int i = 0; i < 20; ++i)
		s << "{ Light\nname STR L" << i << "\ntype I4 1\nposition FP " << (i == 0 ? firstLightX : float(i))
		  << " 2 -2\ncolor FP 1 1 1\nintensity FP 1\n}\n";
	s << "}\n}\n";
	return s.str();
}

double seconds(std::chrono::steady_clock::duration d)
{
	return std::chrono::duration<double>(d).count();
}

class SceneSlotsBench : public SystemFixture
{
};

TEST_F(SceneSlotsBench, MovingOneLightCostsAFifthOfTheLoadAtMost)
{
	params.width = 64;
	params.height = 64;
	ASSERT_EQ(0, setup());
	rySetLogLevel(RY_LOG_NONE);
	ryDisableErrorBoxes();
	const std::string mesh = data.str() + "/grid.x";
	std::ofstream(mesh) << gridMesh(250);
	const std::string path = data.str() + "/big.lws.ini";
	std::ofstream(path) << bigScene(mesh, 0.0f);

	SRySceneIdBases bases = {};
	bases.object = 1;
	const auto loadStart = std::chrono::steady_clock::now();
	ASSERT_EQ(0, ryLoadScene(0, path.c_str(), "big", &bases));
	const double load = seconds(std::chrono::steady_clock::now() - loadStart);
	ASSERT_TRUE(ryObjectExist(500));
	irr::scene::ILightSceneNode* light = ryGetLight(0);

	std::ofstream(path) << bigScene(mesh, 7.0f);
	const auto updateStart = std::chrono::steady_clock::now();
	ASSERT_EQ(0, ryUpdateScene(path.c_str(), 0, 1));
	const double update = seconds(std::chrono::steady_clock::now() - updateStart);
	EXPECT_EQ(light, ryGetLight(0)) << "the light is kept";
	ryAnimateScene(0, 0);
	EXPECT_FLOAT_EQ(7.0f, ryGetLight(0)->getPosition().X);

	const double ratio = update / load;
	std::printf("scene load %.1f ms, live update moving one light %.1f ms, ratio %.3f (bar 0.2)\n", load * 1000.0,
	            update * 1000.0, ratio);
	EXPECT_LE(ratio, 0.2);
	ryDeleteScene(0);
}

} // namespace
