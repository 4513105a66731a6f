// The demo game: it says that it started, prints every message the native side sends it, one
// line each (the channel, then the payload as JSON text), and walks through every road of the
// native bridge, one step after another. A step that waits for a message goes on when the
// message comes or when its time is up; a call the bridge refuses is printed and the demo goes on.
gameLog('main.js started');

var demo = {
  steps: [],
  current: -1,
  waiting: null, // {test, timer} of the step that waits for a message
  purchase: null // {product, transaction} of the last purchase message
};

// Every message of the native side, on either channel.
function received(channel, msg) {
  gameLog(channel + ' ' + JSON.stringify(msg));
  var purchase = /^iOSBuySendMsg-(.+)-([^-]+)$/.exec(String(msg));
  if (purchase) demo.purchase = {product: purchase[1], transaction: purchase[2]};
  if (demo.waiting && demo.waiting.test(String(msg))) {
    var waiting = demo.waiting;
    demo.waiting = null;
    clearTimeout(waiting.timer);
    setTimeout(nextStep, 0);
  }
}

function iOSSendMsg(msg) {
  received('iOSSendMsg', msg);
}

function iOSSendUserMsg(msg) {
  received('iOSSendUserMsg', msg);
}

// One bridge call: its result, or its refusal, printed; true when the bridge took it.
function call(selector) {
  var args = Array.prototype.slice.call(arguments, 1);
  try {
    var result = callNative.apply(null, [selector].concat(args));
    gameLog('  ' + selector + ' -> ' + (result === undefined ? 'done' : JSON.stringify(result)));
    demo.lastResult = result;
    return true;
  } catch (e) {
    gameLog('  ' + selector + ' refused: ' + (e && e.message ? e.message : e));
    demo.lastResult = undefined;
    return false;
  }
}

// A step: its name, what it does (true when the bridge took its calls), and, optionally, the
// message it waits for (a regular expression) for at most `waitMs`.
function step(name, run, waitFor, waitMs) {
  demo.steps.push({name: name, run: run, waitFor: waitFor, waitMs: waitMs || 0});
}

function nextStep() {
  demo.current += 1;
  var next = demo.steps[demo.current];
  if (!next) {
    gameLog('demo finished');
    return;
  }
  gameLog('step ' + next.name);
  var taken = next.run();
  if (!next.waitFor || !taken) {
    setTimeout(nextStep, 0);
    return;
  }
  demo.waiting = {
    test: function (msg) { return next.waitFor.test(msg); },
    timer: setTimeout(function () {
      demo.waiting = null;
      gameLog('  no message for ' + next.name + ' within ' + next.waitMs + ' ms');
      nextStep();
    }, next.waitMs)
  };
}

step('language', function () {
  return call('setLanguage:', 'en');
});
step('login UUID', function () {
  return call('getOrCreateLoginUUID');
});
step('user data', function () {
  return call('saveUserDataWithString:', JSON.stringify({level: 3, coins: 120})) &&
      call('getUserData');
}, /^\{"level"/, 800);
step('JSON command', function () {
  return call('sendJSONCommand:data:', 'progress', {level: 3});
}, /"cmd":"progress"/, 800);
step('analytics', function () {
  return call('thinkingSetSuperPropertiesJsonStr:', JSON.stringify({w_demo: 1})) &&
      call('thinkingTrackEventWithKey:jsonStr:', 'demo_start', JSON.stringify({w_step: 1})) &&
      call('thinkingTrackUserProperty:', JSON.stringify({w_level: 3})) &&
      call('thinkingUser_setOnceWithKey:',
           JSON.stringify({key: 'w_first_level', value: 1}));
});
step('level start', function () {
  return call('setUserScene:level:jsonStr:', 'USER_LEVEL_START', 3, '{}');
});
step('level win', function () {
  return call('setUserScene:level:jsonStr:', 'USER_LEVEL_WIN', 3, JSON.stringify({w_stars: 3}));
});
step('level lose', function () {
  return call('setUserScene:level:jsonStr:', 'USER_LEVEL_LOSE', 4, '{}');
});
step('rewarded video', function () {
  return call('showRewardedVideo:', 'double_coins');
}, /^(playAdsEnd|rewardad_fail)$/, 5000);
step('interstitial', function () {
  return call('showInterstitialForScene:', 'SCENE_INTER_LEVEL_WIN');
}, /^interstitialClose$/, 5000);
step('banner hide', function () {
  return call('hiddenBanner');
});
step('product list', function () {
  return call('requestProductsWithIdentifiers:', 'com.orvane.demo.gems,com.orvane.demo.noads');
}, /^gaiIOSProductList-/, 2000);
step('purchase', function () {
  demo.purchase = null;
  return call('launchInAppPurchase:', 'com.orvane.demo.gems');
}, /^iOSBuySendMsg-/, 5000);
step('acknowledgement', function () {
  if (!demo.purchase) {
    gameLog('  no purchase to acknowledge');
    return true;
  }
  return call('acknowledgeInAppPurchase:', demo.purchase.product + '-' + demo.purchase.transaction);
});
step('unacknowledged orders', function () {
  return call('fetchUnacknowledgedOrders');
}, /^iOSBuySendMsg-/, 2000);
step('restore', function () {
  return call('restoreInAppPurchase:', 'com.orvane.demo.noads');
}, /^iOSBuySendMsg-/, 4500);
step('account bind', function () {
  return call('accountBind');
}, /^(onLogin|onDataTransfer)\|/, 4000);
step('account state', function () {
  return call('getAccountBindState') && call('loginStateCodeDescription:', demo.lastResult);
});
step('account unbind', function () {
  return call('accountUnbind');
}, /^onLogout$/, 1000);

// The frame loop runs the timers: a line once the game has been up for a second, and the demo's
// steps once the SDK has had time to start and log in.
setTimeout(function () {
  gameLog('running for 1 s');
}, 1000);
setTimeout(nextStep, 2000);
