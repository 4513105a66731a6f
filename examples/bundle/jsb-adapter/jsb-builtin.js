// The demo's own adapter: the browser-like names the game scripts expect, over the engine's
// globals (jsb, console, the timers).
(function () {
  var global = globalThis;
  global.window = global;
  global.jsb = global.jsb || {};
  // One place that writes a line of the game's output.
  global.gameLog = function () {
    console.log.apply(console, ['[game]'].concat(Array.prototype.slice.call(arguments)));
  };
  // The native bridge: the shell's class methods by name.
  global.callNative = function (selector) {
    var args = Array.prototype.slice.call(arguments, 1);
    return jsb.reflection.callStaticMethod.apply(null, ['AppController', selector].concat(args));
  };
})();
