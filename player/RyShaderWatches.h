// Hot reload of shaders: the viewers watch the engine's shader folders (and the scene's).
#ifndef RY_SHADER_WATCHES_H_INCLUDED
#define RY_SHADER_WATCHES_H_INCLUDED

//! Folder watches 0..5 on the data folder's shader folders, 6 on the scene folder when given;
//! a folder that does not exist gets no watch and is no error.
int ryWatchShaderFolders(const char* sceneFolder);
//! Once per viewer frame, over the watches that were made: hands the changed files the engine
//! reads (shaders, includes, scenes, images; at most 100 names) to the shader services. Writes
//! to other files only reset the watches.
void ryPollShaderWatches();

#endif
