// The transport of the bridge object: `postMessage` sends one call to the native side.
// A template, rendered once per process: each placeholder (a name between double at-signs)
// becomes a JavaScript literal. The invoke key lives only in this function scope: no
// global and no member of the bridge object exposes it.
(function () {
  const invokeKey = @@INVOKE_KEY@@;
  // The host's operating-system name and the key of the command that fetches staged reply
  // data, for transport rules that depend on them (this host has none: every call goes by
  // the custom protocol until it fails).
  const osName = @@OS_NAME@@;
  const fetchChannelDataCommand = @@FETCH_CHANNEL_DATA_COMMAND@@;
  const processIpcMessage = @@PROCESS_IPC_MESSAGE@@;

  const bridge = window.__TRELLIS_BRIDGE__;
  // Set once the custom protocol has failed in this document; from then on every call is
  // posted as a message.
  let customProtocolFailed = false;

  function sendByPostedMessage(message) {
    const options = Object.assign({}, message.options);
    // A `Headers` object has no JSON form of its own; post its entries.
    if (options.headers instanceof Headers) {
      options.headers = Object.fromEntries(options.headers.entries());
    }
    options.customProtocolIpcBlocked = true;
    const posted = {
      cmd: message.cmd,
      callback: message.callback,
      error: message.error,
      options: options,
      payload: message.payload,
      __TRELLIS_INVOKE_KEY__: invokeKey,
    };
    window.ipc.postMessage(processIpcMessage(posted).data);
  }

  function readBody(response) {
    const contentType = (response.headers.get('Content-Type') || '').split(',')[0];
    switch (contentType) {
      case 'application/json':
        return response.json();
      case 'text/plain':
        return response.text();
      default:
        return response.arrayBuffer();
    }
  }

  function sendByCustomProtocol(message) {
    const processed = processIpcMessage(message.payload);
    const headers = new Headers(message.options && message.options.headers ? message.options.headers : {});
    headers.set('Content-Type', processed.contentType);
    headers.set('Trellis-Callback', String(message.callback));
    headers.set('Trellis-Error', String(message.error));
    headers.set('Trellis-Invoke-Key', invokeKey);
    fetch(bridge.convertFileSrc(message.cmd, 'ipc'), {
      method: 'POST',
      body: processed.data,
      headers: headers,
    })
      .then(function (response) {
        const id = response.headers.get('Trellis-Response') === 'ok' ? message.callback : message.error;
        return readBody(response).then(function (body) {
          return { id: id, body: body };
        });
      })
      .then(
        // Outside the failure path: a callback that throws must not resend the call.
        function (reply) {
          bridge.runCallback(reply.id, reply.body);
        },
        function (error) {
          if (!customProtocolFailed) {
            customProtocolFailed = true;
            console.warn(
              'The custom protocol of the bridge failed; the posted-message interface will be used from now on.',
              error
            );
          }
          sendByPostedMessage(message);
        }
      );
  }

  Object.defineProperty(bridge, 'postMessage', {
    value: function (message) {
      if (customProtocolFailed) {
        sendByPostedMessage(message);
      } else {
        sendByCustomProtocol(message);
      }
    },
  });
})();
