export default createCoreModule;
