// The three.js world: reads the render state the bridge refills each frame
// and draws it. The engine's frame is left-handed (x right, y up, z forward);
// three.js is right-handed, so the whole world is drawn through a mirror of z
// and the camera looks through the same mirror. Every shape is one instanced
// mesh; each engine object with a Mesh is an instance of its shape, placed
// anew every frame, so objects come and go without three.js objects being made.
import {
  CanvasTexture,
  Color,
  DirectionalLight,
  DynamicDrawUsage,
  Fog,
  HemisphereLight,
  InstancedMesh,
  Matrix4,
  MeshBasicMaterial,
  MeshLambertMaterial,
  PCFShadowMap,
  PerspectiveCamera,
  Quaternion,
  SRGBColorSpace,
  Scene,
  type Texture,
  Vector3,
  WebGLRenderer,
} from 'three';

import { Bridge, EFFECT_FIELDS, MESH_FIELDS, objectKey } from './bridge';
import { prefersReducedMotion } from './phone/motion';
import { Particles, lookOf, type EffectLook } from './particles';
import { ShapeLibrary } from './shapes';
import { REF_HEIGHT, REF_WIDTH } from './stage';

// How fast the road falls away beyond the bend pivot: drop = BEND * distance^2.
const BEND = 0.0009;
const SHADOW_REACH = 40;

interface Batch {
  mesh: InstancedMesh;
  capacity: number;
  count: number;
}

interface Sky {
  top: string;
  bottom: string;
  fog: number;
}

const skies: Record<string, Sky> = {
  sky_day: { top: '#4aa3e8', bottom: '#cdeefd', fog: 0xcdeefd },
  sky_sunset: { top: '#f0866a', bottom: '#ffd8a8', fog: 0xffd8a8 },
  sky_dusk: { top: '#30336b', bottom: '#b08cd6', fog: 0xa58ccf },
};
const defaultSky = skies.sky_day;

const MIRROR = new Matrix4().makeScale(1, 1, -1);

export class WorldView {
  readonly renderer: WebGLRenderer;
  readonly camera = new PerspectiveCamera(60, REF_WIDTH / REF_HEIGHT, 0.3, 2000);
  private readonly scene = new Scene();
  private readonly shapes = new ShapeLibrary();
  private readonly material: MeshLambertMaterial;
  private readonly clearMaterial: MeshLambertMaterial;
  private readonly batches = new Map<number, Batch>();
  private readonly sun = new DirectionalLight(0xffffff, 2.2);
  private readonly particles: Particles;
  private readonly bend = { pivotZ: { value: 0 }, amount: { value: 0 } };
  private readonly names = new Map<number, string>();
  private readonly looks = new Map<number, EffectLook>();
  private readonly effectPlays = new Map<number, number>();
  private skyId = -2;
  private readonly cameraPosition = new Vector3();
  private hasCamera = false;

  // Scratch values reused every frame.
  private readonly m = new Matrix4();
  private readonly p = new Vector3();
  private readonly q = new Quaternion();
  private readonly s = new Vector3();
  private readonly c = new Color();

  get bendAmount(): number {
    return this.bend.amount.value;
  }

  constructor(canvas: HTMLCanvasElement) {
    this.renderer = new WebGLRenderer({ canvas, antialias: true, powerPreference: 'high-performance' });
    this.renderer.setPixelRatio(Math.min(window.devicePixelRatio, 2));
    this.renderer.shadowMap.enabled = true;
    this.renderer.shadowMap.type = PCFShadowMap;
    this.renderer.outputColorSpace = SRGBColorSpace;

    this.material = this.bendable(new MeshLambertMaterial({ vertexColors: true, flatShading: true }));
    this.clearMaterial = this.bendable(
      new MeshLambertMaterial({ vertexColors: true, flatShading: true, transparent: true, opacity: 0.6, depthWrite: false }),
    );

    this.camera.matrixAutoUpdate = false;
    this.camera.matrixWorldAutoUpdate = false;

    this.scene.add(new HemisphereLight(0xdff3ff, 0x6b8f4e, 1.4));
    this.sun.castShadow = true;
    this.sun.shadow.mapSize.set(1024, 1024);
    const sc = this.sun.shadow.camera;
    sc.left = -SHADOW_REACH / 2;
    sc.right = SHADOW_REACH / 2;
    sc.top = SHADOW_REACH / 2;
    sc.bottom = -SHADOW_REACH / 2;
    sc.near = 1;
    sc.far = 120;
    this.sun.shadow.bias = -0.0008;
    this.scene.add(this.sun, this.sun.target);

    this.particles = new Particles(new MeshBasicMaterial({ vertexColors: false }));
    this.particles.mesh.matrixAutoUpdate = false;
    this.particles.mesh.matrix.copy(MIRROR);
    this.particles.mesh.matrixWorld.copy(MIRROR);
    this.scene.add(this.particles.mesh);
    this.setSky(-1);
  }

