// How the page's module player reads a module's cells: libopenmpt, as the
// bundled player builds it, run in node, asked for each cell as its pattern
// view formats it. The web suites hold the library's decoding against it.
import path from 'node:path';

import { kRepo } from './native.mjs';

const kLibrary = path.join(kRepo, 'web', 'node_modules', 'chiptune3', 'libopenmpt.worklet.js');

// Columns of libopenmpt's pattern API.
const kNote = 0;
const kInstrument = 1;
const kEffect = 3;
const kParameter = 5;

const { default: createLibrary } = await import(kLibrary);
const library = await createLibrary({ printErr: () => {} });

// The player's reading of `bytes`: null when it refuses the module, else
// { patterns, channels, cell(pattern, row, channel) } where a cell is
// { note, instrument, effect } as libopenmpt prints them ("C-5", "01",
// "C20"; dots for an empty field). `close()` lets go of the module.
export function playerReading(bytes) {
  const at = library._malloc(Math.max(bytes.length, 1));
  library.HEAPU8.set(bytes, at);
  const module = library._openmpt_module_create_from_memory2(at, bytes.length, 0, 0, 0, 0, 0, 0, 0);
  library._free(at);
  if (!module) return null;
  const text = (pattern, row, channel, column) => {
    const string =
      library._openmpt_module_format_pattern_row_channel_command(module, pattern, row, channel, column);
    try {
      return library.UTF8ToString(string);
    } finally {
      library._openmpt_free_string(string);
    }
  };
  return {
    patterns: library._openmpt_module_get_num_patterns(module),
    channels: library._openmpt_module_get_num_channels(module),
    cell: (pattern, row, channel) => ({
      note: text(pattern, row, channel, kNote),
      instrument: text(pattern, row, channel, kInstrument),
      effect: text(pattern, row, channel, kEffect) + text(pattern, row, channel, kParameter),
    }),
    close: () => library._openmpt_module_destroy(module),
  };
}
