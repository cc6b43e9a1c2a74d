// Stand-in for the page's glue module: instantiates its WebAssembly module by streaming.
let exportsOnce;
export default async function init({ module_or_path }) {
  if (exportsOnce) return exportsOnce;
  const { instance } = await WebAssembly.instantiateStreaming(fetch(module_or_path), {});
  exportsOnce = instance.exports;
  return exportsOnce;
}
