// The orders list behind the page's form: the settings the form edits, the
// list text written from them, and the settings read back from a list. The
// keys, their limits and their defaults are the library's: `schema` is
// Vandrel.ordersSchema.

// The values a list takes when it names no limits: the library's, which
// are those of the examples.
export function defaultOrders(schema) {
  const { base_freq, min_per, max_per, method, rates } = schema.srconv;
  return {
    // method: 'periods' scales periods exactly, 'notes' moves notes by
    // table notes and sets each sample's finetune.
    retune: {
      active: false, base_freq: base_freq.fallback, min_per: min_per.fallback, max_per: max_per.fallback,
      method: method.words[0], rates: new Array(rates.keys).fill(null),
    },
    // map[c] is the 1-based source channel of output channel c + 1.
    remap: { active: false, map: [] },
  };
}

// The identity map over `channels` channels.
export function identityMap(channels) {
  return Array.from({ length: channels }, (_, c) => c + 1);
}

// The rates offered beside each sample's rate: an octave up is a sample
// recorded at twice the base frequency, an octave down at half of it.
export function commonRates(baseFreq) {
  return [
    { label: 'an octave up', rate: 2 * baseFreq },
    { label: 'an octave down', rate: Math.round(baseFreq / 2) },
    { label: '16,726 Hz', rate: 16726 },
    { label: '22,050 Hz', rate: 22050 },
    { label: '11,025 Hz', rate: 11025 },
    { label: '44,100 Hz', rate: 44100 },
  ];
}

// The list text for `orders`, as the library behind `vandrel` writes it.
// A section that is off holds only its `active` key; a blank rate, a
// channel that keeps its own cells and the default method get no key. The
// library holds whole 32-bit numbers: a typed fraction is cut off, and a
// number beyond that range becomes its nearest end.
export function ordersListText(vandrel, orders) {
  const { retune: r, remap: m } = orders;
  const key = (wanted, value) => (wanted
    ? { state: 'number', value: Math.min(2 ** 31 - 1, Math.max(-(2 ** 31), Math.trunc(value))) }
    : { state: 'absent', value: 0 });
  const { srconv, chconv } = vandrel.ordersSchema;
  const method = srconv.method.words.indexOf(r.method);
  const settings = {
    srconv: {
      active: key(true, Number(r.active)), min_per: key(r.active, r.min_per),
      max_per: key(r.active, r.max_per), base_freq: key(r.active, r.base_freq),
      method: key(r.active && method > 0, method),
      rates: r.rates.map((rate) => key(r.active && rate !== null, rate)),
    },
    chconv: {
      active: key(true, Number(m.active)),
      map: Array.from({ length: chconv.map.keys },
                      (_, c) => key(m.active && c < m.map.length && m.map[c] !== c + 1, m.map[c])),
    },
  };
  return `; Written by the Vandrel page.\n${vandrel.writeOrders(settings)}`;
}

// The form's settings for a list whose keys the library read as `fields`
// (see Vandrel.readOrders), on a module of `channels` channels. What the
// form cannot show (a rate that is no number, a source channel out of
// range) shows as blank or as the channel's own; the list text itself
// stays what is converted.
export function ordersFromFields(schema, fields, channels) {
  const orders = defaultOrders(schema);
  const number = (field, otherwise) => (field.state === 'number' ? field.value : otherwise);
  const { srconv, chconv } = fields;
  orders.retune.active = number(srconv.active, 0) !== 0;
  orders.retune.min_per = number(srconv.min_per, orders.retune.min_per);
  orders.retune.max_per = number(srconv.max_per, orders.retune.max_per);
  orders.retune.base_freq = number(srconv.base_freq, orders.retune.base_freq);
  orders.retune.rates = srconv.rates.map((field) => number(field, null));
  orders.retune.method = schema.srconv.method.words[number(srconv.method, 0)];
  orders.remap.active = number(chconv.active, 0) !== 0;
  orders.remap.map = identityMap(channels).map((own, c) => {
    const source = number(chconv.map[c], own);
    return source >= 1 && source <= channels ? source : own;
  });
  return orders;
}

// The name of a file made from the module `name`, `made` saying how:
// "song.mod" converted gives "song-converted.mod".
function madeName(name, made) {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? `${name.slice(0, dot)}-${made}${name.slice(dot)}` : `${name}-${made}.mod`;
}

// The name of the converted file: "song.mod" gives "song-converted.mod".
export const convertedName = (name) => madeName(name, 'converted');

// The name of the repaired file: "song.mod" gives "song-repaired.mod".
export const repairedName = (name) => madeName(name, 'repaired');
