// The demo game: it says that it started, and prints every message the native side sends it, one
// line each: the channel, then the payload as JSON text.
gameLog('main.js started');

function iOSSendMsg(msg) {
  gameLog('iOSSendMsg ' + JSON.stringify(msg));
}

function iOSSendUserMsg(msg) {
  gameLog('iOSSendUserMsg ' + JSON.stringify(msg));
}

// The frame loop runs the timers: a line once the game has been up for a second.
setTimeout(function () {
  gameLog('running for 1 s');
}, 1000);
