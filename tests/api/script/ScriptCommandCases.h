// What a script sees of the module "ry", written out command by command: the argument checks
// (i integer, n number, s text, b boolean, t table, f function; upper case optional; '*' free
// arguments from there on) and the result kinds (- none, i integer, n number, b boolean, s text
// or nil), in registration order. Helpers run Lua source text in a state with the module.
#ifndef TESTS_SCRIPT_COMMAND_CASES_H_INCLUDED
#define TESTS_SCRIPT_COMMAND_CASES_H_INCLUDED

#include "RyScriptRunner.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

// One row of the table below: a command of the module and the letter strings that describe it. All
// three fields point at string literals in the static table, so they stay valid for the whole run
// and need no freeing.
struct SCommandCase
{
	// The key under the global table ry, as a script calls it (ry.Box, ry.Text); the other lists
	// in this header and the tests match on this exact, case-sensitive text.
	const char* name;
	// One letter per checked argument, argument #1 first, and "" checks none. In every row
	// upper-case letters only follow lower-case ones ("sB", "inN", "IIIB"), so the required
	// arguments are the leading lower-case run. A '*' ends the checked part: "nn*" checks two
	// numbers, "*" checks nothing.
	const char* checks;
	// One letter per returned value, in order, with "-" alone for none: "ii" means two integers.
	// No row leaves it empty, so its first character can always be read.
	const char* results;
};

