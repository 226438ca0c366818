// Cases of the path, image and resources command groups, shared by builtins.html (custom
// protocol) and builtins_posted.html (posted messages). `transport` says which one the
// page uses, since raw replies arrive differently: an ArrayBuffer over the custom
// protocol, an array of numbers by direct delivery of a posted call.
window.builtinGroupCases = function (transport) {
  'use strict';
  const bridge = window.__TRELLIS_BRIDGE__;

  // An opaque 40 x 40 pattern (6400 bytes of RGBA, above the 1024-byte threshold for raw
  // replies), drawn on a canvas: its pixels, and the PNG file the engine encodes of it.
  async function patternPng() {
    const width = 40;
    const height = 40;
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d');
    const image = context.createImageData(width, height);
    for (let i = 0; i < width * height; i++) {
      image.data[i * 4] = (i * 7) & 0xff;
      image.data[i * 4 + 1] = (i * 13 + 5) & 0xff;
      image.data[i * 4 + 2] = (i >> 3) & 0xff;
      image.data[i * 4 + 3] = 255;
    }
    context.putImageData(image, 0, 0);
    const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
    return { width, height, pixels: Array.from(image.data), png: await blob.arrayBuffer() };
  }

  // The pixels of an rgba reply as numbers, checking the form this transport gives.
  function replyBytes(reply) {
    if (transport === 'protocol') {
      e2e.ok(reply instanceof ArrayBuffer, `an ArrayBuffer, got ${Object.prototype.toString.call(reply)}`);
      return Array.from(new Uint8Array(reply));
    }
    e2e.ok(Array.isArray(reply), `an array of numbers, got ${Object.prototype.toString.call(reply)}`);
    return reply;
  }

  e2e.test('plugins.path holds this host\'s separators', () => {
    e2e.equal(bridge.plugins.path, { sep: '/', delimiter: ':' });
  });

  e2e.test('path commands answer text', async () => {
    e2e.equal(await e2e.invoke('plugin:path|join', { paths: ['a', 'b', '../c.txt'] }), 'a/c.txt');
    e2e.equal(await e2e.invoke('plugin:path|basename', { path: '/x/y/c.txt', ext: '.txt' }), 'c');
    e2e.equal(await e2e.invoke('plugin:path|is_absolute', { path: '/x' }), true);
    const appData = await e2e.invoke('plugin:path|resolve_directory', { directory: 'appData', path: 'state.json' });
    e2e.ok(appData.startsWith('/') && appData.endsWith('/com.corvane.app/state.json'), appData);
  });

  e2e.test('path failures are strings', async () => {
    e2e.equal(await e2e.rejection(e2e.invoke('plugin:path|dirname', { path: '/' })),
              'path does not have a parent');
    e2e.equal(await e2e.rejection(e2e.invoke('plugin:path|resolve_directory', { directory: 'home', path: '../..' })),
              'invalid args `path` for command `resolve_directory`: the path must be relative and stay inside its base directory');
  });

  e2e.test('an image from a PNG inside an object: size, raw pixels, close', async () => {
    const image = await patternPng();
    const rid = await e2e.invoke('plugin:image|from_bytes', { bytes: image.png });
    e2e.equal(typeof rid, 'number', 'resource id');
    e2e.equal(await e2e.invoke('plugin:image|size', { rid }), { width: 40, height: 40 });
    const pixels = replyBytes(await e2e.invoke('plugin:image|rgba', { rid }));
    e2e.equal(pixels.length, 6400, 'pixel bytes');
    e2e.ok(pixels.every((value, i) => value === image.pixels[i]), 'the drawn pixels');

    e2e.equal(await e2e.invoke('plugin:resources|close', { rid }), null);
    const invalid = `The resource id ${rid} is invalid.`;
    e2e.equal(await e2e.rejection(e2e.invoke('plugin:resources|close', { rid })), invalid);
    e2e.equal(await e2e.rejection(e2e.invoke('plugin:image|rgba', { rid })), invalid);
  });

  e2e.test('an image from a PNG as the whole payload, and from raw RGBA', async () => {
    const image = await patternPng();
    const fromPng = await e2e.invoke('plugin:image|from_bytes', image.png);
    e2e.equal(await e2e.invoke('plugin:image|size', { rid: fromPng }), { width: 40, height: 40 });

    const rgba = new Uint8Array([1, 2, 3, 4, 5, 6, 7, 8]);
    const made = await e2e.invoke('plugin:image|new', { rgba, width: 2, height: 1 });
    e2e.ok(made !== fromPng, 'a new id');
    e2e.equal(replyBytes(await e2e.invoke('plugin:image|rgba', { rid: made })), [1, 2, 3, 4, 5, 6, 7, 8]);
    e2e.equal(await e2e.rejection(e2e.invoke('plugin:image|new', { rgba, width: 2, height: 2 })),
              'invalid args `rgba` for command `new`: expected 2 x 2 x 4 bytes of RGBA pixels, found 8');
  });

  e2e.test('undecodable data is refused with its reason', async () => {
    const image = await patternPng();
    const cut = image.png.slice(0, image.png.byteLength - 20);
    e2e.equal(await e2e.rejection(e2e.invoke('plugin:image|from_bytes', { bytes: cut })),
              'invalid icon: the PNG data ends early');
    e2e.equal(await e2e.rejection(e2e.invoke('plugin:image|from_bytes', { bytes: new TextEncoder().encode('GIF89a') })),
              'invalid icon: the data is neither a PNG image nor an ICO icon');
  });
};
