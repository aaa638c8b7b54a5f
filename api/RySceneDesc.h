// The scene description: what a scene file's "Scene" node holds, read into records that keep
// pointers to the document's entries, so animated values are sampled straight from their curves.
#ifndef RY_SCENE_DESC_H_INCLUDED
#define RY_SCENE_DESC_H_INCLUDED

#include "RyRfDocument.h"

#include <cstdint>

typedef int32_t s32;
typedef float f32;

const int RY_SCENE_SURFACE_CHANNELS = 39;
const int RY_SCENE_RENDER_CHANNELS = 37;
const int RY_SCENE_MAX_COMMANDS = 150;
const int RY_SCENE_MAX_COMMAND_INPUTS = 10;
const int RY_SCENE_MAX_COMMAND_OUTPUTS = 5;
const int RY_SCENE_MAX_COMMAND_PARAMS = 20;
const int RY_SCENE_MAX_EFFECTS = 50;
const int RY_SCENE_MAX_EVALUATED_PARAMS = 30;
const int RY_SCENE_LIGHT_VOLUMETRIC_KEYS = 14;
const int RY_SCENE_FX_EMITTER_KEYS = 48;

//! Surface channel names, in their fixed order.
extern const char* const RySceneSurfaceChannelNames[RY_SCENE_SURFACE_CHANNELS];
//! "RynoRenderSettings" channel names, in the order of SRySceneDesc::renderChannels.
extern const char* const RySceneRenderChannelNames[RY_SCENE_RENDER_CHANNELS];
//! The keys of an FX emitter's entries, in the order of SRySceneFxEmitter::entries: "position",
//! "rotation", "scale", then those of "HyperVoxel", then those of "ParticleFx".
extern const char* const RySceneFxEmitterKeys[RY_SCENE_FX_EMITTER_KEYS];
//! Number of leading FX emitter keys read from the emitter's own node and from "HyperVoxel".
const int RY_SCENE_FX_EMITTER_OWN_KEYS = 3;
const int RY_SCENE_FX_EMITTER_HYPERVOXEL_KEYS = 15;

//! Kinds of effect parameters and surface channels, from their "value" entry.
enum E_RY_SCENE_PARAM_KIND
{
	RY_PARAM_NONE = -1,   //!< no "value"
	RY_PARAM_FLOAT3 = 0,  //!< three curves, or an "FP" value of exactly 3 components
	RY_PARAM_FLOAT = 1,   //!< a curve, or an "FP" value of another count
	RY_PARAM_WORD = 2,    //!< an "I4" or "U4" value
	RY_PARAM_TEXTURE = 3  //!< a "STR" value: a texture name
};

//! Kinds of render-command parameters.
enum E_RY_COMMAND_PARAM_KIND
{
	RY_COMMAND_PARAM_NONE = 0,
	RY_COMMAND_PARAM_FLOAT = 1,
	RY_COMMAND_PARAM_FLOAT3 = 2,
	RY_COMMAND_PARAM_INT = 3,
	RY_COMMAND_PARAM_STRING = 4,
	RY_COMMAND_PARAM_EFFECT = 5,
	RY_COMMAND_PARAM_LIGHT = 6
};

struct SRySceneEffectParam
{
	s32 kind;
	const char* name;
	const SRfNode* value;
	s32 imgColorspace;
	s32 imgReference;
};

struct SRySceneEffect
{
	const char* filename;
	const char* cflags;
	s32 paramCount;
	SRySceneEffectParam* params;
};

struct SRySceneVisibility
{
	s32 hideCount;
	s32* hide;
	s32 showCount;
	s32* show;
};

struct SRySceneCamera
{
	const SRfNode *position, *rotation, *focalDistance, *fStop, *zoomFactor, *flags, *resolution, *separation,
		*convergencePoint, *usingConvergencePoint;
};

