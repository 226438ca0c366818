// Turns a value into the content type and body it travels with. Binary values go as they
// are; everything else as JSON, with maps, byte arrays and objects that know their own
// bridge form written in that form.
function processIpcMessage(message) {
  if (message instanceof ArrayBuffer || ArrayBuffer.isView(message) || Array.isArray(message)) {
    return { contentType: 'application/octet-stream', data: message };
  }
  const data = JSON.stringify(message, function (_key, value) {
    if (value instanceof Map) {
      return Object.fromEntries(value.entries());
    }
    if (value instanceof Uint8Array) {
      return Array.from(value);
    }
    if (value instanceof ArrayBuffer) {
      return Array.from(new Uint8Array(value));
    }
    if (typeof value === 'object' && value !== null && typeof value.__TRELLIS_TO_IPC__ === 'function') {
      return value.__TRELLIS_TO_IPC__();
    }
    return value;
  });
  return { contentType: 'application/json', data: data };
}
