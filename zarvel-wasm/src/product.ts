// Shown after "ZARVEL - " in the toolbar; the native window title uses the same words.
export const PRODUCT_LONG_NAME = "OpenType Feature Editor";
