/*
 * Forwards the driver's constant request to the effect named by the last set material's extension,
 * once the material, extension, magic value and effect all check out.
 */
#include "CRyEffectCallback.h"
#include "IRyEffect.h"
#include "SRyNodeExtMaterial.h"

#include <SMaterial.h>

using namespace irr;

void CRyEffectCallback::OnSetMaterial(const video::SMaterial& material)
{
	Material = &material;
}

void CRyEffectCallback::OnSetConstants(video::IMaterialRendererServices* services, s32 userData)
{
	if (!Material || !Material->MaterialExt)
		return;
	const SRyNodeExtMaterial* ext = Material->MaterialExt;
	if (ext->Magic != RY_NODE_EXT_MATERIAL_MAGIC || !ext->Effect)
		return;
	ext->Effect->onSetShaderConstants(services, userData, *Material, ext);
}
