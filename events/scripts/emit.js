// Evaluated by the native side to deliver an event to the listeners with the given ids.
// A template: each placeholder (a name between double at-signs) becomes a JavaScript
// literal.
(function () {
  const dispatch = window.__internal_unstable_listeners_function_id__;
  if (typeof dispatch === 'function') {
    dispatch({ event: @@EVENT@@, payload: @@PAYLOAD@@ }, @@IDS@@);
  }
})();
