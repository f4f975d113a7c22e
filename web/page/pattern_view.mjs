// The pattern view: one stored pattern of a converted module before and
// after, rows and channels as trackers show them, with the cells the
// conversion changed and the notes it clamped marked and listed. The cells
// come from the library (Vandrel.comparePattern); this file only lays them
// out. One pattern is drawn at a time, so a module of 256 patterns of 32
// channels costs no more than one of two.
import { el, spoken } from './dom.mjs';

const kRows = 64;
// Patterns compared lately, kept so that going back and forth costs
// nothing.
const kKeptPatterns = 16;

// "1 cell", "2 cells".
const count = (n, word) => `${n} ${word}${n === 1 ? '' : 's'}`;
const hex = (value, digits) => value.toString(16).toUpperCase().padStart(digits, '0');
const twoDigits = (value) => String(value).padStart(2, '0');

// ---- A cell as text

// The note field: the note name, "???" for a period off the table (as
// trackers show it), or the period itself when periods are asked for.
function noteField(cell, periods) {
  if (periods) return cell.period === 0 ? '----' : String(cell.period).padStart(4, ' ');
  if (cell.period === 0) return '---';
  return cell.note || '???';
}

function sampleField(cell) {
  return cell.sample === 0 ? '--' : twoDigits(cell.sample);
}

function effectField(cell) {
  return cell.effect === 0 && cell.parameter === 0 ? '...' : hex(cell.effect, 1) + hex(cell.parameter, 2);
}

// What a cell holds, in words, for its tooltip.
function cellWords(cell) {
  const note = cell.note ? ` (${cell.note})` : ', off the table';
  const parts = [cell.period === 0 ? 'no note' : `period ${cell.period}${note}`];
  if (cell.sample !== 0) parts.push(`sample ${cell.sample}`);
  if (cell.effect !== 0 || cell.parameter !== 0) parts.push(`effect ${effectField(cell)}`);
  return parts.join(', ');
}

// Why a cell is marked, in words, or '' when it is not. `clampedNote` is
// the clamped note the cell holds, if any.
function markWords(cell, clampedNote) {
  const words = [];
  if (cell.changed) words.push('changed');
  if (clampedNote) {
    words.push(`clamped: retuning gave ${clampedNote.retuned}, written as ${clampedNote.written}`);
  }
  return words.join(', ');
}

// ---- The view

export class PatternView {
  // `vandrel` compares the patterns; `elements` are the view's controls and
  // containers from the page (see index.html).
  constructor(vandrel, elements) {
    this.vandrel = vandrel;
    this.e = elements;
    this.subject = null;  // { name, source, orders, ordersName, info }
    this.kept = new Map();  // pattern number -> comparison
    this.pattern = 0;
    this.order = 0;       // the order position shown, or null for a pattern chosen by number
    this.cursor = { row: 0, channel: 0 };
    this.playing = null;  // { pattern, row } the player reported last
    this.comparison = null;
    this.wire();
  }

  // Shows `subject`, a module converted by an orders list, from its first
  // order position.
  setSubject(subject) {
    this.subject = subject;
    this.kept.clear();
    this.cursor = { row: 0, channel: 0 };
    this.playing = null;
    this.e.grids.dataset.playingRow = '';
    const { orders, patterns } = subject.info;
    this.e.order.replaceChildren(...orders.map((pattern, position) =>
      el('option', { value: String(position) }, `${position}: pattern ${pattern}`)));
    this.e.pattern.max = String(patterns - 1);
    if (orders.length) this.showOrder(0);
    else this.showPattern(0, null);
  }

  // Moves to order position `position` of the song.
  showOrder(position) {
    this.showPattern(this.subject.info.orders[position], position);
  }

  // Shows stored pattern `pattern`; `order` is the position it was chosen
  // by, or null when chosen by number.
  showPattern(pattern, order) {
    const { info } = this.subject;
    this.pattern = Math.min(Math.max(pattern, 0), info.patterns - 1);
    this.order = order;
    this.comparison = this.compare(this.pattern);
    this.e.pattern.value = String(this.pattern);
    this.e.order.value = order === null ? '' : String(order);
    this.render();
  }

