// Particle bursts, trails and mesh-shatter pieces: a fixed pool of small
// instanced pieces with their own simple motion. Nothing is allocated per
// frame; when the pool is full the oldest piece is reused.
import {
  BoxGeometry,
  Color,
  DynamicDrawUsage,
  Euler,
  InstancedMesh,
  type Material,
  Matrix4,
  Quaternion,
  Vector3,
} from 'three';

const POOL = 1500;
const GRAVITY = -18;

export interface EffectLook {
  colors: number[];
  count: number; // pieces per burst
  speed: number;
  life: number; // seconds
  size: number;
  gravity: number; // multiple of GRAVITY
  trail: number; // pieces per second while a looping effect plays
}

const looks: Record<string, Partial<EffectLook>> = {
  coin_sparkle: { colors: [0xffd43b, 0xfff3a0], count: 14, speed: 5, size: 0.25 },
  coin_fountain: { colors: [0xffd43b, 0xffa94d], count: 30, speed: 9, size: 0.35, gravity: 1 },
  star_sparkle: { colors: [0xfff3a0, 0xffffff], count: 16, speed: 6, size: 0.25 },
  key_sparkle: { colors: [0xffe066, 0x74c0fc], count: 18, speed: 6, size: 0.25 },
  sparkle_yellow: { colors: [0xffd43b, 0xffffff], count: 24, speed: 7, size: 0.3 },
  confetti: { colors: [0xff6b6b, 0x51cf66, 0x339af0, 0xfcc419, 0xcc5de8], count: 80, speed: 12, life: 2.2, size: 0.35, gravity: 0.4 },
  wood_splinters: { colors: [0x8d5a2b, 0xc08a4e], count: 20, speed: 9, size: 0.35, gravity: 1 },
  red_shards: { colors: [0xe03131, 0xff8787], count: 20, speed: 9, size: 0.35, gravity: 1 },
  blue_shards: { colors: [0x1c7ed6, 0x74c0fc], count: 20, speed: 9, size: 0.35, gravity: 1 },
  hit_sparks: { colors: [0xffe066, 0xff922b], count: 18, speed: 10, size: 0.2 },
  explosion: { colors: [0xff922b, 0xfa5252, 0x495057], count: 40, speed: 12, life: 1.4, size: 0.5, gravity: 0.5 },
  landing_dust: { colors: [0xced4da, 0xadb5bd], count: 16, speed: 4, size: 0.4, gravity: 0.1 },
  mud_spray: { colors: [0x6b4f2a, 0x8c6d3f], count: 20, speed: 7, size: 0.3, gravity: 1 },
  tyre_smoke: { colors: [0xdee2e6, 0xced4da], count: 6, speed: 2, life: 0.8, size: 0.45, gravity: -0.05, trail: 30 },
  boost_flame: { colors: [0xff922b, 0xffd43b, 0xfa5252], count: 8, speed: 3, life: 0.35, size: 0.35, gravity: 0, trail: 60 },
  ring_glow: { colors: [0xffe066, 0xfff3bf], count: 24, speed: 4, life: 0.9, size: 0.3, gravity: -0.1, trail: 20 },
  space_trail: { colors: [0x74c0fc, 0xe599f7], count: 8, speed: 2, life: 0.6, size: 0.3, gravity: 0, trail: 40 },
};

const defaults: EffectLook = { colors: [0xffffff, 0xffe066], count: 16, speed: 6, life: 1, size: 0.3, gravity: 0.6, trail: 25 };

export function lookOf(name: string): EffectLook {
  return { ...defaults, ...(looks[name] ?? {}) };
}

export class Particles {
  readonly mesh: InstancedMesh;
  private readonly pos = new Float32Array(POOL * 3);
  private readonly vel = new Float32Array(POOL * 3);
  private readonly spin = new Float32Array(POOL);
  private readonly age = new Float32Array(POOL);
  private readonly life = new Float32Array(POOL);
  private readonly size = new Float32Array(POOL * 3);
  private readonly grav = new Float32Array(POOL);
  private next = 0;
  private readonly m = new Matrix4();
  private readonly q = new Quaternion();
  private readonly e = new Euler();
  private readonly p = new Vector3();
  private readonly s = new Vector3();
  private readonly c = new Color();