  // Makes a material bend the world down beyond the pivot, after the instance and model transforms.
  private bendable(material: MeshLambertMaterial): MeshLambertMaterial {
    material.onBeforeCompile = (shader) => {
      shader.uniforms.bendPivotZ = this.bend.pivotZ;
      shader.uniforms.bendAmount = this.bend.amount;
      shader.vertexShader = shader.vertexShader
        .replace('#include <common>', '#include <common>\nuniform float bendPivotZ;\nuniform float bendAmount;')
        .replace(
          '#include <project_vertex>',
          `vec4 mvPosition = vec4( transformed, 1.0 );
#ifdef USE_INSTANCING
  mvPosition = instanceMatrix * mvPosition;
#endif
vec4 bendWorld = modelMatrix * mvPosition;
float bendAhead = max( bendPivotZ - bendWorld.z, 0.0 );
bendWorld.y -= bendAmount * bendAhead * bendAhead;
mvPosition = viewMatrix * bendWorld;
gl_Position = projectionMatrix * mvPosition;`,
        );
    };
    return material;
  }

  resize(width: number, height: number): void {
    this.renderer.setSize(width, height, false);
  }

  nameOf(id: number): string {
    return this.names.get(id) ?? '';
  }

  setName(id: number, name: string): void {
    this.names.set(id, name);
  }

  // A new scene: what was flying or playing belongs to the old one.
  sceneChanged(): void {
    this.effectPlays.clear();
    this.particles.clear();
  }

  private setSky(id: number): void {
    this.skyId = id;
    const sky = skies[this.nameOf(id)] ?? defaultSky;
    const canvas = document.createElement('canvas');
    canvas.width = 2;
    canvas.height = 256;
    const ctx = canvas.getContext('2d')!;
    const gradient = ctx.createLinearGradient(0, 0, 0, 256);
    gradient.addColorStop(0, sky.top);
    gradient.addColorStop(1, sky.bottom);
    ctx.fillStyle = gradient;
    ctx.fillRect(0, 0, 2, 256);
    const texture = new CanvasTexture(canvas);
    texture.colorSpace = SRGBColorSpace;
    (this.scene.background as Texture | null)?.dispose?.();
    this.scene.background = texture;
    this.scene.fog = new Fog(sky.fog, 250, 900);
  }

  private batch(shapeId: number, clear: boolean, needed: number): Batch {
    const key = shapeId * 2 + (clear ? 1 : 0);
    let b = this.batches.get(key);
    if (b && b.capacity >= needed) return b;
    const capacity = Math.max(16, needed * 2, (b?.capacity ?? 0) * 2);
    const mesh = new InstancedMesh(this.shapes.get(this.nameOf(shapeId)), clear ? this.clearMaterial : this.material, capacity);
    mesh.instanceMatrix.setUsage(DynamicDrawUsage);
    mesh.matrixAutoUpdate = false;
    mesh.matrix.copy(MIRROR);
    mesh.matrixWorld.copy(MIRROR);
    mesh.frustumCulled = false;
    mesh.castShadow = !clear;
    mesh.receiveShadow = true;
    mesh.setColorAt(0, this.c.setRGB(1, 1, 1));
    if (b) {
      // Keep what is already placed this frame.
      for (let i = 0; i < b.count; i++) {
        b.mesh.getMatrixAt(i, this.m);
        mesh.setMatrixAt(i, this.m);
        b.mesh.getColorAt(i, this.c);
        mesh.setColorAt(i, this.c);
      }
      this.scene.remove(b.mesh);
      b.mesh.dispose();
    }
    const count = b?.count ?? 0;
    b = { mesh, capacity, count };
    this.batches.set(key, b);
    this.scene.add(mesh);
    return b;
  }

  // Reads this frame's render state and draws it; `dt` moves the particles.
  draw(bridge: Bridge, dt: number): void {
    const f = bridge.f32;
    this.readView(f, bridge.viewOffset());
    for (const b of this.batches.values()) b.count = 0;

    const base = bridge.meshOffset();
    const n = bridge.meshCount();
    for (let i = 0; i < n; i++) {
      const o = base + i * MESH_FIELDS;
      const alpha = f[o + 6];
      if (alpha <= 0) continue;
      this.p.set(f[o + 10], f[o + 11], f[o + 12]);
      this.q.set(f[o + 13], f[o + 14], f[o + 15], f[o + 16]);
      this.s.set(f[o + 7], f[o + 8], f[o + 9]);
      // A broken mesh shows as its pieces (sent once, as an event).
      if (f[o + 17] === 1) continue;
      const first = this.batch(f[o + 2], alpha < 1, 1);
      const target = first.count < first.capacity ? first : this.batch(f[o + 2], alpha < 1, first.count + 1);
      this.m.compose(this.p, this.q, this.s);
      target.mesh.setMatrixAt(target.count, this.m);
      target.mesh.setColorAt(target.count, this.c.setRGB(f[o + 3], f[o + 4], f[o + 5], SRGBColorSpace));
      target.count++;
    }
    for (const b of this.batches.values()) {
      b.mesh.count = b.count;
      b.mesh.instanceMatrix.needsUpdate = true;
      if (b.mesh.instanceColor) b.mesh.instanceColor.needsUpdate = true;
    }

    this.readEffects(f, bridge.effectOffset(), bridge.effectCount(), dt);
    this.particles.update(dt);
    this.renderer.render(this.scene, this.camera);
  }

