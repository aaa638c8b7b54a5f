// Live-update decisions: a base scene against copies with one change each.
#include "RySceneUpdatePlan.h"
#include "SceneTextSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
// Three objects (Box, Ball, Ground), two lights, one cube map, two probes with probe settings, two
// emitters with Smoke parented to Sparks, one camera shader and one render command. These counts
// fix the length of each list in a described plan, and the cases' edits are written so that their
// first match is the spot they mean to change.
const char* const BaseScene = R"({ Scene
	{ SceneInfo
		frameStart I4 0
		frameEnd I4 100
		frameStep I4 1
		framesPerSecond FP 25
	}
	{ ColorSpace
		ColorSpace8BitFiles I4 0
	}
	{ RynoRenderSettings
		CH_VELOCITY_SOLID I4 0
	}
	{ Objects
		{ Object
			name STR Box
			xfilename STR box.x
			filename STR box.lwo
			shadowOpts I4 2
			position FP 0 0 0
		}
		{ Object
			name STR Ball
			xfilename STR ball.x
			position FP_C DAT 2 0 1
		}
		{ Object
			name STR Ground
			xfilename STR ground.x
			selectionMask I4 1
		}
	}
	{ SceneObjects
		{ Mesh
			filename STR box.lwo
			{ Surfaces
				{ Surface
					name STR Paint
					{ Parameters
						{ BaseColor
							value FP 1 0 0
						}
						{ ReflectionImage
							value STR sky.png
							img_filename STR sky.png
						}
					}
					{ Shader
						applyToSurface I4 3
						{ Effect
							filename STR Paint.hlsl
							{ Parameters
								{ tint
									value FP 1 1 1
								}
							}
						}
					}
				}
			}
		}
	}
	{ Lights
		{ Light
			name STR Sun
			type I4 0
			position FP 0 10 0
		}
		{ Light
			name STR Lamp
			type I4 1
		}
	}
	{ CubeMaps
		{ CubeMap
			name STR Sky
			textureSize I4 128
		}
	}
	{ Probes
		{ Probe
			position FP 0 1 0
			radius FP 2
		}
		{ Probe
			position FP 4 1 0
			radius FP 2
		}
	}
	{ ProbesSettings
		textureName STR probes
		textureSize I4 32
	}
	{ FxEmitters
		{ Emitter
			name STR Sparks
			type I4 0
			{ HyperVoxel
				particleSize FP 0.1
			}
			{ ParticleFx
				nozzle I4 1
			}
		}
		{ Emitter
			name STR Smoke
			type I4 0
			parentName STR Sparks
			{ ParticleFx
				nozzle I4 9
			}
		}
	}
	{ RynoPostProcs
		{ Shader
			{ Effect
				filename STR Gamma.hlsl
				cflags STR -DFAST
				{ Parameters
					{ gamma
						value FP 2.2
					}
					{ lut
						value STR lut.png
					}
				}
			}
		}
	}
	{ RynoRenderCommands
		{ Commands
			{ Command
				name STR Scene
				cmd STR Render Objects
			}
		}
	}
}
)";

// The base scene with every `from` replaced by its `to` (each must occur).
std::string edited(const std::vector<std::pair<std::string, std::string>>& edits)
{
	std::string text = BaseScene;
	for (const auto& edit : edits)
	{
		// Only the first occurrence is replaced. A missing pattern fails the test and leaves the
		// text as it was.
		const size_t at = text.find(edit.first);
		EXPECT_NE(std::string::npos, at) << edit.first;
		if (at != std::string::npos)
			text.replace(at, edit.first.size(), edit.second);
	}
	return text;
}

// Maps plan actions to single letters so a whole plan can be compared as one string; unknown
// values show as '?'.
char letter(s32 action)
{
	switch (action)
	{
	case RY_UPDATE_KEEP:
		return 'K';
	case RY_UPDATE_SETUP:
		return 'S';
	case RY_UPDATE_PARAMS:
		return 'P';
	case RY_UPDATE_REBUILD:
		return 'R';
	default:
		return '?';
	}
}

std::string actions(s32 all, const std::vector<s32>& list)
{
	// A leading '*' marks that the entire list is remade; one letter per item of the new scene
	// follows.
	std::string out = all ? "*" : "";
	for (s32 action : list)
		out += letter(action);
	return out;
}

