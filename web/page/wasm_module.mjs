// What the page's two WebAssembly modules share, the library's calls and
// its repair: instantiating one from its bytes, and moving byte arrays in
// and out of its memory.

// The exports of the WebAssembly called `name`, once instantiated: from
// `wasmBinary` (its bytes) when given, as Node and the single file give
// them, else from the file at `url`.
export async function instantiate(name, url, wasmBinary) {
  const bytes = wasmBinary ?? await (await fetch(url)).arrayBuffer();
  const { instance } = await WebAssembly.instantiate(bytes, {
    // The library ends the program only when it cannot go on (no memory).
    wasi_snapshot_preview1: { proc_exit: (code) => { throw new Error(`${name} exited with ${code}`); } },
    // Views of the memory are made afresh at each use, so growing it needs nothing.
    env: { emscripten_notify_memory_growth() {} },
  });
  instance.exports._initialize();
  return instance.exports;
}

// The calls of an instantiated module (its `wasm` exports) on byte arrays.
export class WasmModule {
  constructor(wasm) {
    this.wasm = wasm;
  }

  // Copies each byte array into WebAssembly memory, calls `use` with their
  // places ({ at, size }) and frees them again.
  withCopies(arrays, use) {
    const w = this.wasm;
    const places = arrays.map((bytes) => {
      const at = w.malloc(Math.max(bytes.length, 1));
      this.heap().set(bytes, at);
      return { at, size: bytes.length };
    });
    try {
      return use(places);
    } finally {
      for (const place of places) w.free(place.at);
    }
  }

  // Copies of the byte strings that `result` lends: `count(result)` of
  // them, each the ByteView at `view(result, index)`.
  listAt(result, count, view) {
    return Array.from({ length: count(result) }, (_, i) => this.bytesAt(view(result, i)));
  }

  // A copy of the bytes that the ByteView at `view` lends.
  bytesAt(view) {
    const heap = this.heap();
    const words = new Uint32Array(heap.buffer, view, 2);
    return heap.slice(words[0], words[0] + words[1]);
  }

  // The WebAssembly's memory as it is now (growing it replaces its buffer).
  heap() {
    return new Uint8Array(this.wasm.memory.buffer);
  }
}
