// Hands the core services the scene layer's point-cache decoder and curl-noise image.
#ifndef RY_SCENE_SERVICES_INSTALL_H_INCLUDED
#define RY_SCENE_SERVICES_INSTALL_H_INCLUDED

//! Installs the scene layer's table (RySceneServices.h); the engine's start-up calls it once.
void ryInstallSceneServices();

#endif
