// An animated X file of two parts: a cube that hangs rigidly in a frame which moves it, and the
// morph fixtures' quad skinned to a bone that moves it, for tests of where each part is posed.
#ifndef RIGID_AND_SKINNED_X_FILE_H_INCLUDED
#define RIGID_AND_SKINNED_X_FILE_H_INCLUDED

#include "MorphTestSupport.h"
#include "XCubeWriter.h"

#include <string>

//! The cube of side 2 sits in the frame "Placed", which halves it and lifts it from 3 at frame 0
//! to 5 at frame 1 (so it is the cube of side 1 written at (0, 3 + 2 * frame, 0)); the quad's
//! bone rises by 1 from frame 0 to frame 1. The cube's buffer comes first, with 24 vertices.
inline std::string ryXRigidCubeAndSkinnedQuad()
{
	rytest::SXCube cube;
	cube.Frame = "0.5,0.0,0.0,0.0, 0.0,0.5,0.0,0.0, 0.0,0.0,0.5,0.0, 0.0,3.0,0.0,1.0";
	const std::string framedCube = rytest::xCube(cube);
	SXFixture quad;
	quad.Skinned = true;
	std::string text = ryXFile(quad);
	const std::string header = "xof 0303txt 0032\n";
	const std::string set = "AnimationSet Walk {\n";
	const size_t at = text.find(set);
	if (framedCube.compare(0, header.size(), header) != 0 || text.compare(0, header.size(), header) != 0 ||
		at == std::string::npos)
		return std::string();
	text.insert(at + set.size(), " Animation {\n  {Placed}\n"
		"  AnimationKey { 1; 2; 0;3;0.5,0.5,0.5;;, 1;3;0.5,0.5,0.5;;; }\n"
		"  AnimationKey { 2; 2; 0;3;0.0,3.0,0.0;;, 1;3;0.0,5.0,0.0;;; }\n }\n");
	text.insert(header.size(), framedCube.substr(header.size()));
	return text;
}

//! The cube as the frame puts it at the frame (0 or 1), written in place.
inline std::string ryXPlacedCube(int frame)
{
	rytest::SXCube placed;
	placed.HalfSide = 0.5f;
	placed.Centre[1] = 3.0f + 2.0f * float(frame);
	return rytest::xCube(placed);
}

#endif
