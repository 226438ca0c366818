// Records what the page scripts send to the native side, without changing it: every
// request to the `ipc` endpoint (address, headers, body) and every posted message. A
// case may set `ipcRecorder.alterHeaders` to change the headers of the next requests on
// their way, as a proxy could.
(function () {
  'use strict';

  const recorder = { requests: [], posted: [], alterHeaders: null, answers: [] };

  // Settles once every recorded request has been answered (or has failed), so a page can
  // let the native side finish what its requests started before it reports.
  recorder.allAnswered = () => Promise.allSettled(recorder.answers);

  const realFetch = window.fetch;
  window.fetch = function (input, init) {
    const address = String(input instanceof Request ? input.url : input);
    if (address.startsWith('ipc:')) {
      const headers = new Headers(init && init.headers);
      recorder.requests.push({
        url: address,
        headers: Object.fromEntries(headers.entries()),
        body: init && init.body,
      });
      if (recorder.alterHeaders) {
        recorder.alterHeaders(headers);
        init = Object.assign({}, init, { headers });
      }
    }
    const answer = realFetch.call(this, input, init);
    if (address.startsWith('ipc:')) {
      recorder.answers.push(answer);
    }
    return answer;
  };

  // The host's `ipc.postMessage` hands the text to this channel.
  const channel = window.webkit.messageHandlers.ipc;
  const realPost = channel.postMessage;
  channel.postMessage = function (text) {
    recorder.posted.push(JSON.parse(text));
    return realPost.call(channel, text);
  };

  window.ipcRecorder = recorder;
})();
