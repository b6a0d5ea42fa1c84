// Draws the app icons (a red toy car on a road under a blue sky) as PNG files,
// so the install needs no image assets: node make-icons.mjs OUT_DIR.
import { deflateSync } from "node:zlib";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const crcTable = new Uint32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, "ascii");
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

// An opaque picture of at most 256 colours (the icons' art has under 200,
// edges smoothed included) is written with a palette, most used colour
// first: a third of the bytes of RGBA, every pixel the same.
export function encodePng(size, rgba) {
  const counts = new Map();
  for (let i = 0; i < rgba.length; i += 4) {
    const key = rgba.readUInt32BE(i);
    counts.set(key, (counts.get(key) ?? 0) + 1);
  }
  const opaque = [...counts.keys()].every((key) => (key & 0xff) === 0xff);
  const palette = opaque && counts.size <= 256 ? [...counts.keys()].sort((a, b) => counts.get(b) - counts.get(a) || a - b) : null;
  const bytesPerPixel = palette ? 1 : 4;
  const stride = size * bytesPerPixel + 1;
  const raw = Buffer.alloc(size * stride); // each row: filter 0 (none), then its pixels
  if (palette) {
    const index = new Map(palette.map((key, i) => [key, i]));
    for (let p = 0; p < size * size; ++p) {
      raw[Math.floor(p / size) * stride + 1 + (p % size)] = index.get(rgba.readUInt32BE(p * 4));
    }
  } else {
    for (let y = 0; y < size; ++y) rgba.copy(raw, y * stride + 1, y * size * 4, (y + 1) * size * 4);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;
  header[9] = palette ? 3 : 6;
  const colours = palette ? [chunk("PLTE", Buffer.from(palette.flatMap((key) => [key >>> 24, (key >>> 16) & 0xff, (key >>> 8) & 0xff])))] : [];
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    ...colours,
    chunk("IDAT", deflateSync(raw, { level: 9 })),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

// Shapes in a unit square (x right, y down); the last one that covers a pixel
// gives its colour.
const inRoundRect = (x, y, x0, y0, x1, y1, r) => {
  const cx = Math.max(x0 + r, Math.min(x1 - r, x));
  const cy = Math.max(y0 + r, Math.min(y1 - r, y));
  return (x - cx) ** 2 + (y - cy) ** 2 <= r * r;
};
const inCircle = (x, y, cx, cy, r) => (x - cx) ** 2 + (y - cy) ** 2 <= r * r;

function colourAt(x, y) {
  // Sky, then the road in perspective towards a vanishing point.
  let c = [90 + 80 * y, 170 + 40 * y, 250, 255];
  if (y > 0.55) {
    const half = 0.05 + (y - 0.55) * 1.0;
    c = Math.abs(x - 0.5) < half ? [70, 74, 86, 255] : [96, 196, 96, 255];
    if (Math.abs(x - 0.5) < half * 0.06 && Math.floor((y - 0.55) * 30) % 2 === 0) c = [250, 240, 200, 255];
  }
  // The car: body, cabin, windows, wheels.
  if (inRoundRect(x, y, 0.2, 0.5, 0.8, 0.72, 0.06)) c = [230, 52, 60, 255];
  if (inRoundRect(x, y, 0.32, 0.36, 0.68, 0.54, 0.06)) c = [230, 52, 60, 255];
  if (inRoundRect(x, y, 0.36, 0.4, 0.64, 0.5, 0.03)) c = [180, 225, 250, 255];
  for (const wx of [0.32, 0.68]) {
    if (inCircle(x, y, wx, 0.73, 0.085)) c = [30, 30, 36, 255];
    if (inCircle(x, y, wx, 0.73, 0.035)) c = [200, 200, 210, 255];
  }
  if (inRoundRect(x, y, 0.22, 0.56, 0.3, 0.61, 0.02)) c = [255, 230, 120, 255];
  if (inRoundRect(x, y, 0.7, 0.56, 0.78, 0.61, 0.02)) c = [255, 230, 120, 255];
  return c;
}

export function drawIcon(size) {
  const px = Buffer.alloc(size * size * 4);
  const ss = 3; // supersampling keeps the edges smooth
  for (let y = 0; y < size; ++y) {
    for (let x = 0; x < size; ++x) {
      const acc = [0, 0, 0, 0];
      for (let sy = 0; sy < ss; ++sy)
        for (let sx = 0; sx < ss; ++sx) {
          const c = colourAt((x + (sx + 0.5) / ss) / size, (y + (sy + 0.5) / ss) / size);
          for (let k = 0; k < 4; ++k) acc[k] += c[k];
        }
      for (let k = 0; k < 4; ++k) px[(y * size + x) * 4 + k] = Math.round(acc[k] / (ss * ss));
    }
  }
  return encodePng(size, px);
}

if (process.argv[1] && import.meta.url.endsWith(process.argv[1].split("/").pop())) {
  const out = process.argv[2] ?? "public/icons";
  mkdirSync(out, { recursive: true });
  for (const size of [192, 512]) writeFileSync(join(out, `icon-${size}.png`), drawIcon(size));
}
