// The object viewer: one mesh file, turned with the mouse or the arrows, zoomed with the wheel.
#include "RyRunModes.h"

#include "IRyPlayerEngine.h"
#include "RyLog.h"
#include "RyStopSignal.h"

#include <matrix4.h>

#include <algorithm>
#include <cmath>

namespace
{
const int KeyLeft = 0x25, KeyUp = 0x26, KeyRight = 0x27, KeyDown = 0x28;
const irr::s32 ObjectId = 1;
// The far plane is at most this many times as far as the near one: depth keeps its precision.
const irr::f32 MaxDepthRatio = 1000.0f;
// Room beyond the sphere that holds the object, for rounding.
const irr::f32 RangeMargin = 0.05f;

//! The camera at distance on the z axis, its range around the sphere of the radius about the
//! origin that holds the object in every turn: from the setup file's range alone, a large object
//! lay beyond the far plane, a tiny one within the near plane.
void placeCamera(IRyPlayerEngine* e, irr::f32 radius, irr::f32 distance)
{
	const irr::f32 away = std::fabs(distance);
	const irr::f32 farValue = (away + radius) * (1.0f + RangeMargin);
	const irr::f32 nearValue = std::max((away - radius) * (1.0f - RangeMargin), farValue / MaxDepthRatio);
	e->setCameraRange(nearValue, farValue);
	e->positionCamera(0.0f, 0.0f, distance);
}

//! Turns the object about the centre of its box, which stays at the origin where the camera
//! looks: objects are often modelled standing on their origin, not around it.
void turnObject(IRyPlayerEngine* e, const irr::core::vector3df& centre, irr::f32 x, irr::f32 y)
{
	irr::core::matrix4 turn;
	turn.setRotationDegrees(irr::core::vector3df(x, y, 0.0f));
	irr::core::vector3df turned = centre;
	turn.rotateVect(turned);
	e->rotateObject(ObjectId, x, y, 0.0f);
	e->positionObject(ObjectId, 0.0f - turned.X, 0.0f - turned.Y, 0.0f - turned.Z);
}
} // namespace

int ryRunObjectViewer(const char* path)
{
	IRyPlayerEngine* e = ryGetPlayerEngine();
	e->loadObject(path, ObjectId);
	if (!e->objectExists(ObjectId))
	{
		ryErrorBox("Failed to load object %s\n", path ? path : "");
		return -1;
	}
	irr::f32 radius = e->objectRadius(ObjectId);
	if (radius == 0.0f || !std::isfinite(radius))
		radius = 20.0f;
	irr::core::vector3df centre;
	e->objectBoxCentre(ObjectId, &centre.X, &centre.Y, &centre.Z);
	if (!std::isfinite(centre.X) || !std::isfinite(centre.Y) || !std::isfinite(centre.Z))
		centre = irr::core::vector3df();
	e->makeDirectionalLight(1, 0.0f, 0.0f, 1.0f);
	e->colorBackdrop(0x113366);

	irr::f32 distance = -1.5f * radius;
	int mouseX = e->mouseX(), mouseY = e->mouseY(), wheel = e->mouseZ();
	irr::f32 rotationX = 0.0f, rotationY = 0.0f;
	turnObject(e, centre, 0.0f, 0.0f);
	placeCamera(e, radius, distance);
	const irr::s32 frames = e->totalObjectFrames(ObjectId);
	const irr::s32 t0 = e->timer();
	bool dragging = false;

	while (e->run())
	{
		if (e->escapeEverPressed())
			break;
		bool turned = false, moved = false;
		const int x = e->mouseX(), y = e->mouseY();
		if (e->mouseClick() == 1)
		{
			// From the drag's second frame on: half a degree per pixel.
			if (dragging)
			{
				rotationY -= (x - mouseX) * 0.5f;
				rotationX -= (y - mouseY) * 0.5f;
				turned = x != mouseX || y != mouseY;
			}
			dragging = true;
		}
		else
			dragging = false;
		mouseX = x;
		mouseY = y;
		if (e->keyDown(KeyLeft))
		{
			rotationY += 1.0f;
			turned = true;
		}
		else if (e->keyDown(KeyRight))
		{
			rotationY -= 1.0f;
			turned = true;
		}
		if (turned)
			turnObject(e, centre, rotationX, rotationY);

		const int z = e->mouseZ();
		if (z != wheel)
		{
			distance += (z - wheel) * radius / 20.0f;
			wheel = z;
			moved = true;
		}
		if (e->keyDown(KeyUp))
		{
			distance -= radius / 40.0f;
			moved = true;
		}
		else if (e->keyDown(KeyDown))
		{
			distance += radius / 40.0f;
			moved = true;
		}
		if (moved)
			placeCamera(e, radius, distance);

		if (frames > 1)
		{
			// In 64 bits: a mesh file may claim frame counts whose loop length overflows an int,
			// down to a loop of 0 that would divide by zero.
			const long long loop = static_cast<long long>(frames) * 1000 / 30;
			e->setObjectFrame(ObjectId, static_cast<irr::f32>(((e->timer() - t0) % loop) * 30 / 1000));
		}
		e->sync();
		if (!e->windowActive())
			ryWaitForStop(20);
	}
	e->deleteObject(ObjectId);
	return 0;
}
