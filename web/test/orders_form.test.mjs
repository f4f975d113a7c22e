// The page's orders form: the list it writes is read back by the library as
// the same settings, and the native tool converts by it as the page does;
// a list typed or loaded reaches the form as the tool reads it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { kExamples, kSite, runNative } from './native.mjs';

const { bytesOfText, loadVandrel } = await import(path.join(kSite, 'vandrel.mjs'));
const form = await import(path.join(kSite, 'orders_form.mjs'));
const vandrel = await loadVandrel({ wasmBinary: fs.readFileSync(path.join(kSite, 'vandrel_web.wasm')) });

const demo = fs.readFileSync(path.join(kExamples, 'demo.mod'));
const kDemoChannels = 4;
const schema = vandrel.ordersSchema;

function orders(change) {
  const settings = form.defaultOrders(schema);
  settings.remap.map = form.identityMap(kDemoChannels);
  change(settings);
  return settings;
}

// Each list as the page writes it, line by line after its comment.
const kRetuneOff = ['[SRCONV]', 'active=0', ''];
const kRemapOff = ['[CHCONV]', 'active=0'];
const kLimits = ['active=1', 'min_per=54', 'max_per=1814', 'base_freq=8363'];
const written = [
  { name: 'nothing', orders: orders(() => {}), lines: [...kRetuneOff, ...kRemapOff] },
  { name: 'one rate', orders: orders((o) => { o.retune.active = true; o.retune.rates[1] = 4182; }),
    lines: ['[SRCONV]', ...kLimits, '2=4182', '', ...kRemapOff] },
  { name: 'every rate at other limits',
    orders: orders((o) => {
      Object.assign(o.retune, { active: true, base_freq: 9000, min_per: 20, max_per: 4095 });
      o.retune.rates = o.retune.rates.map((_, i) => 500 + i * 1500);
    }),
    lines: ['[SRCONV]', 'active=1', 'min_per=20', 'max_per=4095', 'base_freq=9000',
            ...Array.from({ length: 31 }, (_, i) => `${i + 1}=${500 + i * 1500}`), '', ...kRemapOff] },
  { name: 'retuning by notes',
    orders: orders((o) => { o.retune.active = true; o.retune.method = 'notes'; o.retune.rates[0] = 22050; }),
    lines: ['[SRCONV]', ...kLimits, 'method=notes', '1=22050', '', ...kRemapOff] },
  { name: 'rates kept while retuning is off',
    orders: orders((o) => { o.retune.rates[0] = 16726; }), lines: [...kRetuneOff, ...kRemapOff] },
  { name: 'channels reversed', orders: orders((o) => { o.remap.active = true; o.remap.map = [4, 3, 2, 1]; }),
    lines: [...kRetuneOff, '[CHCONV]', 'active=1', '1=4', '2=3', '3=2', '4=1'] },
  { name: 'a channel duplicated',
    orders: orders((o) => { o.remap.active = true; o.remap.map = [1, 1, 3, 1]; }),
    lines: [...kRetuneOff, '[CHCONV]', 'active=1', '2=1', '4=1'] },
];

describe('the list the form writes', () => {
  for (const { name, orders: settings, lines } of written) {
    test(`${name}: the text`, () => {
      assert.equal(form.ordersListText(vandrel, settings),
                   `; Written by the Vandrel page.\n${lines.join('\n')}\n`);
    });
    test(`${name}: reads back as the form's settings`, () => {
      const text = form.ordersListText(vandrel, settings);
      const read = form.ordersFromFields(schema, vandrel.readOrders(bytesOfText(text)), kDemoChannels);
      // A section that is off writes no other key, so its rates read blank
      // and its method as the default.
      const expected = structuredClone(settings);
      if (!expected.retune.active) {
        expected.retune.rates.fill(null);
        expected.retune.method = 'periods';
      }
      assert.deepEqual(read, expected);
    });
    test(`${name}: converts in the page as the tool converts`, () => {
      const text = bytesOfText(form.ordersListText(vandrel, settings));
      const native = runNative(demo, text, 'orders.ini');
      const web = vandrel.convert(demo, text, 'orders.ini');
      assert.equal(native.status, 0, native.reason.toString());
      // Clamped notes may warn, and so may a remap that drops or duplicates
      // channels, as such a list asks; the list's text itself must not.
      const aboutTheList = native.warnings.map(String).filter(
        (w) => w.startsWith('orders.ini:') && !/ of the source (is|are) dropped|; channel \d+ is used /.test(w));
      assert.deepEqual(aboutTheList, [], 'the page writes lists the tool reads without warnings');
      assert.ok(Buffer.from(web.output).equals(native.output));
    });
  }
});

test('numbers the library cannot hold are written whole and within 32 bits', () => {
  const settings = orders((o) => {
    Object.assign(o.retune, { active: true, min_per: 54.9 });
    o.retune.rates[1] = 1e12;
    o.retune.rates[2] = -1e12;
  });
  assert.equal(form.ordersListText(vandrel, settings),
               `; Written by the Vandrel page.\n${['[SRCONV]', 'active=1', 'min_per=54', 'max_per=1814',
                 'base_freq=8363', '2=2147483647', '3=-2147483648', '', ...kRemapOff].join('\n')}\n`);
});

