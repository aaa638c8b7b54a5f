/*
 * Holds the script's particle emitters in the engine context's fxEmitters ID table. Each
 * SRyFxEmitterEntry keeps a counted reference to a particle node under the scene root, a static
 * flag and the emitter it takes particles from. ryCreateFxEmitter and the makers add the entry,
 * build the node and give each of its materials a LightwaveHV surface with a clip image; any
 * failure on the way is undone through destroyEntry. Setters find the ID with entryOf, which
 * stores the error, and change the simulation (static emitters keep theirs), material 0's surface
 * settings or its effect. Deletion first unlinks the emitters that draw from this one.
 */
#include "RyFxEmitterApi.h"

#include "IRyEffect.h"
#include "IRyEffectManager.h"
#include "IRyMDDMeshSceneNode.h"
#include "IRyMorphMeshSceneNode.h"
#include "CRyParticleSystemSceneNode.h"
#include "IRySceneManager.h"
#include "IRySceneNodeExt.h"
#include "IRySurfaceLightwaveHV.h"
#include "IRySurfaceManager.h"
#include "RyApiServices.h"
#include "RyEffectApi.h"
#include "RyEffectMacros.h"
#include "RyEffectRegistry.h"
#include "RyEngineContext.h"
#include "RyFileSystem.h"
#include "RyIdTable.h"
#include "RyLog.h"
#include "RyObjectApi.h"
#include "RyRegistries.h"
#include "RyRegistry.h"
#include "RySceneDesc.h"

#include <ICameraSceneNode.h>
#include <ISceneManager.h>
#include <IMeshSceneNode.h>
#include <IVideoDriver.h>

#include <cstring>

using namespace irr;

