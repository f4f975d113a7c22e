// A sample's waveform drawn on a canvas from its signed 8-bit bytes: one
// line through the lowest and highest value under each column of pixels,
// the loop shaded.

// Draws `data` (Int8Array) across `canvas`; `loop` is { start, length } in
// bytes, a length of 2 or less meaning no loop.
export function drawWaveform(canvas, data, loop) {
  const context = canvas.getContext('2d');
  const { width, height } = canvas;
  context.clearRect(0, 0, width, height);
  if (data.length === 0) return;
  const perColumn = data.length / width;
  if (loop.length > 2) {
    context.fillStyle = '#e3ecf8';
    const start = (loop.start / data.length) * width;
    context.fillRect(start, 0, Math.max(1, (loop.length / data.length) * width), height);
  }
  context.strokeStyle = '#1a5fb4';
  context.beginPath();
  const y = (value) => ((127 - value) / 255) * (height - 1) + 0.5;
  for (let x = 0; x < width; ++x) {
    const from = Math.floor(x * perColumn);
    const to = Math.max(from + 1, Math.floor((x + 1) * perColumn));
    let low = 127;
    let high = -128;
    for (let i = from; i < Math.min(to, data.length); ++i) {
      low = Math.min(low, data[i]);
      high = Math.max(high, data[i]);
    }
    // One path through every column's extremes joins the columns up.
    context.lineTo(x + 0.5, y(high));
    context.lineTo(x + 0.5, y(low));
  }
  context.stroke();
}
