#include "RyApiServices.h"

// Reached through the engine manager once system start provides it.
IRySceneManager* ryApiSceneManager() { return nullptr; }
IRySurfaceManager* ryApiSurfaceManager() { return nullptr; }
IRyTextureManager* ryApiTextureManager() { return nullptr; }
IRyEffectManager* ryApiEffectManager() { return nullptr; }
