// What the core services need of the scene layer, which sits above them: the point-cache
// decoder (instance-data textures), the curl-noise volume image and the curl-noise field. The scene layer installs
// its table at start-up (ryInstallSceneServices in scene/), so core never links upward.
#ifndef RY_SCENE_SERVICES_H_INCLUDED
#define RY_SCENE_SERVICES_H_INCLUDED

#include <cstddef>

namespace irr { class IrrlichtDevice; namespace video { class IImage; class IVideoDriver; } }

//! File functions a point-cache decoder opens, seeks, reads and closes its files with.
struct SRyCodecFileCallbacks
{
	void* (*open)(const char* name, const char* mode);
	int (*close)(void* handle);
	//! 0 on success.
	int (*seek)(void* handle, long offset, int whence);
	size_t (*read)(void* buffer, size_t elementSize, size_t elementCount, void* handle);
	void (*reserved)(void);
	long (*tell)(void* handle);
};

//! One decoded frame: N values per axis, owned by the decoder until its next decode.
struct SRyPointCacheFrame
{
	const float* X;
	const float* Y;
	const float* Z;
};

struct SRySceneServices
{
	//! Installs the file functions for every later open (null: the C library's).
	void (*setPointCacheFileCallbacks)(const SRyCodecFileCallbacks* callbacks);
	//! A decoder for a compressed point cache, or null.
	void* (*openPointCache)(const char* fileName);
	unsigned (*getPointCount)(void* cache);
	unsigned (*getFrameCount)(void* cache);
	//! 0 on success, -1 for a frame outside the cache or damaged data.
	int (*decodePointCacheFrame)(void* cache, int frame, SRyPointCacheFrame* points);
	void (*closePointCache)(void* cache);
	//! The current curl-noise field as a 3-D A8R8G8B8 image (the caller drops it), or null.
	irr::video::IImage* (*createCurlNoiseImage3D)(irr::video::IVideoDriver* driver);
	//! The curl-noise field's own operations, for the resource manager (each frees the field first).
	bool (*curlNoiseFromImage)(irr::IrrlichtDevice* device, const char* imagePath);
	bool (*curlNoiseGenerate)();
	bool (*curlNoiseLoad)(irr::IrrlichtDevice* device, const char* cachePath);
	bool (*curlNoiseSave)(irr::IrrlichtDevice* device, const char* cachePath);
	void (*curlNoiseFree)();
};

//! The table stays the caller's and must outlive its use; null removes it.
void rySetSceneServices(const SRySceneServices* services);
//! The installed table, or null before the scene layer installed one.
const SRySceneServices* ryGetSceneServices();

#endif
