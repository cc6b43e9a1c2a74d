export default async function init({ module_or_path }) {
  const { instance } = await WebAssembly.instantiateStreaming(fetch(module_or_path), {});
  return instance.exports;
}