// A plan in one line: '*' marks a whole list made again; K keep, S set up, P parameters, R rebuild.
std::string describe(const SRySceneUpdatePlan& plan)
{
	// Indexed by plan.probes, so that value must lie between 0 and 4, in this order.
	static const char* const probes[] = { "keep", "make", "delete", "set", "refused" };
	std::string surfaces;
	// One digit per object, with 1 where that object's surfaces are applied again.
	for (s32 s : plan.objectSurfaces)
		surfaces += char('0' + s);
	return "lights=" + actions(plan.remakeAllLights, plan.lights) +
	       " cubes=" + actions(plan.remakeAllCubeMaps, plan.cubeMaps) + " probes=" + probes[plan.probes] +
	       " objects=" + actions(plan.rebuildAllObjects, plan.objects) + " surfaces=" + surfaces +
	       " renderer=" + std::to_string(plan.rebuildRenderer) +
	       " emitters=" + actions(plan.remakeAllFxEmitters, plan.fxEmitters) +
	       " relink=" + std::to_string(plan.relinkFxEmitterParents) +
	       " shaders=" + actions(plan.remakeAllCameraShaders, plan.cameraShaders) +
	       " precalc=" + std::to_string(plan.precalcCubeMaps) + std::to_string(plan.precalcProbes);
}

// extra 1 plans for an extra slot, noBake 0 asks for baking again, and oldText defaults to the
// base, so most cases only supply the new text.
std::string planFor(const std::string& newText, int extra = 0, int noBake = 1, const std::string& oldText = BaseScene)
{
	ScenePtr oldDesc = loadSceneText(oldText);
	ScenePtr newDesc = loadSceneText(newText);
	// Returning text instead of asserting keeps the comparison inside EXPECT_EQ, whose message
	// then shows what went wrong.
	if (!oldDesc || !newDesc)
		return "scene failed to load";
	SRySceneUpdatePlan plan;
	// A nonzero return means there is no plan to describe.
	if (ryPlanSceneUpdate(&plan, oldDesc.get(), newDesc.get(), extra, noBake) != 0)
		return "no plan";
	return describe(plan);
}

// The plan for an identical scene: two lights, one cube map, three objects, three surface digits,
// two emitters and one shader, all kept, with nothing to precalculate.
const std::string Unchanged = "lights=KK cubes=K probes=keep objects=KKK surfaces=000 renderer=0 emitters=KK relink=0 "
                              "shaders=K precalc=00";
} // namespace

