/*
 * Sends the driver's current view, world and projection matrices, their inverses and their
 * products for nine semantics, each also accepted with a "Transpose" suffix. getBindFunction finds
 * the constant's semantic in the table and stores the matrix kind at bind-data bytes 0 to 3 and
 * the transpose flag at bytes 4 to 7. setMatrix reads both back and builds the matrix from the
 * driver's transforms at send time, so it follows whatever the driver holds when the constant is
 * uploaded.
 */
#include "CRyEffectBindTransform.h"
#include "RyEffectBindSend.h"

#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cstring>

using namespace irr;

namespace
{
enum ETransformMatrix
{
	ETM_VIEW,
	ETM_VIEW_INVERSE,
	ETM_WORLD,
	ETM_WORLD_INVERSE,
	ETM_PROJECTION,
	ETM_WORLD_VIEW,
	ETM_WORLD_VIEW_INVERSE,
	ETM_VIEW_PROJECTION,
	ETM_WORLD_VIEW_PROJECTION
};

struct STransformRow
{
	const c8* Semantic;
	const c8* TransposeSemantic;
	ETransformMatrix Matrix;
};

// Each row pairs a plain and a transposed semantic with one matrix kind; "WorldViewTranspose", for
// example, matches the sixth row with transpose 1.
const STransformRow Rows[] = {
	{ "View", "ViewTranspose", ETM_VIEW },
	{ "ViewInverse", "ViewInverseTranspose", ETM_VIEW_INVERSE },
	{ "World", "WorldTranspose", ETM_WORLD },
	{ "WorldInverse", "WorldInverseTranspose", ETM_WORLD_INVERSE },
	{ "Projection", "ProjectionTranspose", ETM_PROJECTION },
	{ "WorldView", "WorldViewTranspose", ETM_WORLD_VIEW },
	{ "WorldViewInverse", "WorldViewInverseTranspose", ETM_WORLD_VIEW_INVERSE },
	{ "ViewProjection", "ViewProjectionTranspose", ETM_VIEW_PROJECTION },
	{ "WorldViewProjection", "WorldViewProjectionTranspose", ETM_WORLD_VIEW_PROJECTION },
};
}

CRyEffectBindTransform::CRyEffectBindTransform(IrrlichtDevice* device) :
	Device(device), Driver(device ? device->getVideoDriver() : nullptr)
{
}

bool CRyEffectBindTransform::onSetMaterial(const video::SMaterial&, const SRyNodeExtMaterial*, s32)
{
	return true;
}

RyEffectBindFunction CRyEffectBindTransform::getBindFunction(const SRyFxConstBind& constant, u8* bindData)
{
	if (!ryHasSemantic(constant))
		return nullptr;
	for (const STransformRow& row : Rows)
	{
		// Set to 0 for the plain name and 1 for the transposed one; a semantic that matches
		// neither skips the row.
		u32 transpose;
		if (!std::strcmp(row.Semantic, constant.Semantic))
			transpose = 0;
		else if (!std::strcmp(row.TransposeSemantic, constant.Semantic))
			transpose = 1;
		else
			continue;
		const u32 matrix = u32(row.Matrix);
		std::memcpy(bindData, &matrix, 4);
		std::memcpy(bindData + 4, &transpose, 4);
		return ryBindFunction(&CRyEffectBindTransform::setMatrix);
	}
	return nullptr;
}

void CRyEffectBindTransform::setMatrix(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8* bindData)
{
	// With no driver, nothing is sent.
	if (!Driver)
		return;
	u32 which;
	u32 transpose;
	std::memcpy(&which, bindData, 4);
	std::memcpy(&transpose, bindData + 4, 4);
	const core::matrix4& view = Driver->getTransform(video::ETS_VIEW);
	const core::matrix4& world = Driver->getTransform(video::ETS_WORLD);
	const core::matrix4& projection = Driver->getTransform(video::ETS_PROJECTION);
	core::matrix4 matrix;
	switch (which)
	{
	case ETM_VIEW:
		matrix = view;
		break;
	case ETM_VIEW_INVERSE:
		matrix = ryInverseOrSelf(view);
		break;
	case ETM_WORLD:
		matrix = world;
		break;
	case ETM_WORLD_INVERSE:
		matrix = ryInverseOrSelf(world);
		break;
	case ETM_PROJECTION:
		matrix = projection;
		break;
	case ETM_WORLD_VIEW:
		// World-view is view times world, and in the products below the projection always stands
		// leftmost.
		matrix = view * world;
		break;
	case ETM_WORLD_VIEW_INVERSE:
		matrix = ryInverseOrSelf(view * world);
		break;
	case ETM_VIEW_PROJECTION:
		matrix = projection * view;
		break;
	case ETM_WORLD_VIEW_PROJECTION:
		matrix = projection * view * world;
		break;
	// An unknown kind in the bind data sends nothing.
	default:
		return;
	}
	rySendMatrix(services, constant, matrix, transpose != 0);
}
