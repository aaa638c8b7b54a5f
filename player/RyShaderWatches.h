// Hot reload of shaders: the viewers watch the engine's shader folders (and the scene's).
#ifndef RY_SHADER_WATCHES_H_INCLUDED
#define RY_SHADER_WATCHES_H_INCLUDED

//! Folder watches 0..5 on the data folder's shader folders, 6 on the scene folder when given.
int ryWatchShaderFolders(const char* sceneFolder);
//! Once per viewer frame: hands the changed files (at most 100 names) to the shader services.
void ryPollShaderWatches();

#endif