namespace
{
const char* const Family = "FxEmitter";
//! Macros a particle surface may give, with the closing record.
const u32 SurfaceMacroRoom = 20;
//! Room for the surface's macros and those of a scene's compile flags.
const u32 ParamsMacroRoom = 100;

SRyIdTable* table()
{
	return ryGetEngineContext()->fxEmitters;
}

//! The entry of a used ID, or null with the "does not exist" error stored.
SRyFxEmitterEntry* entryOf(int id)
{
	return static_cast<SRyFxEmitterEntry*>(ryRegistryGet(table(), id, Family));
}

//! The entry of a used ID without any report.
SRyFxEmitterEntry* findEntry(int id)
{
	return static_cast<SRyFxEmitterEntry*>(ryRegistryFind(table(), id));
}

//! The run-time effect of an effect ID, or null with the "does not exist" error stored.
IRyEffect* effectOf(int effectId, int code)
{
	SRyIdTable* effects = ryGetEngineContext()->effects;
	SRyEffectEntry* entry = static_cast<SRyEffectEntry*>(ryRegistryGet(effects, effectId, "Effect", code));
	// An ID whose entry holds no effect is reported as missing too, under the same code.
	if (entry && !entry->Effect)
		ryReportMissingId("Effect", effectId, code);
	return entry ? entry->Effect : nullptr;
}

//! A particle node under the scene's root: plain (source null, on the shared particle pool), with
//! one everlasting particle per vertex of a mesh node (onMesh), or beside an animated, morph or
//! point-cache node (a private pool). These are the engine scene manager's particle operations,
//! made here until that manager offers them.
scene::ISceneNode* addParticleNode(scene::ISceneNode* source, bool onMesh)
{
	scene::ISceneManager* sceneManager = ryGetEngineContext()->sceneManager;
	if (!sceneManager || !ryApiSceneManager())
		return nullptr;
	scene::ISceneNode* root = sceneManager->getRootSceneNode();
	// The onMesh cast relies on the caller: ryMakeFxEmitterMeshStatic passes onMesh only for an
	// ESNT_MESH node.
	CRyParticleSystemSceneNode* node = !source ? new CRyParticleSystemSceneNode(root, sceneManager, -1)
		: onMesh ? new CRyParticleSystemSceneNode(static_cast<scene::IMeshSceneNode*>(source), root, sceneManager, -1)
		: new CRyParticleSystemSceneNode(source, root, sceneManager, -1);
	// With the root's reference and the one attachNode takes, each emitter node is held twice.
	node->drop(); // the root keeps it
	return node;
}

//! Unlinks every emitter that takes its particles from this one: they keep a raw pointer to it.
void unlinkChildren(IRyFxEmitter* parent)
{
	SRyIdTable* emitters = table();
	if (!emitters || !parent)
		return;
	// No reverse links are kept, so every slot of the table is scanned on each deletion.
	for (int i = 0; i < emitters->capacity; ++i)
	{
		SRyFxEmitterEntry* other = static_cast<SRyFxEmitterEntry*>(emitters->slots[i]);
		if (other && other->parentEmitter == parent)
		{
			other->node->getFxEmitter()->setParentEmitter(nullptr);
			other->parentEmitter = nullptr;
		}
	}
}

//! Takes the node out of the scene, lets the entry's reference go and frees the ID.
void destroyEntry(int id, SRyFxEmitterEntry* entry)
{
	if (entry->node)
	{
		// Children are unlinked and the node is detached from its own parent before it goes, so no
		// emitter is left pointing at a removed one.
		unlinkChildren(entry->node->getFxEmitter());
		if (entry->parentEmitter)
			entry->node->getFxEmitter()->setParentEmitter(nullptr);
		entry->node->remove();
		// This drops the reference attachNode took; remove() released the root's.
		entry->node->drop();
	}
	// The entry may have no node yet, when a maker failed before attachNode; then only the ID is
	// freed.
	ryRegistryRemove(table(), id);
	delete entry;
}

//! A new entry under the ID, or null with the "invalid" error stored.
SRyFxEmitterEntry* addEntry(int id, s32 isStatic)
{
	SRyFxEmitterEntry* entry = new SRyFxEmitterEntry{nullptr, isStatic, nullptr};
	// A used or invalid ID fails here with the error already stored, and the new entry is deleted.
	if (!ryRegistryAdd(table(), id, entry, Family, 1))
	{
		delete entry;
		return nullptr;
	}
	// The engine's stop deletes what is left, while the scene still exists.
	ryRegisterRegistryTeardown(RY_REGISTRY_FX_EMITTERS, [](int entryId) { ryDeleteFxEmitter(entryId); return 0; },
		nullptr);
	return entry;
}

void attachNode(SRyFxEmitterEntry* entry, scene::ISceneNode* node)
{
	entry->node = static_cast<IRyParticleSystemSceneNode*>(node);
	// The entry's own reference, given back in destroyEntry.
	entry->node->grab();
}

//! The emitter of an entry whose simulation the caller may change, or null: a missing ID is
//! reported, a static emitter silently keeps its simulation.
IRyFxEmitter* simulated(int id, bool appliesToStatic)
{
	SRyFxEmitterEntry* entry = entryOf(id);
	// A static emitter yields null without any error, so most setters do nothing on it.
	if (!entry || (entry->isStatic && !appliesToStatic))
		return nullptr;
	// Every entry still in the table has a node, because the makers destroy the entry on each
	// failure after addEntry.
	return entry->node->getFxEmitter();
}

//! The node's extension, or null with the error stored.
IRySceneNodeExt* extensionOf(int id, SRyFxEmitterEntry* entry)
{
	IRySceneNodeExt* extension = ryFindSceneNodeExt(entry->node);
	if (!extension)
		rySetLastError(1, "FxEmitter ID %d unexpected format (no node extension)", id);
	return extension;
}

//! The particle surface of material 0, or null with the error stored.
IRySurfaceLightwaveHV* surfaceOf(int id, SRyFxEmitterEntry* entry, IRySceneNodeExt** extensionOut = nullptr)
{
	IRySceneNodeExt* extension = extensionOf(id, entry);
	if (!extension)
		return nullptr;
	IRySurface* surface = extension->getMaterialSurface(0);
	// Only a LightwaveHV surface is accepted, so the cast below matches the surface's real type.
	if (!surface || surface->getType() != ERYST_LIGHTWAVEHV)
	{
		rySetLastError(1, "FxEmitter ID %d has no surface", id);
		return nullptr;
	}
	if (extensionOut)
		*extensionOut = extension;
	return static_cast<IRySurfaceLightwaveHV*>(surface);
}

SRyLightwaveHVSettings* lookOf(int id)
{
	SRyFxEmitterEntry* entry = entryOf(id);
	if (!entry)
		return nullptr;
	IRySurfaceLightwaveHV* surface = surfaceOf(id, entry);
	return surface ? &surface->getSettings() : nullptr;
}

//! The parent's emitter for a link, or null when parentId names no emitter (no report).
IRyFxEmitter* parentEmitterOf(int parentId)
{
	// A negative parentId is never looked up, and findEntry stores no error for an unknown one.
	SRyFxEmitterEntry* parent = parentId >= 0 ? findEntry(parentId) : nullptr;
	return parent ? parent->node->getFxEmitter() : nullptr;
}

void linkParent(SRyFxEmitterEntry* entry, IRyFxEmitter* parent)
{
	entry->node->getFxEmitter()->setParentEmitter(parent);
	entry->parentEmitter = parent;
}

void makeOnMesh(int id, const char* image, int objectId, s32 nozzle)
{
	// A unit box emitter is made first and then reshaped.
	if (ryCreateFxEmitter(id, image, 1.f, 1.f, 1.f) != 0)
		return;
	scene::IMesh* mesh = getObjectMesh(objectId);
	if (!mesh)
	{
		// The box emitter made above stays usable under the ID.
		rySetLastError(3, "failed to get mesh of object ID %d", objectId);
		return;
	}
	// Creation succeeded, so the entry and its node exist.
	IRyFxEmitter* emitter = findEntry(id)->node->getFxEmitter();
	emitter->setNozzle(nozzle);
	emitter->setSourceMesh(mesh);
}

void makeOnParticles(int id, const char* image, int parentId, s32 nozzle)
{
	// The parent is found before the new ID is used: a parentId equal to id finds nothing, so an
	// emitter is never linked to itself here.
	IRyFxEmitter* parent = parentEmitterOf(parentId);
	if (ryCreateFxEmitter(id, image, 1.f, 1.f, 1.f) != 0)
		return;
	SRyFxEmitterEntry* entry = findEntry(id);
	entry->node->getFxEmitter()->setNozzle(nozzle);
	// An unknown parent links null, with no error.
	linkParent(entry, parent);
}

//! Compiles the effect file for the particle surface's macros (plus the extra ones) and puts it
//! on material 0; the API's own reference is let go. False when it did not compile.
bool compileAndSet(IRySceneNodeExt* extension, const char* file, s32 baseMaterial, const SRyEffectMacro* macros)
{
	IRyEffectManager* effects = ryApiEffectManager();
	IRyEffect* effect = effects ? effects->createEffect(file, baseMaterial, macros, nullptr) : nullptr;
	if (!effect)
		return false;
	extension->setMaterialEffect(0, effect, 0, 0);
	effect->drop();
	return true;
}
} // namespace

