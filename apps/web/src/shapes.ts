// Low-poly, toy-like geometry for each mesh shape the content names. Every
// shape fills the unit box centred on its origin in the engine's own frame
// (x right, y up, z forward: the road's direction), so the engine's mesh size
// scales it; white vertex colours take the object's colour, darker ones stay
// darker (tyres, windows, bands). Unknown shapes get a two-tone box.
//
// The star and the merge are written here rather than taken from three.js:
// its shape extrusion and geometry utilities would add a tenth to the page.
import {
  BoxGeometry,
  BufferAttribute,
  BufferGeometry,
  CylinderGeometry,
  Float32BufferAttribute,
  IcosahedronGeometry,
  TorusGeometry,
  Vector3,
} from 'three';

type Part = { geometry: BufferGeometry; shade: number };

function part(geometry: BufferGeometry, shade = 1, at?: [number, number, number]): Part {
  if (at) geometry.translate(at[0], at[1], at[2]);
  return { geometry, shade };
}

// Non-indexed pieces end to end: their positions and colours (normals are made afresh).
function merge(pieces: BufferGeometry[]): BufferGeometry {
  const out = new BufferGeometry();
  for (const name of ['position', 'color']) {
    const all = new Float32Array(pieces.reduce((n, g) => n + g.attributes[name].array.length, 0));
    let at = 0;
    for (const g of pieces) {
      all.set(g.attributes[name].array, at);
      at += g.attributes[name].array.length;
    }
    out.setAttribute(name, new BufferAttribute(all, 3));
  }
  return out;
}

// Merges parts into one non-indexed geometry with a colour attribute, fitted to the unit box.
function build(parts: Part[]): BufferGeometry {
  const pieces = parts.map(({ geometry, shade }) => {
    const g = geometry.index ? geometry.toNonIndexed() : geometry;
    g.deleteAttribute('uv');
    const colors = new Float32Array(g.attributes.position.count * 3).fill(shade);
    g.setAttribute('color', new BufferAttribute(colors, 3));
    return g;
  });
  const merged = pieces.length === 1 ? pieces[0] : merge(pieces);
  merged.computeBoundingBox();
  const box = merged.boundingBox!;
  const centre = box.getCenter(new Vector3());
  const size = box.getSize(new Vector3());
  merged.translate(-centre.x, -centre.y, -centre.z);
  merged.scale(1 / Math.max(size.x, 1e-6), 1 / Math.max(size.y, 1e-6), 1 / Math.max(size.z, 1e-6));
  merged.computeVertexNormals();
  merged.computeBoundingSphere();
  return merged;
}

function wedge(): BufferGeometry {
  // A ramp rising towards +z: the car drives up it.
  const p = [
    [-0.5, -0.5, -0.5], [0.5, -0.5, -0.5], [0.5, -0.5, 0.5], [-0.5, -0.5, 0.5],
    [-0.5, 0.5, 0.5], [0.5, 0.5, 0.5],
  ];
  const faces = [
    [0, 2, 1], [0, 3, 2], // bottom
    [3, 4, 5], [3, 5, 2], // back wall at +z
    [0, 1, 5], [0, 5, 4], // slope
    [0, 4, 3], // left side
    [1, 2, 5], // right side
  ];
  const positions: number[] = [];
  for (const f of faces) for (const i of f) positions.push(...p[i]);
  const g = new BufferGeometry();
  g.setAttribute('position', new Float32BufferAttribute(positions, 3));
  return g;
}

// A five-pointed star 0.3 deep, its rim bevelled 0.04 out and 0.05 deep on
// each side: the faces three.js's ExtrudeGeometry makes of that outline.
function star(): BufferGeometry {
  const depth = 0.3;
  const bevel = 0.04;
  const thickness = 0.05;
  const outline: [number, number][] = [];
  for (let i = 9; i >= 0; i--) {
    const r = i % 2 === 0 ? 0.5 : 0.21;
    const a = Math.PI / 2 + (i * Math.PI) / 5;
    outline.push([Math.cos(a) * r, Math.sin(a) * r]); // clockwise
  }
  const n = outline.length;
  // Each corner moves out to where its two edges meet once each is moved out
  // by 1, but never more than the square root of 2 (the points stay sharp).
  const moves = outline.map(([x, y], i) => {
    const [ax, ay] = outline[(i + n - 1) % n];
    const [bx, by] = outline[(i + 1) % n];
    const px = x - ax;
    const py = y - ay;
    const qx = bx - x;
    const qy = by - y;
    const pl = Math.hypot(px, py);
    const ql = Math.hypot(qx, qy);
    const sx = ax - py / pl;
    const sy = ay + px / pl;
    const along = ((bx - qy / ql - sx) * qy - (by + qx / ql - sy) * qx) / (px * qy - py * qx);
    let mx = sx + px * along - x;
    let my = sy + py * along - y;
    const far = Math.sqrt((mx * mx + my * my) / 2);
    if (far > 1) {
      mx /= far;
      my /= far;
    }
    return [mx, my];
  });
  const ring = (out: number, z: number) => outline.map(([x, y], i) => [x + moves[i][0] * out, y + moves[i][1] * out, z]);
  const rings = [ring(0, -thickness), ring(bevel, 0), ring(bevel, depth), ring(0, depth + thickness)];
  const positions: number[] = [];
  const triangle = (...corners: number[][]) => corners.forEach((c) => positions.push(...c));
  for (let s = 0; s + 1 < rings.length; s++) {
    for (let j = 0; j < n; j++) {
      const k = (j + n - 1) % n;
      triangle(rings[s][j], rings[s][k], rings[s + 1][j]);
      triangle(rings[s][k], rings[s + 1][k], rings[s + 1][j]);
    }
  }
  // Front and back: fans from the middle, from where the whole star is seen.
  const last = rings.length - 1;
  for (let j = 0; j < n; j++) {
    const k = (j + n - 1) % n;
    triangle([0, 0, -thickness], rings[0][k], rings[0][j]);
    triangle([0, 0, depth + thickness], rings[last][j], rings[last][k]);
  }
  const g = new BufferGeometry();
  g.setAttribute('position', new Float32BufferAttribute(positions, 3));
  g.translate(0, 0, -0.15);
  return g;
}

