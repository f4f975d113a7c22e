// Playback of a module in the page, through the bundled module player
// (libopenmpt in an AudioWorklet), which is loaded when first played. The
// audio context is made, or resumed, by the click that starts playback, as
// browsers require: made before the player is loaded.

export class ModulePlayer {
  // `report` receives { state: 'playing' | 'stopped' | 'ended' | 'error',
  // length, position } (seconds) whenever playback changes; while playing,
  // also the order position, pattern and row that play.
  constructor(report) {
    this.report = report;
    this.player = null;
    this.ready = null;
    this.length = 0;
    // Progress the worklet sent for what played before may arrive later: it
    // is reported only while playing, once the module's length is known.
    this.playing = false;
  }

  // Plays `bytes` (Uint8Array) once, ending what played: from the start, or
  // from `from` ({ order, row }) when given.
  async play(bytes, from = null) {
    this.ready ??= this.makePlayer();
    await this.ready;
    await this.player.context.resume();
    this.playing = true;
    this.length = null;
    this.player.play(bytes.slice().buffer);
    if (from) this.player.setOrderRow(from.order, from.row);
  }

  // Silences playback at once: the context stops rendering right away, and
  // the player lets go of the module.
  stop() {
    if (!this.player) return;
    this.playing = false;
    this.player.stop();
    this.player.context.suspend();
    this.report({ state: 'stopped', length: this.length ?? 0, position: 0 });
  }

  async makePlayer() {
    const context = new AudioContext();
    const { ChiptuneJsPlayer } = await import('./player/chiptune3.js');
    return new Promise((resolve) => {
      const player = new ChiptuneJsPlayer({ repeatCount: 0, context });
      // Given its context, the player leaves its output to be connected.
      player.gain.connect(context.destination);
      player.onInitialized(() => resolve());
      player.onMetadata((meta) => {
        if (!this.playing) return;
        this.length = meta.dur;
        this.report({ state: 'playing', length: this.length, position: 0 });
      });
      player.onProgress((progress) => {
        if (this.playing && this.length !== null) {
          this.report({ state: 'playing', length: this.length, position: progress.pos,
                        order: progress.order, pattern: progress.pattern, row: progress.row });
        }
      });
      // The worklet reports the end on every render quantum after it; letting
      // go of the module reports it once.
      player.onEnded(() => {
        if (!this.playing) return;
        this.playing = false;
        player.stop();
        this.report({ state: 'ended', length: this.length, position: this.length });
      });
      player.onError(() => this.report({ state: 'error', length: 0, position: 0 }));
      this.player = player;
    });
  }
}
