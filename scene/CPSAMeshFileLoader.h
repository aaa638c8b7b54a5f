// Loader of PSA skeletal animations: bones, named animations and per-frame bone keys become a
// skinned mesh without buffers that carries the skeleton's animation for other skinned meshes.
#ifndef C_PSA_MESH_FILE_LOADER_H_INCLUDED
#define C_PSA_MESH_FILE_LOADER_H_INCLUDED

#include "SRyPskRecords.h"

#include <IMeshLoader.h>

#include <vector>

namespace irr
{
namespace io { class IFileSystem; }
namespace scene
{

class ISceneManager;
class SSkinnedMesh;

class CPSAMeshFileLoader : public IMeshLoader
{
public:
	CPSAMeshFileLoader(ISceneManager* smgr, io::IFileSystem* fs);

	//! "psa" after the last '.', in any letter case.
	bool isALoadableFileExtension(const io::path& filename) const override;
	IAnimatedMesh* createMesh(io::IReadFile* file) override;

private:
	struct SData
	{
		std::vector<Bone> Bones;
		std::vector<AnimInfoBinary> Animations;
		std::vector<QuatAnimKey> Keys;
	};

	bool readFile(io::IReadFile* file, SData& data) const;
	bool buildAnimation(SSkinnedMesh* mesh, const SData& data) const;

	ISceneManager* SceneManager;
	io::IFileSystem* FileSystem;
};

} // namespace scene
} // namespace irr

#endif
