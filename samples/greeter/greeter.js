// The greeter's only script: sends the typed name to the native `greet` command through
// the page bridge the desktop client gives every page, and shows the answer.
(function () {
  'use strict';

  const form = document.getElementById('greet-form');
  const input = document.getElementById('name');
  const output = document.getElementById('greeting');
  const environment = document.getElementById('environment');

  const bridge = window.__TRELLIS_BRIDGE__;
  environment.textContent = window.isTrellis
    ? 'Running inside the Corvane desktop client.'
    : 'Open this page in the Corvane desktop client to be greeted.';

  form.addEventListener('submit', async (event) => {
    event.preventDefault();
    const name = input.value.trim() || input.placeholder;
    output.classList.remove('error');
    try {
      const greeting = await bridge.invoke('greet', { name });
      output.textContent = greeting;
      // Lets the sample's server print the greeting when the client runs headless.
      navigator.sendBeacon('/greeted', greeting);
    } catch (error) {
      output.classList.add('error');
      output.textContent = `The client refused: ${error}`;
    }
  });

  window.addEventListener('load', () => input.focus());
})();
