// The path plugin's page script: the host's path separator and list delimiter. A template:
// each placeholder (a name between double at-signs) becomes a JavaScript literal.
window.__TRELLIS_BRIDGE__.plugins.path = {
  sep: @@SEP@@,
  delimiter: @@DELIMITER@@,
};
