#!/usr/bin/python3
"""Draws the application icon and writes every size the page and the desktop bundle use.

Run by hand after changing the drawing; the outputs are committed:
  zarvel-wasm/public/icon.png              128x128 RGBA, served to the page
  zarvel-desktop/icons/{32x32,128x128}.png bundle icons
  zarvel-desktop/icons/icon.ico, icon.icns bundle icons for other platforms
  zarvel-desktop/icons/window-16x16.rgba   raw 16x16 RGBA (1,024 bytes), the default window icon
"""
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

ROOT = Path(__file__).resolve().parents[2]
SUPERSAMPLE = 8  # draw large, then downsample for smooth edges

BACKGROUND = (15, 23, 42, 255)  # slate 900
RIM = (51, 65, 85, 255)
BLUE = (59, 130, 246, 255)
VIOLET = (139, 92, 246, 255)
NAME = (226, 232, 240, 255)
BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def draw_icon(size: int) -> Image.Image:
    """The icon at `size` pixels; coordinates below are on a 128-unit grid."""
    unit = size * SUPERSAMPLE / 128

    def s(v: float) -> int:
        return round(v * unit)

    img = Image.new("RGBA", (s(128), s(128)), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((s(4), s(4), s(124), s(124)), radius=s(24), fill=BACKGROUND, outline=RIM, width=s(2))

    # The mark: an "f" and an "i" joined into one ligature sharing the crossbar and the baseline.
    stroke = s(11)
    d.rectangle((s(36), s(42), s(36) + stroke, s(90)), fill=BLUE)
    d.arc((s(36), s(18), s(84), s(66)), start=180, end=290, fill=BLUE, width=stroke)
    d.rectangle((s(26), s(50), s(64), s(60)), fill=BLUE)
    d.rectangle((s(64), s(50), s(92), s(60)), fill=VIOLET)
    d.rectangle((s(81), s(50), s(81) + stroke, s(90)), fill=VIOLET)
    d.ellipse((s(80), s(28), s(93), s(41)), fill=VIOLET)
    d.rounded_rectangle((s(28), s(86), s(66), s(93)), radius=s(3), fill=BLUE)
    d.rounded_rectangle((s(62), s(86), s(100), s(93)), radius=s(3), fill=VIOLET)

    font = ImageFont.truetype(BOLD, s(15))
    text = "ZARVEL"
    box = d.textbbox((0, 0), text, font=font)
    x = (s(128) - (box[2] - box[0])) // 2 - box[0]
    d.text((x, s(99)), text, font=font, fill=NAME)
    return img.resize((size, size), Image.LANCZOS)


def main() -> None:
    icons = ROOT / "zarvel-desktop" / "icons"
    icons.mkdir(parents=True, exist_ok=True)
    icon = draw_icon(128)
    icon.save(ROOT / "zarvel-wasm" / "public" / "icon.png", optimize=True)
    icon.save(icons / "128x128.png", optimize=True)
    icon.resize((32, 32), Image.LANCZOS).save(icons / "32x32.png", optimize=True)
    large = draw_icon(256)
    large.save(icons / "icon.ico", sizes=[(n, n) for n in (16, 24, 32, 48, 64, 72, 96, 128, 256)])
    large.save(icons / "icon.icns")
    # The window icon is a reduced copy of the 128-pixel icon.
    raw = icon.resize((16, 16), Image.LANCZOS).tobytes()
    assert len(raw) == 16 * 16 * 4
    (icons / "window-16x16.rgba").write_bytes(raw)


if __name__ == "__main__":
    main()
