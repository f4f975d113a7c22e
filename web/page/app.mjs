// The page: modules picked or dropped, their inspection, health and
// repair, each module's orders list in the form with each sample's strip
// and as text, the conversion with its console and report, the downloads,
// playback and the pattern view.
import { el } from './dom.mjs';
import { repairOptions, vandrelOptions } from './embedded.mjs';
import { bytesOfText, loadVandrel } from './vandrel.mjs';
import {
  commonRates, convertedName, defaultOrders, ordersFromFields, ordersListText, repairedName,
} from './orders_form.mjs';
import { PatternView } from './pattern_view.mjs';
import { ModulePlayer } from './player.mjs';
import { drawWaveform } from './waveform.mjs';

const $ = (id) => document.getElementById(id);

const state = {
  vandrel: null,
  // The repair's WebAssembly (a promise of it), loaded the first time a
  // module is repaired
  repairWasm: null,
  // { name, bytes, info, list, repair }: the modules that will be
  // converted, each by its own orders list; `repair` shows what its last
  // repair did and offers its files
  modules: [],
  edited: null,      // the module whose list the form shows
  // The list the form shows: { orders (the form's settings), bytes (the
  // list converted), file (the name of the file it came from, or null for
  // the page's own) }
  list: null,
  // { module, name, source, output, info, orders, ordersName } of the
  // modules converted, with the list they were converted by
  converted: [],
  view: null,        // the PatternView
  // What plays: { index, which ('source' or 'output'), at: { order, row } as
  // last reported }, or null
  playing: null,
  urls: { orders: null, downloads: [] },
};

// ---- Small helpers

// Text as a terminal would show it, with bytes that print nothing (NUL,
// controls, above 0x7E) written as \xNN; line feeds kept.
function printable(bytes) {
  let text = '';
  for (const byte of bytes) {
    text += byte === 0x0A || (byte >= 0x20 && byte <= 0x7E)
      ? String.fromCharCode(byte)
      : `\\x${byte.toString(16).toUpperCase().padStart(2, '0')}`;
  }
  return text;
}

// A string from JSON whose characters stand for bytes one to one.
function printableString(text) {
  return printable(Array.from(text, (c) => c.charCodeAt(0) & 0xFF));
}

const decimal = (n) => n.toLocaleString('en');

// The name a module's list goes by: its file's, or the module's own.
function listName(module) {
  return module.list.file ?? `${module.name}.ini`;
}

function alert(container, text) {
  container.append(el('p', { role: 'alert', class: 'alert' }, text));
}

// ---- Modules and their inspection

async function addModules(files) {
  $('load-alerts').replaceChildren();
  for (const file of files) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const info = state.vandrel.describe(bytes, file.name);
    if (info.error) {
      alert($('load-alerts'), `${file.name} cannot be converted: ${info.error.reason}`);
      continue;
    }
    // It starts from a copy of the list the form shows.
    const { bytes: list, file: listFile } = state.list;
    state.modules.push({ name: file.name, bytes, info,
                         list: { orders: readList(list, info.channels), bytes: list, file: listFile },
                         repair: el('div', {}) });
  }
  renderModules();
  $('convert').disabled = state.modules.length === 0;
  $('orders-module').replaceChildren(...state.modules.map(({ name }, i) =>
    el('option', { value: String(i) }, name)));
  edit(state.edited ?? state.modules[0]);
}

function summaryText(info) {
  const parts = [
    `${decimal(info.size)} bytes`,
    info.tag === null ? 'no tag (15 instruments)' : `tag "${printableString(info.tag)}"`,
    `${info.channels} channels`, `${info.instruments} instruments`, `${info.patterns} patterns`,
    `song length ${info.song_length} (orders ${info.orders.join(' ')})`,
  ];
  if (info.unplayed_patterns.length) parts.push(`never played: ${info.unplayed_patterns.join(' ')}`);
  if (info.unknown_samples.length) {
    parts.push(`notes name samples without an instrument: ${info.unknown_samples.map((s) => s.number).join(' ')}`);
  }
  if (info.trailing_bytes) parts.push(`${decimal(info.trailing_bytes)} bytes after the sample data`);
  if (info.missing_bytes) parts.push(`${decimal(info.missing_bytes)} bytes of sample data missing`);
  return parts.join(', ');
}

function periodRange(sample) {
  return sample.notes ? `${sample.lowest_period}..${sample.highest_period}` : '';
}

// A record with no name, no sample data and no notes is left out.
function isEmptyRecord(sample) {
  return sample.name === '' && sample.length === 0 && sample.notes === 0;
}

