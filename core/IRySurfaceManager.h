// The scene layer's surface manager as the engine manager owns it.
#ifndef I_RY_SURFACE_MANAGER_H_INCLUDED
#define I_RY_SURFACE_MANAGER_H_INCLUDED

class IRySurfaceManager
{
public:
	virtual ~IRySurfaceManager() = default;
};

#endif
