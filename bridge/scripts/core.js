// The core of the bridge object: the pattern and its dispatcher, file addresses, the
// callback table, `invoke`, and the event dispatcher. A template, rendered once per
// process: each placeholder (a name between double at-signs) becomes a JavaScript literal.
(function () {
  const bridge = window.__TRELLIS_BRIDGE__;

  function define(target, name, value) {
    Object.defineProperty(target, name, { value: value });
  }

  if (@@FREEZE_PROTOTYPE@@) {
    Object.freeze(Object.prototype);
  }

  // The pattern: how calls reach the transport.
  function deepFreeze(object) {
    for (const name of Object.getOwnPropertyNames(object)) {
      const value = object[name];
      if (value !== null && typeof value === 'object') {
        deepFreeze(value);
      }
    }
    return Object.freeze(object);
  }
  define(bridge, '__TRELLIS_PATTERN__', deepFreeze({ pattern: 'brownfield' }));

  // The pattern dispatcher: with "brownfield" a call goes to the transport unchanged.
  define(
    bridge,
    'ipc',
    Object.freeze(function (message) {
      bridge.postMessage(message);
    })
  );

  // A custom protocol's address for a path: on this host
  // <before><protocol><after><encoded path>.
  const protocolAddressBefore = @@PROTOCOL_ADDRESS_BEFORE@@;
  const protocolAddressAfter = @@PROTOCOL_ADDRESS_AFTER@@;
  define(bridge, 'convertFileSrc', function (filePath, protocol = 'asset') {
    return protocolAddressBefore + protocol + protocolAddressAfter + encodeURIComponent(filePath);
  });

  // The callback table: random identifiers for the page functions that replies and events
  // call.
  const callbacks = new Map();

  function transformCallback(callback, once = false) {
    const id = window.crypto.getRandomValues(new Uint32Array(1))[0];
    callbacks.set(id, function (data) {
      if (once) {
        callbacks.delete(id);
      }
      return callback ? callback(data) : undefined;
    });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function runCallback(id, data) {
    const callback = callbacks.get(id);
    if (callback === undefined) {
      console.warn(
        `Callback id ${id} was not found. This can happen when the page is reloaded while the ` +
          'native side is still running an asynchronous operation.'
      );
      return undefined;
    }
    return callback(data);
  }

  define(bridge, 'transformCallback', transformCallback);
  define(bridge, 'unregisterCallback', unregisterCallback);
  define(bridge, 'runCallback', runCallback);
  define(bridge, 'callbacks', callbacks);

  // Calls made before the pattern dispatcher exists wait here and are checked for every
  // 50 ms.
  const queue = [];
  let queueTimer = null;

  function flushQueue() {
    if (typeof bridge.ipc !== 'function') {
      return;
    }
    clearInterval(queueTimer);
    queueTimer = null;
    for (const message of queue.splice(0)) {
      bridge.ipc(message);
    }
  }

  function dispatch(message) {
    if (typeof bridge.ipc === 'function') {
      bridge.ipc(message);
      return;
    }
    queue.push(message);
    if (queueTimer === null) {
      queueTimer = setInterval(flushQueue, 50);
    }
  }

  define(bridge, 'invoke', function (cmd, payload = {}, options) {
    return new Promise(function (resolve, reject) {
      const callback = transformCallback(function (result) {
        resolve(result);
        unregisterCallback(error);
      }, true);
      const error = transformCallback(function (value) {
        reject(value);
        unregisterCallback(callback);
      }, true);
      dispatch({ cmd: cmd, callback: callback, error: error, payload: payload, options: options });
    });
  });

  // The event dispatcher: the native side's emit script calls it with the event and the
  // ids of the listeners it is for.
  define(window, '__internal_unstable_listeners_function_id__', function (eventData, ids) {
    const table = window.__internal_unstable_listeners_object_id__;
    const listeners = table === undefined ? undefined : table[eventData.event];
    if (listeners === undefined) {
      return;
    }
    for (const id of ids) {
      const listener = listeners[id];
      if (listener !== undefined) {
        eventData.id = id;
        runCallback(listener.handlerId, eventData);
      }
    }
  });
})();
