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
	const std::string framedCube = rytest::framedAndPlacedCube().Framed;
	SXFixture quad;
	quad.Skinned = true;
	std::string text = ryXFile(quad);
	const std::string header = "xof 0303txt 0032\n";
	const std::string set = "AnimationSet Walk {\n";
	const size_t at = text.find(set);
	if (framedCube.compare(0, header.size(), header) != 0 || text.compare(0, header.size(), header) != 0 ||
		at == std::string::npos)
		return std::string();
	text.insert(at + set.size(), rytest::xRisingPlacedFrame());
	text.insert(header.size(), framedCube.substr(header.size()));
	return text;
}

#endif
