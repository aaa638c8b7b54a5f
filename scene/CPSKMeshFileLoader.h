// Loader of PSK skeletal meshes: points, wedges, faces, materials, bones and raw weights become
// a skinned mesh with one buffer per material.
#ifndef C_PSK_MESH_FILE_LOADER_H_INCLUDED
#define C_PSK_MESH_FILE_LOADER_H_INCLUDED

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

class CPSKMeshFileLoader : public IMeshLoader
{
public:
	CPSKMeshFileLoader(ISceneManager* smgr, io::IFileSystem* fs);

	//! "psk" after the last '.', in any letter case.
	bool isALoadableFileExtension(const io::path& filename) const override;
	//! Null for a null file or one that is not a whole, consistent PSK (logged).
	IAnimatedMesh* createMesh(io::IReadFile* file) override;

private:
	struct SData
	{
		std::vector<Point> Points;
		std::vector<Vertex> Wedges;
		std::vector<Triangle> Faces;
		std::vector<Material> Materials;
		std::vector<Bone> Bones;
		std::vector<RawBoneInfluence> Weights;
	};

	bool readFile(io::IReadFile* file, SData& data) const;
	bool buildMesh(SSkinnedMesh* mesh, const SData& data) const;

	ISceneManager* SceneManager;
	io::IFileSystem* FileSystem;
};

} // namespace scene
} // namespace irr

#endif
