// The engine services the flat C API calls, reached through the running engine manager. Each
// answers null while the engine is down (or the service was not created).
#ifndef RY_API_SERVICES_H_INCLUDED
#define RY_API_SERVICES_H_INCLUDED

class IRySceneManager;
class IRySurfaceManager;
class IRyTextureManager;
class IRyEffectManager;

IRySceneManager* ryApiSceneManager();
IRySurfaceManager* ryApiSurfaceManager();
IRyTextureManager* ryApiTextureManager();
IRyEffectManager* ryApiEffectManager();

#endif
