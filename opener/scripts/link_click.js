// The opener's page script: links meant for a new window, and links clicked with Ctrl or
// Shift, go to the desktop's default handler when they are web, mail or telephone links.
// Everything else is left to the web view.
window.addEventListener('click', function (event) {
  if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) {
    return;
  }
  const link = event
    .composedPath()
    .find((node) => typeof node.nodeName === 'string' && node.nodeName.toUpperCase() === 'A');
  if (link === undefined || !link.href) {
    return;
  }
  if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) {
    return;
  }
  // An address that cannot be parsed throws here and the click proceeds.
  const url = new URL(link.href);
  if (['http:', 'https:', 'mailto:', 'tel:'].includes(url.protocol)) {
    event.preventDefault();
    window.__TRELLIS_BRIDGE__.invoke('plugin:opener|open_url', { url: url });
  }
});