int ryFxEmitterSetupMaterial(SRyFxEmitterEntry* entry, const char* image)
{
	IRySceneManager* scene = ryApiSceneManager();
	IRySurfaceManager* surfaces = ryApiSurfaceManager();
	video::IVideoDriver* driver = ryGetEngineContext()->driver;
	// Returns -1 without a message; the callers store the error and destroy the entry.
	if (!scene || !surfaces || !driver || !entry || !entry->node)
		return -1;
	IRySceneNodeExt* extension = scene->getSceneNodeExt(entry->node);
	for (u32 i = 0; i < entry->node->getMaterialCount(); ++i)
	{
		// Each material gets a new surface copied from the material. The surface is dropped after
		// it is set, so the reference that stays is the one setMaterialSurface may take.
		IRySurface* surface = surfaces->createSurface(ERYST_LIGHTWAVEHV);
		if (!surface)
			return -1;
		surface->setFromMaterial(entry->node->getMaterial(i));
		extension->setMaterialSurface(i, surface);
		surface->drop();
	}
	// A null or empty image falls back to the default particle image.
	const char* name = image && image[0] ? image : RyDefaultParticleImage;
	video::ITexture* texture = driver->getTexture(ryFilePathKnownLocation(name));
	IRySurface* surface = extension->getMaterialSurface(0);
	if (!texture || !surface)
		return -1;
	// The clip image goes only on material 0's surface.
	static_cast<IRySurfaceLightwaveHV*>(surface)->getSettings().ClipImage = texture;
	extension->updateMaterials();
	return 0;
}