struct SRySceneLight
{
	const char* name;
	const SRfNode *position, *rotation, *type, *shadowType, *coneAngles, *flags, *range, *falloff, *shadMapSize,
		*shadMapFuzz, *color, *intensity, *shadowColor, *projImage, *distantShadowPositionOffset,
		*distantShadowDimWidth, *distantShadowDimHeight, *hide;
	s32 distantShadowPosition;
	//! flags, sprite, dissolve, shadow, radius, base, height, luminosity, opacity, attenuation, redShift,
	//! density, color, jitteredSampling: all null without "Volumetric".
	const SRfNode* volumetric[RY_SCENE_LIGHT_VOLUMETRIC_KEYS];
	s32 lux;
};

struct SRySceneFxEmitter
{
	const SRfNode* entries[RY_SCENE_FX_EMITTER_KEYS];
	SRySceneEffect* effect;
};

struct SRySceneMorphs
{
	s32 count;
	const SRfNode** values;
};

struct SRySceneCubeMapUse
{
	const char* renderCubeMap;
	const SRfNode *aabbPosition, *aabbScale, *influence;
	s32 cubeMapIndex;
};

struct SRySceneSurfaceChannel
{
	s32 kind;
	const SRfNode* value;
	const char* imgFilename;
	s32 imgColorspace;
	s32 imgMipmap;
};

struct SRySceneSurface
{
	const char* name;
	SRySceneSurfaceChannel channels[RY_SCENE_SURFACE_CHANNELS];
	s32 applyToSurface;
	SRySceneEffect* effect;
};

struct SRySceneMesh
{
	const char* filename;
	s32 surfaceCount;
	SRySceneSurface* surfaces;
};

struct SRySceneObject
{
	const SRfNode *position, *rotation, *scale, *hide;
	const char* name;
	SRySceneMorphs morphs;
	s32 hasMDD;
	s32 applyCacheTo;
	s32 endBehavior;
	f32 mddTotalTime;
	const SRfNode* times;
	s32 postBehavior;
	s32 cubeMapUseCount;
	SRySceneCubeMapUse* cubeMapUses;
	s32 instanceCount;
	const char* instanceData;
	SRySceneMesh* mesh;
};

struct SRySceneCubeMap
{
	const char* name;
	s32 renderType;
	s32 textureSize;
	f32 renderTime;
	s32 hideObject;
	const SRfNode *hideSet, *showSet, *position, *cameraOffset;
	SRySceneVisibility visibility;
	s32 showVolumetric;
	s32 clampVolumetric;
	f32 clampVolumetricMax;
	s32 useLatLong;
};

struct SRySceneProbe
{
	const char* name;
	const SRfNode *position, *radius;
};

struct SRySceneProbesSettings
{
	s32 present;
	f32 renderTime;
	const char* textureName;
	s32 textureSize;
	const SRfNode *hideSet, *showSet;
	SRySceneVisibility visibility;
	s32 showVolumetric;
	s32 clampVolumetric;
	f32 clampVolumetricMax;
};

struct SRySceneCameraShader
{
	const SRfNode *useframe, *startframe, *endframe;
	SRySceneEffect* effect;
};

struct SRySceneConnection
{
	const char* name;
	const char* value;
};

struct SRySceneCommandParam
{
	const char* name;
	s32 kind;
	f32 float3[3];
	f32 value;
	s32 integer;
	const char* text;
	//! Effect kind: index into the description's effects; light kind: index of the light.
	s32 index;
};

struct SRySceneRenderCommand
{
	const char* name;
	const char* cmd;
	s32 inputCount;
	SRySceneConnection inputs[RY_SCENE_MAX_COMMAND_INPUTS];
	s32 outputCount;
	SRySceneConnection outputs[RY_SCENE_MAX_COMMAND_OUTPUTS];
	s32 paramCount;
	SRySceneCommandParam params[RY_SCENE_MAX_COMMAND_PARAMS];
};

//! The render-command list as the command-list renderer takes it: the count, then the commands.
struct SRySceneRenderCommandList
{
	s32 count;
	SRySceneRenderCommand commands[RY_SCENE_MAX_COMMANDS];
};

