// The window plugin's page script: a main-button press in a drag region moves the window,
// a double press toggles maximisation. Elements mark regions with the
// `data-trellis-drag-region` attribute: "deep" makes everything inside a region, "" and
// "true" only the element itself, "false" nothing. Clickable elements inside a region keep
// their clicks.
const clickableTags = new Set(['A', 'BUTTON', 'INPUT', 'SELECT', 'TEXTAREA', 'LABEL', 'SUMMARY']);
const clickableRoles = new Set([
  'button',
  'link',
  'menuitem',
  'tab',
  'checkbox',
  'radio',
  'switch',
  'option',
]);

function isClickable(element) {
  if (clickableTags.has(element.tagName)) {
    return true;
  }
  const editable = element.getAttribute('contenteditable');
  if (editable !== null && editable !== 'false') {
    return true;
  }
  const tabindex = element.getAttribute('tabindex');
  if (tabindex !== null && tabindex !== '-1') {
    return true;
  }
  return clickableRoles.has(element.getAttribute('role'));
}

// Walks the event's composed path from the target upward over HTML elements.
function inDragRegion(event) {
  for (const node of event.composedPath()) {
    if (!(node instanceof HTMLElement)) {
      continue;
    }
    const value = node.getAttribute('data-trellis-drag-region');
    if (value === null) {
      if (isClickable(node)) {
        return false;
      }
      continue;
    }
    if (value === 'false') {
      return false;
    }
    if (value === 'deep') {
      return true;
    }
    if (value === '' || value === 'true') {
      return node === event.target;
    }
  }
  return false;
}

document.addEventListener('mousedown', function (event) {
  if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2) || !inDragRegion(event)) {
    return;
  }
  event.preventDefault();
  event.stopImmediatePropagation();
  const command =
    event.detail === 2 ? 'plugin:window|internal_toggle_maximize' : 'plugin:window|start_dragging';
  window.__TRELLIS_BRIDGE__.invoke(command);
});
