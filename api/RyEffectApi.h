// Run-time effects by ID: loaded from effect files (with the compile macros of an object surface
// or an FX emitter when asked), their constants and textures set by parameter name, and the
// evaluated parameter blocks of scenes applied to them. A free ID reports
// "Effect ID %d does not exist. %s" (code 1).
#ifndef RY_EFFECT_API_H_INCLUDED
#define RY_EFFECT_API_H_INCLUDED

#include "RyEffectRegistry.h"
#include "SRyEffectMacro.h"

#include <irrTypes.h>

struct SRyEffectParamBlock;

//! Loads the effect under the ID; base material -1 takes it from the effect's annotations.
//! Compiler errors reach the log even while the engine library's logger is off. 0, or -1 with
//! "invalid effect ID %d : %s" (code 2) or "Failed to load effect '%s' : %s" (code 1).
int ryLoadEffectFile(const char* file, int effectId, int baseMaterial, const SRyEffectMacro* macros);
int ryLoadEffect(const char* file, int effectId);
//! The effect compiled with the surface's macros and the active renderer's for its material,
//! at most 20 in all. 0 or -1; a failure registers nothing.
int ryLoadEffectForObjectSurface(const char* file, int effectId, int objectId, int surfaceIndex);
//! The effect compiled with the macros of the emitter's surface 0. 0 or -1.
int ryLoadEffectForFxEmitter(const char* file, int effectId, int fxEmitterId);
bool ryEffectExist(int effectId);
//! Releases the effect; silent for a free ID.
void ryDeleteEffect(int effectId);

//! "Unknown constant '%s'" (code 2) for a name the effect lacks, "failed to set value for
//! constant '%s'" (code 2) when the effect refuses the value.
void rySetEffectConstantBoolean(int effectId, const char* name, bool value);
void rySetEffectConstantInteger(int effectId, const char* name, int value);
void rySetEffectConstantFloat(int effectId, const char* name, irr::f32 value);
void rySetEffectConstantFloatN(int effectId, const char* name, const irr::f32* values, irr::u32 count);
//! The texture file loaded for the parameter's type (cube and volume samplers get cube and
//! volume textures). "Unknown texture '%s'" (code 2), "failed to load texture '%s' " (code 3;
//! the parameter then holds no texture), "failed to set texture '%s'" (code 2).
void rySetEffectTexture(int effectId, const char* name, const char* file);
//! The image's texture; a free image "Image %d does not exist" (code 3) sets no texture.
void rySetEffectTextureImage(int effectId, const char* name, int imageId);

//! Whether block values naming parameters an effect lacks are reported (on at start).
void rySetEffectParamErrorReports(bool on);
bool ryGetEffectParamErrorReports();
//! Loads the block's effect (with its compile flags) under the ID and applies its textures and
//! values. -1 when the effect does not load; 0 otherwise, also when a value or texture failed
//! (that failure stays the pending error).
int ryApplyEffectParameters(int effectId, const SRyEffectParamBlock* block);
//! Applies the block to the existing effect: textures first when asked, then values.
void ryUpdateEffectParameters(int effectId, const SRyEffectParamBlock* block, bool withTextures);
//! Each answers true when something failed (reported with code -1) and goes on past it.
bool ryApplyEffectParamValues(IRyEffect* effect, const SRyEffectParamBlock* block);
bool ryApplyEffectParamTextures(IRyEffect* effect, const SRyEffectParamBlock* block);

#endif