struct SRySceneDesc
{
	SRfDocument* document;
	const SRfNode* scene;
	s32 frameStart, frameEnd, frameStep;
	f32 framesPerSecond;
	s32 objectCount, cameraCount, lightCount, fxEmitterCount, cameraShaderCount, meshCount, cubeMapCount, probeCount;
	const SRfNode *objects, *cameras, *lights, *fxEmitters, *cameraShaders, *meshes, *cubeMaps, *probes;
	const SRfNode *renderCamera, *loadAudio, *audioStartTime, *backdropInfo, *ambient, *glowEffect, *glowIntensity,
		*glowRadius;
	const SRfNode* renderChannels[RY_SCENE_RENDER_CHANNELS];
	SRySceneCamera* cameraRecords;
	SRySceneLight* lightRecords;
	SRySceneFxEmitter* fxEmitterRecords;
	SRySceneObject* objectRecords;
	SRySceneCameraShader* cameraShaderRecords;
	SRySceneMesh* meshRecords;
	SRySceneCubeMap* cubeMapRecords;
	SRySceneProbe* probeRecords;
	SRySceneProbesSettings probesSettings;
	s32 probesEnabled;
	s32 hasRenderCommands;
	SRySceneRenderCommandList renderCommands;
	s32 effectCount;
	SRySceneEffect* effects[RY_SCENE_MAX_EFFECTS];
};

//! One evaluated effect parameter.
struct SRyEffectParamValue
{
	const char* name;
	s32 kind;
	f32 float3[3];
	f32 value;
	uint32_t word;
	const char* text;
	s32 imgColorspace;
	s32 imgReference;
};

//! An effect's parameters evaluated at a time, as the effect API applies them.
struct SRyEffectParamBlock
{
	const char* filename;
	const char* cflags;
	s32 count;
	SRyEffectParamValue params[RY_SCENE_MAX_EVALUATED_PARAMS];
};

struct SRySurfaceChannelValue
{
	s32 kind;
	f32 value[3];
	const char* imgFilename;
	s32 imgColorspace;
	s32 imgMipmap;
};

//! A surface evaluated at a time, as the object API applies it.
struct SRySurfaceBlock
{
	const char* name;
	SRySurfaceChannelValue channels[RY_SCENE_SURFACE_CHANNELS];
	s32 hasEffect;
	SRyEffectParamBlock effect;
};

SRySceneDesc* ryLoadSceneFile(const char* path);
const char* ryGetSceneFileError();
void ryFreeSceneFile(SRySceneDesc* desc);
//! Reads the description from its document's "Scene" node (desc->scene). 0, or -1 with the error text set.
int ryParseSceneFile(SRySceneDesc* desc);
SRySceneEffect* ryParseSceneEffect(const SRfNode* node);
void ryFreeSceneEffect(SRySceneEffect* effect);
int ryFindSceneObjectIndex(const SRySceneDesc* desc, const char* name);
void ryBuildSceneVisibility(SRySceneVisibility* visibility, const SRfNode* hideSet, const SRfNode* showSet,
                            int hideObject, const char* ownName, const SRySceneDesc* desc);

void ryEvaluateEffectParameters(SRyEffectParamBlock* block, const SRySceneEffect* effect, float t);
void ryEvaluateRenderCommandEffect(SRyEffectParamBlock* block, const SRySceneDesc* desc, int n, float t);
int ryEvaluateSurfaces(SRySurfaceBlock* blocks, int capacity, const SRySceneMesh* mesh, float t);
int ryEvaluateMorphWeights(int capacity, int* numbers, float* weights, const SRySceneMorphs* morphs, float t);
//! The render-command list, or null when the scene has none.
const SRySceneRenderCommandList* ryGetSceneRenderCommands(const SRySceneDesc* desc);
int ryCompareSceneFiles(const SRySceneDesc* newDesc, const SRySceneDesc* oldDesc);

// Reading forms shared with the scene items.
int rySceneInt(const SRfNode* node, const char* key, int fallback);
//! Word `index` of an "I4" or "U4" entry as a signed integer; `fallback` when absent or too short.
int rySceneEntryInt(const SRfNode* entry, int fallback, uint32_t index = 0);
//! The text of a "STR" entry, or null.
const char* rySceneEntryString(const SRfNode* entry);
//! Item `index` of a list node (its node children, in order), or null.
const SRfNode* rySceneListItem(const SRfNode* list, int index);
float rySceneFloat(const SRfNode* node, const char* key, float fallback);
const char* rySceneString(const SRfNode* node, const char* key);

#endif
