// What the single file carries inside itself, read back from its script
// elements: the WebAssembly modules, as base64, and the player's worklet,
// as text that becomes a data: URL (a page opened from disk cannot load a
// worklet from a file, nor from a blob: URL, whose origin is not the page's).

const text = (id) => document.getElementById(id).textContent;
const bytes = (id) => Uint8Array.from(atob(text(id)), (c) => c.charCodeAt(0));

// Options for loading the WebAssembly (see loadVandrel): its bytes.
export const vandrelOptions = { wasmBinary: bytes('vandrel-wasm') };

// Options for loading the repair (see loadRepair): its bytes, read when it
// is first loaded.
export const repairOptions = {
  get wasmBinary() {
    return bytes('repair-wasm');
  },
};

// Where the player loads its worklet from.
export const playerWorkletUrl =
  `data:text/javascript;charset=utf-8,${encodeURIComponent(text('player-worklet'))}`;