TEST(SceneUpdatePlan, OneChangeAtATime)
{
	struct SCase
	{
		const char* name;
		std::vector<std::pair<std::string, std::string>> edits;
		std::string plan;
	};
	// Moving a light, a new curve or a longer timeline keeps everything, and mesh file names
	// compare without regard to case. A new xfilename rebuilds only that object and reapplies its
	// surfaces, while an object setting only sets it up again. The colour-space and velocity
	// options, or a different object count, rebuild every object. Cube-map changes ask for a
	// cube-map precalc, while a changed probe count or probe texture size is refused.
	const SCase cases[] = {
		{ "nothing changed", {}, Unchanged },
		{ "a moved light keeps every item", { { "position FP 0 10 0", "position FP 5 10 3" } }, Unchanged },
		{ "moved objects and a new curve keep every item",
		  { { "position FP_C DAT 2 0 1", "position FP_C DAT 3 0 4 9" }, { "frameEnd I4 100", "frameEnd I4 300" } },
		  Unchanged },
		{ "mesh files compare without regard to case", { { "xfilename STR ball.x", "xfilename STR BALL.X" } }, Unchanged },
		{ "a changed xfilename rebuilds that object alone", { { "xfilename STR ball.x", "xfilename STR sphere.x" } },
		  "lights=KK cubes=K probes=keep objects=KRK surfaces=010 renderer=0 emitters=KK relink=0 shaders=K precalc=00" },
		{ "a surface image rebuilds the object", { { "img_filename STR sky.png", "img_filename STR dusk.png" } },
		  "lights=KK cubes=K probes=keep objects=RKK surfaces=100 renderer=0 emitters=KK relink=0 shaders=K precalc=00" },
		{ "a surface effect parameter re-applies the surfaces",
		  { { "value FP 1 1 1", "value STR tint.png" } },
		  "lights=KK cubes=K probes=keep objects=KKK surfaces=100 renderer=0 emitters=KK relink=0 shaders=K precalc=00" },
		{ "object settings are set up again", { { "shadowOpts I4 2", "shadowOpts I4 0" } },
		  "lights=KK cubes=K probes=keep objects=SKK surfaces=000 renderer=0 emitters=KK relink=0 shaders=K precalc=00" },
		{ "an added object rebuilds them all",
		  { { "name STR Ground", "name STR Ground\n}\n{ Object\nxfilename STR rock.x" } },
		  "lights=KK cubes=K probes=keep objects=*RRRR surfaces=1111 renderer=0 emitters=KK relink=0 shaders=K "
		  "precalc=00" },
		{ "the 8-bit colour space rebuilds all objects", { { "ColorSpace8BitFiles I4 0", "ColorSpace8BitFiles I4 1" } },
		  "lights=KK cubes=K probes=keep objects=*RRR surfaces=111 renderer=0 emitters=KK relink=0 shaders=K precalc=00" },
		{ "velocity options rebuild all objects", { { "CH_VELOCITY_SOLID I4 0", "CH_VELOCITY_SOLID I4 1" } },
		  "lights=KK cubes=K probes=keep objects=*RRR surfaces=111 renderer=0 emitters=KK relink=0 shaders=K precalc=00" },
		{ "a changed render-command list rebuilds the renderer", { { "name STR Scene", "name STR Scene #IF time>1" } },
		  "lights=KK cubes=K probes=keep objects=KKK surfaces=000 renderer=1 emitters=KK relink=0 shaders=K precalc=00" },
		{ "a light's type sets it up again", { { "type I4 1", "type I4 2" } },
		  "lights=KS cubes=K probes=keep objects=KKK surfaces=000 renderer=0 emitters=KK relink=0 shaders=K precalc=00" },
		{ "another light count remakes the lights and the renderer",
		  { { "name STR Lamp", "name STR Lamp\n}\n{ Light\nname STR Fill" } },
		  "lights=*RRR cubes=K probes=keep objects=KKK surfaces=000 renderer=1 emitters=KK relink=0 shaders=K "
		  "precalc=00" },
		{ "a cube map's size remakes it and renders it again", { { "textureSize I4 128", "textureSize I4 256" } },
		  "lights=KK cubes=R probes=keep objects=KKK surfaces=000 renderer=0 emitters=KK relink=0 shaders=K precalc=10" },
		{ "a renamed cube map remakes them all", { { "name STR Sky", "name STR Dome" } },
		  "lights=KK cubes=*R probes=keep objects=KKK surfaces=000 renderer=0 emitters=KK relink=0 shaders=K "
		  "precalc=10" },
		{ "a moved probe is set again", { { "position FP 4 1 0", "position FP 4 2 0" } },
		  "lights=KK cubes=K probes=set objects=KKK surfaces=000 renderer=0 emitters=KK relink=0 shaders=K precalc=00" },
		{ "a changed probe count is refused",
		  { { "radius FP 2\n\t\t}\n\t}", "radius FP 2\n\t\t}\n{ Probe\nradius FP 1\n}\n\t}" } },
		  "lights=KK cubes=K probes=refused objects=KKK surfaces=000 renderer=0 emitters=KK relink=0 shaders=K "
		  "precalc=00" },
		{ "a changed probe texture size is refused", { { "textureSize I4 32", "textureSize I4 64" } },
		  "lights=KK cubes=K probes=refused objects=KKK surfaces=000 renderer=0 emitters=KK relink=0 shaders=K "
		  "precalc=00" },
		{ "a changed nozzle rebuilds the emitter and relinks parents", { { "nozzle I4 1", "nozzle I4 0" } },
		  "lights=KK cubes=K probes=keep objects=KKK surfaces=000 renderer=0 emitters=RK relink=1 shaders=K precalc=00" },
		{ "a particle size sets the emitter up again", { { "particleSize FP 0.1", "particleSize FP 0.2" } },
		  "lights=KK cubes=K probes=keep objects=KKK surfaces=000 renderer=0 emitters=SK relink=0 shaders=K precalc=00" },
		{ "an added emitter remakes them all", { { "{ FxEmitters", "{ FxEmitters\n{ Emitter\nname STR Extra\n}" } },
		  "lights=KK cubes=K probes=keep objects=KKK surfaces=000 renderer=0 emitters=*RRR relink=1 shaders=K "
		  "precalc=00" },
		{ "camera-shader compile flags rebuild it", { { "cflags STR -DFAST", "cflags STR -DSLOW" } },
		  "lights=KK cubes=K probes=keep objects=KKK surfaces=000 renderer=0 emitters=KK relink=0 shaders=R precalc=00" },
		{ "a camera-shader texture gives it new parameters", { { "value STR lut.png", "value STR warm.png" } },
		  "lights=KK cubes=K probes=keep objects=KKK surfaces=000 renderer=0 emitters=KK relink=0 shaders=P precalc=00" },
		{ "camera-shader values alone are animated, not applied", { { "value FP 2.2", "value FP 1.8" } }, Unchanged },
		{ "another camera-shader file remakes them all", { { "filename STR Gamma.hlsl", "filename STR Grade.hlsl" } },
		  "lights=KK cubes=K probes=keep objects=KKK surfaces=000 renderer=0 emitters=KK relink=0 shaders=*R "
		  "precalc=00" },
	};
	// Each case edits the base, and the old scene is always the unedited base, with extra 0 and
	// noBake 1. For emitters, a nozzle change rebuilds that emitter and asks to relink parents,
	// while a particle size only sets it up. For camera shaders, compile flags rebuild, a texture
	// parameter gives P, a numeric value changes nothing, and a different file remakes them all.
	for (const SCase& c : cases)
		EXPECT_EQ(c.plan, planFor(edited(c.edits))) << c.name;
}

