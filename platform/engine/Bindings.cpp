/*
 * Register callbacks that leave the global object they are given untouched. Each passes its own
 * name to one helper, which records it in EngineSandbox and answers true, so the call list shows
 * which modules the script engine called and in what order.
 */
#include "platform/engine/Bindings.h"

#include "platform/engine/EngineSandbox.h"

namespace orvane::platform::engine {

namespace {

// A module the game layer does not use: it only tells that it was registered.
bool registered(const char* name) {
  // The text is copied into a string for the list, so the record does not depend on the pointer.
  EngineSandbox::record(name);
  return true;
}

}  // namespace

// The parameter has no name because nothing is defined on it, but it must stay:
// addRegisterCallback() takes functions of this signature. The recorded text is written out by
// hand and does not follow a renamed function; Bindings_test compares it letter by letter, so the
// two must change together.
bool JSB_register_opengl(ScriptObject&) { return registered("JSB_register_opengl"); }
bool register_all_engine(ScriptObject&) { return registered("register_all_engine"); }
bool register_all_cocos2dx_manual(ScriptObject&) {
  return registered("register_all_cocos2dx_manual");
}
bool register_platform_bindings(ScriptObject&) { return registered("register_platform_bindings"); }
bool register_all_network(ScriptObject&) { return registered("register_all_network"); }
bool register_all_cocos2dx_network_manual(ScriptObject&) {
  return registered("register_all_cocos2dx_network_manual");
}
bool register_all_xmlhttprequest(ScriptObject&) {
  return registered("register_all_xmlhttprequest");
}
bool register_all_extension(ScriptObject&) { return registered("register_all_extension"); }
bool register_all_gfx(ScriptObject&) { return registered("register_all_gfx"); }
bool jsb_register_gfx_manual(ScriptObject&) { return registered("jsb_register_gfx_manual"); }
bool register_all_renderer(ScriptObject&) { return registered("register_all_renderer"); }
bool jsb_register_renderer_manual(ScriptObject&) {
  return registered("jsb_register_renderer_manual");
}
bool register_all_audioengine(ScriptObject&) { return registered("register_all_audioengine"); }
bool register_all_websocket(ScriptObject&) { return registered("register_all_websocket"); }
bool register_all_socketio(ScriptObject&) { return registered("register_all_socketio"); }
bool register_all_cocos2dx_editor_support(ScriptObject&) {
  return registered("register_all_cocos2dx_editor_support");
}
bool register_all_cocos2dx_spine(ScriptObject&) {
  return registered("register_all_cocos2dx_spine");
}
bool register_all_spine_manual(ScriptObject&) { return registered("register_all_spine_manual"); }
bool register_all_cocos2dx_particle(ScriptObject&) {
  return registered("register_all_cocos2dx_particle");
}

}  // namespace orvane::platform::engine
