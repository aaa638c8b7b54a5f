// What the cube maps and probe sets ask of the engine: its driver extension, texture manager
// and render services. None is owned; the engine keeps them alive longer than any scene object.
#ifndef S_RY_ENGINE_SERVICES_H_INCLUDED
#define S_RY_ENGINE_SERVICES_H_INCLUDED

class IRyVideoDriverExt;
class IRyTextureManager;
class IRyRenderServices;

struct SRyEngineServices
{
	IRyVideoDriverExt* DriverExt = nullptr;
	IRyTextureManager* TextureManager = nullptr;
	IRyRenderServices* RenderServices = nullptr;
};

#endif
