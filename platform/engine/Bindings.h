#pragma once

#include "platform/engine/ScriptEngine.h"

namespace orvane::platform::engine {

// The engine's binding modules, each a register callback of the script engine, called with the
// global object when the engine starts. Each records its name (EngineSandbox::calls) when called.
// The stand-ins of modules the game layer does not use define nothing; two define what the shell
// and the game script rely on:
//  - jsb_register_global_variables: the globals `jsb` (an object), `console` (log, info, warn,
//    error, debug: the arguments' texts joined by blanks, one engine log line), and
//    `setTimeout`, `setInterval`, `clearTimeout`, `clearInterval`, whose callbacks the frame
//    loop runs (they do not run while the loop does not);
//  - register_javascript_objc_bridge: `jsb.reflection.callStaticMethod(className, selector,
//    ...args)`, the script's way to native code (ReflectionBridge.h).
bool jsb_register_global_variables(ScriptObject& global);
bool JSB_register_opengl(ScriptObject& global);
bool register_all_engine(ScriptObject& global);
bool register_all_cocos2dx_manual(ScriptObject& global);
bool register_platform_bindings(ScriptObject& global);
bool register_all_network(ScriptObject& global);
bool register_all_cocos2dx_network_manual(ScriptObject& global);
bool register_all_xmlhttprequest(ScriptObject& global);
bool register_all_extension(ScriptObject& global);
bool register_all_gfx(ScriptObject& global);
bool jsb_register_gfx_manual(ScriptObject& global);
bool register_all_renderer(ScriptObject& global);
bool jsb_register_renderer_manual(ScriptObject& global);
bool register_javascript_objc_bridge(ScriptObject& global);
bool register_all_audioengine(ScriptObject& global);
bool register_all_websocket(ScriptObject& global);
bool register_all_socketio(ScriptObject& global);
bool register_all_cocos2dx_editor_support(ScriptObject& global);
bool register_all_cocos2dx_spine(ScriptObject& global);
bool register_all_spine_manual(ScriptObject& global);
bool register_all_cocos2dx_particle(ScriptObject& global);

}  // namespace orvane::platform::engine