TEST(SceneUpdatePlan, ExtraSlotsLeaveTheMainSceneItemsAlone)
{
	// An extra scene has no lights, renderer or camera shaders of its own: their changes mean nothing.
	const std::string changed = edited({ { "type I4 1", "type I4 2" },
	                                     { "name STR Scene", "name STR Other" },
	                                     { "cflags STR -DFAST", "cflags STR -DSLOW" },
	                                     { "CH_VELOCITY_SOLID I4 0", "CH_VELOCITY_SOLID I4 1" },
	                                     { "shadowOpts I4 2", "shadowOpts I4 0" } });
	// In an extra slot the light and shader lists are empty and the renderer stays 0. The velocity
	// option rebuilds nothing there, so only the shadowOpts change shows, as S on Box.
	EXPECT_EQ("lights= cubes=K probes=keep objects=SKK surfaces=000 renderer=0 emitters=KK relink=0 shaders= "
	          "precalc=00",
	          planFor(changed, 1));
	// The same edits in the main slot: Lamp is set up, all objects are rebuilt because of the
	// velocity option, the renamed command rebuilds the renderer, and the shader flags rebuild the
	// shader.
	EXPECT_EQ("lights=KS cubes=K probes=keep objects=*RRR surfaces=111 renderer=1 emitters=KK relink=0 shaders=R "
	          "precalc=00",
	          planFor(changed, 0));
}

TEST(SceneUpdatePlan, ProbesComeAndGo)
{
	// Renaming the ProbesSettings node gives a scene without probe settings, while the Probe nodes
	// stay in place.
	const std::string withoutProbes = edited({ { "{ ProbesSettings", "{ UnusedSettings" } });
	// The old scene has no probes and the new one has them: they are made, and precalc's second
	// digit is 1 even with noBake 1.
	EXPECT_EQ("lights=KK cubes=K probes=make objects=KKK surfaces=000 renderer=0 emitters=KK relink=0 shaders=K "
	          "precalc=01",
	          planFor(BaseScene, 0, 1, withoutProbes))
	    << "new probes are rendered even without baking";
	// The reverse direction deletes the probes and has nothing to precalculate.
	EXPECT_EQ("lights=KK cubes=K probes=delete objects=KKK surfaces=000 renderer=0 emitters=KK relink=0 shaders=K "
	          "precalc=00",
	          planFor(withoutProbes));
	// With neither scene having probes, there is nothing to do.
	EXPECT_EQ(Unchanged, planFor(withoutProbes, 0, 1, withoutProbes));
}

TEST(SceneUpdatePlan, AnimatedScenesBakeAgainUnlessAskedNotTo)
{
	// With noBake 0, an animated but otherwise unchanged scene precalculates both cube maps and
	// probes again.
	EXPECT_EQ("lights=KK cubes=K probes=keep objects=KKK surfaces=000 renderer=0 emitters=KK relink=0 shaders=K "
	          "precalc=11",
	          planFor(BaseScene, 0, 0));
	// frameEnd 2 makes a still scene, which keeps everything even with noBake 0.
	const std::string still = edited({ { "frameEnd I4 100", "frameEnd I4 2" } });
	EXPECT_EQ(Unchanged, planFor(still, 0, 0, still)) << "a still scene keeps what it rendered";

	ScenePtr desc = loadSceneText(BaseScene);
	SRySceneUpdatePlan plan;
	// A null new scene returns -1, and the plan must be left with no object rebuild and an empty
	// object list.
	EXPECT_EQ(-1, ryPlanSceneUpdate(&plan, desc.get(), nullptr, 0, 0)) << "a file that failed to load plans nothing";
	EXPECT_EQ(0, plan.rebuildAllObjects);
	EXPECT_TRUE(plan.objects.empty());
}
