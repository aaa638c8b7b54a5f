// Camera choice, field of view, point-cache and mesh frames, cube-map blending, birth rates and
// camera-shader windows at a slot's time.
#include "RySceneSampling.h"

#include "RySceneTime.h"

#include <cmath>
#include <cstring>

// Yields 0 when there is no description, no camera or no "renderCamera" curve. Otherwise the curve
// is read with RF_FP_Lerp or RF_FP_Step, chosen by `interpolated`, and clamped so the result can
// index cameraRecords. For example, a value of 5 with 3 cameras gives 2.
int rySceneCameraIndex(const SRySceneDesc* desc, float t, int interpolated)
{
	if (!desc || desc->cameraCount <= 0 || !desc->renderCamera)
		return 0;
	const float value = interpolated ? RF_FP_Lerp(desc->renderCamera, t) : RF_FP_Step(desc->renderCamera, t);
	return ryClampToInt(value, 0, desc->cameraCount - 1);
}

float rySceneCameraFov(const SRySceneCamera* camera, float t)
{
	// With no camera, the size stays 640 x 480 and zoom stays 0, so the view opens to 180 degrees.
	// For example, 640 x 480 at zoom 1 gives 2 x atan(640 / 480) = 1.8546 rad, about 106.26
	// degrees.
	float width = 640.f, height = 480.f, zoom = 0.f;
	if (camera)
	{
		const int w = rySceneEntryInt(camera->resolution, 0, 0);
		const int h = rySceneEntryInt(camera->resolution, 0, 1);
		// A zero size would make the angle 0/0; such a camera is taken as the default one.
		if (w > 0 && h > 0)
		{
			width = static_cast<float>(w);
			height = static_cast<float>(h);
		}
		zoom = RF_FP_Lerp(camera->zoomFactor, t);
	}
	// A zoom of 0 (also a missing "zoomFactor") opens the view to its limit, 180 degrees.
	const float depth = height * zoom;
	const float angle = depth == 0.f ? 3.14159265f : 2.f * std::atan(width / depth);
	return angle * RY_SCENE_DEGREES_PER_RADIAN;
}

float ryScenePointCacheTime(float w, float length, int endBehavior)
{
	// The negated test also rejects a NaN length. Every later branch can then divide or take fmod
	// by a positive, finite length.
	if (!(length > 0.f) || !std::isfinite(length) || !std::isfinite(w))
		return 0.f;
	switch (endBehavior)
	{
	case RY_POINT_CACHE_LOOP:
		// The inner fmod keeps the sign of w, so adding length and applying fmod again brings
		// negative times into range. For example, w = -1 and length 4 give fmod(-1, 4) = -1, then
		// 3, then 3.
		return std::fmod(std::fmod(w, length) + length, length);
	case RY_POINT_CACHE_RESET:
		// Outside [0, length] the cache jumps back to its start.
		return w < 0.f || w > length ? 0.f : w;
	case RY_POINT_CACHE_PING_PONG:
	{
		const float period = 2.f * length;
		// The period is a forward pass plus a backward pass. For example, length 4 and w = 5 give
		// 5 in [0, 8), which is past 4 and so mirrors to 8 - 5 = 3.
		w = std::fmod(std::fmod(w, period) + period, period);
		return w > length ? period - w : w;
	}
	default:
		// Clamp, and any unknown end behaviour, pins w to [0, length].
		return w < 0.f ? 0.f : w > length ? length : w;
	}
}

float ryScenePointCacheFrame(float w, int frameCount, float lastFrameTime)
{
	if (frameCount <= 1 || !(lastFrameTime > 0.f))
		return 0.f;
	const float last = static_cast<float>(frameCount - 1);
	// The frame scales linearly so that lastFrameTime maps to the last frame. For example, 11
	// frames, lastFrameTime 2 and w = 1 give 10 x 1 / 2 = 5.
	const float frame = last * w / lastFrameTime;
	// The negated test sends negative frames and NaN to frame 0.
	if (!(frame > 0.f))
		return 0.f;
	return frame > last ? last : frame;
}

float rySceneObjectPointCacheTime(const SRySceneObject* object, float t)
{
	if (!object)
		return 0.f;
	// "times" gives the cache time at t, which is then folded by the object's total cache length
	// and end behaviour.
	return ryScenePointCacheTime(RF_FP_Lerp(object->times, t), object->mddTotalTime, object->endBehavior);
}

float rySceneMeshFrame(float f, int frameCount)
{
	// The last frame is frameCount - 1: clamping to frameCount would ask for one past the end.
	if (frameCount <= 1 || !(f > 0.f))
		return 0.f;
	const float last = static_cast<float>(frameCount - 1);
	return f > last ? last : f;
}

namespace
{
bool knownCubeMap(const SRySceneCubeMapUse& use)
{
	// A negative index marks a use that names no cube map; such uses are skipped everywhere below.
	return use.cubeMapIndex >= 0;
}

bool hasBox(const SRySceneCubeMapUse& use)
{
	// Both box entries must be present; one alone does not count as a box.
	return use.aabbPosition && use.aabbScale;
}
} // namespace

