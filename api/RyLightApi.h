// The flat API over the light registry: engine-library light nodes by caller-chosen ID, each
// with the engine's light extension whose settings the setters write in place.
#ifndef RY_LIGHT_API_H_INCLUDED
#define RY_LIGHT_API_H_INCLUDED

#include <SColor.h>
#include <irrTypes.h>

namespace irr { namespace scene { class ILightSceneNode; } }

struct SRyLightEntry
{
	//! Held, and taken out of the scene when the entry goes.
	irr::scene::ILightSceneNode* node;
};

//! The radius a light gets where no falloff limits it.
const irr::f32 RY_LIGHT_UNLIMITED_RADIUS = 10000000.f;

//! 0xAARRGGBB to (R, G, B, A), each byte times 1/255.
void ryLightShadowColorFromArgb(irr::u32 argb, irr::f32 color[4]);
//! The low three bytes of 0x..RRGGBB to (R, G, B, 1), each times 1/255; the top byte is not used.
irr::video::SColorf ryAmbientColorFromRgb(irr::u32 rgb);

void ryMakeLight(int id);
irr::scene::ILightSceneNode* ryGetLight(int id);
bool ryLightExist(int id);
void ryDeleteLight(int id);
void ryShowLight(int id);
void ryHideLight(int id);
bool ryLightVisible(int id);
void ryPositionLight(int id, irr::f32 x, irr::f32 y, irr::f32 z);
void ryRotateLight(int id, irr::f32 x, irr::f32 y, irr::f32 z);
void rySetPointLight(int id, irr::f32 x, irr::f32 y, irr::f32 z);
//! Rotation in degrees.
void rySetDirectionalLight(int id, irr::f32 x, irr::f32 y, irr::f32 z);
void rySetSpotLight(int id, irr::f32 innerCone, irr::f32 outerCone);
void ryColorLight(int id, irr::f32 red, irr::f32 green, irr::f32 blue);
void ryColorLightShadow(int id, irr::u32 argb);
void rySetLightIntensity(int id, irr::f32 intensity);
//! Kind 0 (no falloff) also makes the light's radius unlimited.
void rySetLightFalloff(int id, irr::s32 kind);
//! The radius becomes the range, unless the light has no falloff.
void rySetLightRange(int id, irr::f32 range);
void rySetLightShadow(int id, bool on);
void rySetShadowMapSize(int id, irr::s32 size);
void rySetShadowMapFuzz(int id, irr::f32 fuzz);
//! Null clears the image; a file that does not load keeps the old one.
void rySetLightProjectionImage(int id, const char* file);
void rySetLightDistantShadowDim(int id, irr::f32 width, irr::f32 height);
void rySetLightDistantShadowPosition(int id, bool on, irr::f32 offset);
void rySetLightVolumetric(int id, bool on);
void rySetLightVolumetricClamp(int id, bool on, irr::f32 max);
void rySetLightVolumetricColor(int id, bool on, irr::f32 red, irr::f32 green, irr::f32 blue);
void rySetLightVolumetricBase(int id, irr::f32 base);
void rySetLightVolumetricDensity(int id, irr::f32 density);
void rySetLightVolumetricQuality(int id, irr::s32 quality);
void ryColorAmbientLight(irr::u32 rgb);
void ryColorBackdrop(irr::u32 rgb);

#endif
