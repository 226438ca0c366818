// First start-up script of every document: the presence flag, and the bridge object that
// every later script fills. A bridge object that already exists is kept.
Object.defineProperty(window, 'isTrellis', { value: true });
if (!('__TRELLIS_BRIDGE__' in window)) {
  Object.defineProperty(window, '__TRELLIS_BRIDGE__', { value: { plugins: {} } });
}
