// The preview's feature toggles, as the page receives them and as HarfBuzz feature settings.

export interface FeatureInfo {
  tag: string;
  table: string;
  enabled: boolean;
}

export interface FeatureSetting {
  tag: [number, number, number, number];
  value: 0 | 1;
  start: number;
  end: number;
}

const WHOLE_TEXT_END = 4294967295;
const SPACE = 0x20;

// The first four UTF-8 bytes of the tag text, space-padded; an empty text is four zero bytes.
export function tag_bytes(tag: string): FeatureSetting["tag"] {
  const bytes = new TextEncoder().encode(tag);
  if (bytes.length === 0) return [0, 0, 0, 0];
  const at = (i: number) => (i < bytes.length ? bytes[i] : SPACE);
  return [at(0), at(1), at(2), at(3)];
}

export function feature_settings(features: readonly FeatureInfo[]): FeatureSetting[] {
  return features.map((feature) => ({
    tag: tag_bytes(feature.tag),
    value: feature.enabled ? 1 : 0,
    start: 0,
    end: WHOLE_TEXT_END,
  }));
}