function instrumentTable(info) {
  const head = ['Number', 'Name', 'Length', 'Finetune', 'Volume', 'Loop start', 'Loop length',
                'Notes', 'Periods', 'Channels'];
  const used = info.samples.filter((s) => !isEmptyRecord(s));
  const rows = used.map((s) => el('tr', {},
    el('th', { scope: 'row' }, String(s.number)), el('td', {}, printableString(s.name)),
    el('td', {}, decimal(s.length)), el('td', {}, String(s.finetune)), el('td', {}, String(s.volume)),
    el('td', {}, decimal(s.loop_start)), el('td', {}, decimal(s.loop_length)),
    el('td', {}, String(s.notes)), el('td', {}, periodRange(s)), el('td', {}, s.channels.join(' '))));
  const empty = info.samples.length - used.length;
  return el('table', { class: 'instruments' },
    el('caption', {}, `Instruments of ${info.path}` +
                      (empty ? ` (${empty} empty records left out)` : '')),
    el('thead', {}, el('tr', {}, ...head.map((h) => el('th', { scope: 'col' }, h)))),
    el('tbody', {}, ...rows));
}

// The module's health problems (as --info reports them), by kind, each
// that has a place a link to it: the pattern in the pattern view, or the
// sample's strip. After the heading, "Repair" repairs the module, each kind
// that a repair makes when asked (--also) choosing whether to ask for it.
function healthList(module) {
  const { health } = module.info;
  const kinds = new Map();
  for (const problem of health) kinds.set(problem.kind, [...kinds.get(problem.kind) ?? [], problem]);
  const button = el('button', { type: 'button' }, 'Repair');
  const section = el('section', { class: 'health' }, el('h4', {}, `Health of ${module.name}`),
    el('p', {}, button), module.repair,
    health.length
      ? el('ul', {}, ...[...kinds].map(([kind, problems]) =>
        el('li', {}, el('details', {}, el('summary', {}, `${kind} (${problems.length})`),
          el('ul', {}, ...problems.map((problem) => el('li', {}, placeLink(module, problem)))),
          state.vandrel.alsoKinds.includes(kind) ? alsoChoice(kind) : ''))))
      : el('p', {}, 'No problems found.'));
  button.addEventListener('click', () => repairModule(module,
    [...section.querySelectorAll('input:checked')].map((input) => input.value)));
  return section;
}

// The choice, among the problems of `kind`, to ask for their repair too.
function alsoChoice(kind) {
  return el('label', {}, el('input', { type: 'checkbox', value: kind, 'aria-label': `Also repair ${kind}` }),
            ' Also repair these where the default repair leaves them');
}

// The name the receipt of a repair of `name` goes by.
const receiptName = (name) => `${name}.receipt.json`;

// The repair, loaded when first asked for; asked again after it failed to load.
function repairer() {
  state.repairWasm ??= import('./repair/repair.mjs')
    .then(({ loadRepair }) => loadRepair(repairOptions))
    .catch((error) => {
      state.repairWasm = null;
      throw error;
    });
  return state.repairWasm;
}

// Repairs `module` as `vandrel --repair --also KINDS` would: the command
// and what it says, and, where the repair changed the module, the repaired
// module and the receipt to download, as the command writes them.
async function repairModule(module, also) {
  const { name } = module;
  const repair = await repairer().catch(() => null);
  for (const link of module.repair.querySelectorAll('a')) URL.revokeObjectURL(link.href);
  module.repair.replaceChildren();
  if (!repair) {
    alert(module.repair, `${name} was not repaired: the repair could not be loaded`);
    return;
  }
  const run = repair.repair(module.bytes, also);
  if (run.status !== 0) {
    alert(module.repair, `${name} was not repaired: ${run.reason}`);
    return;
  }
  const asked = also.length ? ` --also ${also.join(',')}` : '';
  const command = `$ vandrel --repair${asked} --receipt ${receiptName(name)} ${name} ${repairedName(name)}`;
  module.repair.append(el('pre', { role: 'log', 'aria-label': `Repair of ${name}` },
    [command, ...run.notes.map((note) => `vandrel: ${note}`)].join('\n')));
  if (JSON.parse(new TextDecoder().decode(run.receipt)).changes.length === 0) return;
  for (const [parts, file] of [[[run.output], repairedName(name)], [[run.receipt, '\n'], receiptName(name)]]) {
    const url = URL.createObjectURL(new Blob(parts, { type: 'application/octet-stream' }));
    module.repair.append(el('p', {}, el('a', { href: url, download: file }, `Download ${file}`)));
  }
}

