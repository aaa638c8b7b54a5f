// A running engine (rySetup on lavapipe, headless, 64 x 64, simple renderer) for the emitter,
// light, surface, probe and renderer commands, with the engine's particle image in the data
// folder, a one-material cube mesh to load as an object, and checks of the pending error.
#ifndef TESTS_API_EMITTER_LIGHT_TEST_SUPPORT_H_INCLUDED
#define TESTS_API_EMITTER_LIGHT_TEST_SUPPORT_H_INCLUDED

#include "RyObjectApi.h"
#include "SystemTestSupport.h"

#include <filesystem>
#include <string>

struct SPendingError
{
	bool pending;
	int code;
	std::string text;
};

inline SPendingError pendingError()
{
	int code = 0;
	const char* text = ryGetLastError(&code);
	return SPendingError{text != nullptr, code, text ? text : ""};
}

//! A unit cube centred on the origin, one material, as a Wavefront file.
const char* const CubeObj = R"(v -0.5 -0.5 -0.5
v 0.5 -0.5 -0.5
v 0.5 0.5 -0.5
v -0.5 0.5 -0.5
v -0.5 -0.5 0.5
v 0.5 -0.5 0.5
v 0.5 0.5 0.5
v -0.5 0.5 0.5
f 1 2 3 4
f 8 7 6 5
f 1 5 6 2
f 2 6 7 3
f 3 7 8 4
f 4 8 5 1
)";

class EmitterLightFixture : public SystemFixture
{
protected:
	void SetUp() override
	{
		SystemFixture::SetUp();
		std::filesystem::create_directories(data.path / "textures");
		std::filesystem::copy_file(RYNO_ASSETS "/textures/RyDefaultParticle.png",
			data.path / "textures" / "RyDefaultParticle.png");
		params.width = 64;
		params.height = 64;
		ryDisableErrorBoxes();
		ASSERT_EQ(0, setup()) << pendingError().text;
		ryClearLastError();
	}

	//! The pending error is exactly this; it is cleared afterwards.
	void expectError(int code, const std::string& text)
	{
		const SPendingError error = pendingError();
		EXPECT_TRUE(error.pending) << text;
		EXPECT_EQ(code, error.code) << text;
		EXPECT_EQ(text, error.text);
		ryClearLastError();
	}

	//! Loads the cube as object id; the id, or -1 with the load's error.
	int loadCubeObject(int id)
	{
		const std::string file = data.write("cube.obj", CubeObj);
		if (ryLoadObject(file.c_str(), id) != 0)
		{
			ADD_FAILURE() << "cube not loaded: " << pendingError().text;
			return -1;
		}
		return id;
	}

	//! A small image the driver loads, under the name in the data folder; its full path.
	std::string writeImage(const std::string& name)
	{
		const std::filesystem::path file = data.path / name;
		std::filesystem::copy_file(RYNO_ASSETS "/textures/RyDefaultParticle.png", file);
		return file.string();
	}
};

#endif
