// The flat API over the renderer registry: command-list renderers by caller-chosen ID, built from
// a scene's render-command list, and the choice of the active renderer.
#ifndef RY_RENDERER_API_H_INCLUDED
#define RY_RENDERER_API_H_INCLUDED

#include <irrArray.h>
#include <irrTypes.h>

class IRyRenderer;
struct SRyRenderCommand;
struct SRySceneRenderCommandList;

struct SRyRendererEntry
{
	//! One reference held.
	IRyRenderer* renderer;
};

//! The scene's light pre-pass and forward scene shaders.
extern const char* const RyRendererLppShader;
extern const char* const RyRendererForwardShader;

//! Appends the scene's commands (only the "Create Texture" ones when texturesOnly) to out, with
//! effect and light parameters taken from the registries at the given ID bases. A parameter
//! whose effect or light is missing is left out with a warning. 0.
int ryConvertRenderCommands(irr::core::array<SRyRenderCommand>& out, const SRySceneRenderCommandList* list,
	int firstEffectId, int firstLightId, bool texturesOnly);
//! 0, or -1 with the error stored and the ID left free.
int ryMakeRenderer(int id, int firstEffectId, int firstLightId, const SRySceneRenderCommandList* list);
//! Creates the render targets of the list's "Create Texture" commands. 0 or -1.
int ryCreateRendererTextures(const SRySceneRenderCommandList* list);
//! A free ID does nothing.
void rySelectRenderer(int id);
void ryUseDefaultRenderer();
//! The default renderer becomes active first when this one is.
void ryDeleteRenderer(int id);
void rySetVelocityOptions(bool solid, bool transparent);

#endif