  // Follows the player: `position` is { order, pattern, row } as it plays.
  // When playback stops, the row that played last stays marked.
  follow(position) {
    if (!this.subject || !this.e.follow.checked) return;
    const { order, pattern, row } = position;
    if (this.playing?.pattern === pattern && this.playing.row === row && this.order === order) return;
    this.playing = { pattern, row };
    this.e.grids.dataset.playingRow = String(row);
    if (pattern !== this.pattern || order !== this.order) this.showPattern(pattern, order);
    else this.markPlayingRow();
  }

  compare(pattern) {
    if (this.kept.has(pattern)) return this.kept.get(pattern);
    const { source, orders, ordersName } = this.subject;
    const comparison = this.vandrel.comparePattern(source, orders, ordersName, pattern);
    if (this.kept.size >= kKeptPatterns) this.kept.delete(this.kept.keys().next().value);
    this.kept.set(pattern, comparison);
    return comparison;
  }

  // ---- Drawing

  render() {
    const shown = this.shownSides();
    const sides = shown === 'both' ? ['source', 'converted'] : [shown];
    // Each grid scrolls in a box of its own, so that two wide grids can
    // stand one above the other.
    this.e.grids.replaceChildren(...sides.map((side) => el('div', { class: 'grid-box' }, this.grid(side))));
    this.e.summary.textContent = this.summaryText();
    this.renderClamped();
    this.markPlayingRow();
    this.e.grids.dataset.pattern = String(this.pattern);
    this.e.grids.dataset.order = this.order === null ? '' : String(this.order);
  }

  shownSides() {
    return this.e.sides.find((radio) => radio.checked)?.value ?? 'both';
  }

  summaryText() {
    const c = this.comparison;
    const position = this.order === null ? `Pattern ${this.pattern}`
                                         : `Order ${this.order}, pattern ${this.pattern}`;
    // "12 cells in 3 patterns": the counts of every pattern together.
    const inModule = (counts, word) => `${count(counts.reduce((sum, n) => sum + n, 0), word)} ` +
                                       `in ${count(counts.filter((n) => n > 0).length, 'pattern')}`;
    return `${position} of ${this.subject.name}: ${count(c.changed_cells[this.pattern], 'cell')} changed, ` +
           `${count(c.clamped_notes[this.pattern], 'note')} clamped. In the module: ` +
           `${inModule(c.changed_cells, 'cell')} changed, ${inModule(c.clamped_notes, 'note')} clamped.`;
  }

  channelHeader(side, channel) {
    const from = this.comparison.source_channel[channel];
    if (side === 'source' || from === channel + 1) {
      return el('th', { scope: 'col' }, el('span', { 'aria-hidden': 'true' }, `Ch ${channel + 1}`),
                spoken(`Channel ${channel + 1}`));
    }
    return el('th', { scope: 'col', class: 'remapped' },
              el('span', { 'aria-hidden': 'true' }, `Ch ${channel + 1} ← ${from}`),
              spoken(`Channel ${channel + 1}, from source channel ${from}`));
  }

  grid(side) {
    const c = this.comparison;
    const cells = c[side];
    const periods = this.e.periods.checked;
    // The clamped notes by where the source holds them; a converted cell
    // holds the note of its source channel.
    const clampedAt = new Map(c.clamped.map((note) => [`${note.row}:${note.channel}`, note]));
    const sourceOf = (channel) => (side === 'source' ? channel + 1 : c.source_channel[channel]);
    const head = el('tr', {}, el('th', { scope: 'col' }, 'Row'),
                    ...Array.from({ length: c.channels }, (_, channel) => this.channelHeader(side, channel)));
    const body = document.createElement('tbody');
    for (let row = 0; row < kRows; ++row) {
      const tr = document.createElement('tr');
      tr.append(el('th', { scope: 'row' }, twoDigits(row)));
      for (let channel = 0; channel < c.channels; ++channel) {
        const cell = cells[row * c.channels + channel];
        const clampedNote = cell.clamped ? clampedAt.get(`${row}:${sourceOf(channel)}`) : undefined;
        tr.append(this.cellElement(cell, row, channel, periods, clampedNote));
      }
      body.append(tr);
    }
    const caption = `Pattern ${this.pattern}, ${side === 'source' ? 'original' : 'converted'}`;
    return el('table', { role: 'grid', class: 'pattern', 'data-side': side },
              el('caption', {}, caption), el('thead', {}, head), body);
  }

