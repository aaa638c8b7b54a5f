/*
 * Fills the core's scene-services table with adapters over the rmddc point-cache decoder and the
 * curl-noise functions, then hands that one static table over. The decoder travels as an opaque
 * pointer that each adapter casts back to rmddc_decoder.
 */
#include "RySceneServicesInstall.h"

#include "RyCurlNoise.h"
#include "RySceneServices.h"
#include "rmddc.h"

#include <IrrlichtDevice.h>

namespace
{
// Static, so the address passed to rmddc_set_file_callbacks stays valid after setFileCallbacks
// returns.
rmddc_file_callbacks CodecCallbacks;

void setFileCallbacks(const SRyCodecFileCallbacks* callbacks)
{
	if (!callbacks)
	{
		// Null clears the decoder's callbacks instead of copying fields.
		rmddc_set_file_callbacks(0);
		return;
	}
	CodecCallbacks.open = callbacks->open;
	CodecCallbacks.close = callbacks->close;
	CodecCallbacks.seek = callbacks->seek;
	CodecCallbacks.read = callbacks->read;
	CodecCallbacks.reserved = callbacks->reserved;
	CodecCallbacks.tell = callbacks->tell;
	rmddc_set_file_callbacks(&CodecCallbacks);
}

void* openCache(const char* fileName)
{
	return rmddc_uncompress_create(fileName);
}

unsigned pointCount(void* cache)
{
	return rmddc_get_num_points(static_cast<rmddc_decoder*>(cache));
}

unsigned frameCount(void* cache)
{
	return rmddc_get_num_frames(static_cast<rmddc_decoder*>(cache));
}

int decodeFrame(void* cache, int frame, SRyPointCacheFrame* points)
{
	// Zeroed so a frame the decoder does not fill still hands zeros to points.
	rmddc_frame_points decoded = { 0, 0, 0 };
	const int result = rmddc_uncompress_frame(static_cast<rmddc_decoder*>(cache), frame, &decoded);
	points->X = decoded.x;
	points->Y = decoded.y;
	points->Z = decoded.z;
	return result;
}

void closeCache(void* cache)
{
	rmddc_uncompress_destroy(static_cast<rmddc_decoder*>(cache));
}

bool curlNoiseFromImage(irr::IrrlichtDevice* device, const char* imagePath)
{
	// A null device fails without touching a driver.
	return device && ryCurlNoiseFromImage(device->getVideoDriver(), imagePath);
}

// Positional initialiser: the order must match the fields of SRySceneServices.
const SRySceneServices Services = { setFileCallbacks, openCache, pointCount, frameCount, decodeFrame,
	closeCache, ryCurlNoiseCreateImage3D, curlNoiseFromImage, ryCurlNoiseGenerate, ryCurlNoiseLoad, ryCurlNoiseSave,
	ryCurlNoiseFree };
} // namespace

void ryInstallSceneServices()
{
	rySetSceneServices(&Services);
}