  constructor(material: Material) {
    const g = new BoxGeometry(1, 1, 1);
    this.mesh = new InstancedMesh(g, material, POOL);
    this.mesh.instanceMatrix.setUsage(DynamicDrawUsage);
    this.mesh.frustumCulled = false;
    this.mesh.count = POOL;
    this.c.setRGB(1, 1, 1);
    for (let i = 0; i < POOL; i++) this.mesh.setColorAt(i, this.c);
    this.clear();
  }

  clear(): void {
    this.age.fill(1);
    this.life.fill(0);
    this.m.makeScale(0, 0, 0);
    for (let i = 0; i < POOL; i++) this.mesh.setMatrixAt(i, this.m);
    this.mesh.instanceMatrix.needsUpdate = true;
  }

  // One piece at an engine-frame point, with a velocity in engine units.
  spawn(x: number, y: number, z: number, vx: number, vy: number, vz: number, color: number, size: number, sx: number, sy: number, sz: number, life: number, gravity: number): void {
    const i = this.next;
    this.next = (this.next + 1) % POOL;
    this.pos[i * 3] = x;
    this.pos[i * 3 + 1] = y;
    this.pos[i * 3 + 2] = z;
    this.vel[i * 3] = vx;
    this.vel[i * 3 + 1] = vy;
    this.vel[i * 3 + 2] = vz;
    this.size[i * 3] = size * sx;
    this.size[i * 3 + 1] = size * sy;
    this.size[i * 3 + 2] = size * sz;
    this.spin[i] = Math.random() * 10;
    this.age[i] = 0;
    this.life[i] = life;
    this.grav[i] = gravity;
    this.c.setHex(color);
    this.mesh.setColorAt(i, this.c);
    this.mesh.instanceColor!.needsUpdate = true;
  }

  burst(look: EffectLook, x: number, y: number, z: number, count = look.count): void {
    for (let k = 0; k < count; k++) {
      const a = Math.random() * Math.PI * 2;
      const up = 0.3 + Math.random() * 0.7;
      const sp = look.speed * (0.4 + Math.random() * 0.6);
      const r = Math.sqrt(1 - up * up);
      this.spawn(x, y, z, Math.cos(a) * r * sp, up * sp, Math.sin(a) * r * sp,
        look.colors[k % look.colors.length], look.size * (0.6 + Math.random() * 0.8), 1, 1, 1,
        look.life * (0.6 + Math.random() * 0.4), look.gravity);
    }
  }

  update(dt: number): void {
    let any = false;
    for (let i = 0; i < POOL; i++) {
      if (this.age[i] >= this.life[i]) continue;
      any = true;
      this.age[i] += dt;
      const t = this.age[i] / this.life[i];
      this.vel[i * 3 + 1] += GRAVITY * this.grav[i] * dt;
      this.pos[i * 3] += this.vel[i * 3] * dt;
      this.pos[i * 3 + 1] += this.vel[i * 3 + 1] * dt;
      this.pos[i * 3 + 2] += this.vel[i * 3 + 2] * dt;
      const fade = t >= 1 ? 0 : 1 - t * t;
      this.p.set(this.pos[i * 3], this.pos[i * 3 + 1], this.pos[i * 3 + 2]);
      this.e.set(this.spin[i] * this.age[i], this.spin[i] * 0.7 * this.age[i], 0);
      this.q.setFromEuler(this.e);
      this.s.set(this.size[i * 3] * fade, this.size[i * 3 + 1] * fade, this.size[i * 3 + 2] * fade);
      this.m.compose(this.p, this.q, this.s);
      this.mesh.setMatrixAt(i, this.m);
    }
    if (any) this.mesh.instanceMatrix.needsUpdate = true;
  }
}