SRySceneCubeMapChoice rySceneChooseCubeMaps(const SRySceneObject* object, float t)
{
	// -1 in both indices with blend 0 is the answer for no object or no known cube map.
	SRySceneCubeMapChoice choice = { -1, -1, 0.f };
	if (!object)
		return choice;
	float best = 0.f, second = 0.f;
	for (s32 u = 0; u < object->cubeMapUseCount; ++u)
	{
		const SRySceneCubeMapUse& use = object->cubeMapUses[u];
		if (!knownCubeMap(use))
			continue;
		float influence = RF_FP_Lerp(use.influence, t);
		// A NaN influence would fail every comparison, so it is counted as 0.
		if (std::isnan(influence))
			influence = 0.f;
		// Strict comparisons mean a tie keeps the earlier use. A new best pushes the old best into
		// second place.
		if (choice.first < 0 || influence > best)
		{
			choice.second = choice.first;
			second = best;
			choice.first = u;
			best = influence;
		}
		else if (choice.second < 0 || influence > second)
		{
			choice.second = u;
			second = influence;
		}
	}
	if (choice.second >= 0)
	{
		const float sum = best + second;
		// For example, best 3 and second 1 give 1 - 3/4 = 0.25. Equal influences give 0.5.
		choice.blend = std::fabs(sum) < 1e-6f ? 0.f : 1.f - best / sum;
		// Guards against infinite influences, whose ratio would be NaN.
		if (!std::isfinite(choice.blend))
			choice.blend = 0.f;
	}
	return choice;
}

int rySceneInitialCubeMapUse(const SRySceneObject* object)
{
	if (!object)
		return -1;
	int first = -1;
	for (s32 u = 0; u < object->cubeMapUseCount; ++u)
	{
		const SRySceneCubeMapUse& use = object->cubeMapUses[u];
		if (!knownCubeMap(use))
			continue;
		// A use with a box wins at once. The first known use is remembered only as the fallback.
		if (hasBox(use))
			return u;
		if (first < 0)
			first = u;
	}
	return first;
}

int rySceneObjectHasCubeMapBox(const SRySceneObject* object)
{
	for (s32 u = 0; object && u < object->cubeMapUseCount; ++u)
		if (knownCubeMap(object->cubeMapUses[u]) && hasBox(object->cubeMapUses[u]))
			return 1;
	return 0;
}

int rySceneObjectUsesLatLongCubeMap(const SRySceneObject* object, const SRySceneDesc* desc)
{
	for (s32 u = 0; object && desc && u < object->cubeMapUseCount; ++u)
	{
		const s32 index = object->cubeMapUses[u].cubeMapIndex;
		// The index is checked against the scene's cube-map count before cubeMapRecords is read.
		if (index >= 0 && index < desc->cubeMapCount && desc->cubeMapRecords[index].useLatLong)
			return 1;
	}
	return 0;
}

const SRfNode* rySceneFxEmitterEntry(const SRySceneFxEmitter* emitter, const char* key)
{
	if (!emitter || !key)
		return nullptr;
	// RySceneFxEmitterKeys and entries share positions. An unknown key yields null.
	for (int i = 0; i < RY_SCENE_FX_EMITTER_KEYS; ++i)
		if (std::strcmp(RySceneFxEmitterKeys[i], key) == 0)
			return emitter->entries[i];
	return nullptr;
}

float rySceneFxEmitterBirthRate(const SRySceneFxEmitter* emitter, float t, float f)
{
	if (!emitter)
		return 0.f;
	// The start frame gates emission only when "fixed" is nonzero. The rate itself is sampled at
	// time t, while the gate compares the frame f.
	if (rySceneEntryInt(rySceneFxEmitterEntry(emitter, "fixed"), 0) != 0)
	{
		const int startFrame = rySceneEntryInt(rySceneFxEmitterEntry(emitter, "startFrame"), 0);
		// Written so that a frame that is not a number also holds the particles back.
		if (!(f >= static_cast<float>(startFrame)))
			return 0.f;
	}
	return RF_FP_Lerp(rySceneFxEmitterEntry(emitter, "birthRate"), t);
}

int rySceneCameraShaderVisible(const SRySceneCameraShader* shader, float f)
{
	// A shader with no frame window is always visible.
	if (!shader || rySceneEntryInt(shader->useframe, 0) == 0)
		return 1;
	const float start = static_cast<float>(rySceneEntryInt(shader->startframe, 0));
	const float end = static_cast<float>(rySceneEntryInt(shader->endframe, 0));
	// The window is half-open. For example, start 10 and end 20 show frames 10 through 19.99, but
	// not 20.
	return start <= f && f < end;
}

int rySceneCameraShaderLimit(const SRySceneDesc* desc)
{
	if (!desc)
		return 0;
	// Shaders past the cap get no IDs in the slot, so every loop over a slot's shaders uses this
	// count.
	return desc->cameraShaderCount < RY_SCENE_MAX_CAMERA_SHADERS ? desc->cameraShaderCount : RY_SCENE_MAX_CAMERA_SHADERS;
}