  private readView(f: Float32Array, o: number): void {
    this.hasCamera = f[o] === 1;
    if (this.hasCamera) {
      this.cameraPosition.set(f[o + 1], f[o + 2], f[o + 3]);
      this.q.set(f[o + 4], f[o + 5], f[o + 6], f[o + 7]);
      this.s.set(1, 1, 1);
      // Mirror, the engine camera's pose, and the mirror again: three.js looks along -z.
      this.m.compose(this.cameraPosition, this.q, this.s);
      this.camera.matrixWorld.copy(MIRROR).multiply(this.m).multiply(MIRROR);
      this.camera.matrixWorldInverse.copy(this.camera.matrixWorld).invert();
      if (this.camera.fov !== f[o + 8] || this.camera.near !== f[o + 9] || this.camera.far !== f[o + 10]) {
        this.camera.fov = f[o + 8];
        this.camera.near = f[o + 9];
        this.camera.far = f[o + 10];
        this.camera.updateProjectionMatrix();
      }
      // The sun's shadow covers the road just ahead of the camera, where the car is.
      const ahead = this.p.set(0, 0, 1).applyQuaternion(this.q).multiplyScalar(14).add(this.cameraPosition);
      this.sun.target.position.set(ahead.x, ahead.y - 4, -ahead.z);
      this.sun.position.set(ahead.x + 25, ahead.y + 60, -ahead.z + 30);
      this.sun.target.updateMatrixWorld();
    }
    if (f[o + 11] !== this.skyId) this.setSky(f[o + 11]);
    // The bend sweeps the road past the eye: not for players who asked for less motion.
    if (f[o + 12] === 1 && !prefersReducedMotion()) {
      this.bend.pivotZ.value = -f[o + 15];
      this.bend.amount.value = BEND;
    } else {
      this.bend.amount.value = 0;
    }
  }

  private readEffects(f: Float32Array, base: number, n: number, dt: number): void {
    for (let i = 0; i < n; i++) {
      const o = base + i * EFFECT_FIELDS;
      const key = objectKey(f[o], f[o + 1]);
      const plays = f[o + 4];
      const look = this.lookFor(f[o + 2]);
      const seen = this.effectPlays.get(key);
      if (seen === undefined) {
        this.effectPlays.set(key, plays);
      } else if (plays > seen) {
        this.effectPlays.set(key, plays);
        this.particles.burst(look, f[o + 7], f[o + 8], f[o + 9]);
      }
      if (f[o + 3] === 1 && f[o + 5] === 1) {
        // A looping effect leaves a trail while it plays.
        const count = Math.floor(look.trail * dt + Math.random());
        if (count > 0) this.particles.burst(look, f[o + 7], f[o + 8], f[o + 9], count);
      }
    }
  }

  private lookFor(id: number): EffectLook {
    let look = this.looks.get(id);
    if (!look) {
      look = lookOf(this.nameOf(id));
      this.looks.set(id, look);
    }
    return look;
  }

  // A mesh that broke (see SHATTER_FIELDS): its pieces fly apart in its colour.
  shatter(f: Float32Array, o: number): void {
    const pieces = Math.max(1, Math.min(64, f[o + 14]));
    const edge = 1 / Math.cbrt(pieces);
    this.c.setRGB(f[o + 10], f[o + 11], f[o + 12], SRGBColorSpace);
    const color = this.c.getHex();
    for (let k = 0; k < pieces; k++) {
      const jx = (Math.random() - 0.5) * f[o + 7];
      const jy = (Math.random() - 0.5) * f[o + 8];
      const jz = (Math.random() - 0.5) * f[o + 9];
      this.particles.spawn(f[o] + jx, f[o + 1] + jy, f[o + 2] + jz,
        jx * 4 + (Math.random() - 0.5) * 3, 4 + Math.random() * 6, jz * 4 + Math.random() * 6,
        color, edge, f[o + 7], f[o + 8], f[o + 9], 1.6, 1);
    }
  }

  // Where an engine-frame point shows, in the stage's 0..1 coordinates (y down); null behind the camera.
  project(x: number, y: number, z: number): { x: number; y: number } | null {
    if (!this.hasCamera) return null;
    const v = this.p.set(x, y, -z).project(this.camera);
    if (v.z > 1 || v.z < -1) return null;
    return { x: (v.x + 1) / 2, y: (1 - v.y) / 2 };
  }
}
