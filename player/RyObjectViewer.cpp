// The object viewer: one mesh file, turned with the mouse or the arrows, zoomed with the wheel.
#include "RyRunModes.h"

#include "IRyPlayerEngine.h"
#include "RyLog.h"

#include <chrono>
#include <thread>

namespace
{
const int KeyLeft = 0x25, KeyUp = 0x26, KeyRight = 0x27, KeyDown = 0x28;
const irr::s32 ObjectId = 1;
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
	if (radius == 0.0f)
		radius = 20.0f;
	e->makeDirectionalLight(1, 0.0f, 0.0f, 1.0f);
	e->colorBackdrop(0x113366);

	irr::f32 distance = -1.5f * radius;
	int mouseX = e->mouseX(), mouseY = e->mouseY(), wheel = e->mouseZ();
	irr::f32 rotationX = 0.0f, rotationY = 0.0f;
	e->rotateObject(ObjectId, 0.0f, 0.0f, 0.0f);
	e->positionCamera(0.0f, 0.0f, distance);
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
			e->rotateObject(ObjectId, rotationX, rotationY, 0.0f);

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
			e->positionCamera(0.0f, 0.0f, distance);

		if (frames > 1)
		{
			// In 64 bits: a mesh file may claim frame counts whose loop length overflows an int,
			// down to a loop of 0 that would divide by zero.
			const long long loop = static_cast<long long>(frames) * 1000 / 30;
			e->setObjectFrame(ObjectId, static_cast<irr::f32>(((e->timer() - t0) % loop) * 30 / 1000));
		}
		e->sync();
		if (!e->windowActive())
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	e->deleteObject(ObjectId);
	return 0;
}