int ryCreateFxEmitter(int id, const char* image, f32 sizeX, f32 sizeY, f32 sizeZ)
{
	// A non-static entry: every simulation setter applies to it.
	SRyFxEmitterEntry* entry = addEntry(id, 0);
	if (!entry)
		return -1;
	scene::ISceneNode* node = addParticleNode(nullptr, false);
	if (!node)
	{
		destroyEntry(id, entry);
		rySetLastError(-1, "failed to create FxEmitter node");
		return -1;
	}
	attachNode(entry, node);
	IRyFxEmitter* emitter = entry->node->getFxEmitter();
	// Birth rate 0 means the emitter makes no particles until rySetFxEmitterBirthRate is called;
	// each life lasts 1 s with a range of 0.1.
	emitter->setLifeTime(1.f, 0.1f);
	emitter->setGeneratorSize(sizeX, sizeY, sizeZ);
	emitter->setExplosion(0.f);
	emitter->setBirthRate(0.f);
	if (ryFxEmitterSetupMaterial(entry, image) != 0)
	{
		destroyEntry(id, entry);
		rySetLastError(2, "failed to setup material image");
		return -1;
	}
	return 0;
}

void ryMakeFxEmitterBox(int id, const char* image, f32 sizeX, f32 sizeY, f32 sizeZ)
{
	ryCreateFxEmitter(id, image, sizeX, sizeY, sizeZ);
}

void ryMakeFxEmitterSphere(int id, const char* image, f32 sizeX, f32 sizeY, f32 sizeZ)
{
	if (ryCreateFxEmitter(id, image, sizeX, sizeY, sizeZ) == 0)
		findEntry(id)->node->getFxEmitter()->setNozzle(ERY_FX_NOZZLE_SPHERE);
}

void ryMakeFxEmitterMeshVertices(int id, const char* image, int objectId)
{
	makeOnMesh(id, image, objectId, ERY_FX_NOZZLE_VERTICES);
}

void ryMakeFxEmitterMeshNormal(int id, const char* image, int objectId)
{
	makeOnMesh(id, image, objectId, ERY_FX_NOZZLE_VERTEX_NORMALS);
}

void ryMakeFxEmitterMeshSurface(int id, const char* image, int objectId)
{
	makeOnMesh(id, image, objectId, ERY_FX_NOZZLE_SURFACE);
}

void ryMakeFxEmitterParticles(int id, const char* image, int parentId)
{
	makeOnParticles(id, image, parentId, ERY_FX_NOZZLE_PARENT_PARTICLES);
}

void ryMakeFxEmitterParticlesDeath(int id, const char* image, int parentId)
{
	makeOnParticles(id, image, parentId, ERY_FX_NOZZLE_PARENT_DEATHS);
}

void ryMakeFxEmitterMeshStatic(int id, const char* image, int objectId)
{
	// The static flag makes simulated() ignore every setter except life time and explosion.
	SRyFxEmitterEntry* entry = addEntry(id, 1);
	if (!entry)
		return;
	scene::ISceneNode* objectNode = ryGetObjectNode(objectId);
	scene::ISceneNode* node = nullptr;
	// A missing object is logged with a message box, and error 3 is still stored below.
	if (!objectNode)
		ryLog(RY_LOG_ERROR | RY_LOG_MESSAGE_BOX, "getObjectMesh: Failed to get iObj=%d", objectId);
	else
	{
		// Compared as u32 because the engine's own node types are not in Irrlicht's enum.
		switch (u32(objectNode->getType()))
		{
		// A plain mesh node gets the per-vertex particle node.
		case u32(scene::ESNT_MESH):
			node = addParticleNode(objectNode, true);
			break;
		case u32(scene::ESNT_ANIMATED_MESH):
		case u32(RY_ESNT_MDD_MESH):
		case u32(RY_ESNT_MORPH_MESH):
			node = addParticleNode(objectNode, false);
			break;
		// Any other node type leaves node null, and the entry is destroyed below with error 3.
		default:
			break;
		}
	}
	if (!node)
	{
		destroyEntry(id, entry);
		rySetLastError(3, "failed to create FxEmitter node");
		return;
	}
	attachNode(entry, node);
	if (ryFxEmitterSetupMaterial(entry, image) != 0)
	{
		destroyEntry(id, entry);
		rySetLastError(2, "failed to setup material image");
	}
}

scene::IMesh* getObjectMesh(int objectId)
{
	scene::ISceneNode* node = ryGetObjectNode(objectId);
	if (!node)
	{
		ryLog(RY_LOG_ERROR | RY_LOG_MESSAGE_BOX, "getObjectMesh: Failed to get iObj=%d", objectId);
		return nullptr;
	}
	// A node without a mesh logs an error and returns null.
	scene::IMesh* mesh = ryGetNodeMesh(node);
	if (!mesh)
		ryLog(RY_LOG_ERROR | RY_LOG_MESSAGE_BOX, "getObjectMesh: Failed to get mesh for iObj=%d", objectId);
	return mesh;
}

