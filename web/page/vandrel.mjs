// The library compiled to WebAssembly, as JavaScript calls on byte arrays:
// converting a module, describing it, comparing a pattern before and after,
// finding its samples, and reading and writing an orders list as the
// command-line tool does. Used by the page and by the test suites; the
// repair is a module of its own (repair.mjs).

import { instantiate, WasmModule } from './wasm_module.mjs';

// Resolves to a Vandrel once the WebAssembly is instantiated: from
// `options.wasmBinary` (its bytes) when given, as Node and the single file
// give it, else from vandrel_web.wasm beside this module.
export async function loadVandrel(options = {}) {
  return new Vandrel(
    await instantiate('vandrel_web', new URL('vandrel_web.wasm', import.meta.url), options.wasmBinary));
}

const kUtf8 = new TextEncoder();
const kUtf8Decoder = new TextDecoder();
const kStates = ['absent', 'number', 'text'];  // as the WebAssembly numbers them

// A text as the bytes the tool would read from a file: UTF-8.
export function bytesOfText(text) {
  return kUtf8.encode(text);
}

class Vandrel extends WasmModule {
  constructor(wasm) {
    super(wasm);
    // The keys of a list, shaped as readOrders's object: each { low, high }
    // (its values' range) and `fallback` (a number's value when its text is
    // none), `keys` (the last numbered key) or `words` (the first the
    // default).
    this.ordersSchema = this.takeJson(wasm.vandrel_orders_schema());
    // The kinds of repair that `also` may name (see repair.mjs).
    this.alsoKinds = this.takeJson(wasm.vandrel_also_kinds());
  }

  // Converts `module` by the orders list `orders` (both Uint8Array), the
  // list being called `ordersName` in warnings. Returns { status, console,
  // reason, warnings, output, check }: console, reason and every warning as
  // Uint8Array, byte for byte what the command line prints; output the
  // converted module (empty unless status is 0); check the parsed
  // --check --json object (null only when no memory could be had for it).
  convert(module, orders, ordersName) {
    const w = this.wasm;
    return this.withCopies([module, orders, bytesOfText(ordersName)], ([m, o, n]) => {
      const run = w.vandrel_convert(m.at, m.size, o.at, o.size, n.at, n.size);
      try {
        const check = this.bytesAt(w.vandrel_run_check_json(run));
        return {
          status: w.vandrel_run_status(run),
          console: this.bytesAt(w.vandrel_run_console(run)),
          reason: this.bytesAt(w.vandrel_run_reason(run)),
          warnings: this.listAt(run, w.vandrel_run_warning_count, w.vandrel_run_warning),
          output: this.bytesAt(w.vandrel_run_output(run)),
          check: check.length ? JSON.parse(kUtf8Decoder.decode(check)) : null,
        };
      } finally {
        w.vandrel_run_free(run);
      }
    });
  }

  // The module's inspection (one object of `vandrel --info --json`), for a
  // module called `name`.
  describe(module, name) {
    const w = this.wasm;
    return this.withCopies([module, bytesOfText(name)], ([m, n]) =>
      this.takeJson(w.vandrel_module_info(m.at, m.size, n.at, n.size)));
  }

  // Stored pattern `pattern` of `module` before and after its conversion by
  // the orders list `orders` called `ordersName` (see vandrel.h):
  // { status, patterns, channels, source_channel, source, converted,
  //   clamped, changed_cells, clamped_notes }, where source and converted
  // are the pattern's cells, row by row, each { period, note, sample,
  // effect, parameter, changed, clamped }. Status is the command's exit
  // status; convert() gives the reason of a refusal.
  comparePattern(module, orders, ordersName, pattern) {
    const w = this.wasm;
    return this.withCopies([module, orders, bytesOfText(ordersName)], ([m, o, n]) =>
      this.takeJson(w.vandrel_compare_pattern(m.at, m.size, o.at, o.size, n.at, n.size, pattern)));
  }

  // Each instrument's sample data, as signed 8-bit values lent from
  // `module` (Int8Array views of its buffer), record 1 first; null for a
  // module the library refuses.
  samples(module) {
    const w = this.wasm;
    const found = this.withCopies([module], ([m]) => this.takeJson(w.vandrel_sample_data(m.at, m.size)));
    if (found.status !== 0) return null;
    return found.samples.map(([offset, size]) =>
      new Int8Array(module.buffer, module.byteOffset + offset, size));
  }

  // The orders list's settings as the conversion reads them: for each
  // setting { state: 'absent' | 'number' | 'text', value }.
  // Returns { srconv: { active, min_per, max_per, base_freq, rates[31], method },
  //           chconv: { active, map[32] } }.
  readOrders(orders) {
    const w = this.wasm;
    return this.withCopies([orders], ([o]) => this.takeJson(w.vandrel_read_orders(o.at, o.size)));
  }

  // The list the library writes for `settings`, shaped as readOrders's
  // object, with whole 32-bit values; a setting left out is absent.
  writeOrders(settings) {
    const pairs = [];
    for (const [section, keys] of Object.entries(this.ordersSchema)) {
      for (const [name, key] of Object.entries(keys)) {
        const given = [settings[section]?.[name] ?? []].flat();
        for (let i = 0; i < (key.keys ?? 1); ++i) {
          pairs.push(kStates.indexOf(given[i]?.state), given[i]?.value);
        }
      }
    }
    const words = new Uint8Array(Int32Array.from(pairs).buffer);
    const w = this.wasm;
    return this.withCopies([words], ([p]) => this.takeJson(w.vandrel_write_orders(p.at, pairs.length / 2)));
  }

  // The JSON value of a WebText, which is freed.
  takeJson(text) {
    const w = this.wasm;
    try {
      return JSON.parse(kUtf8Decoder.decode(this.bytesAt(w.vandrel_text_view(text))));
    } finally {
      w.vandrel_text_free(text);
    }
  }
}
