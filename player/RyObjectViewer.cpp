// The object viewer: one mesh file, turned with the mouse or the arrows, zoomed with the wheel.
#include "RyRunModes.h"

#include "IRyPlayerEngine.h"
#include "RyLog.h"
#include "RyStopSignal.h"

#include <matrix4.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const int KeyLeft = 0x25, KeyUp = 0x26, KeyRight = 0x27, KeyDown = 0x28;
const irr::s32 ObjectId = 1;
// The far plane is at most this many times as far as the near one: depth keeps its precision.
const irr::f32 MaxDepthRatio = 1000.0f;
// Room beyond the sphere that holds the object, for rounding.
const irr::f32 RangeMargin = 0.05f;

//! A place or range worked out in double, kept within the float range: an object whose radius
//! comes near the largest float is seen from the farthest place a float holds, not from an
//! infinite one.
irr::f32 withinFloats(double value)
{
	const double largest = std::numeric_limits<irr::f32>::max();
	return static_cast<irr::f32>(std::max(-largest, std::min(value, largest)));
}

//! The camera at distance on the z axis, its range around the sphere of the radius about the
//! origin that holds the object in every turn: from the setup file's range alone, a large object
//! lay beyond the far plane, a tiny one within the near plane.
void placeCamera(IRyPlayerEngine* e, irr::f32 radius, irr::f32 distance)
{
	const double away = std::fabs(double(distance));
	const irr::f32 farValue = withinFloats((away + radius) * (1.0 + RangeMargin));
	const irr::f32 nearValue = std::max(withinFloats((away - radius) * (1.0 - RangeMargin)), farValue / MaxDepthRatio);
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
	// An infinite radius is an object larger than the float range: seen from as far as a float
	// holds, not from within it. None (or none that makes sense) gets a room of 20.
	irr::f32 radius = std::min(e->objectRadius(ObjectId), std::numeric_limits<irr::f32>::max());
	if (!(radius > 0.0f))
		radius = 20.0f;
	irr::core::vector3df centre;
	e->objectBoxCentre(ObjectId, &centre.X, &centre.Y, &centre.Z);
	if (!std::isfinite(centre.X) || !std::isfinite(centre.Y) || !std::isfinite(centre.Z))
		centre = irr::core::vector3df();
	e->makeDirectionalLight(1, 0.0f, 0.0f, 1.0f);
	e->colorBackdrop(0x113366);

	irr::f32 distance = withinFloats(-1.5 * radius);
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
			distance = withinFloats(distance + (z - wheel) * double(radius) / 20.0);
			wheel = z;
			moved = true;
		}
		if (e->keyDown(KeyUp))
		{
			distance = withinFloats(distance - radius / 40.0);
			moved = true;
		}
		else if (e->keyDown(KeyDown))
		{
			distance = withinFloats(distance + radius / 40.0);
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
