// What the engine layer reads of the rendering pipeline's renderer manager: its last-frame
// information, which the node-extension and last-frame binds are built with.
#ifndef I_RY_RENDERER_MANAGER_H_INCLUDED
#define I_RY_RENDERER_MANAGER_H_INCLUDED

class IRyLastFrameInfo;

class IRyRendererManager
{
public:
	virtual ~IRyRendererManager() = default;
	//! The manager's own record, not grabbed for the caller; never null.
	virtual IRyLastFrameInfo* getLastFrameInfo() = 0;
};

#endif
