#include "RyApiTeardown.h"

#include "RyActiveCameraEffects.h"
#include "RyCameraEffectApi.h"
#include "RyCubeMapApi.h"
#include "RyEffectApi.h"
#include "RyFadeApi.h"
#include "RyImageApi.h"
#include "RyObjectApi.h"
#include "RyRegistries.h"
#include "RyTextApi.h"

namespace
{
// The fader and the font are the GUI's, which goes with the device: they leave with the images,
// the last registry the stop empties.
void forgetDrawingState()
{
	ryStopFade();
	ryForgetTextFont();
}
} // namespace

void ryRegisterFlatApiTeardowns()
{
	static bool registered = false;
	if (registered)
		return;
	registered = true;
	ryRegisterRegistryTeardown(RY_REGISTRY_IMAGES, [](int id) { ryDeleteImage(id); return 0; }, forgetDrawingState);
	ryRegisterRegistryTeardown(RY_REGISTRY_OBJECTS, [](int id) { ryDeleteObject(id); return 0; }, nullptr);
	ryRegisterRegistryTeardown(RY_REGISTRY_CAMERA_SHADERS, [](int id) { ryDeleteCameraEffect(id); return 0; },
		ryClearActiveCameraEffects);
	ryRegisterRegistryTeardown(RY_REGISTRY_EFFECTS, [](int id) { ryDeleteEffect(id); return 0; }, nullptr);
	ryRegisterRegistryTeardown(RY_REGISTRY_CUBE_MAPS, [](int id) { ryDeleteCubeMap(id); return 0; }, nullptr);
}
