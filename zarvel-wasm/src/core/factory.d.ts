// Types of the Emscripten factory of the core module (built by core-binding/); the bundler
// resolves "zarvel-core-module" to the built file.
import type { CoreModule, CoreModuleOptions } from "./parse_fea";

declare const createCoreModule: (options: CoreModuleOptions) => Promise<CoreModule>;
export default createCoreModule;
