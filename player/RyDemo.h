// The demo player: a timeline of parts read from a "*.demo.ini" file, loaded up front, then
// played in step with its music or captured frame by frame.
#ifndef RY_DEMO_H_INCLUDED
#define RY_DEMO_H_INCLUDED

#include "IRyPlayerEngine.h"

#include <string>

const int RY_DEMO_MAX_PARTS = 64;
const int RY_DEMO_MAX_EXTRAS = 15;
const int RY_DEMO_MAX_SHADERS = 10;
const int RY_DEMO_MAX_FADERS = 20;
//! Numbered keys probed per list: N = 0 .. 19.
const int RY_DEMO_LIST_KEYS = 20;
const int RY_DEMO_TEXT = 128;
const int RY_DEMO_NAME = 40;

struct SRyDemoExtra
{
	irr::s32 shown;
	char directory[RY_DEMO_TEXT];
	char filename[RY_DEMO_TEXT];
	irr::s32 time;
	irr::s32 length;
	//! The bases of its load; sceneSlot -1 while not loaded.
	SRyDemoIds bases;
	irr::s32 reuse;
	irr::s32 flush;
};

struct SRyDemoShader
{
	irr::s32 active;
	irr::s32 done;
	char name[RY_DEMO_TEXT];
	irr::s32 time;
	irr::s32 length;
	irr::s32 cameraEffectId;
};

struct SRyDemoFader
{
	irr::s32 fadeOut;
	irr::s32 active;
	irr::s32 done;
	irr::s32 time;
	irr::s32 length;
	irr::s32 fadeLength;
	irr::u32 colour;
};

struct SRyDemoPart
{
	char name[RY_DEMO_NAME];
	irr::s32 time;
	irr::s32 timereset;
	irr::s32 beginTime;
	char music[RY_DEMO_TEXT];
	char palette[RY_DEMO_TEXT];
	char directory[RY_DEMO_TEXT];
	char filename[RY_DEMO_TEXT];
	irr::f32 cameraNear;
	irr::f32 cameraFar;
	irr::s32 musicId;
	irr::s32 paletteId;
	SRyDemoIds bases;
	irr::s32 reuse;
	irr::s32 flush;
	irr::s32 paletteChannel;
	irr::s32 paletteValue;
	irr::s32 extraCount;
	SRyDemoExtra extras[RY_DEMO_MAX_EXTRAS];
	irr::s32 shaderCount;
	SRyDemoShader shaders[RY_DEMO_MAX_SHADERS];
	irr::s32 faderCount;
	SRyDemoFader faders[RY_DEMO_MAX_FADERS];
};

struct SRyDemo
{
	char musicDirectory[RY_DEMO_TEXT];
	char paletteDirectory[RY_DEMO_TEXT];
	char shadersDirectory[RY_DEMO_TEXT];
	irr::s32 ignoreSceneMusic;
	irr::s32 partCount;
	SRyDemoPart parts[RY_DEMO_MAX_PARTS];
};

struct SRyDemoState
{
	irr::s32 startTime = -1;
	irr::s32 musicBase = -1;
	irr::s32 part = -1;
	irr::s32 music = -1;
	irr::s32 palette = -1;
	irr::s32 scene = -1;
	irr::s32 end = 0;
};

int ryPlayDemo(const char* path, irr::s32 startPart);
int ryPlayDemoCapture(const char* path, irr::s32 startPart, const char* captureBase, irr::f32 fps);
//! 0, or -1 when the demo could not be loaded, its start part does not exist or its capture
//! failed.
int ryDemoRun(const char* path, irr::s32 startPart, const char* captureBase, irr::f32 fps);

//! Zeroes the demo and reads the file (through the file layer). 0, or -1 with a message box.
int ryDemoParseIni(SRyDemo* demo, const char* path);
int ryDemoLoad(SRyDemo* demo, const char* path, SRyDemoIds* ids);
//! 0, 1 when the load hook aborted, or -1.
int ryDemoLoadScenes(SRyDemo* demo, const char* folder, SRyDemoIds* ids);
int ryDemoCheckTiming(SRyDemo* demo);
int ryDemoLoadShaders(SRyDemo* demo, irr::s32 nextId);
void ryDemoUnload(SRyDemo* demo);

struct SRyDemoProgress
{
	irr::s32 part;
	irr::s32 partCount;
};
int ryDemoLoadProgress(int percent, void* user);

int ryDemoSeekPart(SRyDemo* demo, SRyDemoState* state, irr::s32 index);
//! One frame at time t (ms; -1 = from the clock or the music).
int ryDemoStep(SRyDemo* demo, SRyDemoState* state, irr::s32 t);
int ryDemoCapture(SRyDemo* demo, irr::s32 startPart, const char* baseName, irr::f32 fps);

//! "folder/name", or the name alone when the folder is empty.
std::string ryDemoJoin(const char* folder, const char* name);

#endif