test('settings left out of a list written are absent', () => {
  const number = (value) => ({ state: 'number', value });
  assert.equal(vandrel.writeOrders({ srconv: { rates: [null, number(4182)] } }),
               '[SRCONV]\nactive=0\n2=4182\n\n[CHCONV]\nactive=0\n');
});

// The limits, defaults and words the page takes from the library are those
// by which the native tool checks a list.
describe('the keys the form is made of', () => {
  const run = (lines) => runNative(demo, bytesOfText(`${lines.join('\n')}\n`), 'orders.ini');
  const active = (key, value) => ['[SRCONV]', ...kLimits.filter((l) => !l.startsWith(`${key}=`)),
                                  `${key}=${value}`, ...kRemapOff];
  for (const key of ['min_per', 'max_per', 'base_freq']) {
    const { low, high, fallback } = schema.srconv[key];
    test(`${key}: ${low}..${high}, no number taken as ${fallback}`, () => {
      for (const value of [low, high]) assert.equal(run(active(key, value)).status, 0, `${value}`);
      for (const value of [low - 1, high + 1]) {
        const reason = run(active(key, value)).reason.toString();
        assert.match(reason, new RegExp(` is outside ${low}\\.\\.${high}$`));
      }
      const warnings = run(active(key, 'none')).warnings.map(String);
      assert.ok(warnings.some((w) => w.endsWith(`is not a number; taken as ${fallback}`)),
                warnings.join('\n'));
    });
  }
  test('the rates of samples 1 to the last key, within their range', () => {
    const { low, high, keys } = schema.srconv.rates;
    assert.equal(run(['[SRCONV]', ...kLimits, `1=${low}`, `${keys}=${high}`, ...kRemapOff]).status, 0);
    assert.match(run(['[SRCONV]', ...kLimits, `${keys}=${high + 1}`, ...kRemapOff]).reason.toString(),
                 / is outside /);
    const warnings = run(['[SRCONV]', ...kLimits, `${keys + 1}=${low}`, ...kRemapOff]).warnings.map(String);
    assert.ok(warnings.some((w) => w.includes('is never read')), warnings.join('\n'));
  });
  test('the methods, the first the default', () => {
    const { words } = schema.srconv.method;
    for (const word of words) assert.equal(run(active('method', word)).status, 0, word);
    assert.match(run(active('method', `${words[0]}x`)).reason.toString(),
                 new RegExp(`must be ${words.join(' or ')}`));
  });
});

describe('a list typed or loaded', () => {
  const cases = [
    { name: 'hexadecimal, quotes, letter case and CRLF',
      text: '[srconv]\r\nACTIVE=$1\r\nmin_per="0x36"\r\nmax_per=1814\r\nbase_freq=8363\r\n3=16726\r\n' +
            '[chconv]\r\nactive=1\r\n1=4\r\n4=1\r\n',
      check: (o) => {
        assert.equal(o.retune.active, true);
        assert.equal(o.retune.min_per, 54);
        assert.equal(o.retune.rates[2], 16726);
        assert.deepEqual(o.remap.map, [4, 2, 3, 1]);
      } },
    { name: 'a repeated key keeps its first value',
      text: '[SRCONV]\nactive=1\n2=11025\n2=22050\n[CHCONV]\nactive=0\n',
      check: (o) => assert.equal(o.retune.rates[1], 11025) },
    { name: 'texts that are no number',
      text: '[SRCONV]\nactive=yes\nmin_per=low\n5=fast\n[CHCONV]\nactive=1\n2=two\n3=9\n',
      check: (o) => {
        assert.equal(o.retune.active, false, 'an active value that is no number is off');
        assert.equal(o.retune.min_per, 54, 'a limit that is no number takes its default');
        assert.equal(o.retune.rates[4], null);
        assert.deepEqual(o.remap.map, [1, 2, 3, 4], 'sources the module lacks show as the own channel');
      } },
    { name: 'the method in any letter case',
      text: '[SRCONV]\nactive=1\nMETHOD=Notes\n[CHCONV]\nactive=0\n',
      check: (o) => assert.equal(o.retune.method, 'notes') },
    { name: 'a method the tool refuses shows as the default',
      text: '[SRCONV]\nactive=1\nmethod=semitones\n[CHCONV]\nactive=0\n',
      check: (o) => assert.equal(o.retune.method, 'periods') },
    { name: 'numbered keys are plain numbers',
      text: '[SRCONV]\nactive=1\n01=16726\n 7 = 8000 \n[CHCONV]\nactive=0\n',
      check: (o) => {
        assert.equal(o.retune.rates[0], null);
        assert.equal(o.retune.rates[6], 8000);
      } },
  ];
  for (const { name, text, check } of cases) {
    test(name, () => {
      check(form.ordersFromFields(schema, vandrel.readOrders(bytesOfText(text)), kDemoChannels));
    });
  }
});

describe('names of converted files', () => {
  const names = [['song.mod', 'song-converted.mod'], ['a.b.MOD', 'a.b-converted.MOD'],
                 ['noextension', 'noextension-converted.mod'], ['.hidden', '.hidden-converted.mod']];
  for (const [source, converted] of names) {
    test(`${source} gives ${converted}`, () => assert.equal(form.convertedName(source), converted));
  }
});