// A problem's message, a link to its place when it has one.
function placeLink(module, { sample, pattern, message }) {
  if (sample === null && pattern === null) return message;
  const link = el('button', { type: 'button', class: 'link' }, message);
  link.addEventListener('click', () => (sample === null ? showPatternOf(module, pattern)
                                                        : showSampleOf(module, sample)));
  return link;
}

// Shows sample `n` of `module` in the form, its rate to type.
function showSampleOf(module, n) {
  edit(module);
  $(`rate-${n}`).focus();
}

// Shows stored pattern `pattern` of `module` in the pattern view, converting
// the modules when it is not yet converted; nothing when it is refused.
function showPatternOf(module, pattern) {
  const converted = () => state.converted.findIndex((c) => c.module === module);
  if (converted() < 0) convertAll();
  if (converted() < 0) return;
  $('play-choice').value = String(converted());
  showChosen();
  state.view.showPattern(pattern, null);
  state.view.moveCursor(0, 0);
}

function renderModules() {
  $('module-list').replaceChildren(...state.modules.map((module) => {
    const { info } = module;
    const details = el('details', { open: '' }, el('summary', {}, info.path),
                       el('p', {}, summaryText(info)));
    if (info.warnings.length) {
      details.append(el('ul', { class: 'warnings' }, ...info.warnings.map((w) => el('li', {}, w))));
    }
    details.append(healthList(module), instrumentTable(info));
    return details;
  }));
  $('orders-hint').hidden = $('orders-for').hidden = state.modules.length === 0;
}

// ---- The orders form

// An instrument record's name; notes may name a sample that has none.
function sampleName(sample) {
  if (!sample) return '';
  return 'name' in sample ? printableString(sample.name) : '(no instrument)';
}

function loopText(sample) {
  const { loop_start: start, loop_length: length } = sample;
  return length > 2 ? `${decimal(start)}..${decimal(start + length)}` : 'none';
}

// The waveform of a sample that has data, on a canvas that says what it shows.
function waveform(n, sample, data) {
  if (!data || data.length === 0) return '';
  const canvas = el('canvas', { width: '100', height: '28', role: 'img', class: 'waveform',
                                'aria-label': `Waveform of sample ${n}: ${decimal(data.length)} bytes` +
                                              (sample.loop_length > 2 ? `, loop ${loopText(sample)}` : '') });
  drawWaveform(canvas, data, { start: sample.loop_start, length: sample.loop_length });
  return canvas;
}

// One strip per sample of the module edited: what it holds and plays, and
// its rate. Notes may name samples past the instrument records; a rate
// applies to them too.
function renderSampleRows() {
  const module = state.edited;
  const info = module ? module.info : { samples: [], unknown_samples: [], health: [] };
  const samples = [...info.samples, ...info.unknown_samples];
  const data = module ? state.vandrel.samples(module.bytes) ?? [] : [];
  const rows = [];
  const { low, high, keys } = state.vandrel.ordersSchema.srconv.rates;
  for (let n = 1; n <= keys; ++n) {
    const sample = samples.find((s) => s.number === n);
    const record = sample && 'length' in sample;
    const rate = el('input', { type: 'number', min: String(low), max: String(high), step: '1',
                               id: `rate-${n}`, 'aria-label': `Rate of sample ${n}` });
    const common = el('select', { id: `common-rate-${n}`, 'aria-label': `Common rate for sample ${n}` });
    const row = el('tr', {}, el('th', { scope: 'row' }, String(n)),
      el('td', {}, sampleName(sample), record ? waveform(n, sample, data[n - 1]) : ''),
      el('td', {}, record ? decimal(sample.length) : ''),
      el('td', {}, record ? loopText(sample) : ''),
      el('td', {}, record ? String(sample.finetune) : ''),
      el('td', {}, sample ? String(sample.notes) : ''),
      el('td', {}, sample ? periodRange(sample) : ''),
      el('td', {}, rate), el('td', {}, common));
    // A sample with data, notes or a health problem is shown; the others on asking.
    row.dataset.used = String(Boolean(sample && (sample.notes > 0 || sample.length > 0)) ||
                              info.health.some((problem) => problem.sample === n));
    rows.push(row);
    rate.addEventListener('input', formChanged);
    common.addEventListener('change', () => {
      if (common.value !== '') rate.value = common.value;
      common.value = '';
      formChanged();
    });
  }
  $('sample-table').tBodies[0].replaceChildren(...rows);
  renderCommonRates();
  showSampleRows();
}