// The table is a function-local static, built once on the first call and kept until the program
// ends; callers get a const reference, so iterating copies nothing and the name pointers can be
// held across tests.
inline const std::vector<SCommandCase>& commandCases()
{
	// Rows that share a handler in sharedHandlerGroups carry identical check and result strings,
	// e.g. SetLightRotationXYZ and SetObjectRotationZYX both read "i" and "-".
	static const std::vector<SCommandCase> cases = {
	{ "Ink", "n", "-" },
	{ "InkAlpha", "n", "-" },
	{ "Box", "nnnn", "-" },
	{ "BoxWithEffect", "nnnni", "-" },
	{ "Line", "nnnn", "-" },
	{ "RGB", "nnn", "i" },
	{ "RGBf", "nnn", "i" },
	{ "SetCameraRange", "nn", "-" },
	{ "SetCameraRotationXYZ", "", "-" },
	{ "SetCameraRotationZYX", "", "-" },
	{ "SetCameraFOV", "n", "-" },
	{ "SetCameraDOF", "inn", "-" },
	{ "SetCameraAdvancedDOF", "innnn", "-" },
	{ "SetCameraStereo", "inin", "-" },
	{ "PositionCamera", "nnn", "-" },
	{ "RotateCamera", "nnn", "-" },
	{ "SetCameraMode", "i", "-" },
	{ "SetCameraMoveSpeed", "n", "-" },
	{ "SetCameraJumpSpeed", "n", "-" },
	{ "MakeCameraEffect", "ii", "-" },
	{ "MakeCameraEffectFromFile", "is", "-" },
	{ "CameraEffectExist", "i", "b" },
	{ "DeleteCameraEffect", "i", "-" },
	{ "ShowCameraEffect", "i", "-" },
	{ "HideCameraEffect", "i", "-" },
	{ "SetCameraEffectPriority", "ii", "-" },
	{ "SetCameraEffectParameters", "", "-" },
	{ "SetObjectCollisionOn", "i", "-" },
	{ "SetObjectCollisionOff", "i", "-" },
	{ "AutomaticCameraCollisionOn", "nnn", "-" },
	{ "AutomaticCameraCollisionOff", "", "-" },
	{ "PositionToScreen", "nnn", "ii" },
	{ "LoadEffect", "si", "-" },
	{ "LoadEffectForObjectSurface", "siii", "-" },
	{ "LoadEffectForFxEmitter", "sii", "-" },
	{ "EffectExist", "i", "b" },
	{ "DeleteEffect", "i", "-" },
	{ "SetEffectConstantBoolean", "isb", "-" },
	{ "SetEffectConstantInteger", "isi", "-" },
	{ "SetEffectConstantFloat", "isn", "-" },
	{ "SetEffectConstantFloatN", "is*", "-" },
	{ "SetEffectTexture", "iss", "-" },
	{ "SetEffectTextureImage", "isi", "-" },
	{ "StopFade", "", "-" },
	{ "FadeIn", "ii", "-" },
	{ "FadeOut", "ii", "-" },
	{ "SetDir", "s", "-" },
	{ "GetDir", "", "s" },
	{ "FileExist", "s", "b" },
	{ "PathFilename", "sB", "s" },
	{ "PathPath", "s", "s" },
	{ "PathFull", "s", "s" },
	{ "FilePathKnownLocation", "s", "s" },
	{ "SetupFilesystemFromResource", "s", "-" },
	{ "MakeFxEmitterBox", "isnnn", "-" },
	{ "MakeFxEmitterSphere", "isnnn", "-" },
	{ "MakeFxEmitterMeshStatic", "isi", "-" },
	{ "MakeFxEmitterMeshVertices", "isi", "-" },
	{ "MakeFxEmitterMeshNormal", "isi", "-" },
	{ "FxEmitterExist", "i", "b" },
	{ "ShowFxEmitter", "i", "-" },
	{ "HideFxEmitter", "i", "-" },
	{ "DeleteFxEmitter", "i", "-" },
	{ "PositionFxEmitter", "innn", "-" },
	{ "RotateFxEmitter", "innn", "-" },
	{ "LockFxEmitterOn", "i", "-" },
	{ "LockFxEmitterOff", "i", "-" },
	{ "SetFxEmitterParticleSize", "in", "-" },
	{ "SetFxEmitterVelocity", "innn", "-" },
	{ "SetFxEmitterParentMotion", "in", "-" },
	{ "SetFxEmitterGravity", "innn", "-" },
	{ "SetFxEmitterBirthRate", "in", "-" },
	{ "SetFxEmitterLifeTime", "inN", "-" },
	{ "SetFxEmitterExplosion", "in", "-" },
	{ "SetFxEmitterWeight", "in", "-" },
	{ "SetFxEmitterResistance", "in", "-" },
	{ "SetFxEmitterVibration", "in", "-" },
	{ "SetFxEmitterParticleLimit", "ii", "-" },
	{ "SetFxEmitterBlendMode", "ii", "-" },
	{ "SetFxEmitterColor", "ii", "-" },
	{ "SetFxEmitterUseImageColor", "i", "-" },
	{ "SetFxEmitterRotation", "in", "-" },
	{ "SetFxEmitterSizeGradient", "", "-" },
	{ "SetFxEmitterColorGradient", "", "-" },
	{ "SetFxEmitterEffect", "ii", "-" },
	{ "SetFxEmitterEffectFromFile", "is", "-" },
	{ "SetFxEmitterDefaultEffect", "i", "-" },
	{ "SetFxEmitterEffectTechnique", "ii", "-" },
	{ "SetFxEmitterEffectParameters", "", "-" },
	{ "FxResetEmitter", "i", "-" },
	{ "FxResetEmitterEmittedCount", "i", "-" },
	{ "LoadImage", "si", "-" },
	{ "MakeImage", "iii", "-" },
	{ "RenderToImage", "iB", "-" },
	{ "SetImageColor", "i", "-" },
	{ "SetImageAlpha", "n", "-" },
	{ "PasteImage", "innB", "-" },
	{ "PasteImageStretch", "innnnB", "-" },
	{ "PasteImageWithEffect", "innnni", "-" },
	{ "ImageExist", "i", "b" },
	{ "DeleteImage", "i", "-" },
	{ "ImageWidth", "i", "i" },
	{ "ImageHeight", "i", "i" },
	{ "EnableJoystick", "", "-" },
	{ "DisableJoystick", "", "-" },
	{ "JoystickIsPresent", "", "b" },
	{ "JoystickUp", "", "b" },
	{ "JoystickDown", "", "b" },
	{ "JoystickLeft", "", "b" },
	{ "JoystickRight", "", "b" },
	{ "JoystickX", "", "i" },
	{ "JoystickY", "", "i" },
	{ "JoystickZ", "", "i" },
	{ "JoystickR", "", "i" },
	{ "JoystickU", "", "i" },
	{ "JoystickV", "", "i" },
	{ "JoystickFireA", "", "b" },
	{ "JoystickFireB", "", "b" },
	{ "JoystickFireC", "", "b" },
	{ "JoystickFireD", "", "b" },
	{ "JoystickFireX", "i", "b" },
	{ "MakeLight", "i", "-" },
	{ "SetDirectionalLight", "innn", "-" },
	{ "SetSpotLight", "inn", "-" },
	{ "SetPointLight", "innn", "-" },
	{ "LightExist", "i", "b" },
	{ "LightVisible", "i", "b" },
	{ "SetLightRotationXYZ", "i", "-" },
	{ "SetLightRotationZYX", "i", "-" },
	{ "SetLightRange", "in", "-" },
	{ "ColorLight", "innn", "-" },
	{ "SetLightIntensity", "in", "-" },
	{ "ShowLight", "i", "-" },
	{ "HideLight", "i", "-" },
	{ "DeleteLight", "i", "-" },
	{ "PositionLight", "innn", "-" },
	{ "RotateLight", "innn", "-" },
	{ "ColorAmbientLight", "i", "-" },
	{ "ColorBackdrop", "i", "-" },
	{ "SetLightShadow", "ib", "-" },
	{ "ColorLightShadow", "ii", "-" },
	{ "SetShadowMapSize", "ii", "-" },
	{ "SetShadowMapFuzz", "in", "-" },
	{ "LoadMusic", "si", "-" },
	{ "MusicExist", "i", "b" },
	{ "DeleteMusic", "i", "-" },
	{ "StopMusic", "i", "-" },
	{ "PlayMusic", "i", "-" },
	{ "PauseMusic", "i", "-" },
	{ "ResumeMusic", "i", "-" },
	{ "SetMusicPosition", "in", "-" },
	{ "GetMusicPosition", "i", "i" },
	{ "SetMusicVolume", "in", "-" },
	{ "MusicVolume", "i", "i" },
	{ "InstanceObject", "ii", "-" },
	{ "CloneObject", "ii", "-" },
	{ "LoadObject", "si", "-" },
	{ "ObjectExist", "i", "b" },
	{ "ObjectVisible", "i", "b" },
	{ "SetObjectSurfaces", "", "-" },
	{ "SetObjectRotationXYZ", "i", "-" },
	{ "SetObjectRotationZYX", "i", "-" },
	{ "GhostObjectOn", "i", "-" },
	{ "SetAlphaMappingOn", "in", "-" },
	{ "ShowObject", "i", "-" },
	{ "HideObject", "i", "-" },
	{ "DeleteObject", "i", "-" },
	{ "PositionObject", "innn", "-" },
	{ "RotateObject", "innn", "-" },
	{ "ScaleObject", "innn", "-" },
	{ "TotalObjectFrames", "i", "i" },
	{ "SetObjectFrame", "in", "-" },
	{ "UseAnimationFromObject", "ii", "-" },
	{ "ObjectAnimationCount", "i", "i" },
	{ "ObjectAnimationName", "ii", "s" },
	{ "ObjectAnimationBegin", "ii", "i" },
	{ "ObjectAnimationEnd", "ii", "i" },
	{ "ObjectAnimationSpeed", "ii", "n" },
	{ "LockObjectOn", "i", "-" },
	{ "LockObjectOff", "i", "-" },
	{ "GetObjectRadius", "i", "n" },
	{ "SetObjectMorph", "itt", "-" },
	{ "GetObjectMorphCount", "i", "i" },
	{ "SetObjectSurfaceParamTex", "iiss", "-" },
	{ "SetObjectSurfaceParamTexImg", "iisi", "-" },
	{ "SetObjectSurfaceParamInt", "iisi", "-" },
	{ "SetObjectSurfaceParamFloat", "iisn", "-" },
	{ "SetObjectSurfaceParamFloat3", "iisnnn", "-" },
	{ "SetObjectSurfaceEffect", "iii", "-" },
	{ "SetObjectSurfaceEffectTechnique", "iii", "-" },
	{ "UpdateObjectFromSurfaces", "i", "-" },
	{ "Setup", "IIIB", "-" },
	{ "Term", "", "-" },
	{ "IsSetup", "", "b" },
	{ "Text", "nn*", "-" },
	{ "SetTextFont", "s", "-" },
	{ "SetTextColor", "i", "-" },
	{ "SetTextAlpha", "n", "-" },
	{ "TextFont", "", "s" },
	{ "TextColor", "", "i" },
	{ "TextAlpha", "", "i" },
	{ "TextWidth", "*", "i" },
	{ "TextHeight", "*", "i" },
	{ "Timer", "", "i" },
	{ "Sleep", "n", "-" },
	{ "FileRequester", "S", "s" },
	{ "MessageBox", "*", "-" },
	{ "ScreenModeDialog", "", "b" },
	{ "ScreenModeOption", "s", "i" },
	{ "HideWindow", "", "-" },
	{ "ShowWindow", "", "-" },
	{ "MaximizeWindow", "", "-" },
	{ "MinimizeWindow", "", "-" },
	{ "RestoreWindow", "", "-" },
	{ "IsWindowActive", "", "b" },
	{ "WindowMode", "", "b" },
	{ "ScreenWidth", "", "i" },
	{ "ScreenHeight", "", "i" },
	{ "ScreenDepth", "", "i" },
	{ "Sync", "", "-" },
	{ "RenderDummy", "", "-" },
	{ "RenderSetDebug", "i", "-" },
	{ "HasPrecalcRenderTargets", "b", "-" },
	{ "ScreenShot", "s", "-" },
	{ "EscapeKey", "", "b" },
	{ "EscapeKeyEverPressed", "", "b" },
	{ "ReturnKey", "", "b" },
	{ "SpaceKey", "", "b" },
	{ "ShiftKey", "", "b" },
	{ "RightKey", "", "b" },
	{ "LeftKey", "", "b" },
	{ "UpKey", "", "b" },
	{ "DownKey", "", "b" },
	{ "MinusKey", "", "b" },
	{ "PlusKey", "", "b" },
	{ "KeyState", "i", "b" },
	{ "MouseClick", "", "i" },
	{ "MouseX", "", "i" },
	{ "MouseY", "", "i" },
	{ "MouseZ", "", "i" },
	{ "ShowMouse", "", "-" },
	{ "HideMouse", "", "-" },
	{ "Run", "", "b" },
	{ "LoadScene", "siiiiiiiibs", "-" },
	{ "SetLoadSceneCallback", "f", "-" },
	{ "SceneExist", "i", "b" },
	{ "DeleteScene", "i", "-" },
	{ "ShowScene", "i", "-" },
	{ "HideScene", "i", "-" },
	{ "SceneTotalObjects", "i", "i" },
	{ "SceneTotalLights", "i", "i" },
	{ "SceneTotalFxEmitters", "i", "i" },
	{ "SceneTotalCubeMaps", "i", "i" },
	{ "SceneTotalCameraShaders", "i", "i" },
	{ "SceneTotalEffects", "i", "i" },
	{ "AnimateScene", "in", "-" },
	{ "AnimateSceneObject", "ini", "-" },
	{ "AnimateSceneProcessing", "in", "-" },
	{ "AnimateSceneCameraShaders", "in", "-" },
	{ "SceneAnimTimeEnd", "i", "i" },
	{ "SceneFps", "i", "i" },
	{ "SceneFrameStart", "i", "i" },
	{ "PrepareSceneRender", "i", "-" },
	};
	return cases;
}

