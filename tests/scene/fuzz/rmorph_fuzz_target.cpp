// Fuzz target for morph-map files (".rmorph"): the first byte picks one of the fixture X meshes
// (bits 0-1 and 7, taken round the list), whether it is handed over as a plain still mesh of its
// buffers (bit 2), the weights (bits 3-4) and the frame (bits 5-6); the rest is the morph-map
// file. Each file that reads is set up as the morph loader sets it up (skinned over a skinned mesh
// of two frames or more, else still) and posed with every morph number (out-of-range ones too) at
// two frames, then a clone of it likewise.
// The meshes are loaded afresh for every input and leave the cache with it, so no input sees
// the pose or hardware-skinning state an earlier one left.
#include "CRyMorphMapLoader.h"
#include "CRyMorphMeshMorphMapRY.h"
#include "FuzzDevice.h"
#include "FuzzLogger.h"
#include "RigidAndSkinnedXFile.h"

#include <irrlicht.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace irr;

namespace
{

//! An animated file of a rigid cube in a moving frame and a skinned quad; a still cube in a frame
//! that halves and lifts it (its bake keeps the frame's matrix); a still quad of two buffers
//! whose second holds its X vertices out of order; a skinned quad keyed on one frame only; a
//! skinned quad posed on one frame by a bone turned a quarter about x and scaled flat along y
//! (a pose matrix with no inverse).
const std::vector<std::string>& meshTexts()
{
	static const std::vector<std::string> texts = [] {
		SXFixture oneKey;
		oneKey.Skinned = true;
		oneKey.LastKeyFrame = 0;
		SXFixture flatTurned;
		flatTurned.Skinned = true;
		flatTurned.Keys = "  AnimationKey { 0; 1; 0;4;0.7071068,0.7071068,0.0,0.0;;; }\n"
						  "  AnimationKey { 1; 1; 0;3;1.0,0.0,1.0;;; }\n";
		return std::vector<std::string>{ ryXRigidCubeAndSkinnedQuad(), rytest::framedAndPlacedCube().Framed,
			ryXFile(SXFixture()), ryXFile(oneKey), ryXFile(flatTurned) };
	}();
	return texts;
}

scene::IAnimatedMesh* loadMesh(u32 which)
{
	const std::string& text = meshTexts()[which];
	std::vector<uint8_t> bytes(text.begin(), text.end());
	const std::string name = "fuzz-mesh" + std::to_string(which) + ".x";
	io::IReadFile* file = fuzzMemoryFile(bytes, name.c_str());
	scene::IAnimatedMesh* mesh = fuzzDevice()->getSceneManager()->getMesh(file);
	file->drop();
	return mesh;
}

void pose(IRyMorphMesh* morph, u8 choice)
{
	static const f32 weightTable[] = { 1.0f, 0.5f, -2.0f, 1e30f };
	// Every morph number once, with 0 and one past the last, which are skipped.
	const u32 count = morph->getMorphCount() + 2;
	std::vector<u32> numbers(count);
	std::vector<f32> weights(count);
	for (u32 e = 0; e < count; ++e)
	{
		numbers[e] = e;
		weights[e] = weightTable[(e + (choice >> 3)) % 4];
	}
	const f32 frame = f32((choice >> 5) & 3) * 0.5f - 0.5f;
	morph->setMorphWeights(count, numbers.data(), weights.data(), frame);
	morph->setMorphWeights(count, numbers.data(), weights.data(), frame + 1.0f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static CFuzzLogger logger;
	if (size < 1 || size > 1u << 20)
		return 0;
	const u8 choice = data[0];
	scene::IAnimatedMesh* loaded = loadMesh(((choice & 3) | ((choice >> 5) & 4)) % meshTexts().size());
	if (!loaded)
		return 0;
	// The X loader makes every mesh skinned; a still mesh of the same buffers (with their source
	// indices) takes the still set-up.
	scene::SMesh* still = 0;
	if (choice & 4)
	{
		still = new scene::SMesh();
		for (u32 b = 0; b < loaded->getMeshBufferCount(); ++b)
			still->addMeshBuffer(loaded->getMeshBuffer(b));
		still->recalculateBoundingBox();
	}
	scene::IMesh* mesh = still ? static_cast<scene::IMesh*>(still) : loaded;
	std::vector<uint8_t> bytes(data + 1, data + size);
	io::IReadFile* file = fuzzMemoryFile(bytes, "fuzz.rmorph");
	TRyMorphMapData* morphs = 0;
	const bool read = CRyMorphMapLoader::createMorphMap(morphs, file, mesh);
	file->drop();
	if (read)
	{
		CRyMorphMeshMorphMapRY* morph = new CRyMorphMeshMorphMapRY(fuzzDevice()->getSceneManager()->getMeshManipulator());
		const bool skinned = !still && loaded->getMeshType() == scene::EAMT_SKINNED && loaded->getFrameCount() >= 2;
		const bool ok = skinned ? morph->setupSkinned(static_cast<scene::ISkinnedMesh*>(loaded), morphs)
			: morph->setupStatic(mesh, morphs);
		if (ok)
		{
			pose(morph, choice);
			IRyMorphMesh* copy = morph->clone();
			pose(copy, choice);
			copy->drop();
		}
		morph->drop();
	}
	if (still)
		still->drop();
	fuzzDevice()->getSceneManager()->getMeshCache()->removeMesh(loaded);
	return 0;
}