// Hides the strips of unused samples that have no rate, unless all are asked for.
function showSampleRows() {
  const all = $('show-all-samples').checked;
  let hidden = 0;
  for (const [i, row] of [...$('sample-table').tBodies[0].rows].entries()) {
    const keep = all || row.dataset.used === 'true' || $(`rate-${i + 1}`).value !== '';
    row.hidden = !keep;
    if (!keep) ++hidden;
  }
  $('samples-left-out').textContent =
    hidden ? `(${hidden} samples with no data, notes or rate left out)` : '';
}

// The common rates follow the base frequency (an octave is relative to it).
function renderCommonRates() {
  const { rates, base_freq: baseFreq } = state.list.orders.retune;
  for (let n = 1; n <= rates.length; ++n) {
    $(`common-rate-${n}`).replaceChildren(el('option', { value: '' }, 'choose…'),
      ...commonRates(baseFreq).map(({ label, rate }) =>
        el('option', { value: String(rate) }, `${label} (${decimal(rate)})`)));
  }
}

function renderChannelMap() {
  const channels = state.edited?.info.channels ?? 0;
  const selects = [];
  for (let c = 1; c <= channels; ++c) {
    const select = el('select', { id: `source-${c}` });
    for (let s = 1; s <= channels; ++s) select.append(el('option', { value: String(s) }, String(s)));
    select.addEventListener('change', formChanged);
    selects.push(el('span', { class: 'channel' },
                    el('label', { for: `source-${c}` }, `Source of channel ${c}`), select));
  }
  $('channel-map').replaceChildren(...selects);
}

// Puts the settings of the list shown into the form's controls.
function showOrders() {
  const { retune, remap } = state.list.orders;
  $('retune-active').checked = retune.active;
  $('base-freq').value = retune.base_freq;
  $('min-per').value = retune.min_per;
  $('max-per').value = retune.max_per;
  $('retune-method').value = retune.method;
  retune.rates.forEach((rate, i) => { $(`rate-${i + 1}`).value = rate === null ? '' : rate; });
  $('remap-active').checked = remap.active;
  remap.map.forEach((source, c) => { $(`source-${c + 1}`).value = String(source); });
  showSampleRows();
}

// Reads the form's controls into the list shown.
function readForm() {
  const number = (id, otherwise) => ($(id).value === '' ? otherwise : Number($(id).value));
  const { retune, remap } = state.list.orders;
  retune.active = $('retune-active').checked;
  retune.base_freq = number('base-freq', retune.base_freq);
  retune.min_per = number('min-per', retune.min_per);
  retune.max_per = number('max-per', retune.max_per);
  retune.method = $('retune-method').value;
  retune.rates = retune.rates.map((_, i) => number(`rate-${i + 1}`, null));
  remap.active = $('remap-active').checked;
  remap.map = remap.map.map((_, c) => Number($(`source-${c + 1}`).value));
}

// A change in the form writes the list text anew: the page's own list.
function formChanged() {
  readForm();
  state.list.file = null;
  const text = ordersListText(state.vandrel, state.list.orders);
  $('orders-text').value = text;
  setListBytes(bytesOfText(text));
  renderCommonRates();
}

// The form's settings for the list `bytes` on a module of `channels` channels.
function readList(bytes, channels) {
  return ordersFromFields(state.vandrel.ordersSchema, state.vandrel.readOrders(bytes), channels);
}

// A list from a file or from the text area: the form shows what the
// library reads in it, and the bytes are converted as they are.
function takeListBytes(bytes) {
  state.list.orders = readList(bytes, state.edited?.info.channels ?? 0);
  showOrders();
  renderCommonRates();
  setListBytes(bytes);
}

// Shows `module`'s list in the form, with its samples and channels.
function edit(module) {
  if (!module) return;
  state.edited = module;
  state.list = module.list;
  $('orders-module').value = String(state.modules.indexOf(module));
  renderSampleRows();
  renderChannelMap();
  showOrders();
  $('orders-text').value = new TextDecoder().decode(module.list.bytes);
  setListBytes(module.list.bytes);
}

function setListBytes(bytes) {
  state.list.bytes = bytes;
  if (state.urls.orders) URL.revokeObjectURL(state.urls.orders);
  state.urls.orders = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
  $('save-orders').href = state.urls.orders;
  $('save-orders').download = state.edited ? listName(state.edited) : state.list.file ?? 'orders.ini';
}

