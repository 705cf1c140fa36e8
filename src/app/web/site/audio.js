// Sound in a browser starts suspended until a gesture the browser accepts. Every audio context
// the game makes is remembered, and each touchend, click or key press resumes those not running
// (touchstart does not count as a gesture everywhere, and the game's handled touches make no
// clicks). While the page is hidden they are suspended, so nothing plays in the background.
(function () {
  var Base = window.AudioContext || window.webkitAudioContext;
  if (!Base) return;
  var contexts = [];
  var hidden = false;
  function Remembered(options) {
    var context = new Base(options);
    contexts.push(context);
    return context;
  }
  Remembered.prototype = Base.prototype;
  window.AudioContext = Remembered;
  if (window.webkitAudioContext) window.webkitAudioContext = Remembered;
  function resume() {
    if (hidden) return;
    contexts.forEach(function (c) {
      if (c.state !== 'running' && c.state !== 'closed') c.resume();
    });
  }
  ['touchend', 'click', 'keydown'].forEach(function (type) {
    addEventListener(type, resume, true);
  });
  Module['setAudioHidden'] = function (isHidden) {
    hidden = isHidden;
    contexts.forEach(function (c) {
      if (c.state === 'closed') return;
      if (isHidden) c.suspend();
      else c.resume();
    });
  };
})();
