// The orders list behind the page's form: the settings the form edits, the
// list text written from them, and the settings read back from a list.

export const kSampleNumbers = 31;

// The values a list takes when it names no limits: those of the examples.
export function defaultOrders() {
  return {
    // method: 'periods' scales periods exactly, 'notes' moves notes by
    // table notes and sets each sample's finetune.
    retune: { active: false, base_freq: 8363, min_per: 54, max_per: 1814, method: 'periods',
              rates: new Array(kSampleNumbers).fill(null) },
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

// The list text for `orders`. A section that is off holds only its
// `active` key; a rate left blank, a channel that keeps its own cells and
// the default method get no key.
export function ordersListText(orders) {
  const lines = ['; Written by the Vandrel page.', '[SRCONV]'];
  const { retune, remap } = orders;
  if (retune.active) {
    lines.push('active=1', `min_per=${retune.min_per}`, `max_per=${retune.max_per}`,
               `base_freq=${retune.base_freq}`);
    if (retune.method === 'notes') lines.push('method=notes');
    retune.rates.forEach((rate, i) => {
      if (rate !== null) lines.push(`${i + 1}=${rate}`);
    });
  } else {
    lines.push('active=0');
  }
  lines.push('', '[CHCONV]');
  if (remap.active) {
    lines.push('active=1');
    remap.map.forEach((source, c) => {
      if (source !== c + 1) lines.push(`${c + 1}=${source}`);
    });
  } else {
    lines.push('active=0');
  }
  return lines.join('\n') + '\n';
}

// The form's settings for a list whose keys the library read as `fields`
// (see Vandrel.readOrders), on a module of `channels` channels. What the
// form cannot show (a rate that is no number, a source channel out of
// range) shows as blank or as the channel's own; the list text itself
// stays what is converted.
export function ordersFromFields(fields, channels) {
  const orders = defaultOrders();
  const number = (field, otherwise) => (field.state === 'number' ? field.value : otherwise);
  const { srconv, chconv } = fields;
  orders.retune.active = number(srconv.active, 0) !== 0;
  orders.retune.min_per = number(srconv.min_per, orders.retune.min_per);
  orders.retune.max_per = number(srconv.max_per, orders.retune.max_per);
  orders.retune.base_freq = number(srconv.base_freq, orders.retune.base_freq);
  orders.retune.rates = srconv.rates.map((field) => number(field, null));
  orders.retune.method = number(srconv.method, 0) === 1 ? 'notes' : 'periods';
  orders.remap.active = number(chconv.active, 0) !== 0;
  orders.remap.map = identityMap(channels).map((own, c) => {
    const source = number(chconv.map[c], own);
    return source >= 1 && source <= channels ? source : own;
  });
  return orders;
}

// The name of the converted file: "song.mod" gives "song-converted.mod".
export function convertedName(name) {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? `${name.slice(0, dot)}-converted${name.slice(dot)}` : `${name}-converted.mod`;
}