// ---- Converting

function consoleText(name, ordersName, run) {
  const decoder = new TextDecoder();
  let text = `$ vandrel ${name} ${convertedName(name)} ${ordersName}\n${printable(run.console)}`;
  for (const warning of run.warnings) text += `vandrel: warning: ${decoder.decode(warning)}\n`;
  if (run.reason.length) text += `vandrel: ${decoder.decode(run.reason)}\n`;
  return text;
}

function semitones(value) {
  return `${Math.abs(value).toFixed(2)} semitones ${value > 0 ? 'up' : 'down'}`;
}

function sharpOrFlat(cents) {
  if (Math.abs(cents) < 0.005) return 'in tune';
  return `${Math.abs(cents).toFixed(2)} cents ${cents < 0 ? 'flat' : 'sharp'}`;
}

// What each method makes of a retuned sample, as --check reports it.
function methodsText(r) {
  const p = r.by_periods;
  const n = r.by_notes;
  let text = `. By exact periods: ${decimal(p.off_table)} of ${decimal(p.notes)} notes between table notes`;
  if (p.worst_cents !== null) text += `, up to ${sharpOrFlat(p.worst_cents)} where loaded as table notes`;
  text += `. By table notes: ${Math.abs(n.semitones)} semitones ${n.semitones < 0 ? 'down' : 'up'}, ` +
          (n.sets_finetune ? `finetune ${n.finetune_before} to ${n.finetune_after}`
                           : `finetune ${n.finetune_before} kept (15 instruments)`) +
          `, ${sharpOrFlat(n.residual_cents)}`;
  return text;
}

// The --check report of one run: each retuned sample, the channel map, and
// how much changed.
function checkReport(name, check) {
  const items = [];
  const limits = check.rate_conversion;
  for (const r of check.retune ?? []) {
    let text = `Sample ${r.sample} at ${decimal(r.rate)} Hz (${semitones(r.semitones)}): ` +
               `${decimal(r.notes_retuned)} notes retuned, ${decimal(r.clamped_low)} clamped at ` +
               `${limits.min_per}, ${decimal(r.clamped_high)} at ${limits.max_per}`;
    if (r.first_clamp) {
      const f = r.first_clamp;
      text += ` (the first at pattern ${f.pattern}, row ${f.row}, channel ${f.channel}: ` +
              `period ${f.period} gave ${f.retuned})`;
    }
    if (r.lowest_period !== null) text += `; periods now ${r.lowest_period}..${r.highest_period}`;
    text += methodsText(r);
    items.push(el('li', {}, text));
  }
  if (check.remap) {
    const { map, dropped, duplicated } = check.remap;
    items.push(el('li', {}, `Channels: ${map.map((source, c) => `${c + 1} from ${source}`).join(', ')}; ` +
                            `dropped: ${dropped.join(' ') || 'none'}; duplicated: ${duplicated.join(' ') || 'none'}`));
  }
  items.push(el('li', {}, `${decimal(check.cells_changed)} cells and ${decimal(check.bytes_changed)} bytes changed`));
  return el('section', { class: 'report' }, el('h4', {}, `What changed in ${name}`), el('ul', {}, ...items));
}

function convertAll() {
  for (const url of state.urls.downloads) URL.revokeObjectURL(url);
  state.urls.downloads = [];
  state.converted = [];
  $('convert-alerts').replaceChildren();
  $('downloads').replaceChildren();
  $('reports').replaceChildren();
  let log = '';
  for (const module of state.modules) {
    const { name, bytes, info, list } = module;
    const ordersName = listName(module);
    const run = state.vandrel.convert(bytes, list.bytes, ordersName);
    log += consoleText(name, ordersName, run) + '\n';
    if (run.status !== 0) {
      alert($('convert-alerts'), `${name} was not converted: ${new TextDecoder().decode(run.reason)}`);
      continue;
    }
    const url = URL.createObjectURL(new Blob([run.output], { type: 'application/octet-stream' }));
    state.urls.downloads.push(url);
    $('downloads').append(el('p', {}, el('a', { href: url, download: convertedName(name) },
                                         `Download ${convertedName(name)}`)));
    if (run.check) $('reports').append(checkReport(name, run.check));
    state.converted.push({ module, name, source: bytes, output: run.output, info,
                           orders: list.bytes, ordersName });
  }
  $('console').textContent = log;
  $('play-choice').replaceChildren(...state.converted.map(({ name }, i) =>
    el('option', { value: String(i) }, name)));
  $('results').hidden = false;
  showChosen();
}