  cellElement(cell, row, channel, periods, clampedNote) {
    const td = document.createElement('td');
    td.textContent = `${noteField(cell, periods)} ${sampleField(cell)} ${effectField(cell)}`;
    td.dataset.row = String(row);
    td.dataset.channel = String(channel);
    const why = markWords(cell, clampedNote);
    td.title = why ? `${cellWords(cell)}; ${why}` : cellWords(cell);
    if (cell.changed) td.classList.add('changed');
    if (cell.clamped) td.classList.add('clamped');
    if (why) {
      td.append(el('span', { class: 'mark', 'aria-hidden': 'true' }, cell.clamped ? '!' : '*'),
                spoken(`, ${why}`));
    }
    const here = row === this.cursor.row && channel === this.cursor.channel;
    td.tabIndex = here ? 0 : -1;
    return td;
  }

  renderClamped() {
    const c = this.comparison;
    const items = c.clamped.map((note) => el('li', {}, this.cellButton(note.row, note.channel - 1,
      `Row ${note.row}, channel ${note.channel}`),
      ` sample ${note.sample}: period ${note.period} gave ${note.retuned}, clamped to ${note.written}`));
    const elsewhere = c.clamped_notes
      .map((count, pattern) => ({ count, pattern }))
      .filter(({ count, pattern }) => count > 0 && pattern !== this.pattern);
    const parts = [el('h4', {}, `Clamped notes in pattern ${this.pattern}`)];
    parts.push(items.length
      ? el('ul', { 'aria-label': `Clamped notes in pattern ${this.pattern}` }, ...items)
      : el('p', {}, 'None.'));
    if (elsewhere.length) {
      parts.push(el('p', {}, 'Other patterns with clamped notes: ',
        ...elsewhere.flatMap(({ count, pattern }, i) => [i ? ', ' : '',
          this.patternButton(pattern, `pattern ${pattern} (${count})`)])));
    }
    this.e.clamped.replaceChildren(...parts);
  }

  cellButton(row, channel, text) {
    const button = el('button', { type: 'button', class: 'link' }, text);
    button.addEventListener('click', () => this.moveCursor(row, channel));
    return button;
  }

  patternButton(pattern, text) {
    const button = el('button', { type: 'button', class: 'link' }, text);
    button.addEventListener('click', () => this.showPattern(pattern, null));
    return button;
  }

  // Marks the row that plays, when it is in the pattern shown, and keeps
  // it in sight.
  markPlayingRow() {
    for (const tr of this.e.grids.querySelectorAll('tr.playing')) tr.classList.remove('playing');
    if (this.playing?.pattern !== this.pattern) return;
    for (const table of this.e.grids.querySelectorAll('table')) {
      table.tBodies[0].rows[this.playing.row].classList.add('playing');
    }
    this.scrollToRow(this.playing.row);
  }

  // Scrolls each grid's box, and nothing around them, to show `row` in the
  // middle of what the column headers leave visible, when it is out of sight.
  scrollToRow(row) {
    for (const box of this.e.grids.children) {
      const tr = box.querySelector('tbody').rows[row];
      const head = box.querySelector('thead').getBoundingClientRect().height;
      const area = box.getBoundingClientRect();
      const place = tr.getBoundingClientRect();
      const top = place.top - area.top;
      if (top < head || top + place.height > box.clientHeight) {
        box.scrollTop += top - head - (box.clientHeight - head - place.height) / 2;
      }
    }
  }