//! Commands that wait for the scene slots' operations and are not in the module yet.
inline const std::set<std::string>& commandsWaitingForScenes()
{
	// Empty, so count() answers 0 for every name and the command test skips nothing on this
	// account; a name added here would be skipped there for all of its checks.
	static const std::set<std::string> names = {};
	return names;
}

//! Names that share one handler.
inline const std::vector<std::vector<std::string>>& sharedHandlerGroups()
{
	// Each inner list names commands bound to one handler; within each list the rows of
	// commandCases agree on both letter strings, e.g. InstanceObject and CloneObject both check
	// "ii" and return nothing, so a check on one row holds for its partners.
	static const std::vector<std::vector<std::string>> groups = {
		{ "SetCameraRotationXYZ", "SetCameraRotationZYX" },
		{ "SetObjectCollisionOn", "SetObjectCollisionOff" },
		{ "SetLightRotationXYZ", "SetLightRotationZYX", "SetObjectRotationXYZ", "SetObjectRotationZYX" },
		{ "InstanceObject", "CloneObject" },
		{ "SetCameraEffectParameters", "SetFxEmitterSizeGradient", "SetFxEmitterColorGradient",
			"SetFxEmitterEffectParameters", "SetObjectSurfaces" },
	};
	return groups;
}

//! The commands that run without a set-up engine.
inline const std::set<std::string>& unguardedCommands()
{
	// Each of these names has a row in commandCases. A std::set keeps them sorted and unique, so
	// count() answers only 0 or 1, and a name listed twice would be kept once.
	static const std::set<std::string> names = { "Setup", "Term", "IsSetup", "FileRequester", "MessageBox",
		"ScreenModeDialog", "ScreenModeOption", "SetupFilesystemFromResource" };
	return names;
}

