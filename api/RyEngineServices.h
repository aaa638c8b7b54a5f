// Installs the makers of the engine manager's upper services (the D3D12 driver extension, the
// scene and rendering pipeline services, the effect system), the scene layer's table and the
// frame cycle's hooks; the engine's start-up calls it once before it creates the engine manager.
#ifndef RY_ENGINE_SERVICES_H_INCLUDED
#define RY_ENGINE_SERVICES_H_INCLUDED

void ryInstallEngineServices();

#endif
