// The space a mesh file writes its vertices in. A skinned mesh that holds still is loaded in its
// pose (its skin where its joints pull it, its rigid parts where their frames put them); morph
// targets are given in the file's own space, so they are added there and the result is placed as
// the mesh's own vertices were.
#ifndef RY_MESH_FILE_SPACE_H_INCLUDED
#define RY_MESH_FILE_SPACE_H_INCLUDED

namespace irr { namespace scene { class IMesh; class IMeshManipulator; class ISkinnedMesh; class SMesh; } }

//! The mesh itself when its pose at load moved its vertices from where its file wrote them, else
//! null: geometry in the file's space is then placed by its placeAsLoaded.
const irr::scene::ISkinnedMesh* ryPosedAtLoad(const irr::scene::IMesh* mesh);

//! The manipulator's copy of the mesh with every vertex where the file wrote it (positions,
//! normals, tangents and binormals; the rest as the mesh has it); null when no copy can be made.
irr::scene::SMesh* ryCreateFileSpaceCopy(irr::scene::IMeshManipulator* manipulator, irr::scene::IMesh* mesh);

#endif
