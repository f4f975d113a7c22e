// The library's repair compiled to WebAssembly, a module of its own that
// the page loads, with this one, the first time it repairs: repairing a
// module as the command-line tool does. Used by the page and by the test
// suites.
import { bytesOfText } from '../vandrel.mjs';
import { instantiate, WasmModule } from '../wasm_module.mjs';

// Resolves to a VandrelRepair once the WebAssembly is instantiated: from
// `options.wasmBinary` (its bytes) when given, as Node and the single file
// give it, else from vandrel_repair.wasm beside this module.
export async function loadRepair(options = {}) {
  return new VandrelRepair(
    await instantiate('vandrel_repair', new URL('vandrel_repair.wasm', import.meta.url), options.wasmBinary));
}

const kUtf8Decoder = new TextDecoder();

class VandrelRepair extends WasmModule {
  // Repairs `module` as `vandrel --repair --also KIND,...` would, `also`
  // naming the kinds. Returns { status, reason, notes, output, receipt }:
  // status the command's exit status; reason and each note text, what the
  // command prints after "vandrel: " ("repair: KIND: PLACE: ..." or
  // "nothing to repair"); output the repaired module and receipt the JSON
  // that --json prints, without its line feed, as Uint8Array (both empty
  // unless status is 0).
  repair(module, also = []) {
    const w = this.wasm;
    return this.withCopies([module, bytesOfText(also.join(','))], ([m, a]) => {
      const run = w.vandrel_repair(m.at, m.size, a.at, a.size);
      try {
        const [reason, output, receipt, ...notes] =
          this.listAt(run, w.vandrel_repair_view_count, w.vandrel_repair_view);
        const text = (bytes) => kUtf8Decoder.decode(bytes);
        return { status: w.vandrel_repair_status(run), reason: text(reason), notes: notes.map(text),
                 output, receipt };
      } finally {
        w.vandrel_repair_free(run);
      }
    });
  }
}