IRyParticleSystemSceneNode* ryGetFxEmitterNode(int id)
{
	// Looks the ID up without storing any error, so queries can test IDs freely.
	SRyFxEmitterEntry* entry = findEntry(id);
	return entry ? entry->node : nullptr;
}

bool ryFxEmitterExist(int id)
{
	return findEntry(id) != nullptr;
}

void ryDeleteFxEmitter(int id)
{
	// An unknown ID is ignored silently.
	if (SRyFxEmitterEntry* entry = findEntry(id))
		destroyEntry(id, entry);
}

void ryShowFxEmitter(int id)
{
	if (SRyFxEmitterEntry* entry = entryOf(id))
		entry->node->setVisible(true);
}

void ryHideFxEmitter(int id)
{
	if (SRyFxEmitterEntry* entry = entryOf(id))
		entry->node->setVisible(false);
}

void ryPositionFxEmitter(int id, f32 x, f32 y, f32 z)
{
	if (SRyFxEmitterEntry* entry = entryOf(id))
		entry->node->setPosition(core::vector3df(x, y, z));
}

void ryRotateFxEmitter(int id, f32 x, f32 y, f32 z)
{
	if (SRyFxEmitterEntry* entry = entryOf(id))
		entry->node->setRotation(core::vector3df(x, y, z));
}

void ryLockFxEmitterOn(int id)
{
	SRyFxEmitterEntry* entry = entryOf(id);
	scene::ICameraSceneNode* camera = ryGetEngineContext()->camera;
	// Without a camera in the context, nothing changes and no error is stored.
	if (entry && camera)
		entry->node->setParent(camera);
}

void ryLockFxEmitterOff(int id)
{
	// The entry's reference keeps the node alive once its parent lets it go.
	if (SRyFxEmitterEntry* entry = entryOf(id))
		entry->node->setParent(nullptr);
}

void rySetFxEmitterBirthRate(int id, f32 rate)
{
	if (IRyFxEmitter* emitter = simulated(id, false))
		emitter->setBirthRate(rate);
}

void rySetFxEmitterParticleLimit(int id, u32 limit)
{
	if (IRyFxEmitter* emitter = simulated(id, false))
		emitter->setParticleLimit(limit);
}

void rySetFxEmitterWeight(int id, f32 weight)
{
	if (IRyFxEmitter* emitter = simulated(id, false))
		emitter->setWeight(weight, 0.f);
}

void rySetFxEmitterResistance(int id, f32 resistance)
{
	if (IRyFxEmitter* emitter = simulated(id, false))
		emitter->setResistance(resistance, 0.f);
}

void rySetFxEmitterLifeTime(int id, f32 seconds, f32 range)
{
	// Life time is one of the two settings that also apply to static emitters.
	if (IRyFxEmitter* emitter = simulated(id, true))
		emitter->setLifeTime(seconds, range);
}

void rySetFxEmitterVelocity(int id, f32 x, f32 y, f32 z)
{
	if (IRyFxEmitter* emitter = simulated(id, false))
		emitter->setVelocity(x, y, z);
}

void rySetFxEmitterExplosion(int id, f32 explosion)
{
	// Explosion also applies to static emitters.
	if (IRyFxEmitter* emitter = simulated(id, true))
		emitter->setExplosion(explosion);
}

void rySetFxEmitterVibration(int id, f32 vibration)
{
	if (IRyFxEmitter* emitter = simulated(id, false))
		emitter->setVibration(vibration, 0.f);
}

void rySetFxEmitterGravity(int id, f32 x, f32 y, f32 z)
{
	if (IRyFxEmitter* emitter = simulated(id, false))
		emitter->setGravity(x, y, z);
}

void rySetFxEmitterParentMotion(int id, f32 motion)
{
	if (IRyFxEmitter* emitter = simulated(id, false))
		emitter->setParentMotion(motion);
}

void rySetFxEmitterRandomVelocity(int id, f32 amount)
{
	if (IRyFxEmitter* emitter = simulated(id, false))
		emitter->setRandomVelocity(amount);
}

