export default async function init() { return 42; }
