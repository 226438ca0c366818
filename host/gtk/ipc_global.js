// Defines the read-only global `ipc` with a frozen `postMessage(text)` that hands the
// text to the web view's native message channel. Runs in the top document before any
// script of the page.
(function () {
  var channel = window.webkit.messageHandlers.ipc;
  Object.defineProperty(window, 'ipc', {
    value: Object.freeze({
      postMessage: function (message) {
        channel.postMessage(message);
      },
    }),
  });
})();