//! One interpreter with the standard libraries and the module.
class ScriptState
{
public:
	// Builds a fresh interpreter per object, so globals left by one test's script never reach
	// another's. The standard libraries come first because the tests' sources use table.pack,
	// math.type, string.rep, coroutine and collectgarbage; the sources reach the module as the
	// global ry without require.
	ScriptState()
	{
		L = luaL_newstate();
		luaL_openlibs(L);
		ryOpenCommandModule(L);
	}
	// The object owns L: the destructor closes it and with it every value the scripts left there,
	// including any callback stored with the module. Copying is deleted since two copies would
	// close the same state twice.
	~ScriptState() { lua_close(L); }
	ScriptState(const ScriptState&) = delete;
	ScriptState& operator=(const ScriptState&) = delete;

	//! Runs source text under the chunk name "t"; "" when it ran, else the error text. The
	//! values it returned are kept, each through tostring, in `results`.
	std::string run(const std::string& source)
	{
		// Cleared first, so after a failed run results is empty rather than holding the previous
		// run's values.
		results.clear();
		// The stack is emptied so that after lua_pcall with LUA_MULTRET it holds exactly the
		// returned values, at indices 1 to top.
		lua_settop(L, 0);
		// The '=' prefix makes Lua use "t" verbatim as the source name, so an error in code on the
		// first line reads "t:1: ...", the prefix the tests compare against. A null mode accepts
		// both text and binary chunks.
		int status = luaL_loadbufferx(L, source.data(), source.size(), "=t", nullptr);
		if (status == LUA_OK)
			status = lua_pcall(L, 0, LUA_MULTRET, 0);
		if (status != LUA_OK)
		{
			// lua_tostring yields NULL when the error value is neither a string nor a number, e.g.
			// after error({}), hence the fallback text.
			const char* text = lua_tostring(L, -1);
			std::string error = text ? text : "(no text)";
			lua_settop(L, 0);
			return error;
		}
		const int top = lua_gettop(L);
		for (int k = 1; k <= top; ++k)
		{
			// Each entry reads "type:text": return 1.5, true gives "number:1.5" and
			// "boolean:true". luaL_typename says "number" for integers and floats alike.
			// luaL_tolstring pushes its text, which is copied into the std::string before the pop,
			// and the pop keeps the remaining values at their indices.
			results.push_back(std::string(luaL_typename(L, k)) + ":" + luaL_tolstring(L, k, nullptr));
			lua_pop(L, 1);
		}
		// The values are dropped so the next run starts from an empty stack; "" signals success.
		lua_settop(L, 0);
		return "";
	}

	// Public so a test can reach the raw state; it stays valid until the destructor runs.
	lua_State* L;
	// Filled only by a run that returned ""; read it right after that run, since the next run
	// clears it.
	std::vector<std::string> results;
};

#endif