void rySetFxEmitterCurlNoisePower(int id, f32 power)
{
	if (IRyFxEmitter* emitter = simulated(id, false))
		emitter->setCurlNoisePower(power);
}

void rySetFxEmitterCurlNoiseFrequency(int id, f32 frequency)
{
	if (IRyFxEmitter* emitter = simulated(id, false))
		emitter->setCurlNoiseFrequency(frequency);
}

void ryFxResetEmitter(int id)
{
	if (IRyFxEmitter* emitter = simulated(id, false))
		emitter->reset();
}

void ryFxResetEmitterEmittedCount(int id)
{
	if (IRyFxEmitter* emitter = simulated(id, false))
		emitter->resetEmittedCount();
}

void rySetFxEmitterParent(int id, int parentId)
{
	SRyFxEmitterEntry* entry = entryOf(id);
	if (!entry)
		return;
	// Cleared so that the message below carries only the table's error from this lookup.
	ryClearIdTableError();
	// A missing parentId leaves its error in the table; a used ID that holds no emitter gives a
	// null parent, with no table error.
	IRyFxEmitter* parent = ryIdTableGet(table(), parentId) ? parentEmitterOf(parentId) : nullptr;
	// An emitter fed by its own particles would read the list it is appending to.
	if (!parent || parent == entry->node->getFxEmitter())
	{
		rySetLastError(2, "FxEmitter ID %d : parent %d does not exist. %s", id, parentId, ryIdTableGetError());
		return;
	}
	linkParent(entry, parent);
}

void rySetFxEmitterParticleSize(int id, f32 size)
{
	SRyFxEmitterEntry* entry = entryOf(id);
	if (!entry)
		return;
	// The value is doubled, so 0.5 sets size 1.0 on both the emitter and the surface. The emitter
	// is changed even when the surface lookup fails.
	const f32 s = 2.f * size;
	entry->node->getFxEmitter()->setParticleSize(s, 0.f);
	if (IRySurfaceLightwaveHV* surface = surfaceOf(id, entry))
		surface->getSettings().Size = s;
}

void rySetFxEmitterBlendMode(int id, s32 mode)
{
	SRyLightwaveHVSettings* look = lookOf(id);
	if (!look)
		return;
	bool sort = false;
	// The mode sets both the surface's blend mode and whether the emitter sorts its particles.
	ryFxEmitterBlendFromMode(mode, look->BlendMode, sort);
	// lookOf succeeded, so the entry exists.
	findEntry(id)->node->getFxEmitter()->setSortParticles(sort);
}

void rySetFxEmitterColor(int id, u32 rgb)
{
	if (SRyLightwaveHVSettings* look = lookOf(id))
	{
		// A fixed colour turns the clip image's colours off.
		look->UseClipImage = false;
		ryFxEmitterColorFromRgb(rgb, look->Color);
	}
}

void rySetFxEmitterUseImageColor(int id)
{
	if (SRyLightwaveHVSettings* look = lookOf(id))
	{
		look->UseClipImage = true;
		// Every Color component is reset to 1 while the image's colours are used.
		for (f32& c : look->Color)
			c = 1.f;
	}
}

void rySetFxEmitterRotation(int id, f32 rotation)
{
	if (SRyLightwaveHVSettings* look = lookOf(id))
		look->Rotation = rotation;
}

void rySetFxEmitterColorGradient(int id, s32 count, const f32* keys)
{
	if (SRyLightwaveHVSettings* look = lookOf(id))
		ryFxEmitterWriteColorGradient(*look, count, keys);
}

void rySetFxEmitterSizeGradient(int id, s32 count, const f32* keys)
{
	if (SRyLightwaveHVSettings* look = lookOf(id))
		ryFxEmitterWriteSizeGradient(*look, count, keys);
}

void rySetFxEmitterSelectionMask(int id, u32 mask)
{
	SRyFxEmitterEntry* entry = entryOf(id);
	if (!entry)
		return;
	if (IRySceneNodeExt* extension = extensionOf(id, entry))
		extension->setSelectionMask(mask);
}

void rySetFxEmitterHyperVoxel(int id, s32)
{
	// Only reports an unknown ID; the value is ignored.
	entryOf(id);
}