// The pattern view shows the module chosen to play.
function showChosen() {
  const chosen = state.converted[Number($('play-choice').value)];
  if (chosen) state.view.setSubject(chosen);
  $('results').querySelector('.pattern-view').hidden = !chosen;
}

// ---- Playback

function seconds(value) {
  return `${value.toFixed(2)} s`;
}

const player = new ModulePlayer((report) => {
  if (report.state === 'playing' && state.playing && report.row !== undefined) {
    state.playing.at = { order: report.order, row: report.row };
    if (state.playing.index === Number($('play-choice').value)) state.view.follow(report);
  }
  if (report.state !== 'playing') state.playing = null;
  const what = $('player-status').dataset.playing ?? '';
  const text = {
    playing: `Playing ${what}: length ${seconds(report.length)}, at ${report.position.toFixed(0)} s`,
    stopped: `Stopped ${what} (length ${seconds(report.length)})`,
    ended: `Played ${what} to its end (length ${seconds(report.length)})`,
    error: `The player could not read ${what}`,
  }[report.state];
  if ($('player-status').textContent !== text) $('player-status').textContent = text;
});

// Plays the chosen module, original or converted. Switching between the two
// while one plays goes on from the same order position and row, so that a
// conversion can be compared by ear at the same spot.
function playChosen(which) {
  const index = Number($('play-choice').value);
  const chosen = state.converted[index];
  if (!chosen) return;
  const switching = state.playing?.index === index && state.playing.which !== which;
  const from = switching ? state.playing.at : null;
  state.playing = { index, which, at: from };
  $('player-status').dataset.playing =
    which === 'output' ? `${convertedName(chosen.name)} (converted)` : `${chosen.name} (original)`;
  player.play(which === 'output' ? chosen.output : chosen.source, from);
}

// ---- Wiring

function wire() {
  $('modules-input').addEventListener('change', (e) => addModules(e.target.files));
  const zone = $('drop-zone');
  zone.addEventListener('dragover', (e) => { e.preventDefault(); zone.classList.add('over'); });
  zone.addEventListener('dragleave', () => zone.classList.remove('over'));
  zone.addEventListener('drop', (e) => {
    e.preventDefault();
    zone.classList.remove('over');
    addModules(e.dataTransfer.files);
  });
  for (const id of ['retune-active', 'base-freq', 'min-per', 'max-per', 'retune-method',
                    'remap-active']) {
    $(id).addEventListener('input', formChanged);
  }
  $('orders-text').addEventListener('input', () => takeListBytes(bytesOfText($('orders-text').value)));
  $('orders-file').addEventListener('change', async (e) => {
    const file = e.target.files[0];
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    state.list.file = file.name;
    $('orders-text').value = new TextDecoder().decode(bytes);
    takeListBytes(bytes);
  });
  $('orders-module').addEventListener('change', (e) => edit(state.modules[Number(e.target.value)]));
  $('show-all-samples').addEventListener('change', showSampleRows);
  $('convert').addEventListener('click', convertAll);
  $('play-choice').addEventListener('change', showChosen);
  $('play-original').addEventListener('click', () => playChosen('source'));
  $('play-converted').addEventListener('click', () => playChosen('output'));
  $('stop').addEventListener('click', () => player.stop());
}

function patternView() {
  return new PatternView(state.vandrel, {
    order: $('view-order'), pattern: $('view-pattern'),
    previous: $('previous-pattern'), next: $('next-pattern'),
    previousChange: $('previous-change'), nextChange: $('next-change'),
    sides: [...document.querySelectorAll('input[name="view-sides"]')],
    periods: $('show-periods'), follow: $('follow-player'),
    summary: $('view-summary'), grids: $('pattern-grids'), clamped: $('clamped-list'),
  });
}

async function start() {
  state.vandrel = await loadVandrel(vandrelOptions);
  // The limits and defaults of the form are the library's.
  const schema = state.vandrel.ordersSchema;
  for (const key of ['base_freq', 'min_per', 'max_per']) {
    const { low, high, fallback } = schema.srconv[key];
    Object.assign($(key.replace('_', '-')), { min: low, max: high, defaultValue: fallback });
  }
  state.list = { orders: defaultOrders(schema), file: null };
  state.view = patternView();
  renderSampleRows();
  showOrders();
  const text = ordersListText(state.vandrel, state.list.orders);
  $('orders-text').value = text;
  setListBytes(bytesOfText(text));
  wire();
  document.body.dataset.ready = 'true';
}

start();
