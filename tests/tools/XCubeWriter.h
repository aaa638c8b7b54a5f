// Writes text X files of a cube (four vertices and a normal of its own per side, one white
// material), for tests of where meshes are put: the cube's corners scaled and moved as written,
// optionally inside a frame whose matrix moves it instead.
#pragma once

#include <string>

namespace rytest
{

struct SXCube
{
	//! Half the side, and the centre, of the cube as its vertices are written.
	float HalfSide = 1.0f;
	float Centre[3] = {0.0f, 0.0f, 0.0f};
	//! The sixteen numbers of a "FrameTransformMatrix", rows as the file writes them (the move
	//! last); empty: the mesh is in no frame.
	std::string Frame;
	//! Added to the corners of the first side (the side facing +x, the file's vertices 0 to 3),
	//! and whether that side's normal is written as (0, 1, 0): a morph target of the cube.
	float FirstSideMove[3] = {0.0f, 0.0f, 0.0f};
	bool FirstSideFacesUp = false;
};

inline std::string xCube(const SXCube& cube)
{
	// Per side its normal and two axes u, v across it with u x v = n; its triangles wind so that
	// (b - a) x (c - a) points out, as the library's front faces do.
	static const int sides[6][3][3] = {
		{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
		{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
		{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
		{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
		{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
		{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
	};
	static const int corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
	const auto number = [](float f) { return std::to_string(f); };

	std::string vertices, faces, normals, normalFaces;
	for (int s = 0; s < 6; ++s)
	{
		const int(&n)[3] = sides[s][0];
		const int(&u)[3] = sides[s][1];
		const int(&v)[3] = sides[s][2];
		for (int c = 0; c < 4; ++c)
		{
			vertices += " ";
			for (int k = 0; k < 3; ++k)
				vertices += number(cube.Centre[k] + cube.HalfSide * float(n[k] + corners[c][0] * u[k] + corners[c][1] * v[k]) +
					(s == 0 ? cube.FirstSideMove[k] : 0.0f)) + ";";
			vertices += (s == 5 && c == 3) ? ";\n" : ",\n";
		}
		const int first = 4 * s;
		const std::string end = s == 5 ? ";;\n" : ";,\n";
		faces += " 3;" + std::to_string(first) + "," + std::to_string(first + 2) + "," + std::to_string(first + 1) + ";,\n";
		faces += " 3;" + std::to_string(first) + "," + std::to_string(first + 3) + "," + std::to_string(first + 2) + end;
		const bool up = s == 0 && cube.FirstSideFacesUp;
		normals += " " + number(up ? 0.0f : float(n[0])) + ";" + number(up ? 1.0f : float(n[1])) + ";" + number(up ? 0.0f : float(n[2])) +
			(s == 5 ? ";;\n" : ";,\n");
		normalFaces += " 3;" + std::to_string(s) + "," + std::to_string(s) + "," + std::to_string(s) + ";,\n";
		normalFaces += " 3;" + std::to_string(s) + "," + std::to_string(s) + "," + std::to_string(s) + end;
	}

	std::string mesh = "Mesh cube {\n 24;\n" + vertices + " 12;\n" + faces + " MeshNormals {\n 6;\n" + normals + " 12;\n" +
		normalFaces + " }\n MeshMaterialList {\n 1;\n 12;\n 0,0,0,0,0,0,0,0,0,0,0,0;;\n"
		" Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n }\n}\n";
	if (!cube.Frame.empty())
		mesh = "Frame Placed {\n FrameTransformMatrix { " + cube.Frame + ";; }\n" + mesh + "}\n";
	return "xof 0303txt 0032\n" + mesh;
}

//! Two files of one cube: the first a cube of side 2 that its frame halves and lifts by 3, the
//! second the cube of side 1 written at (0, 3, 0) itself. Whatever applies frames sees them alike.
struct SFramedAndPlacedCube
{
	std::string Framed;
	std::string Placed;
};

inline SFramedAndPlacedCube framedAndPlacedCube()
{
	SXCube framed;
	framed.Frame = "0.5,0.0,0.0,0.0, 0.0,0.5,0.0,0.0, 0.0,0.0,0.5,0.0, 0.0,3.0,0.0,1.0";
	SXCube placed;
	placed.HalfSide = 0.5f;
	placed.Centre[1] = 3.0f;
	return {xCube(framed), xCube(placed)};
}

//! An "Animation" block that keeps the frame "Placed" at half size and moves it from (0, 3, 0) at
//! frame 0 to (0, 5, 0) at frame 1.
inline std::string xRisingPlacedFrame()
{
	return " Animation {\n  {Placed}\n"
		"  AnimationKey { 1; 2; 0;3;0.5,0.5,0.5;;, 1;3;0.5,0.5,0.5;;; }\n"
		"  AnimationKey { 2; 2; 0;3;0.0,3.0,0.0;;, 1;3;0.0,5.0,0.0;;; }\n }\n";
}

//! The framed cube of framedAndPlacedCube (side 2, halved and lifted by 3 by its frame), with its
//! frame rising as xRisingPlacedFrame moves it: at frame f it is where the cube of side 1 written
//! at (0, 3 + 2 f, 0) is.
inline std::string xRisingFramedCube()
{
	return framedAndPlacedCube().Framed + "AnimationSet Rise {\n" + xRisingPlacedFrame() + "}\n";
}

//! The cube of side 1 written at (0, 3 + 2 f, 0): where the rising framed cube is at frame f.
inline std::string xPlacedRisenCube(int frame)
{
	SXCube placed;
	placed.HalfSide = 0.5f;
	placed.Centre[1] = 3.0f + 2.0f * float(frame);
	return xCube(placed);
}

} // namespace rytest
