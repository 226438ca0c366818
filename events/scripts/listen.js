// Evaluated by the native side when a page listens for an event: records the listener in
// the page's listener table. A template: each placeholder (a name between double at-signs)
// becomes a JavaScript literal.
(function () {
  const tableName = '__internal_unstable_listeners_object_id__';
  const eventName = @@EVENT@@;
  if (window[tableName] === undefined) {
    Object.defineProperty(window, tableName, { value: Object.create(null) });
  }
  const table = window[tableName];
  if (table[eventName] === undefined) {
    Object.defineProperty(table, eventName, { value: Object.create(null) });
  }
  Object.defineProperty(table[eventName], @@EVENT_ID@@, {
    value: { target: @@TARGET@@, handlerId: @@HANDLER_ID@@ },
    configurable: true,
  });
})();