  // ---- Moving about

  // Moves the cursor to `row` and `channel` in every grid, keeping the
  // focus in the grid that had it.
  moveCursor(row, channel, side = null) {
    const c = this.comparison;
    const within = (value, last) => Math.min(Math.max(value, 0), last);
    this.cursor = { row: within(row, kRows - 1), channel: within(channel, c.channels - 1) };
    for (const td of this.e.grids.querySelectorAll('td[tabindex="0"]')) td.tabIndex = -1;
    let focused = null;
    for (const table of this.e.grids.querySelectorAll('table')) {
      const td = table.tBodies[0].rows[this.cursor.row].cells[this.cursor.channel + 1];
      td.tabIndex = 0;
      if (focused === null || table.dataset.side === side) focused = td;
    }
    focused?.focus();
  }

  // The next or previous order position (`step` +1 or -1), or pattern when
  // the pattern was chosen by number.
  step(step) {
    const { orders, patterns } = this.subject.info;
    if (this.order !== null) {
      const order = this.order + step;
      if (order >= 0 && order < orders.length) this.showOrder(order);
    } else if (this.pattern + step >= 0 && this.pattern + step < patterns) {
      this.showPattern(this.pattern + step, null);
    }
  }

  // The next or previous pattern with changed cells, by number.
  stepToChange(step) {
    const counts = this.comparison.changed_cells;
    for (let p = this.pattern + step; p >= 0 && p < counts.length; p += step) {
      if (counts[p] > 0) {
        this.showPattern(p, null);
        return;
      }
    }
  }

  keyDown(event) {
    const td = event.target.closest('td');
    if (!td) return;
    const side = td.closest('table').dataset.side;
    const { row, channel } = this.cursor;
    const c = this.comparison;
    const moves = {
      ArrowUp: () => this.moveCursor(row - 1, channel, side),
      ArrowDown: () => this.moveCursor(row + 1, channel, side),
      ArrowLeft: () => this.moveCursor(row, channel - 1, side),
      ArrowRight: () => this.moveCursor(row, channel + 1, side),
      Home: () => (event.ctrlKey ? this.moveCursor(0, channel, side) : this.moveCursor(row, 0, side)),
      End: () => (event.ctrlKey ? this.moveCursor(kRows - 1, channel, side)
                                : this.moveCursor(row, c.channels - 1, side)),
      PageUp: () => { this.step(-1); this.moveCursor(row, channel, side); },
      PageDown: () => { this.step(1); this.moveCursor(row, channel, side); },
    };
    const move = moves[event.key];
    if (!move) return;
    event.preventDefault();
    move();
  }

  wire() {
    const e = this.e;
    e.order.addEventListener('change', () => this.showOrder(Number(e.order.value)));
    e.pattern.addEventListener('change', () => {
      if (e.pattern.value !== '') this.showPattern(Number(e.pattern.value), null);
    });
    e.previous.addEventListener('click', () => this.step(-1));
    e.next.addEventListener('click', () => this.step(1));
    e.previousChange.addEventListener('click', () => this.stepToChange(-1));
    e.nextChange.addEventListener('click', () => this.stepToChange(1));
    for (const control of [...e.sides, e.periods]) {
      control.addEventListener('change', () => { if (this.subject) this.render(); });
    }
    // The grids scroll together, to keep the same rows and channels in sight.
    e.grids.addEventListener('scroll', ({ target }) => {
      for (const box of e.grids.children) {
        if (box !== target) Object.assign(box, { scrollTop: target.scrollTop, scrollLeft: target.scrollLeft });
      }
    }, true);
    e.grids.addEventListener('keydown', (event) => this.keyDown(event));
    e.grids.addEventListener('click', (event) => {
      const td = event.target.closest('td');
      if (!td) return;
      this.moveCursor(Number(td.dataset.row), Number(td.dataset.channel), td.closest('table').dataset.side);
    });
  }
}
