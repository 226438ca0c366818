// The page side of the end-to-end harness. A test page registers its cases with
// `e2e.test(name, fn)`; once the page has loaded they run one after another and their
// results go to the test server (POST /report), which asserts them.
(function () {
  'use strict';

  const CASE_TIMEOUT_MS = 20000;
  const cases = [];

  function show(value) {
    try {
      const text = JSON.stringify(value);
      return text === undefined ? String(value) : text;
    } catch (e) {
      return String(value);
    }
  }

  const e2e = {
    // Registers a case; `fn` may be async. A case passes when it returns without throwing.
    test(name, fn) {
      cases.push({ name, fn });
    },
    // Compares by JSON form, so objects and arrays compare by content.
    equal(actual, expected, what) {
      if (show(actual) !== show(expected)) {
        throw new Error(`${what || 'value'}: expected ${show(expected)}, got ${show(actual)}`);
      }
    },
    ok(condition, what) {
      if (!condition) {
        throw new Error(`not true: ${what || 'condition'}`);
      }
    },
    // The value a promise rejects with; fails when it resolves.
    async rejection(promise, what) {
      let value;
      try {
        value = await promise;
      } catch (error) {
        return error;
      }
      throw new Error(`${what || 'call'}: expected a rejection, resolved with ${show(value)}`);
    },
    // Calls a native command through the page's bridge.
    invoke(cmd, payload, options) {
      return window.__TRELLIS_BRIDGE__.invoke(cmd, payload, options);
    },
    // Waits until `condition()` holds, checking every 20 ms.
    async until(condition, what, timeoutMs = 10000) {
      const end = Date.now() + timeoutMs;
      while (!condition()) {
        if (Date.now() > end) {
          throw new Error(`timed out waiting for ${what || 'condition'}`);
        }
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
    },
    // The value of a query parameter of the page's address.
    param(name) {
      return new URLSearchParams(location.search).get(name);
    },
  };
  window.e2e = e2e;

  async function runCase(c) {
    let timer;
    const timeout = new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error('timed out')), CASE_TIMEOUT_MS);
    });
    try {
      await Promise.race([Promise.resolve().then(c.fn), timeout]);
      return { name: c.name, ok: true };
    } catch (error) {
      const detail = error instanceof Error ? `${error.message}\n${error.stack || ''}` : show(error);
      return { name: c.name, ok: false, detail };
    } finally {
      clearTimeout(timer);
    }
  }

  async function run() {
    const results = [];
    for (const c of cases) {
      results.push(await runCase(c));
    }
    await fetch(`${location.origin}/report`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ page: location.pathname, origin: location.origin, results }),
    });
  }

  window.addEventListener('load', () => setTimeout(run, 0));
})();
