// The event plugin's page script: `unregisterListener` forgets the page function of one
// listener. The listener's entry stays in the page's table; the native side stops sending
// to it when the page unlistens.
Object.defineProperty(window, '__TRELLIS_EVENT_PLUGIN__', {
  value: {
    unregisterListener: function (event, eventId) {
      const table = window.__internal_unstable_listeners_object_id__;
      const listeners = table === undefined ? undefined : table[event];
      if (listeners === undefined) {
        return;
      }
      const listener = listeners[eventId];
      if (listener !== undefined) {
        window.__TRELLIS_BRIDGE__.unregisterCallback(listener.handlerId);
      }
    },
  },
});