function car(): Part[] {
  const wheel = () => new CylinderGeometry(0.3, 0.3, 0.22, 12).rotateZ(Math.PI / 2);
  return [
    part(new BoxGeometry(1.9, 0.55, 4), 1, [0, 0.45, 0]),
    part(new BoxGeometry(1.55, 0.5, 1.9), 1, [0, 0.95, -0.25]),
    part(new BoxGeometry(1.6, 0.34, 1.7), 0.25, [0, 0.95, -0.25]), // windows
    part(new BoxGeometry(1.5, 0.12, 0.1), 0.9, [0, 0.55, 2.0]), // bumper
    part(wheel(), 0.12, [-0.95, 0.3, 1.25]),
    part(wheel(), 0.12, [0.95, 0.3, 1.25]),
    part(wheel(), 0.12, [-0.95, 0.3, -1.25]),
    part(wheel(), 0.12, [0.95, 0.3, -1.25]),
  ];
}

function chest(): Part[] {
  return [
    part(new BoxGeometry(3, 1.3, 2.4), 1, [0, 0.65, 0]),
    part(new CylinderGeometry(1.2, 1.2, 3, 10, 1, false, 0, Math.PI).rotateZ(Math.PI / 2), 1, [0, 1.3, 0]),
    part(new BoxGeometry(0.3, 2.0, 2.5), 0.45, [-1.0, 1.0, 0]), // bands
    part(new BoxGeometry(0.3, 2.0, 2.5), 0.45, [1.0, 1.0, 0]),
    part(new BoxGeometry(0.4, 0.5, 0.2), 1.4, [0, 1.25, 1.25]), // lock
  ];
}

function key(): Part[] {
  return [
    part(new TorusGeometry(0.3, 0.1, 6, 12), 1, [-0.45, 0, 0]),
    part(new BoxGeometry(0.9, 0.14, 0.14), 1, [0.15, 0, 0]),
    part(new BoxGeometry(0.12, 0.25, 0.14), 1, [0.45, -0.16, 0]),
    part(new BoxGeometry(0.12, 0.18, 0.14), 1, [0.25, -0.12, 0]),
  ];
}

function unknown(): BufferGeometry {
  // Alternate faces lighter and darker: plainly a stand-in, still the right size.
  const g = new BoxGeometry(1, 1, 1).toNonIndexed();
  const colors = new Float32Array(g.attributes.position.count * 3);
  for (let v = 0; v < g.attributes.position.count; v++) {
    const face = Math.floor(v / 6);
    colors.fill(face % 2 === 0 ? 1 : 0.7, v * 3, v * 3 + 3);
  }
  g.deleteAttribute('uv');
  g.setAttribute('color', new BufferAttribute(colors, 3));
  g.computeBoundingSphere();
  return g;
}

const builders: Record<string, () => BufferGeometry> = {
  // Boxes are cut along z: a road piece is hundreds of units long, and the
  // world bend moves vertices, so it needs vertices along its length.
  box: () => build([part(new BoxGeometry(1, 1, 1, 1, 1, 48))]),
  cylinder: () => build([part(new CylinderGeometry(0.5, 0.5, 1, 14))]),
  sphere: () => build([part(new IcosahedronGeometry(0.5, 1))]),
  wedge: () => build([part(wedge())]),
  coin: () =>
    build([
      part(new CylinderGeometry(0.5, 0.5, 1, 16).rotateX(Math.PI / 2)),
      part(new CylinderGeometry(0.34, 0.34, 1.15, 16).rotateX(Math.PI / 2), 1.25),
    ]),
  star: () => build([part(star())]),
  key: () => build(key()),
  chest: () => build(chest()),
  car: () => build(car()),
};

export function isKnownShape(name: string): boolean {
  return name in builders;
}

// One geometry per shape name, made on first use and shared by every object of that shape.
export class ShapeLibrary {
  private readonly cache = new Map<string, BufferGeometry>();

  get(name: string): BufferGeometry {
    let g = this.cache.get(name);
    if (!g) {
      g = (builders[name] ?? unknown)();
      this.cache.set(name, g);
    }
    return g;
  }
}