void rySetFxEmitterEffect(int id, int effectId)
{
	SRyFxEmitterEntry* entry = entryOf(id);
	if (!entry)
		return;
	IRyEffect* effect = effectOf(effectId, 2);
	if (!effect)
		return;
	IRySceneNodeExt* extension = ryFindSceneNodeExt(entry->node);
	// With no surface on material 0 the effect is not set, and no error is stored.
	if (extension && extension->getMaterialSurface(0))
		extension->setMaterialEffect(0, effect, 0, 0);
}

void rySetFxEmitterEffectFromFile(int id, const char* file)
{
	SRyFxEmitterEntry* entry = entryOf(id);
	if (!entry)
		return;
	IRySceneNodeExt* extension = nullptr;
	IRySurfaceLightwaveHV* surface = surfaceOf(id, entry, &extension);
	if (!surface)
		return;
	SRyEffectMacro macros[SurfaceMacroRoom];
	// count goes in as the room of macros and comes back filled by getEffectCompileParameters.
	u32 count = SurfaceMacroRoom;
	s32 baseMaterial = 0;
	if (!surface->getEffectCompileParameters(baseMaterial, macros, count, entry->node))
	{
		rySetLastError(2, "FxEmitter ID %d Failed to get the effect compile parameters", id);
		return;
	}
	// A null or empty file compiles the default particle effect.
	const char* path = ryFilePathKnownLocation(file && file[0] ? file : RyDefaultParticleEffect);
	if (!compileAndSet(extension, path, baseMaterial, macros))
		rySetLastErrorBox(2, "FxEmitter ID %d: Failed to compile effect %s", id, path);
}

void rySetFxEmitterDefaultEffect(int id)
{
	rySetFxEmitterEffectFromFile(id, nullptr);
}

void rySetFxEmitterEffectTechnique(int id, u32 technique)
{
	SRyFxEmitterEntry* entry = entryOf(id);
	if (!entry)
		return;
	if (IRySceneNodeExt* extension = extensionOf(id, entry))
		extension->setMaterialTechnique(0, technique);
}

void rySetFxEmitterEffectParams(int id, const SRyEffectParamBlock* block, bool compile)
{
	SRyFxEmitterEntry* entry = entryOf(id);
	if (!entry || !block)
		return;
	IRySceneNodeExt* extension = ryFindSceneNodeExt(entry->node);
	// Compiling happens only with a non-empty filename; otherwise material 0 keeps its current
	// effect.
	if (compile && block->filename && block->filename[0])
	{
		IRySurface* surface = extension ? extension->getMaterialSurface(0) : nullptr;
		if (!surface)
		{
			rySetLastError(2, "Invalid surface for the FxEmitter ID %d", id);
			return;
		}
		SRyEffectMacro macros[ParamsMacroRoom];
		u32 count = ParamsMacroRoom;
		s32 baseMaterial = 0;
		if (!surface->getEffectCompileParameters(baseMaterial, macros, count, entry->node))
		{
			rySetLastError(2, "FxEmitter %d : Failed to get the effect compile parameters", id);
			return;
		}
		// The flags are split in a copy: the scene document's own text is never written.
		char flags[RY_EFFECT_FLAGS_SIZE];
		if (block->cflags && block->cflags[0])
			ryParseEffectMacros(block->cflags, flags, sizeof(flags), macros + count, ParamsMacroRoom - count);
		const char* path = ryFilePathKnownLocation(block->filename);
		// A failed compile is reported, but the parameters are still applied to the effect
		// material 0 already has.
		if (!compileAndSet(extension, path, baseMaterial, macros))
			rySetLastErrorBox(2, "FxEmitter %d : Failed to compile effect %s", id, path);
	}
	// Read after any compile, so it is the new effect when that compile succeeded.
	IRyEffect* effect = extension ? extension->getMaterialEffect(0) : nullptr;
	if (!effect)
	{
		rySetLastError(1, "FxEmitter ID %d has no effect applied on it", id);
		return;
	}
	const char* name = block->filename ? block->filename : "";
	// Textures are applied and materials updated only with compile; plain values are applied in
	// every case.
	if (compile)
	{
		if (ryApplyEffectParamTextures(effect, block) != 0)
			rySetLastError(2, "FxEmitter ID %d: failed to set textures of shader '%s'", id, name);
		// A non-null effect came from extension, so extension is set here.
		extension->updateMaterials();
	}
	if (ryApplyEffectParamValues(effect, block) != 0)
		rySetLastError(2, "FxEmitter ID %d: failed to set parameters of shader '%s'", id, name);
}
