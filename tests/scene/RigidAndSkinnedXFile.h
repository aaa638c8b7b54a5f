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

//! Where the two parts of ryXRigidCubeAndSkinnedQuad stand at frame 0: the quad's bone moved by
//! Bone from its bind pose, the cube (halved) lifted to (0, CubeLift, 0) by its frame.
struct SRigidAndSkinnedPose
{
	irr::core::vector3df Bone;
	irr::f32 CubeLift = 3.0f;
};

//! ryXRigidCubeAndSkinnedQuad with its frame-0 keys put at the pose (its frame 1 and the cube's
//! frame matrix as they are), so frame 0 need not be the bind pose or the frame the file writes;
//! empty when a key is not where that file has it.
inline std::string ryXRigidCubeAndSkinnedQuadKeyedAt0(const SRigidAndSkinnedPose& pose)
{
	std::string text = ryXRigidCubeAndSkinnedQuad();
	const auto number = [](irr::f32 f) { return std::to_string(f); };
	const std::string boneKey = "0;3;0.0,0.0,0.0;;,";
	const std::string cubeKey = "0;3;0.0,3.0,0.0;;,";
	const size_t bone = text.find(boneKey);
	if (bone == std::string::npos)
		return std::string();
	text.replace(bone, boneKey.size(),
		"0;3;" + number(pose.Bone.X) + "," + number(pose.Bone.Y) + "," + number(pose.Bone.Z) + ";;,");
	const size_t cube = text.find(cubeKey);
	if (cube == std::string::npos)
		return std::string();
	text.replace(cube, cubeKey.size(), "0;3;0.0," + number(pose.CubeLift) + ",0.0;;,");
	return text;
}

//! A still file of the geometry ryXRigidCubeAndSkinnedQuadKeyedAt0 has at frame 0, in the same
//! buffers: the cube of side 1 written at (0, CubeLift, 0) and the quad written moved by Bone.
inline std::string ryXStillCubeAndQuadAt(const SRigidAndSkinnedPose& pose)
{
	rytest::SXCube cube;
	cube.HalfSide = 0.5f;
	cube.Centre[1] = pose.CubeLift;
	SXFixture quad;
	quad.Shift = pose.Bone;
	const std::string header = "xof 0303txt 0032\n";
	return rytest::xCube(cube) + ryXFile(quad).substr(header.size());
}

#endif
