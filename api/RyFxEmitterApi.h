// The flat API over the FX-emitter registry: particle emitters by caller-chosen ID, their
// simulation, their look on the particle surface of material 0 and their effect.
#ifndef RY_FX_EMITTER_API_H_INCLUDED
#define RY_FX_EMITTER_API_H_INCLUDED

#include <irrTypes.h>

namespace irr { namespace scene { class IMesh; } }
class IRyParticleSystemSceneNode;
class IRyFxEmitter;
struct SRyLightwaveHVSettings;
struct SRyEffectParamBlock;

struct SRyFxEmitterEntry
{
	//! Held: detaching the node from its parent (lock off) must not destroy it under the entry.
	IRyParticleSystemSceneNode* node;
	//! 1 for emitters made on an object's mesh by ryMakeFxEmitterMeshStatic.
	irr::s32 isStatic;
	//! The emitter this one takes its particles from (not held), so that deleting that one can
	//! unlink this one first.
	IRyFxEmitter* parentEmitter;
};

//! Gradient keys a writer keeps; one more closing key follows them.
const irr::s32 RY_FX_GRADIENT_KEYS = 8;
//! The default particle image and effect, looked up in the asset folders.
extern const char* const RyDefaultParticleImage;
extern const char* const RyDefaultParticleEffect;

// Values written to the particle surface, kept apart so they can be checked on their own.
//! rgb as 0xRRGGBB; the top byte is not used. Alpha is 1.
void ryFxEmitterColorFromRgb(irr::u32 rgb, irr::f32 color[4]);
//! Mode 1 alpha blending with sorting, 3 subtractive, any other additive; both without sorting.
void ryFxEmitterBlendFromMode(irr::s32 mode, irr::s32& blendMode, bool& sortParticles);
//! keys: count records of (parameter, r, g, b, a). At most 8 are kept, then a closing key at the
//! last parameter + 100 with the last values; a count of 0 or less leaves no key at all.
void ryFxEmitterWriteColorGradient(SRyLightwaveHVSettings& settings, irr::s32 count, const irr::f32* keys);
//! keys: count records of five floats of which (parameter, value) are used; otherwise as above.
void ryFxEmitterWriteSizeGradient(SRyLightwaveHVSettings& settings, irr::s32 count, const irr::f32* keys);

// Creation. image null or empty means the default particle image. 0, or -1 with the error set.
int ryCreateFxEmitter(int id, const char* image, irr::f32 sizeX, irr::f32 sizeY, irr::f32 sizeZ);
int ryFxEmitterSetupMaterial(SRyFxEmitterEntry* entry, const char* image);
void ryMakeFxEmitterBox(int id, const char* image, irr::f32 sizeX, irr::f32 sizeY, irr::f32 sizeZ);
void ryMakeFxEmitterSphere(int id, const char* image, irr::f32 sizeX, irr::f32 sizeY, irr::f32 sizeZ);
void ryMakeFxEmitterMeshVertices(int id, const char* image, int objectId);
void ryMakeFxEmitterMeshNormal(int id, const char* image, int objectId);
void ryMakeFxEmitterMeshSurface(int id, const char* image, int objectId);
void ryMakeFxEmitterParticles(int id, const char* image, int parentId);
void ryMakeFxEmitterParticlesDeath(int id, const char* image, int parentId);
void ryMakeFxEmitterMeshStatic(int id, const char* image, int objectId);
//! The mesh of an object's node by its type ('mesh', 'amsh', 'mddm', 'morp'); null, logged with
//! a message box, otherwise.
irr::scene::IMesh* getObjectMesh(int objectId);

// Registry.
IRyParticleSystemSceneNode* ryGetFxEmitterNode(int id);
bool ryFxEmitterExist(int id);
void ryDeleteFxEmitter(int id);
void ryShowFxEmitter(int id);
void ryHideFxEmitter(int id);
void ryPositionFxEmitter(int id, irr::f32 x, irr::f32 y, irr::f32 z);
void ryRotateFxEmitter(int id, irr::f32 x, irr::f32 y, irr::f32 z);
void ryLockFxEmitterOn(int id);
void ryLockFxEmitterOff(int id);

// Simulation. Static emitters ignore all but the life time, the explosion and the particle size.
void rySetFxEmitterBirthRate(int id, irr::f32 rate);
void rySetFxEmitterParticleLimit(int id, irr::u32 limit);
void rySetFxEmitterWeight(int id, irr::f32 weight);
void rySetFxEmitterResistance(int id, irr::f32 resistance);
void rySetFxEmitterLifeTime(int id, irr::f32 seconds, irr::f32 range);
void rySetFxEmitterVelocity(int id, irr::f32 x, irr::f32 y, irr::f32 z);
void rySetFxEmitterExplosion(int id, irr::f32 explosion);
void rySetFxEmitterVibration(int id, irr::f32 vibration);
void rySetFxEmitterGravity(int id, irr::f32 x, irr::f32 y, irr::f32 z);
void rySetFxEmitterParentMotion(int id, irr::f32 motion);
void rySetFxEmitterRandomVelocity(int id, irr::f32 amount);
void rySetFxEmitterCurlNoisePower(int id, irr::f32 power);
void rySetFxEmitterCurlNoiseFrequency(int id, irr::f32 frequency);
void ryFxResetEmitter(int id);
void ryFxResetEmitterEmittedCount(int id);
void rySetFxEmitterParent(int id, int parentId);
//! The emitter and the surface get twice the size.
void rySetFxEmitterParticleSize(int id, irr::f32 size);

// Look.
void rySetFxEmitterBlendMode(int id, irr::s32 mode);
void rySetFxEmitterColor(int id, irr::u32 rgb);
void rySetFxEmitterUseImageColor(int id);
void rySetFxEmitterRotation(int id, irr::f32 rotation);
void rySetFxEmitterColorGradient(int id, irr::s32 count, const irr::f32* keys);
void rySetFxEmitterSizeGradient(int id, irr::s32 count, const irr::f32* keys);
void rySetFxEmitterSelectionMask(int id, irr::u32 mask);
void rySetFxEmitterHyperVoxel(int id, irr::s32 flag);

// Effect.
void rySetFxEmitterEffect(int id, int effectId);
//! file null means the default particle effect.
void rySetFxEmitterEffectFromFile(int id, const char* file);
void rySetFxEmitterDefaultEffect(int id);
void rySetFxEmitterEffectTechnique(int id, irr::u32 technique);
void rySetFxEmitterEffectParams(int id, const SRyEffectParamBlock* block, bool compile);

#endif
