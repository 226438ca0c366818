// The labels of the window and the web view that show this document. A template,
// rendered per web view: each placeholder (a name between double at-signs) becomes a
// label written as a JSON string.
Object.defineProperty(window.__TRELLIS_BRIDGE__, 'metadata', {
  value: {
    currentWindow: { label: @@WINDOW_LABEL@@ },
    currentWebview: { label: @@WEBVIEW_LABEL@@ },
  },
});
