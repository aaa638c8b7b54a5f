// The script commands that depart from the regular row shape, written by hand.
#ifndef RY_IRREGULAR_COMMANDS_H_INCLUDED
#define RY_IRREGULAR_COMMANDS_H_INCLUDED

#include <lua.hpp>

// Each command declared here has the lua_CFunction shape, so any of them can sit in a luaL_Reg
// table and be called by the interpreter. Each reads its arguments from L's stack, and the int it
// returns is how many results it left on top of that stack.
int ryCmdRotationOrder(lua_State* L);
int ryCmdRotationOrderOf(lua_State* L);
int ryCmdNotProvided(lua_State* L);
int ryCmdPositionToScreen(lua_State* L);
int ryCmdSetEffectConstantFloatN(lua_State* L);
int ryCmdSetupFilesystemFromResource(lua_State* L);
int ryCmdGhostObjectOn(lua_State* L);
int ryCmdSetObjectMorph(lua_State* L);
int ryCmdSetObjectSurfaceParamTex(lua_State* L);
int ryCmdSetObjectSurfaceParamTexImg(lua_State* L);
int ryCmdSetObjectSurfaceParamInt(lua_State* L);
int ryCmdSetObjectSurfaceParamFloat(lua_State* L);
int ryCmdSetObjectSurfaceParamFloat3(lua_State* L);
int ryCmdHasPrecalcRenderTargets(lua_State* L);
int ryCmdSetup(lua_State* L);
int ryCmdText(lua_State* L);
int ryCmdTextWidth(lua_State* L);
int ryCmdTextHeight(lua_State* L);
int ryCmdFileRequester(lua_State* L);
int ryCmdMessageBox(lua_State* L);
int ryCmdScreenModeDialog(lua_State* L);
int ryCmdScreenModeOption(lua_State* L);
int ryCmdLoadScene(lua_State* L);
int ryCmdSetLoadSceneCallback(lua_State* L);

#endif
